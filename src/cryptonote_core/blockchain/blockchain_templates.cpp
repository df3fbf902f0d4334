/*
 * Builds block templates for miners and supplies the chain data miners need to build their own.
 * create_block_template returns a cached template while the tip, the pool, the address and the
 * extra nonce are unchanged; otherwise it gathers the parent's data and lets
 * fill_block_template_body choose transactions and size the miner transaction. The result is then
 * stored in the m_template_ fields for the next call. Header or transaction changes must be
 * followed by invalidate_hashes, because blocks and transactions cache their hashes.
 */
#include <cstring>

#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The miner transaction is rebuilt at most this many times to match its
// weight to the block's bookkeeping.
constexpr int miner_tx_size_tries = 10;

// Compares both public keys byte by byte; one differing key makes the address a different one.
bool same_address(const account_public_address &a, const account_public_address &b)
{
  return std::memcmp(&a.m_spend_public_key, &b.m_spend_public_key, sizeof(a.m_spend_public_key)) == 0 &&
         std::memcmp(&a.m_view_public_key, &b.m_view_public_key, sizeof(a.m_view_public_key)) == 0;
}
} // namespace

// Outputs are complete only when the result is true. Below version 12 seed_hash is null and
// seed_height is not computed.
bool Blockchain::create_block_template(block &b, const account_public_address &miner_address, difficulty_type &diffic,
                                       std::uint64_t &height, std::uint64_t &expected_reward,
                                       const blobdata &ex_nonce, std::uint64_t &seed_height,
                                       crypto::hash &seed_hash)
{
  MLOG_TRACE(blockchain_log, "Blockchain::create_block_template");
  seed_hash = crypto::null_hash;
  // Both locks are held to the end, so the tip, the pool's choice and the cookie stored with the
  // template belong to the same state.
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);

  if (m_template_valid)
  {
    const bool address_equal = same_address(miner_address, m_template_address);
    const bool nonce_equal = ex_nonce == m_template_nonce;
    const bool cookie_equal = m_template_pool_cookie == m_tx_pool.cookie();
    // Each of the four conditions guards something built into the template: the payout address,
    // the extra nonce, the chosen transactions and the parent block.
    if (address_equal && nonce_equal && cookie_equal && m_template_block.prev_id == get_tail_id())
    {
      MLOG_DEBUG(blockchain_log, "Using cached template");
      const std::uint64_t now = static_cast<std::uint64_t>(chain_core_now());
      // Time only moves forward here: a template whose timestamp was raised to the median may be
      // ahead of the clock and must keep that value. The hashes are dropped only if the timestamp
      // changed.
      if (m_template_block.timestamp < now)
      {
        m_template_block.timestamp = now;
        m_template_block.invalidate_hashes();
      }
      b = m_template_block;
      diffic = m_template_difficulty;
      height = m_template_height;
      expected_reward = m_template_expected_reward;
      seed_height = m_template_seed_height;
      seed_hash = m_template_seed_hash;
      return true;
    }
    MLOG_DEBUG(blockchain_log, "Not using cached template: address " << address_equal << ", nonce " << nonce_equal
                                                                     << ", cookie " << cookie_equal
                                                                     << ", from_block 0");
    invalidate_block_template_cache();
  }

  template_parent parent;
  // The chain height is a count, so it is also the height of the new block, and its parent sits at
  // height - 1. Genesis must therefore be stored already.
  parent.height = m_db->height();
  b.major_version = m_hardfork->get_current_version();
  b.minor_version = m_hardfork->get_ideal_version();
  b.prev_id = get_tail_id();
  b.invalidate_hashes();
  parent.median_weight = m_current_block_weight_limit / 2;
  parent.difficulty = get_difficulty_for_next_block();
  parent.already_generated_coins = m_db->get_block_already_generated_coins(parent.height - 1);
  parent.counters = twem_reward_counters(parent.height, b.major_version);
  if (m_hardfork->get_current_version() >= 12)
  {
    std::uint64_t next_seed_height = 0;
    rx_seedheights(parent.height, &seed_height, &next_seed_height);
    seed_hash = m_db->get_block_hash_from_height(seed_height);
  }

  std::uint64_t pool_cookie = 0;
  // Caching happens only after the body is complete, so a failed build is never stored as a
  // template.
  if (!fill_block_template_body(b, parent, miner_address, ex_nonce, expected_reward, pool_cookie))
    return false;
  diffic = parent.difficulty;
  height = parent.height;
  cache_block_template(b, miner_address, ex_nonce, diffic, height, expected_reward, seed_height, seed_hash,
                       pool_cookie);
  return true;
}

