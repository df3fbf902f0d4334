// SHA-256 of the desktop wallet: one implementation for node archives,
// receipts, attachments, the peer's fingerprints and the miner's work.
#pragma once

#include <cstddef>
#include <memory>

#include <QByteArrayView>
#include <QString>

struct crypto_hash_sha256_state;

namespace vorn_hash
{
constexpr std::size_t sha256Bytes = 32;

// The digest of size bytes at data into out (sha256Bytes); any thread.
void sha256(const unsigned char *data, std::size_t size, unsigned char *out);
// The digest in lower-case hex.
QString sha256Hex(QByteArrayView data);

// An incremental SHA-256, for what is too large to hold.
class Sha256
{
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;
  void add(const char *data, qint64 size);
  // Lower-case hex once; empty when asked again.
  QString hex();

private:
  std::unique_ptr<crypto_hash_sha256_state> state;
  bool ok = true;
};
}  // namespace vorn_hash
