/*
 * Runs the write side of the store: one write transaction at a time, for a single block or for a
 * batch, and the growth of the memory map. Any growth comes before the transaction begins, because
 * a resize waits until no transaction is open. A started transaction is published in m_write_txn
 * together with its owning thread, and only that thread may end it. While a batch is open, the
 * per-block start, stop and abort leave its transaction alone; batch_stop, batch_commit or
 * batch_abort ends it.
 */
#include <boost/filesystem.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Sizes in bytes: a plain resize adds 1 GiB, a batch resize at least 512 MiB, and no resize is
// tried when the disk is known to have less than 1 GiB free.
constexpr std::uint64_t default_increase = 1ull << 30;
constexpr std::uint64_t free_space_needed = 1ull << 30;
constexpr std::uint64_t minimum_batch_increase = 1ull << 29;
// A fraction of the map, not a percentage; need_resize multiplies it by 100 only for the log.
constexpr float resize_percent = 0.9f;

std::uint64_t now_ms()
{
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Ends the thread's read snapshot as a write transaction starts. The reset keeps the handle for a
// later renewal, and clearing the flags marks its cursors as not yet renewed.
void reset_read_state(mdb_threadinfo *ti)
{
  if (!ti)
    return;
  if (ti->m_read_flags.txn_active && ti->m_read_txn)
    mdb_txn_reset(ti->m_read_txn);
  ti->m_read_flags = mdb_rflags{};
}
}  // namespace

// Keeps the pointer and the owner in step; a default-constructed thread id stands for no owner.
void BlockchainLMDB::set_write_txn(mdb_txn_safe *txn)
{
  m_write_txn = txn;
  m_write_owner.store(txn ? std::this_thread::get_id() : std::thread::id());
}

void BlockchainLMDB::block_wtxn_start()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_wtxn_start");
  std::unique_lock<std::mutex> state(m_write_state_lock);
  if (m_batch_in_progress)
  {
    if (m_writer_thread != boost::this_thread::get_id())
      throw0(DB_ERROR_TXN_START("Attempted to start new write txn when batch txn already exists in block_wtxn_start"));
    if (!m_write_txn || m_write_txn->m_invalidated)
      throw0(DB_ERROR_TXN_START("Attempted to write in an unavailable or invalidated LMDB batch"));
    // Inside the caller's own batch nothing is opened: the block's writes join the batch
    // transaction.
    return;
  }
  if (m_write_txn)
    throw0(DB_ERROR_TXN_START("Attempted to start new write txn when write txn already exists in block_wtxn_start"));
  // The state lock is not held over the next steps because they can wait long: a resize for open
  // transactions, and mdb_txn_begin for LMDB's single writer.
  state.unlock();
  // Every 1024th block outside a batch the map may have to grow; only here,
  // before the write transaction begins, can it.
  if (height() % 1024 == 0 && need_resize())
  {
    MLOG_WARNING(lmdb_log, "LMDB memory map needs to be resized, doing that now.");
    do_resize();
  }
  auto *txn = new mdb_txn_safe();
  const int result = mdb_txn_begin_adopting(m_environment, nullptr, 0, *txn);
  if (result)
  {
    // Nothing has been published yet, so deleting the wrapper, which gives its unit back, is all
    // the cleanup needed.
    delete txn;
    throw0(DB_ERROR_TXN_START(lmdb_error("Failed to create a transaction for the db: ", result)));
  }
  state.lock();
  m_writer_thread = boost::this_thread::get_id();
  set_write_txn(txn);
  state.unlock();
  // LMDB frees the cursors of a write transaction when that transaction ends, so old slots are
  // forgotten, not closed.
  m_write_cursors.clear();
  reset_read_state(m_thread_info.get());
}

void BlockchainLMDB::block_wtxn_stop()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_wtxn_stop");
  if (!m_write_txn)
    throw0(DB_ERROR_TXN_START("Attempted to stop write txn when no such txn exists in block_wtxn_stop"));
  if (m_writer_thread != boost::this_thread::get_id())
    throw0(DB_ERROR_TXN_START("Attempted to stop write txn from the wrong thread in block_wtxn_stop"));
  if (m_batch_in_progress)
    return;
  const std::uint64_t start = now_ms();
  // If this throws, the wrapper stays installed with no live commit behind it, and
  // block_wtxn_abort can still remove it.
  m_write_txn->commit();
  time_commit1.fetch_add(now_ms() - start, std::memory_order_relaxed);
  std::lock_guard<std::mutex> state(m_write_state_lock);
  delete m_write_txn;
  set_write_txn(nullptr);
  m_write_cursors.clear();
}