// Expects the header versions and prev_id to be set and the caller to hold the pool and chain
// locks. It picks the transactions first, since the miner transaction depends on their weight and
// fees.
bool Blockchain::fill_block_template_body(block &b, const template_parent &parent,
                                          const account_public_address &miner_address, const blobdata &ex_nonce,
                                          std::uint64_t &expected_reward, std::uint64_t &pool_cookie)
{
  b.timestamp = static_cast<std::uint64_t>(chain_core_now());
  std::uint64_t median_ts = 0;
  // When the clock's time is refused, the median reported by the check is used in its place.
  if (!check_block_timestamp(b, median_ts))
    b.timestamp = median_ts;
  // The refusal line above names the block by its id, which caches it.
  b.invalidate_hashes();

  if (parent.difficulty == 0)
  {
    MLOG_ERROR(blockchain_log, "difficulty overhead.");
    return false;
  }

  // Only these two network types have a subsidy here; elsewhere it is 0, which leaves the pool's
  // expected_reward in force at the end.
  const std::uint64_t subsidy =
      m_nettype == MAINNET || m_nettype == FAKECHAIN ? vorn_htp::subsidy(parent.height) : 0;
  // Points into parent, which outlives every use below; null means there are no counters.
  const twem_policy::counters *counters = parent.counters ? &*parent.counters : nullptr;

  // The pool appends its choice: a reused block must not keep another's.
  b.tx_hashes.clear();
  std::size_t txs_weight = 0;
  std::uint64_t fee = 0;
  const bool filled = m_tx_pool.fill_block_template(b, parent.median_weight, parent.already_generated_coins,
                                                    txs_weight, fee, expected_reward, b.major_version, counters,
                                                    subsidy);
  // Done before the result is tested, because tx_hashes was changed even if the pool failed.
  b.invalidate_hashes();
  if (!filled)
    return false;
  // Read right after the selection, so any later change of the pool shows up as a different cookie
  // and ends the use of the cached template.
  pool_cookie = m_tx_pool.cookie();

  const std::size_t max_outs = b.major_version < 4 ? 11 : 1;
  // Replaces b.miner_tx with one built for the given block weight. Weight can affect the reward,
  // and the reward's encoded length affects the weight, hence the repeated calls below.
  const auto build_miner_tx = [&](std::size_t current_weight) {
    const bool built = construct_miner_tx(parent.height, parent.median_weight, parent.already_generated_coins,
                                          current_weight, fee, miner_address, b.miner_tx, ex_nonce, max_outs,
                                          b.major_version, nullptr, counters, subsidy);
    b.invalidate_hashes();
    return built;
  };

  if (!build_miner_tx(txs_weight))
  {
    MLOG_ERROR(blockchain_log, "Failed to construct miner tx, first chance");
    return false;
  }
  // First estimate, taken from a miner transaction built without counting its own weight. With
  // transactions of 5000 and a miner transaction of 100 it is 5100.
  std::size_t cumulative_weight = txs_weight + get_transaction_weight(b.miner_tx);
  bool sized = false;
  for (int try_count = 0; try_count < miner_tx_size_tries && !sized; ++try_count)
  {
    if (!build_miner_tx(cumulative_weight))
    {
      MLOG_ERROR(blockchain_log, "Failed to construct miner tx, second chance");
      return false;
    }
    const std::size_t coinbase_weight = get_transaction_weight(b.miner_tx);
    // The new transaction outgrew its share, and padding cannot shrink it. The total is raised and
    // the reward worked out again for it.
    if (coinbase_weight > cumulative_weight - txs_weight)
    {
      cumulative_weight = txs_weight + coinbase_weight;
      continue;
    }
    if (coinbase_weight < cumulative_weight - txs_weight)
    {
      // The transaction came out smaller, so zero bytes in extra make up the gap. With a total of
      // 5100, transactions of 5000 and a rebuilt weight of 98, delta is 2.
      const std::size_t delta = cumulative_weight - txs_weight - coinbase_weight;
      b.miner_tx.extra.insert(b.miner_tx.extra.end(), delta, 0);
      b.miner_tx.invalidate_hashes();
      b.invalidate_hashes();
      // The padding may lengthen the extra field's size prefix by one byte.
      if (txs_weight + get_transaction_weight(b.miner_tx) != cumulative_weight)
      {
        if (txs_weight + get_transaction_weight(b.miner_tx) != cumulative_weight + 1)
        {
          MLOG_ERROR(blockchain_log,
                     "unexpected case: cumulative_weight="
                         << cumulative_weight << " + 1 is not equal txs_cumulative_weight=" << txs_weight
                         << " + get_transaction_weight(b.miner_tx)=" << get_transaction_weight(b.miner_tx));
          return false;
        }
        // One byte over means the size prefix grew, so one padding byte is given back. From 126
        // bytes of extra, adding 2 gives 128 and a two-byte prefix: weight 98 becomes 101, one too
        // many. Dropping a byte gives 127 and a one-byte prefix again, hence 99, one too few.
        b.miner_tx.extra.pop_back();
        b.miner_tx.invalidate_hashes();
        b.invalidate_hashes();
        if (txs_weight + get_transaction_weight(b.miner_tx) != cumulative_weight)
        {
          MLOG_DEBUG(blockchain_log,
                     "Miner tx creation has no luck with delta_extra size = " << delta << " and " << delta - 1);
          // The exact weight cannot be hit from this side of the prefix change, so the target
          // moves. In the example above 5100 becomes 5101 and the next try starts from there.
          cumulative_weight += delta - 1;
          continue;
        }
      }
      MLOG_DEBUG(blockchain_log, "Setting extra for block: " << b.miner_tx.extra.size() << ", try_count=" << try_count);
    }
    // Reached when the weights matched at once or after padding. It confirms that the total used
    // for the reward equals the real weight.
    if (txs_weight + get_transaction_weight(b.miner_tx) != cumulative_weight)
    {
      MLOG_ERROR(blockchain_log, "unexpected case: cumulative_weight="
                                     << cumulative_weight << " is not equal txs_cumulative_weight=" << txs_weight
                                     << " + get_transaction_weight(b.miner_tx)=" << get_transaction_weight(b.miner_tx));
      return false;
    }
    sized = true;
  }
  if (!sized)
  {
    MLOG_ERROR(blockchain_log, "Failed to create_block_template with " << miner_tx_size_tries << " tries");
    return false;
  }

  // With a subsidy the reward is set from it and the fees of the chosen transactions, replacing
  // the pool's figure.
  if (subsidy != 0)
    expected_reward = subsidy + fee;
  b.invalidate_hashes();
  return true;
}

