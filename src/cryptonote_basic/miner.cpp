#include "cryptonote_basic/miner.h"

#include <limits>

#include "common/startup.h"
#include "cryptonote_basic/cryptonote_basic.h"

namespace cryptonote
{
bool miner::find_nonce_for_given_block(const get_block_hash_t &gbh, block &bl, const difficulty_type &diffic,
                                       std::uint64_t height, const crypto::hash *seed_hash)
{
  constexpr std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
  if (bl.nonce == last)
  {
    bl.invalidate_hashes();
    return false;
  }
  for (;;)
  {
    const unsigned threads = diffic <= 100 ? 0 : tools::get_max_concurrency();
    crypto::hash h{};
    gbh(bl, height, seed_hash, threads, h);
    if (check_hash(h, diffic))
    {
      bl.invalidate_hashes();
      return true;
    }
    if (++bl.nonce == last)
    {
      bl.invalidate_hashes();
      return false;
    }
  }
}
} // namespace cryptonote
