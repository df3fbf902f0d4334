// HTP rounds: a verified round enters the chain as one store batch, and a
// branch of rounds replaces the blocks above a fork point only when it
// carries more work. Either the whole operation commits or the batch is
// discarded and the derived state follows the store again.
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Below this height the main network keeps the legacy rules unless the
// store already reaches past it.
constexpr std::uint64_t branch_height = 10000;

// Both entry points, append_vorn_round and adopt_vorn_branch, refuse to work on other networks.
bool round_network(network_type nettype)
{
  return nettype == MAINNET || nettype == FAKECHAIN;
}

// Runs its action on every way out of the scope; the action must not throw.
class on_exit
{
public:
  explicit on_exit(std::function<void()> action) : action(std::move(action)) {}
  // A destructor is noexcept by default, so an exception leaving the action would end the process.
  // The rollbacks below therefore put their risky work inside restore_step.
  ~on_exit() { action(); }
  on_exit(const on_exit &) = delete;
  on_exit &operator=(const on_exit &) = delete;

private:
  std::function<void()> action;
};

// One step of a rollback: a failure is logged and the next step still runs.
// A commit that failed has already dropped its batch, so the abort throws;
// the state must be rebuilt all the same.
void restore_step(const char *what, const std::function<void()> &step)
{
  try
  {
    step();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, what << e.what());
  }
  catch (...)
  {
  }
}

// Drops a batch that did not commit and rebuilds the derived state from the
// store; the counters are the chain's own, restored to their values before
// the batch.
void restore_uncommitted(const char *what, BlockchainDB &db, std::uint64_t &sync_counter,
                         std::uint64_t saved_sync_counter, bool &batch_success, const std::function<void()> &rebuild)
{
  // The abort comes first because the rebuild reads the store and must see it without the dropped
  // blocks.
  restore_step(what, [&db] { db.batch_abort(); });
  sync_counter = saved_sync_counter;
  batch_success = true;
  restore_step(what, rebuild);
}

// Takes the store height, which is one above the top block, and derives from it the height of the
// seed block.
void set_main_seed(const Blockchain &chain, std::uint64_t store_height)
{
  const crypto::hash seed = chain.get_block_id_by_height(rx_seedheight(store_height));
  rx_set_main_seedhash(seed.data, tools::get_max_concurrency());
}

// Moves the value over in two 64-bit halves: 2^64 + 5 becomes high 1 and low 5, put together again
// as (1 << 64) | 5.
difficulty_type to_difficulty(const vorn_htp::work_value &w)
{
  const vorn_htp::work_value low_mask = std::numeric_limits<std::uint64_t>::max();
  const auto high = static_cast<std::uint64_t>(w >> 64);
  const auto low = static_cast<std::uint64_t>(w & low_mask);
  return (difficulty_type(high) << 64) | low;
}

// Only a round's last member carries transactions.
void append_tx_hashes(const std::vector<block> &round, std::vector<crypto::hash> &to)
{
  // Calling back() needs a round with at least one block; write_vorn_round has already refused an
  // empty one by the time this runs.
  to.insert(to.end(), round.back().tx_hashes.begin(), round.back().tx_hashes.end());
}
} // namespace

// With the branch enabled on the main network, height 9999 still gets the old rules while the
// store height is 10000, and the new ones once it is 10001.
bool Blockchain::use_twem_branch(std::uint64_t height) const
{
  if (!m_twem_branch_enabled)
    return false;
  if (m_nettype == FAKECHAIN || height >= branch_height)
    return true;
  return m_db->height() > branch_height;
}

// Needs a batch opened by the caller. A false return or an exception can leave some blocks of the
// round written in that batch, so the caller must then abort it.
bool Blockchain::write_vorn_round(const std::vector<block> &blocks, pool_supplement &supplement)
{
  MLOG_TRACE(blockchain_log, "Blockchain::write_vorn_round");
  if (blocks.empty())
    return false;
  std::vector<vorn_htp::work_value> difficulties;
  // The round is verified as a whole before its first block is written, and the size test makes
  // sure that difficulties[i] exists for each block.
  if (!vorn_htp::verify_round(blocks, *m_db, static_cast<std::uint64_t>(chain_core_now()), difficulties) ||
      difficulties.size() != blocks.size())
    return false;

  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    // Set before the block is handled, because validate_miner_transaction compares this id with
    // the block to decide whether mana counts towards the reward. The caller's scope guard clears
    // both members.
    m_round_block_id = get_block_hash(blocks[i]);
    m_round_block_difficulty = to_difficulty(difficulties[i]);
    block_verification_context bvc{};
    // The round's transactions travel with its last member only.
    pool_supplement none;
    // In a round of three blocks, the first two get an empty supplement and the third gets the
    // real one.
    pool_supplement &offered = i + 1 == blocks.size() ? supplement : none;
    // Success needs both signs: the call can return true without the block having joined the main
    // chain.
    if (!handle_block_to_main_chain(blocks[i], m_round_block_id, bvc, offered) || !bvc.m_added_to_main_chain)
      return false;
  }
  return true;
}