// Stores the template with every input that create_block_template compares later. The cookie is
// the one read during the build, not a fresh one, so it matches the transactions in the block.
void Blockchain::cache_block_template(const block &b, const account_public_address &address, const blobdata &nonce,
                                      const difficulty_type &diff, std::uint64_t height,
                                      std::uint64_t expected_reward, std::uint64_t seed_height,
                                      const crypto::hash &seed_hash, std::uint64_t pool_cookie)
{
  MLOG_DEBUG(blockchain_log, "Setting block template cache");
  m_template_block = b;
  m_template_address = address;
  m_template_nonce = nonce;
  m_template_difficulty = diff;
  m_template_height = height;
  m_template_expected_reward = expected_reward;
  m_template_seed_hash = seed_hash;
  m_template_seed_height = seed_height;
  m_template_pool_cookie = pool_cookie;
  m_template_valid = true;
}

// Gives miners the same kind of inputs the template uses, with the pool's backlog instead of a
// finished selection.
bool Blockchain::get_miner_data(std::uint8_t &major_version, std::uint64_t &height, crypto::hash &prev_id,
                                crypto::hash &seed_hash, difficulty_type &difficulty, std::uint64_t &median_weight,
                                std::uint64_t &already_generated_coins,
                                std::vector<tx_block_template_backlog_entry> &tx_backlog)
{
  // The database reports the top block's height; adding one gives the block to be mined. The coin
  // total below goes back to the top block with height - 1.
  prev_id = m_db->top_block_hash(&height);
  ++height;
  major_version = m_hardfork->get_ideal_version(height);
  seed_hash = crypto::null_hash;
  if (m_hardfork->get_current_version() >= 12)
    seed_hash = m_db->get_block_hash_from_height(rx_seedheight(height));
  difficulty = get_difficulty_for_next_block();
  median_weight = m_current_block_weight_median;
  already_generated_coins = m_db->get_block_already_generated_coins(height - 1);
  m_tx_pool.get_block_template_backlog(tx_backlog, false);
  return true;
}

// height must be that of the next block, as in get_miner_data, because the difficulty fetched here
// is for that block.
void Blockchain::send_miner_notifications(std::uint64_t height, const crypto::hash &seed_hash,
                                          const crypto::hash &prev_id, std::uint64_t already_generated_coins)
{
  // Leaving early saves the difficulty and backlog work when nobody listens.
  if (m_miner_notifiers.empty())
    return;
  const std::uint8_t major_version = m_hardfork->get_ideal_version(height);
  const difficulty_type diff = get_difficulty_for_next_block();
  const std::uint64_t median_weight = m_current_block_weight_median;
  // Collected once, before the loop, so all notifiers receive the same backlog.
  std::vector<tx_block_template_backlog_entry> tx_backlog;
  m_tx_pool.get_block_template_backlog(tx_backlog, false);
  for (const miner_notify_t &notify : m_miner_notifiers)
    notify(major_version, height, prev_id, seed_hash, diff, median_weight, already_generated_coins, tx_backlog);
}
} // namespace cryptonote