void BlockchainLMDB::block_wtxn_abort()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_wtxn_abort");
  if (!m_write_txn)
    throw0(DB_ERROR_TXN_START("Attempted to abort write txn when no such txn exists in block_wtxn_abort"));
  if (m_writer_thread != boost::this_thread::get_id())
    throw0(DB_ERROR_TXN_START("Attempted to abort write txn from the wrong thread in block_wtxn_abort"));
  if (m_batch_in_progress)
    return;
  // The wrapper's destructor aborts the LMDB transaction. Inside a batch this point is not
  // reached, so a block's writes stay in the batch until the batch itself is ended.
  delete m_write_txn;
  std::lock_guard<std::mutex> state(m_write_state_lock);
  set_write_txn(nullptr);
  m_write_cursors.clear();
}

void BlockchainLMDB::set_batch_transactions(bool batch_transactions)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::set_batch_transactions");
  if (batch_transactions && m_batch_enabled)
    MLOG_INFO(lmdb_log, "batch transaction mode already enabled, but asked to enable batch mode");
  m_batch_enabled = batch_transactions;
  MLOG_INFO(lmdb_log, "batch transactions " << (m_batch_enabled ? "enabled" : "disabled"));
}

// Returns true only if this call opened the batch. False means one was already there and nothing
// was changed, so the caller has not become its owner.
bool BlockchainLMDB::batch_start(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::batch_start");
  std::unique_lock<std::mutex> state(m_write_state_lock);
  if (!m_batch_enabled)
    throw0(DB_ERROR("batch transactions not enabled"));
  if (m_batch_in_progress)
    return false;
  if (m_batch_txn)
    return false;
  if (m_write_txn)
    throw0(DB_ERROR("batch transaction attempted, but m_write_txn already in use"));
  if (!m_open)
    throw0(DB_ERROR("DB operation attempted on a not-open DB instance"));
  state.unlock();
  // Must come before the wrapper below is made: do_resize skips its work on a thread that holds a
  // unit.
  check_and_resize_for_batch(batch_num_blocks, batch_bytes);

  auto *txn = new mdb_txn_safe();
  const int result = mdb_txn_begin_adopting(m_environment, nullptr, 0, *txn);
  if (result)
  {
    delete txn;
    throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));
  }
  txn->m_is_batch = true;
  state.lock();
  m_writer_thread = boost::this_thread::get_id();
  // m_batch_txn and m_write_txn point to the same wrapper, so the ways out of a batch delete it
  // through one of them and only clear the other.
  m_batch_txn = txn;
  set_write_txn(txn);
  m_batch_in_progress = true;
  state.unlock();
  m_write_cursors.clear();
  reset_read_state(m_thread_info.get());
  MLOG_TRACE(lmdb_log, "batch transaction: begin");
  return true;
}

// Precondition of batch_stop, batch_abort and batch_commit: batches enabled, one in progress with
// a live wrapper, the calling thread its owner, and the store open.
void BlockchainLMDB::check_batch() const
{
  if (!m_batch_enabled)
    throw0(DB_ERROR("batch transactions not enabled"));
  if (!m_batch_in_progress)
    throw1(DB_ERROR("batch transaction not in progress"));
  if (!m_batch_txn)
    throw1(DB_ERROR("batch transaction not in progress"));
  if (m_writer_thread != boost::this_thread::get_id())
    throw1(DB_ERROR("batch transaction owned by other thread"));
  require_open(is_open());
}

void BlockchainLMDB::batch_stop()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::batch_stop");
  check_batch();
  MLOG_TRACE(lmdb_log, "batch transaction: committing...");
  const std::uint64_t start = now_ms();
  try
  {
    m_write_txn->commit();
    time_commit1.fetch_add(now_ms() - start, std::memory_order_relaxed);
    cleanup_batch();
  }
  catch (const std::exception &)
  {
    // The batch ends on failure too. After a failed mdb_txn_commit the handle is already null and
    // the delete only returns the unit; an invalidated batch throws before that call, so the
    // delete aborts it.
    cleanup_batch();
    throw;
  }
  MLOG_TRACE(lmdb_log, "batch transaction: end");
}

void BlockchainLMDB::batch_abort()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::batch_abort");
  check_batch();
  // This nulls the handle, so the delete below does not abort a second time and only gives the
  // unit back.
  m_batch_txn->abort();
  std::lock_guard<std::mutex> state(m_write_state_lock);
  set_write_txn(nullptr);
  delete m_batch_txn;
  m_batch_txn = nullptr;
  m_batch_in_progress = false;
  m_write_cursors.clear();
  MLOG_TRACE(lmdb_log, "batch transaction: aborted");
}