// Adds one round on top of the current chain. True means the round is committed, even if the
// follow-up work after the commit failed.
bool Blockchain::append_vorn_round(const std::vector<block> &blocks, pool_supplement supplement)
{
  MLOG_TRACE(blockchain_log, "Blockchain::append_vorn_round");
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  if (!round_network(m_nettype))
    return false;

  // Read before anything is written, since the notifiers need the height of the round's first
  // block.
  const std::uint64_t first_height = m_db->height();
  // Sized up front so that the store grows its map once.
  std::uint64_t bytes = 0;
  for (const block &b : blocks)
    bytes += block_to_blob(b).size();
  for (const auto &entry : supplement.m_txs_by_id)
    bytes += entry.second.second.size();
  // Leaves before the rollback guard exists, so a batch that was not started here is not aborted
  // here.
  if (!m_db->batch_start(blocks.size(), bytes))
    return false;

  const std::uint64_t sync_counter = m_sync_counter;
  bool committed = false;
  // Declared after the locks and thus destroyed before them, so the rollback still runs with the
  // pool and the chain locked.
  const on_exit rollback([&] {
    m_round_block_id = crypto::null_hash;
    m_round_block_difficulty = 0;
    if (committed)
      return;
    restore_uncommitted("Failed to restore VORN round state: ", *m_db, m_sync_counter, sync_counter, m_batch_success,
                        [this] {
                          // The derived chain state is rebuilt first; the pool is then told the
                          // height and tip that the store went back to.
                          rescan_twem_tip();
                          m_tx_pool.on_blockchain_dec(m_db->height(), m_db->top_block_hash());
                        });
  });

  try
  {
    // Returning here leaves committed false, and the guard drops whatever part of the round was
    // written.
    if (!write_vorn_round(blocks, supplement))
      return false;
    // If this throws, committed is still false and the guard rebuilds the state from the store.
    m_db->batch_stop();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Failed to commit VORN round: " << e.what());
    return false;
  }
  // From here on a failure is only logged: the blocks are in the store and must not be rolled
  // back.
  committed = true;

  try
  {
    // Cleared here as well as in the guard, which acts only at the end of the scope; the pool and
    // the notifiers should not run with a round still marked as being written.
    m_round_block_id = crypto::null_hash;
    m_round_block_difficulty = 0;
    // The last block's hashes are enough, as the earlier members carry no transactions.
    flush_txes_from_pool(blocks.back().tx_hashes);
    const std::uint64_t height = m_db->height();
    m_tx_pool.on_blockchain_inc(height, m_db->top_block_hash());
    get_difficulty_for_next_block();
    invalidate_block_template_cache();
    if (m_db_sync_mode != db_nosync)
      store_blockchain();
    m_sync_counter = 0;
    set_main_seed(*this, height);
    // A notifier is called once for the whole round, with the height of its first block.
    for (const block_notify_t &notifier : m_block_notifiers)
      notifier(first_height, hoxa::span<const block>(blocks.data(), blocks.size()));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "VORN round committed, but post-commit reconciliation failed: " << e.what());
  }
  return true;
}

