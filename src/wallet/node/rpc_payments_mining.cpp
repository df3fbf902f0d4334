#include "wallet/node/rpc_payments_mining.h"

#include "crypto/pow/rx_slow_hash.h"
#include "crypto/pow/slow_hash.h"
#include "hoxa/misc_utils.h"

namespace tools::rpc_mining
{
std::atomic<std::uint32_t> &nonce_counter()
{
  static std::atomic<std::uint32_t> counter{0};
  return counter;
}

unsigned hardware_threads() { return hoxa::misc_utils::usable_cores(); }

void hash_blob(const std::string &blob, const crypto::hash &seed_hash, std::uint64_t height, crypto::hash &out)
{
  const std::uint8_t major = blob.empty() ? 0 : static_cast<std::uint8_t>(blob[0]);
  if (major >= 12)
    rx_slow_hash(seed_hash.data, blob.data(), blob.size(), out.data);
  else
    cn_slow_hash(blob.data(), blob.size(), out.data, major >= 7 ? major - 6 : 0, 0, height);
}
}  // namespace tools::rpc_mining
