/*
 * Masks a wallet's secret keys in memory by XOR with a chacha20 stream, and unmasks them the same
 * way. Encrypting everything draws a fresh IV, which must be kept because decryption rebuilds the
 * stream from it. The view key can also be toggled alone, using its own part of that stream.
 */
#include "device/account_keys.h"

#include <array>
#include <cstring>
#include <typeinfo>

#include "crypto/pow/slow_hash.h"
#include "crypto/random.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
void xor_into(crypto::secret_key &k, const char *stream)
{
  for (size_t i = 0; i < sizeof(k.data); ++i)
    k.data[i] ^= stream[i];
}
}  // namespace

hoxa::wipeable_string get_key_stream(const crypto::chacha_key &key, const crypto::chacha_iv &iv, size_t bytes)
{
  hoxa::mlocked<tools::scrubbed<std::array<char, 33>>> input;
  std::memcpy(input.data(), key.data(), 32);
  // The extra byte makes the hashed input differ from the bare key.
  input[32] = 'k';
  crypto::chacha_key stream_key;
  cn_slow_hash(input.data(), input.size(), reinterpret_cast<char *>(stream_key.data()), 0, 0, 0);
  hoxa::wipeable_string zeros;
  zeros.resize(bytes);
  std::memset(zeros.data(), 0, bytes);
  hoxa::wipeable_string stream;
  stream.resize(bytes);
  // Encrypting zeros yields the raw stream.
  crypto::chacha20(zeros.data(), bytes, stream_key, iv, stream.data());
  return stream;
}

hw::device &account_keys::get_device() const { return *m_device; }

void account_keys::set_device(hw::device &hwdev)
{
  m_device = &hwdev;
  MLOG_DEBUG("device", "account_keys::set_device device type: " << typeid(hwdev).name());
}

void account_keys::xor_with_key_stream(const crypto::chacha_key &key)
{
  // The layout is 32 bytes for the spend key, 32 for the view key, then 32 per multisig key, so
  // two of those need 128.
  const hoxa::wipeable_string stream = get_key_stream(key, m_encryption_iv, 64 + 32 * m_multisig_keys.size());
  const char *p = stream.data();
  xor_into(m_spend_secret_key, p);
  xor_into(m_view_secret_key, p + 32);
  p += 64;
  for (crypto::secret_key &k : m_multisig_keys)
  {
    xor_into(k, p);
    p += 32;
  }
}

void account_keys::encrypt(const crypto::chacha_key &key)
{
  // The old IV is overwritten, so encrypting twice without decrypting in between would make the
  // first layer irrecoverable.
  crypto::generate_random_bytes_thread_safe(sizeof(m_encryption_iv.data),
                                            reinterpret_cast<uint8_t *>(m_encryption_iv.data));
  xor_with_key_stream(key);
}

void account_keys::decrypt(const crypto::chacha_key &key) { xor_with_key_stream(key); }

void account_keys::encrypt_viewkey(const crypto::chacha_key &key)
{
  const hoxa::wipeable_string stream = get_key_stream(key, m_encryption_iv, 64);
  // Skipping the spend key's 32 bytes keeps the offset used by the full encryption.
  xor_into(m_view_secret_key, stream.data() + 32);
}

void account_keys::decrypt_viewkey(const crypto::chacha_key &key) { encrypt_viewkey(key); }
}  // namespace cryptonote
