#include <algorithm>
#include <stdexcept>

#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// A store batch opened for the checkpoint check: committed by `commit`,
// aborted when the check is left by an exception, so that no later
// `batch_start` finds it still open.
class checkpoint_batch
{
public:
  explicit checkpoint_batch(BlockchainDB &db) : db(db), started(db.batch_start(0, 0)), active(started) {}
  ~checkpoint_batch()
  {
    if (active)
    {
      try
      {
        db.batch_abort();
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(blockchain_log, "Failed to abort the checkpoint batch: " << e.what());
      }
    }
  }
  checkpoint_batch(const checkpoint_batch &) = delete;
  checkpoint_batch &operator=(const checkpoint_batch &) = delete;

  // True when this call opened the batch, which is gone now: aborted here,
  // or by the commit that failed.
  bool abort()
  {
    if (active)
    {
      active = false;
      db.batch_abort();
    }
    return started;
  }
  void commit()
  {
    if (!active)
      return;
    active = false;
    db.batch_stop();
  }

private:
  BlockchainDB &db;
  const bool started;
  bool active;
};
} // namespace

void Blockchain::check_against_checkpoints(const checkpoints &points, bool enforce)
{
  const std::map<std::uint64_t, crypto::hash> &pts = points.get_points();
  // Rolling back pops blocks, whose transactions go back to the pool: the
  // pool lock comes first, as everywhere.
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  checkpoint_batch batch(*m_db);
  try
  {
    std::uint64_t chain_height = m_db->height();
    for (const auto &pt : pts)
    {
      if (pt.first >= chain_height)
        continue;
      if (points.check_block(pt.first, m_db->get_block_hash_from_height(pt.first)))
        continue;
      if (enforce)
      {
        // No rollback mends another genesis block: the store belongs to
        // another chain.
        if (pt.first == 0)
        {
          MLOG_ERROR(blockchain_log, "Local genesis block does not match the checkpoint at height 0");
          throw std::runtime_error("genesis block mismatch");
        }
        MLOG_ERROR(blockchain_log, "Local blockchain failed to pass a checkpoint, rolling back!");
        // The genesis block stays whatever the point's height.
        std::list<block> empty;
        rollback_blockchain_switching(empty, std::max<std::uint64_t>(pt.first, 3) - 2);
        // Later points above the new top have no block left to check.
        chain_height = m_db->height();
      }
      else
      {
        MLOG_ERROR(blockchain_log,
                   "WARNING: local blockchain failed to pass a OstrelBeacon checkpoint, and you could be "
                   "on a fork. You should either sync up from scratch, OR download a fresh blockchain "
                   "bootstrap, OR enable checkpoint enforcing with the --enforce-dns-checkpointing "
                   "command-line option");
      }
    }
    batch.commit();
  }
  catch (...)
  {
    // The aborted batch takes back the pops made so far: what was derived
    // from the popped chain is read again from the store, the pool included.
    if (batch.abort())
    {
      try
      {
        m_reset_timestamps_and_difficulties_height = true;
        m_timestamps_and_difficulties_height = 0;
        invalidate_block_template_cache();
        m_hardfork->reorganize_from_chain_height(m_db->height());
        rebuild_after_abort();
        update_next_cumulative_weight_limit();
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(blockchain_log, "Failed to rebuild after the checkpoint rollback: " << e.what());
      }
    }
    throw;
  }
}

bool Blockchain::update_checkpoints(const std::string &file_path, bool check_dns)
{
  if (!m_checkpoints.load_checkpoints_from_json(file_path))
    return false;

  if (check_dns && !m_offline)
  {
    if (m_enforce_dns_checkpoints)
    {
      if (!m_checkpoints.load_checkpoints_from_dns(m_nettype))
        return false;
    }
    else
    {
      checkpoints dns_points;
      dns_points.load_checkpoints_from_dns(m_nettype);
      if (m_checkpoints.check_for_conflicts(dns_points))
        check_against_checkpoints(dns_points, false);
      else
        MLOG_ERROR(blockchain_log, "One or more checkpoints fetched from DNS conflicted with existing checkpoints!");
    }
  }

  check_against_checkpoints(m_checkpoints, true);
  return true;
}

bool Blockchain::is_within_compiled_block_hash_area(std::uint64_t) const
{
  return false;
}
} // namespace cryptonote