// Replaces the blocks from the fork height up with the given rounds inside one batch. The old
// chain comes back if any round fails or if the new chain does not win the comparison at the end.
bool Blockchain::adopt_vorn_branch(const crypto::hash &expected_tip, std::vector<vorn_round_data> &rounds)
{
  MLOG_TRACE(blockchain_log, "Blockchain::adopt_vorn_branch");
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  if (!round_network(m_nettype))
    return false;
  if (rounds.empty() || rounds.front().blocks.empty())
    return false;
  // The caller chose this branch against a certain tip; if the chain has moved since, that choice
  // no longer holds.
  if (m_db->top_block_hash() != expected_tip)
    return false;
  const std::uint64_t old_height = m_db->height();
  const block &first = rounds.front().blocks.front();
  // The fork height comes from the first block's coinbase input. A missing or different input
  // gives 0, which the next test refuses together with any attempt to replace the block at height
  // 0.
  const txin_gen *gen = first.miner_tx.vin.size() == 1 ? std::get_if<txin_gen>(&first.miner_tx.vin[0]) : nullptr;
  const std::uint64_t fork_height = gen ? gen->height : 0;
  // A fork height equal to the store height would only extend the chain, which is the job of
  // append_vorn_round.
  if (fork_height == 0 || fork_height >= old_height)
    return false;
  // With store height 100 and fork height 97, block 96 must be the parent of the branch, and
  // blocks 97, 98 and 99 are the three to be popped.
  if (get_block_id_by_height(fork_height - 1) != first.prev_id)
    return false;
  if (!vorn_htp::can_pop_blocks(*m_db, old_height - fork_height))
    return false;

  // Has to be read before the pops, which take away the block it is stored with.
  const difficulty_type old_difficulty = m_db->get_block_cumulative_difficulty(old_height - 1);
  if (!m_db->batch_start(0, 0))
    return false;

  const std::uint64_t sync_counter = m_sync_counter;
  bool committed = false;
  const on_exit rollback([&] {
    m_round_block_id = crypto::null_hash;
    m_round_block_difficulty = 0;
    m_twem_branch_switch_active = false;
    if (committed)
      return;
    restore_uncommitted("VORN branch rollback: ", *m_db, m_sync_counter, sync_counter, m_batch_success, [&] {
      rescan_twem_tip();
      // Uses the height and tip saved at the start, which are those of the store again once the
      // batch is gone.
      m_tx_pool.on_blockchain_dec(old_height, expected_tip);
    });
  });
  // Raised only after the guard exists, so that every later way out lowers it again.
  m_twem_branch_switch_active = true;

  std::vector<blobdata> popped;
  std::vector<crypto::hash> branch_txs;
  try
  {
    while (m_db->height() > fork_height)
    {
      const block top = m_db->get_top_block();
      for (const crypto::hash &txid : top.tx_hashes)
      {
        // Blobs are copied before the pop, while the store still has the transactions. One that
        // can't be read throws, and the whole switch is undone rather than lose it.
        blobdata blob;
        if (!m_db->get_tx_blob(txid, blob))
        {
          std::ostringstream text;
          text << "no blob of popped transaction " << txid;
          throw std::runtime_error(text.str());
        }
        popped.push_back(std::move(blob));
      }
      pop_block_from_blockchain();
    }
    // The limit must describe the shortened chain before the first new block is checked against
    // it.
    update_next_cumulative_weight_limit();

    for (vorn_round_data &round : rounds)
    {
      // Rounds go in one after another, so a later round is verified against a store that already
      // holds the earlier ones.
      if (!write_vorn_round(round.blocks, round.supplement))
        return false;
      append_tx_hashes(round.blocks, branch_txs);
    }

    const std::uint64_t new_height = m_db->height();
    const difficulty_type new_difficulty = m_db->get_block_cumulative_difficulty(new_height - 1);
    const crypto::hash new_tip = m_db->top_block_hash();
    // More cumulative difficulty wins: 501 beats 500. At 500 against 500 the tip whose hash is
    // smaller, compared byte by byte from the first, wins, so the outcome does not depend on which
    // branch came first.
    const bool heavier = new_difficulty > old_difficulty ||
                         (new_difficulty == old_difficulty &&
                          std::memcmp(new_tip.data, expected_tip.data, sizeof(new_tip.data)) < 0);
    if (!heavier)
      return false;
    m_db->batch_stop();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "VORN branch validation: " << e.what());
    return false;
  }
  // Lowered before the follow-up work, which runs on the committed chain and no longer belongs to
  // the switch.
  m_twem_branch_switch_active = false;
  m_round_block_id = crypto::null_hash;
  m_round_block_difficulty = 0;
  committed = true;

  try
  {
    rescan_twem_tip();
    m_tx_pool.on_blockchain_dec(m_db->height(), m_db->top_block_hash());
    // Done before the popped transactions are offered again, so the pool holds none that the new
    // branch has already mined.
    flush_txes_from_pool(branch_txs);
    const std::uint8_t version = m_hardfork->get_current_version();

    for (const blobdata &blob : popped)
    {
      transaction tx;
      crypto::hash id;
      if (!parse_and_validate_tx_from_blob(blob, tx, id))
        continue;
      // A popped transaction may be mined in the new branch too or be in the pool already; only
      // the others go back to the pool.
      if (m_db->tx_exists(id) || m_tx_pool.have_tx(id, relay_category::all))
        continue;
      tx_verification_context tvc{};
      // The result is not looked at: a transaction the pool turns down under the new chain is left
      // out, and the switch stands.
      m_tx_pool.add_tx(tx, id, blob, get_transaction_weight(tx, blob.size()), tvc, relay_method::broadcast, true,
                       version, 0);
    }

    if (m_db_sync_mode != db_nosync)
      store_blockchain();
    m_sync_counter = 0;

    std::uint64_t start = fork_height;
    for (const vorn_round_data &round : rounds)
    {
      for (const block_notify_t &notifier : m_block_notifiers)
        notifier(start, hoxa::span<const block>(round.blocks.data(), round.blocks.size()));
      // With fork height 97 and rounds of 3 and 2 blocks, the notifiers are given 97 and then 100.
      start += round.blocks.size();
    }
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Committed VORN branch notification: " << e.what());
  }
  return true;
}

// Rebuilds from the store what the chain keeps in memory about its tip. It serves both after a
// rollback and after a committed branch switch, so it must not assume which way the height moved.
void Blockchain::rescan_twem_tip()
{
  MLOG_TRACE(blockchain_log, "Blockchain::rescan_twem_tip");
  // Comes first, because the version test at the end relies on the fork state read here.
  m_hardfork->init();
  m_reset_timestamps_and_difficulties_height = false;
  m_timestamps_and_difficulties_height = 0;
  invalidate_block_template_cache();
  // Without blocks there is no weight to measure and no seed block to look up.
  if (m_db->height() == 0)
    return;
  {
    // The inner scope ends the write transaction before the seed block is looked up.
    db_wtxn_guard wtxn(*m_db);
    update_next_cumulative_weight_limit();
  }
  if (m_hardfork->get_current_version() > 11)
    set_main_seed(*this, m_db->height());
}
} // namespace cryptonote
