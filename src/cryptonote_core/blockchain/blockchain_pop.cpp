/*
 * Takes blocks off the tip of the main chain and brings what was derived from them back in step:
 * fork state, lookup tables, block template and transaction pool. A pop of several blocks holds
 * the pool and chain locks and runs in one store batch; if that batch was started here and is not
 * committed, it is aborted and the state in memory rebuilt from the store. The remaining methods
 * keep the in-memory set of invalid blocks and tell where a block id is known.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// A store batch this call may have started: aborted when the call leaves
// without committing, whatever it leaves with, and the chain's derived state
// rebuilt after; a batch left open would refuse every later one.
class pop_batch
{
public:
  // If batch_start returns false, this object owns no batch, and both commit and the destructor
  // then do nothing.
  pop_batch(BlockchainDB &db, std::function<void()> rebuild)
    : db(db), rebuild(std::move(rebuild)), started(db.batch_start(0, 0))
  {
  }
  // A std::exception from the abort is logged and goes no further, since one leaving a destructor
  // would end the program; the rebuild still runs after it.
  ~pop_batch()
  {
    if (!started || finished)
      return;
    try
    {
      db.batch_abort();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(blockchain_log, "Failed to abort the pop batch: " << e.what());
    }
    rebuild_state();
  }
  pop_batch(const pop_batch &) = delete;
  pop_batch &operator=(const pop_batch &) = delete;

  // A failed commit leaves no batch behind and none of its pops kept.
  void commit()
  {
    if (!started)
      return;
    // Set before batch_stop, so that when it throws the destructor does not abort and rebuild a
    // second time.
    finished = true;
    try
    {
      db.batch_stop();
    }
    catch (...)
    {
      rebuild_state();
      throw;
    }
  }

private:
  // Swallows a std::exception from the rebuild, so that commit rethrows the store's own error and
  // the destructor does not throw.
  void rebuild_state()
  {
    try
    {
      rebuild();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(blockchain_log, "Failed to rebuild the chain state after an aborted pop: " << e.what());
    }
  }

  BlockchainDB &db;
  std::function<void()> rebuild;
  bool started;
  bool finished = false;
};
} // namespace

void pop_store_block(BlockchainDB &db, block &popped, std::vector<transaction> &popped_txs)
{
  try
  {
    db.pop_block(popped, popped_txs);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Error popping block from blockchain: " << e.what());
    throw;
  }
  catch (...)
  {
    MLOG_ERROR(blockchain_log, "Error popping block from blockchain, throwing!");
    throw;
  }
}

// Removes the tip from the store first and repairs the derived state afterwards, because the later
// steps read the new height and tip. It opens no batch: a caller that wants several pops undone
// together must wrap them, as pop_blocks does.
block Blockchain::pop_block_from_blockchain()
{
  MLOG_TRACE(blockchain_log, "Blockchain::pop_block_from_blockchain");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_timestamps_and_difficulties_height = 0;
  m_reset_timestamps_and_difficulties_height = true;

  // The height counts blocks, so a height of 1 is the genesis block alone and 2 is the shortest
  // chain that can lose one.
  if (m_db->height() < 2)
  {
    MLOG_ERROR(blockchain_log, "Cannot pop the genesis block");
    throw std::runtime_error("Cannot pop the genesis block");
  }

  // Kept from before the pop and compared at the end, where a changed version makes the pool
  // validate its contents again.
  const std::uint8_t version = m_hardfork->get_current_version();
  block popped;
  std::vector<transaction> popped_txs;
  pop_store_block(*m_db, popped, popped_txs);
  // After the pop the height equals that of the removed block: a chain of 100 blocks loses block
  // 99 and the height becomes 99.
  m_vorn_replay_cache.invalidate_from(m_db->height());

  // With the branch rules on, a version-17 block's state and transactions
  // belong to the native writer: the fork state is read again and nothing
  // goes back to the pool.
  const bool native_block = m_twem_branch_enabled && popped.major_version > 16;
  if (native_block)
    m_hardfork->init();
  else
    m_hardfork->on_block_popped(1);

  // While this flag is set the pool is left alone: no transaction goes back and it is not told of
  // the new tip.
  if (m_twem_branch_switch_active)
  {
    m_blocks_longhash_table.clear();
    m_scan_table.clear();
    invalidate_block_template_cache();
    return popped;
  }

  std::size_t pruned = 0;
  for (transaction &tx : popped_txs)
  {
    if (tx.pruned)
    {
      ++pruned;
      continue;
    }
    // A coinbase transaction belongs to its own block and cannot wait in the pool.
    if (is_coinbase(tx) || native_block)
      continue;
    // The height is now that of the next block to be added, so the transaction enters the pool
    // under the version meant for that block.
    const std::uint8_t ideal = m_hardfork->get_ideal_version(m_db->height());
    tx_verification_context tvc{};
    if (!m_tx_pool.add_tx(tx, tvc, relay_method::block, true, ideal, ideal))
      MLOG_ERROR(blockchain_log, "Error returning transaction to tx_pool");
  }
  if (pruned)
    MLOG_WARNING(blockchain_log, pruned << " pruned txes could not be added back to the txpool");

  m_blocks_longhash_table.clear();
  m_scan_table.clear();
  // The pool hears of the new tip after the popped transactions are back in it, so they are
  // covered too.
  std::uint64_t top_height = 0;
  const crypto::hash top_id = get_tail_id(top_height);
  m_tx_pool.on_blockchain_dec(top_height, top_id);
  invalidate_block_template_cache();

  const std::uint8_t current = m_hardfork->get_current_version();
  if (current != version)
  {
    MLOG_INFO("global", "Validating txpool for v" << static_cast<unsigned>(current));
    m_tx_pool.validate(current);
  }
  return popped;
}

bool Blockchain::pop_blocks(std::uint64_t nblocks)
{
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  const std::uint64_t store_height = m_db->height();
  // Clamped to keep the genesis block: at height 10 a request for 50 becomes 9.
  if (store_height > 0)
    nblocks = std::min(nblocks, store_height - 1);

  // These networks keep whole rounds only.
  if ((m_nettype == MAINNET || m_nettype == FAKECHAIN) && !vorn_htp::can_pop_blocks(*m_db, nblocks))
    return false;

  // Declared after the locks and so destroyed before them: an abort and its rebuild still run with
  // both locks held.
  pop_batch batch(*m_db, [this] { rebuild_after_abort(); });
  std::uint64_t popped = 0;
  try
  {
    for (; popped < nblocks; ++popped)
      pop_block_from_blockchain();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Error when popping blocks after processing " << popped << " blocks: " << e.what());
    // Returning here destroys the uncommitted batch. If it was started by this call and the third
    // of five pops fails, the first two are undone as well.
    return false;
  }

  // Worked out from the blocks that are left, so it has to follow the pops. It comes before the
  // commit, so an exception here still aborts the batch.
  update_next_cumulative_weight_limit();
  batch.commit();

  // Versions from 12 on use RandomX, whose key is the id of an earlier block chosen by height; a
  // shorter chain may need an earlier key.
  if (m_hardfork->get_current_version() > 11)
  {
    const crypto::hash seed = get_block_id_by_height(rx_seedheight(m_db->height()));
    rx_set_main_seedhash(seed.data, tools::get_max_concurrency());
  }
  return true;
}

// Runs once the store holds the popped blocks again while memory still describes the shorter
// chain. The pool's indexes are reloaded before the pool is told of the tip.
void Blockchain::rebuild_after_abort()
{
  m_blocks_longhash_table.clear();
  m_scan_table.clear();
  rescan_twem_tip();
  // The pool's rows came back with the store; its indexes follow them.
  m_tx_pool.reload_from_rows();
  std::uint64_t top_height = 0;
  const crypto::hash top_id = get_tail_id(top_height);
  m_tx_pool.on_blockchain_dec(top_height, top_id);
}

bool Blockchain::add_block_as_invalid(const block &bl, const crypto::hash &h)
{
  MLOG_TRACE(blockchain_log, "Blockchain::add_block_as_invalid");
  block_extended_info bei;
  bei.bl = bl;
  return add_block_as_invalid(bei, h);
}

bool Blockchain::add_block_as_invalid(const block_extended_info &bei, const crypto::hash &h)
{
  MLOG_TRACE(blockchain_log, "Blockchain::add_block_as_invalid");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  // emplace keeps the first record, so a second call with the same hash changes nothing and
  // returns false.
  if (!m_invalid_blocks.emplace(h, bei).second)
  {
    MLOG_ERROR(blockchain_log, "at insertion invalid by tx returned status existed");
    return false;
  }
  MLOG_INFO(blockchain_log, "BLOCK ADDED AS INVALID: " << h << "\n, prev_id=" << bei.bl.prev_id
                                                       << ", m_invalid_blocks count=" << m_invalid_blocks.size());
  return true;
}

// The set lives in memory alone; once it is cleared, have_block no longer reports these ids.
void Blockchain::flush_invalid_blocks()
{
  MLOG_TRACE(blockchain_log, "Blockchain::flush_invalid_blocks");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_invalid_blocks.clear();
}

bool Blockchain::have_block(const crypto::hash &id, int *where) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  return have_block_unlocked(id, where);
}

// Reports the first place that knows the id: 0 for the main chain, 1 for the alternatives, 2 for
// the invalid set. On a miss, where keeps its old value. The caller should hold m_blockchain_lock,
// under which the invalid set is changed.
bool Blockchain::have_block_unlocked(const crypto::hash &id, int *where) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::have_block_unlocked");
  if (m_db->block_exists(id))
  {
    MLOG_DEBUG(blockchain_log, "block " << id << " found in main chain");
    if (where)
      *where = 0;
    return true;
  }
  if (m_db->get_alt_block(id, nullptr, nullptr))
  {
    MLOG_DEBUG(blockchain_log, "block " << id << " found in alternative chains");
    if (where)
      *where = 1;
    return true;
  }
  if (m_invalid_blocks.count(id))
  {
    MLOG_DEBUG(blockchain_log, "block " << id << " found in m_invalid_blocks");
    if (where)
      *where = 2;
    return true;
  }
  return false;
}

// Runs init again with the weight limit and stem setting the pool already has, so a reload does
// not alter them.
bool tx_memory_pool::reload_from_rows()
{
  return init(m_txpool_max_weight, m_mine_stem_txes);
}
} // namespace cryptonote
