/*
 * Wraps libsodium's SHA-256, in one call for data in memory and in steps for a stream: add any
 * number of times, then hex once.
 */
#include "gui/common/vorn_sha256.h"

#include <sodium.h>

namespace vorn_hash
{
static_assert(sha256Bytes == crypto_hash_sha256_BYTES);

void sha256(const unsigned char *data, std::size_t size, unsigned char *out)
{
  crypto_hash_sha256(out, data, static_cast<unsigned long long>(size));
}

QString sha256Hex(QByteArrayView data)
{
  unsigned char digest[sha256Bytes];
  sha256(reinterpret_cast<const unsigned char *>(data.data()), static_cast<std::size_t>(data.size()), digest);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sha256Bytes).toHex());
}

Sha256::Sha256() : state(std::make_unique<crypto_hash_sha256_state>()) { crypto_hash_sha256_init(state.get()); }

// Defined here because the header only declares the state type, and unique_ptr needs it complete
// to delete it.
Sha256::~Sha256() = default;

void Sha256::add(const char *data, qint64 size)
{
  if (ok)
    crypto_hash_sha256_update(state.get(), reinterpret_cast<const unsigned char *>(data),
                              static_cast<unsigned long long>(size));
}

QString Sha256::hex()
{
  if (!ok)
    return QString();
  // The final call uses the state up, so the flag drops first: later calls of add do nothing and
  // hex returns an empty text.
  ok = false;
  unsigned char digest[sha256Bytes];
  crypto_hash_sha256_final(state.get(), digest);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sha256Bytes).toHex());
}
}  // namespace vorn_hash