void BlockchainLMDB::batch_commit()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::batch_commit");
  check_batch();
  MLOG_TRACE(lmdb_log, "batch transaction: committing...");
  const std::uint64_t start = now_ms();
  m_write_txn->commit();
  time_commit1.fetch_add(now_ms() - start, std::memory_order_relaxed);
  MLOG_TRACE(lmdb_log, "batch transaction: committed");
  set_write_txn(nullptr);
  // The old wrapper goes before the new one is made. The thread then holds exactly one unit at the
  // begin below, which is the condition for adopting a map that another process grew.
  delete m_batch_txn;
  m_batch_txn = nullptr;
  m_write_cursors.clear();
  // The batch goes on in a fresh transaction: left without one, nothing of
  // the store could end it. An adoption of a grown map may throw too.
  auto *txn = new mdb_txn_safe();
  const auto end_batch = [&] {
    delete txn;
    std::lock_guard<std::mutex> state(m_write_state_lock);
    m_batch_in_progress = false;
  };
  int result;
  try
  {
    result = mdb_txn_begin_adopting(m_environment, nullptr, 0, *txn);
  }
  catch (...)
  {
    end_batch();
    throw;
  }
  if (result)
  {
    end_batch();
    throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));
  }
  txn->m_is_batch = true;
  m_batch_txn = txn;
  set_write_txn(txn);
}

void BlockchainLMDB::cleanup_batch()
{
  std::lock_guard<std::mutex> state(m_write_state_lock);
  set_write_txn(nullptr);
  delete m_batch_txn;
  m_batch_txn = nullptr;
  m_batch_in_progress = false;
  m_write_cursors.clear();
}

// Estimates the map bytes a batch may need. batch_num_blocks must not be 0 when batch_bytes is
// given, since it is the divisor. For 100 blocks and 1,000,000 bytes the average is 10,000, the
// factor is max(5000, 170) = 5000, and the result is 10,000 * 4.5 * 5000 = 225,000,000.
std::uint64_t BlockchainLMDB::get_estimated_batch_size(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes) const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::get_estimated_batch_size");
  const std::uint64_t h = height();
  const std::uint64_t block_stop = h > 1 ? h - 1 : 0;
  // Covers at most the last 500 blocks, both ends included: height 1000 gives 500 to 999, height
  // 500 gives 0 to 499, and height 1 gives block 0 alone.
  const std::uint64_t block_start = (h >= 1 && h - 1 >= 500) ? h - 500 : 0;
  MLOG_DEBUG(lmdb_log, "[" << "get_estimated_batch_size" << "] " << "m_height: " << h << "  block_start: "
                           << block_start << "  block_stop: " << block_stop);
  std::uint64_t average;
  if (batch_bytes)
  {
    average = batch_bytes / batch_num_blocks;
  }
  else if (h == 0)
  {
    MLOG_DEBUG(lmdb_log, "No existing blocks to check for average block size");
    average = 4096;
  }
  else if (m_recent_block_count >= 500)
  {
    average = m_recent_weight_sum / m_recent_block_count;
    MLOG_DEBUG(lmdb_log, "average block size across recent " << m_recent_block_count << " blocks: " << average);
    // The running totals start afresh once used, so the next estimate reads block weights from the
    // store until 500 more blocks have been counted.
    m_recent_weight_sum = 0;
    m_recent_block_count = 0;
  }
  else
  {
    mdb_read_scope scope(*this, false);
    std::uint64_t total = 0, count = 0;
    for (std::uint64_t block_num = block_start; block_num <= block_stop; ++block_num)
    {
      total += get_block_weight(block_num);
      ++count;
    }
    average = total / (count ? count : 1);
    MLOG_DEBUG(lmdb_log, "average block size across recent " << count << " blocks: " << average);
  }
  // With this floor and the factor of at least 5000, an estimate is never below 4096 * 4.5 * 5000
  // = 92,160,000 bytes.
  if (average < 4096)
    average = 4096;
  MLOG_DEBUG(lmdb_log, "estimated average block size for batch: " << average);
  const float fudge = std::max(5000.0f, static_cast<float>(batch_num_blocks) * 1.7f);
  return static_cast<std::uint64_t>((static_cast<float>(average) * 4.5f) * fudge);
}

