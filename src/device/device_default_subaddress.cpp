// Subaddress keys of the software device.
#include <array>
#include <cstring>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "device/account_keys.h"
#include "device/device_default.h"
#include "device/device_secrets.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "ringct/rctOps.h"

namespace hw
{
namespace core
{
namespace
{
// Derives subaddress keys from the account's view secret key and a major/minor index. The secret
// key and index are hashed to a scalar m; the subaddress spend key is the main spend key plus m
// times G, and its view key is that sum times the view secret key. The single and the range lookup
// must agree for the same index, including {0, 0}, which means the main address. Indices enter the
// hash in little-endian order on any host, so 258 becomes the bytes 2, 1, 0, 0.
void put_le32(unsigned char *out, std::uint32_t v)
{
  for (int b = 0; b < 4; ++b)
    out[b] = static_cast<unsigned char>(v >> (8 * b));
}

[[noreturn]] void fail(const char *text)
{
  MLOG_ERROR("serialization", text);
  throw std::runtime_error(text);
}
}  // namespace

crypto::secret_key device_default::get_subaddress_secret_key(const crypto::secret_key &a,
                                                             const cryptonote::subaddress_index &index)
{
  // sizeof counts the terminating zero, which is part of the hashed bytes; dropping it would
  // change all derived subaddresses.
  constexpr std::size_t prefix = sizeof(cryptonote::config::HASH_KEY_SUBADDRESS);
  static_assert(prefix == 8, "the domain prefix keeps its terminating zero byte");
  // 48 bytes in total: prefix at 0, secret key at 8, major at 40, minor at 44.
  hoxa::mlocked<tools::scrubbed<std::array<unsigned char, prefix + 32 + 8>>> data;
  std::memcpy(data.data(), cryptonote::config::HASH_KEY_SUBADDRESS, prefix);
  std::memcpy(data.data() + prefix, a.data, 32);
  put_le32(data.data() + prefix + 32, index.major);
  put_le32(data.data() + prefix + 36, index.minor);
  crypto::secret_key m;
  // {0, 0} gets no special case here and hashes like other indices; the public-key methods handle
  // it before they call.
  crypto::hash_to_scalar(data.data(), data.size(), m);
  return m;
}

crypto::public_key device_default::get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                                   const cryptonote::subaddress_index &index)
{
  if (index.is_zero())
    return keys.m_account_address.m_spend_public_key;

  const crypto::secret_key m = get_subaddress_secret_key(keys.m_view_secret_key, index);
  crypto::public_key M;
  crypto::secret_key_to_public_key(m, M);
  return rct::rct2pk(rct::addKeys(rct::pk2rct(keys.m_account_address.m_spend_public_key), rct::pk2rct(M)));
}

std::vector<crypto::public_key> device_default::get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                                 std::uint32_t account,
                                                                                 std::uint32_t begin,
                                                                                 std::uint32_t end)
{
  // Must come before the subtraction: begin 5 and end 4 would wrap to 4294967295 entries.
  if (end < begin)
    fail("begin > end");

  std::vector<crypto::public_key> pkeys;
  pkeys.reserve(end - begin);

  const crypto::public_key &B = keys.m_account_address.m_spend_public_key;
  // The spend key is decoded once, outside the loop, and kept in the cached form that ge_add takes
  // as its second operand.
  ge_p3 p3;
  if (ge_frombytes_vartime(&p3, reinterpret_cast<const unsigned char *>(B.data)) != 0)
    fail("ge_frombytes_vartime failed to convert spend public key");
  ge_cached cached;
  ge_p3_to_cached(&cached, &p3);

  for (std::uint32_t minor = begin; minor < end; ++minor)
  {
    // Same exception as is_zero() in the single lookup. Minor 0 of another account is still
    // derived.
    if (account == 0 && minor == 0)
    {
      pkeys.push_back(B);
      continue;
    }
    const crypto::secret_key m = get_subaddress_secret_key(keys.m_view_secret_key, {account, minor});
    ge_p3 mG;
    ge_scalarmult_base(&mG, reinterpret_cast<const unsigned char *>(m.data));
    ge_p1p1 sum;
    ge_add(&sum, &mG, &cached);
    ge_p3 D;
    // ge_add leaves an intermediate form that has to be converted before it can be serialized.
    ge_p1p1_to_p3(&D, &sum);
    crypto::public_key key;
    ge_p3_tobytes(reinterpret_cast<unsigned char *>(key.data), &D);
    pkeys.push_back(key);
  }
  return pkeys;
}

cryptonote::account_public_address device_default::get_subaddress(const cryptonote::account_keys &keys,
                                                                  const cryptonote::subaddress_index &index)
{
  if (index.is_zero())
    return keys.m_account_address;

  const crypto::public_key D = get_subaddress_spend_public_key(keys, index);
  secret_rct_key a;
  copy_secret(a, keys.m_view_secret_key);
  // The view key is a times D, not a times G, so it differs for each spend key D.
  const rct::key C = rct::scalarmultKey(rct::pk2rct(D), a);
  return {D, rct::rct2pk(C)};
}
}  // namespace core
}  // namespace hw
