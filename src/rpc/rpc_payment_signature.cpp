/*
 * Makes and checks the signed text by which a client proves it holds a secret key at a given
 * moment. The text is three hex fields without separators: public key, time stamp, signature. The
 * maker hashes and signs the stamp's characters; the verifier cuts the same fields out by
 * position, checks the signature and then compares the stamp with the clock. Overloads taking
 * now_us let the caller supply the time, and the shorter ones pass the system clock.
 */
#include "rpc/rpc_payment_signature.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypto/hash.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *category = "daemon.rpc.payment";
constexpr std::size_t key_chars = 64;
constexpr std::size_t stamp_chars = 16;
constexpr std::size_t signature_chars = 128;
// 64 + 16 + 128 = 208 characters. The key starts at 0, the stamp at 64 and the signature at 80;
// maker and verifier must agree on this.
constexpr std::size_t text_chars = key_chars + stamp_chars + signature_chars;
// In microseconds, so 60 seconds either way.
constexpr std::uint64_t window_us = 60000000;
}  // namespace

std::uint64_t rpc_payment_clock_us()
{
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return static_cast<std::uint64_t>(ns) / 1000;
}

std::string make_rpc_payment_signature(const crypto::secret_key &skey)
{
  return make_rpc_payment_signature(skey, rpc_payment_clock_us());
}

std::string make_rpc_payment_signature(const crypto::secret_key &skey, std::uint64_t now_us)
{
  crypto::public_key pkey;
  crypto::secret_key_to_public_key(skey, pkey);

  char ts[stamp_chars + 1];
  // The precision pads with zeros to a fixed width: 60000000 becomes "0000000003938700". The
  // verifier needs that width to find the signature.
  const int written = std::snprintf(ts, sizeof(ts), "%16.16llx", static_cast<unsigned long long>(now_us));
  if (written != static_cast<int>(stamp_chars))
  {
    MLOG_ERROR(category, "snprintf failed");
    return {};
  }
  ts[stamp_chars] = 0;
  if (std::strlen(ts) != stamp_chars)
  {
    MLOG_ERROR(category, "Invalid time conversion");
    return {};
  }

  crypto::hash hash;
  // The 16 characters are hashed, not the number, and without the closing zero byte. The verifier
  // must hash exactly the same bytes.
  crypto::cn_fast_hash(ts, stamp_chars, hash);
  crypto::signature signature;
  crypto::generate_signature(hash, pkey, skey, signature);

  std::string text = hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&pkey), sizeof(pkey)});
  text.append(ts, stamp_chars);
  text += hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&signature), sizeof(signature)});
  return text;
}

bool verify_rpc_payment_signature(const std::string &message, crypto::public_key &client, std::uint64_t &timestamp)
{
  return verify_rpc_payment_signature(message, client, timestamp, rpc_payment_clock_us());
}

bool verify_rpc_payment_signature(const std::string &message, crypto::public_key &client, std::uint64_t &timestamp,
                                  std::uint64_t now_us)
{
  if (message.size() != text_chars)
  {
    MLOG_DEBUG(category, "Bad message size: " << message.size());
    return false;
  }
  const std::string_view text(message);
  // Writes straight into the caller's client before the signature is checked, so its value means
  // something only when the function returns true.
  if (!hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(&client), sizeof(client)},
                                 text.substr(0, key_chars)))
  {
    MLOG_DEBUG(category, "Bad client id");
    return false;
  }
  crypto::signature signature;
  if (!hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(&signature), sizeof(signature)},
                                 text.substr(key_chars + stamp_chars, signature_chars)))
  {
    MLOG_DEBUG(category, "Bad signature");
    return false;
  }
  crypto::hash hash;
  // Hashes the stamp as received, so even a change of letter case in it breaks the signature.
  crypto::cn_fast_hash(message.data() + key_chars, stamp_chars, hash);
  if (!crypto::check_signature(hash, client, signature))
  {
    MLOG_DEBUG(category, "signature does not verify");
    return false;
  }
  const std::string stamp = message.substr(key_chars, stamp_chars);
  errno = 0;
  const unsigned long long parsed = std::strtoull(stamp.c_str(), nullptr, 16);
  if (parsed == ULLONG_MAX && errno == ERANGE)
  {
    MLOG_DEBUG(category, "bad timestamp");
    return false;
  }
  timestamp = parsed;
  // Both limits are inclusive: with now_us at 1000000000, stamps from 940000000 to 1060000000
  // pass.
  if (timestamp > now_us + window_us)
  {
    MLOG_DEBUG(category, "Timestamp is in the future");
    return false;
  }
  if (timestamp < now_us - window_us)
  {
    MLOG_DEBUG(category, "Timestamp is too old");
    return false;
  }
  return true;
}
}  // namespace cryptonote