// A threshold above 0 asks whether fewer bytes than that remain; 0 asks whether more than 90% is
// used. With 3.5 GiB used of a 4 GiB map, a threshold of 1 GiB gives true, since 0.5 GiB remains,
// but 0 gives false at 87.5%.
bool BlockchainLMDB::need_resize(std::uint64_t threshold_size) const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::need_resize");
  MDB_envinfo mei;
  MDB_stat mst;
  {
    // A unit held keeps an adoption on another thread from remapping the map
    // under these reads, which go through pages inside it.
    const mdb_txn_safe unit;
    // The unit lives only inside these braces; still held at a following do_resize, it would make
    // that call skip the resize.
    mdb_env_info(m_environment, &mei);
    mdb_env_stat(m_environment, &mst);
  }
  const std::uint64_t size_used = static_cast<std::uint64_t>(mst.ms_psize) * mei.me_last_pgno;
  MLOG_DEBUG(lmdb_log, "DB map size:     " << mei.me_mapsize);
  MLOG_DEBUG(lmdb_log, "Space used:      " << size_used);
  MLOG_DEBUG(lmdb_log, "Space remaining: " << mei.me_mapsize - size_used);
  MLOG_DEBUG(lmdb_log, "Size threshold:  " << threshold_size);
  if (el::log_site_allowed(el::Level::Debug, lmdb_log))
  {
    char line[96];
    std::snprintf(line, sizeof(line), "Percent used: %.04f  Percent threshold: %.04f",
                  100.0 * static_cast<double>(size_used) / static_cast<double>(mei.me_mapsize),
                  100.0 * static_cast<double>(resize_percent));
    MLOG_DEBUG(lmdb_log, line);
  }
  if (threshold_size > 0)
  {
    if (mei.me_mapsize - size_used < threshold_size)
    {
      MLOG_INFO(lmdb_log, "Threshold met (size-based)");
      return true;
    }
    return false;
  }
  if (static_cast<double>(size_used) / static_cast<double>(mei.me_mapsize) > static_cast<double>(resize_percent))
  {
    MLOG_INFO(lmdb_log, "Threshold met (percent-based)");
    return true;
  }
  return false;
}

void BlockchainLMDB::do_resize(std::uint64_t increase)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::do_resize");
  // A thread holding a unit would wait here for itself, and before the lock:
  // a resizer holding it waits for that unit.
  if (mdb_txn_safe::units_held_here() > 0)
  {
    MLOG_WARNING(lmdb_log, "Skipping a map resize on a thread that holds a transaction");
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(m_synchronization_lock);
  try
  {
    const auto si = boost::filesystem::space(boost::filesystem::path(m_db_folder));
    if (si.available < free_space_needed)
    {
      MLOG_ERROR(lmdb_log, "!! WARNING: Insufficient free space to extend database !!: "
                               << (si.available >> 20) << " MB available, " << (free_space_needed >> 20)
                               << " MB needed");
      return;
    }
  }
  catch (...)
  {
    // A failed query does not stop the resize; only a known shortage of space does.
    MLOG_WARNING(lmdb_log, "Unable to query free disk space.");
  }

  mdb_txn_safe::prevent_new_txns();
  // The gate opens again on every way out, a refusal or a failed change included.
  const auto reopen = hoxa::misc_utils::create_scope_leave_handler([] { mdb_txn_safe::allow_new_txns(); });
  // Read behind the gate: an adoption on another thread remaps the map, and
  // these reads go through pages inside it.
  MDB_envinfo mei;
  mdb_env_info(m_environment, &mei);
  MDB_stat mst;
  mdb_env_stat(m_environment, &mst);
  std::uint64_t new_mapsize = mei.me_mapsize + (increase ? increase : default_increase);
  // Tested before the wait, because the write transaction's wrapper holds a unit and the wait
  // would last as long as that transaction.
  if (m_write_txn)
  {
    if (m_batch_in_progress)
      throw0(DB_ERROR("lmdb resizing not yet supported when batch transactions enabled!"));
    throw0(DB_ERROR("attempting resize with write transaction in progress, this should not happen!"));
  }
  new_mapsize += new_mapsize % mst.ms_psize;
  mdb_txn_safe::wait_no_active_txns();
  const int result = mdb_env_set_mapsize(m_environment, new_mapsize);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to set new mapsize: ", result)));
  MLOG_INFO("global", "LMDB Mapsize increased." << "  Old: " << mei.me_mapsize / (1024 * 1024) << "MiB"
                                                << ", New: " << new_mapsize / (1024 * 1024) << "MiB");
}

void BlockchainLMDB::check_and_resize_for_batch(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::check_and_resize_for_batch");
  MLOG_TRACE(lmdb_log, "[" << "check_and_resize_for_batch" << "] " << "checking DB size");
  // With no block count both values stay 0: need_resize then tests the used share, and do_resize
  // adds its default.
  std::uint64_t threshold_size = 0;
  std::uint64_t increase_size = 0;
  if (batch_num_blocks > 0)
  {
    threshold_size = get_estimated_batch_size(batch_num_blocks, batch_bytes);
    MLOG_DEBUG(lmdb_log, "calculated batch size: " << threshold_size);
    // The estimate decides whether to grow, but the growth has a floor: an estimate of 225,000,000
    // bytes still adds 536,870,912.
    increase_size = std::max(threshold_size, minimum_batch_increase);
    MLOG_DEBUG(lmdb_log, "increase size: " << increase_size);
  }
  if (need_resize(threshold_size))
  {
    MLOG_INFO("global", "[batch] DB resize needed");
    do_resize(increase_size);
  }
}
}  // namespace cryptonote
