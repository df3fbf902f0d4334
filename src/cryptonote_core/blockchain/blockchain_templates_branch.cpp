// Templates on a given block: an earlier main-chain block or the tip of a
// branch. These never touch the template cache.
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The policy counters after one more block of version `version`: the era
// schedule until the mined supply is reached, then the tail, which only
// version-17 blocks pay.
bool advance_counters(twem_policy::counters &c, std::uint8_t version)
{
  // Counters out of bounds end the replay with false, and the caller then gives up the whole
  // template.
  if (!twem_policy::counters_within_bounds(c))
    return false;
  if (c.original_mined == mined_schedule_supply && version != staking_policy_version)
    return true;
  // The call is made for its effect on c; the minted amount is dropped.
  std::uint64_t minted = 0;
  return twem_policy::mint_subsidy(c, minted);
}
} // namespace

bool Blockchain::create_block_template(block &b, const crypto::hash *from_block,
                                       const account_public_address &miner_address, difficulty_type &diffic,
                                       std::uint64_t &height, std::uint64_t &expected_reward,
                                       const blobdata &ex_nonce, std::uint64_t &seed_height,
                                       crypto::hash &seed_hash)
{
  // With no parent given, the overload without one does the whole job before any lock is taken
  // here.
  if (!from_block)
    return create_block_template(b, miner_address, diffic, height, expected_reward, ex_nonce, seed_height,
                                 seed_hash);

  MLOG_TRACE(blockchain_log, "Blockchain::create_block_template");
  // Stays null for a main-chain parent below version 12, where seed_height is not written either.
  seed_hash = crypto::null_hash;
  // Takes the pool lock before the chain lock and holds both until return, so the parent, the
  // counters and the chosen transactions belong to one chain state.
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);

  alt_block_data_t alt_data{};
  const bool in_alt = m_db->get_alt_block(*from_block, &alt_data, nullptr);
  std::uint64_t main_height = 0;
  const bool in_main = m_db->block_exists(*from_block, &main_height);
  if (!in_alt && !in_main)
  {
    MLOG_ERROR(blockchain_log, "Unknown from block");
    return false;
  }

  std::list<block_extended_info> alt_chain;
  std::vector<std::uint64_t> timestamps;
  block_verification_context bvc{};
  if (!build_alt_chain(*from_block, alt_chain, timestamps, bvc))
    return false;

  template_parent parent;
  if (in_main)
  {
    block prev_block;
    if (!get_block_by_hash(*from_block, prev_block))
    {
      MLOG_ERROR(blockchain_log, "From block not found");
      return false;
    }
    // parent.height is the height of the new block, not of its parent: a parent at 100 gives 101.
    // Hence the lookups at parent.height - 1 below.
    parent.height = get_block_height(prev_block) + 1;
    if (m_hardfork->get_current_version() >= 12)
    {
      std::uint64_t next_seed_height = 0;
      rx_seedheights(parent.height, &seed_height, &next_seed_height);
      seed_hash = m_db->get_block_hash_from_height(seed_height);
    }
  }
  else
  {
    parent.height = alt_chain.back().height + 1;
    std::uint64_t next_seed_height = 0;
    rx_seedheights(parent.height, &seed_height, &next_seed_height);
    // A branch that starts at or below the seed height has its own block there, so the main
    // chain's hash at that height would be the wrong seed. With seed height 2048, the branch block
    // at 2049 supplies the hash through its prev_id.
    if (!alt_chain.empty() && alt_chain.front().height <= seed_height)
    {
      // The seed block lies on the branch: the next branch block names it.
      for (const block_extended_info &bei : alt_chain)
      {
        if (bei.height == seed_height + 1)
        {
          seed_hash = bei.bl.prev_id;
          break;
        }
      }
    }
    else
    {
      seed_hash = m_db->get_block_hash_from_height(seed_height);
    }
  }

  b.major_version = m_hardfork->get_ideal_version(parent.height);
  b.minor_version = m_hardfork->get_ideal_version();
  b.prev_id = *from_block;
  // The version and parent fields have just changed, so a hash cached in b would be stale.
  b.invalidate_hashes();

  if (in_main)
  {
    parent.median_weight = m_db->get_block_weight(parent.height - 1);
    parent.already_generated_coins = m_db->get_block_already_generated_coins(parent.height - 1);
    parent.counters = twem_reward_counters(parent.height, b.major_version);
  }
  else
  {
    const std::uint64_t w = alt_data.cumulative_weight;
    // Takes 95% of the recorded weight: 300000 gives 300000 - 15000 = 285000.
    parent.median_weight = w - w / 20;
    parent.already_generated_coins = alt_chain.back().already_generated_coins;
    // Branch blocks are not in the main chain, so the counters start from where the branch leaves
    // it and are then advanced block by block, oldest first.
    parent.counters = twem_reward_counters(alt_chain.front().height, b.major_version);
    if (parent.counters)
    {
      for (const block_extended_info &bei : alt_chain)
      {
        if (!advance_counters(*parent.counters, bei.bl.major_version))
          return false;
      }
    }
  }

  block_extended_info bei;
  bei.bl = b;
  // Both cases give one more than the parent's height. The copy of b already carries its versions
  // and parent, but no body yet.
  bei.height = alt_chain.empty() ? main_height + 1 : alt_data.height + 1;
  parent.difficulty = get_next_difficulty_for_alternative_chain(alt_chain, bei);

  std::uint64_t pool_cookie = 0;
  if (!fill_block_template_body(b, parent, miner_address, ex_nonce, expected_reward, pool_cookie))
    return false;
  // diffic and height are written only on success, whereas the seed outputs may already be set
  // when a later step fails.
  diffic = parent.difficulty;
  height = parent.height;
  return true;
}
} // namespace cryptonote
