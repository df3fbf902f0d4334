/*
 * Gives each thread a reusable LMDB read transaction with cached cursors, and builds a few
 * counting and block weight reads on it. A reader creates an mdb_read_scope, whose start() asks
 * scope_rtxn_start for a transaction, and then takes cursors or the transaction handle from it. On
 * the thread that owns the write transaction the same calls yield that transaction and its
 * cursors. The shared state is the thread's record, whose flags tell whether the transaction is
 * active and which cursors are bound to it. A start call that returns true obliges its caller to
 * end the transaction; false means an outer holder does.
 */
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
const BlockchainLMDB &checked_open(const BlockchainLMDB &db, bool check_open)
{
  if (check_open)
    require_open(db.is_open());
  return db;
}

// Writes the operation's trace line, before the open check as every reader
// does; true when the log takes no trace lines.
bool quiet_after_line(const char *operation)
{
  if (!el::log_site_allowed(el::Level::Trace, lmdb_log))
    return true;
  MLOG_TRACE(lmdb_log, operation);
  return false;
}
}  // namespace

bool BlockchainLMDB::block_rtxn_start(MDB_txn **mtxn, mdb_txn_cursors **mcur) const
{
  mdb_threadinfo *info;
  return scope_rtxn_start(mtxn, mcur, &info, true);
}

bool BlockchainLMDB::scope_rtxn_start(MDB_txn **mtxn, mdb_txn_cursors **mcur, mdb_threadinfo **info,
                                      bool may_trace) const
{
  // The owner test comes first, so m_write_txn is looked at only on the thread that holds the
  // write transaction. Reads there see its uncommitted changes.
  if (m_write_owner.load() == std::this_thread::get_id() && m_write_txn)
  {
    *mtxn = m_write_txn->m_txn;
    *mcur = const_cast<mdb_txn_cursors *>(&m_write_cursors);
    *info = nullptr;
    return false;
  }
  mdb_threadinfo *ti = m_thread_info.get();
  // A record whose transaction is gone (never begun, or ended by a close) or
  // belongs to an earlier environment is replaced unused.
  if (!ti || !ti->m_read_txn || mdb_txn_env(ti->m_read_txn) != m_environment)
  {
    ti = new mdb_threadinfo(m_thread_registry);
    m_thread_info.reset(ti);
    const int result = mdb_txn_begin_adopting(m_environment, nullptr, MDB_RDONLY, &ti->m_read_txn);
    if (result)
    {
      // A null handle makes the next call on this thread build a new record instead of renewing a
      // transaction that never began.
      ti->m_read_txn = nullptr;
      throw0(DB_ERROR_TXN_START(lmdb_error("Failed to create a read transaction for the db: ", result)));
    }
  }
  else if (!ti->m_read_flags.txn_active)
  {
    const int result = mdb_txn_renew_adopting(ti->m_read_txn);
    if (result)
      throw0(DB_ERROR_TXN_START(lmdb_error("Failed to renew a read transaction for the db: ", result)));
  }
  else
  {
    *mtxn = ti->m_read_txn;
    *mcur = &ti->m_read_cursors;
    *info = ti;
    return false;
  }
  // Set only after the begin or renew succeeded, so a failed renewal is tried again by the next
  // call.
  ti->m_read_flags.txn_active = true;
  *mtxn = ti->m_read_txn;
  *mcur = &ti->m_read_cursors;
  *info = ti;
  if (may_trace)
    MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_rtxn_start");
  return true;
}

bool BlockchainLMDB::block_rtxn_start() const
{
  MDB_txn *mtxn;
  mdb_txn_cursors *mcur;
  mdb_txn_safe wrapper;
  const bool started = block_rtxn_start(&mtxn, &mcur);
  // Balances the decrement in block_rtxn_stop or block_rtxn_abort, so a nested start that returns
  // false must not count.
  if (started)
    mdb_txn_safe::increment_txns(1);
  return started;
}

// Resets rather than aborts, which drops the snapshot but keeps the handle and its cursors for a
// later renewal. Clearing the flags makes cursor() renew a cached cursor before its next use. Call
// it only after block_rtxn_start returned true on this same thread.
void BlockchainLMDB::block_rtxn_stop() const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_rtxn_stop");
  mdb_threadinfo *ti = m_thread_info.get();
  mdb_txn_reset(ti->m_read_txn);
  ti->m_read_flags = mdb_rflags{};
  mdb_txn_safe::increment_txns(-1);
}

void BlockchainLMDB::block_rtxn_abort() const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::block_rtxn_abort");
  mdb_threadinfo *ti = m_thread_info.get();
  mdb_txn_reset(ti->m_read_txn);
  ti->m_read_flags = mdb_rflags{};
  mdb_txn_safe::increment_txns(-1);
}

mdb_read_scope::mdb_read_scope(const BlockchainLMDB &store, bool check_open) : db(checked_open(store, check_open))
{
  start();
}

// Members are initialised in declaration order, so m_quiet has to be declared before db for the
// trace line to precede the open check.
mdb_read_scope::mdb_read_scope(const BlockchainLMDB &store, const char *operation)
    : m_quiet(quiet_after_line(operation)), db(checked_open(store, true))
{
  start();
}

void mdb_read_scope::start()
{
  if (db.scope_rtxn_start(&m_txn, &m_cursors, &m_info, !m_quiet))
  {
    wrapper.m_read_info = m_info;
    wrapper.m_quiet = m_quiet;
  }
  else
  {
    wrapper.uncheck();
  }
}

MDB_cursor *mdb_read_scope::cursor(mdb_table t)
{
  MDB_cursor *&slot = (*m_cursors)[t];
  // On the writer thread m_info is null, so no flags may be taken from it; its cursors are opened
  // on first use and not renewed here.
  const bool writer = m_cursors == &db.m_write_cursors;
  mdb_rflags *flags = writer ? nullptr : &m_info->m_read_flags;
  if (!slot)
  {
    const int result = mdb_cursor_open(m_txn, db.table_handle(t), &slot);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to open cursor: ", result)));
    if (flags)
      (*flags)[t] = true;
  }
  else if (flags && !(*flags)[t])
  {
    // The cursor was opened under an earlier read transaction and must be bound to the current one
    // before it can be used.
    const int result = mdb_cursor_renew(m_txn, slot);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to renew cursor: ", result)));
    (*flags)[t] = true;
  }
  return slot;
}

std::uint64_t BlockchainLMDB::height() const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::height");
  mdb_read_scope scope(*this);
  MDB_stat db_stats;
  const int result = mdb_stat(scope.txn(), m_blocks, &db_stats);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to query m_blocks: ", result)));
  // Blocks are numbered from zero, so three stored blocks give 3 while the top block is at 2. An
  // empty table gives 0.
  return db_stats.ms_entries;
}

std::size_t BlockchainLMDB::get_block_weight(const std::uint64_t &height) const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::get_block_weight");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_info);
  MDB_val k = zerokval();
  // All records sit under one zero key, and the height is matched as the start of the duplicate
  // value. On success v points at the whole stored record.
  MDB_val v = u64_val(height);
  const int result = mdb_cursor_get(c, &k, &v, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw0(BLOCK_DNE(std::string("Attempt to get block size from height ")
                         .append(std::to_string(height))
                         .append(" failed -- block size not in db")
                         .c_str()));
  if (result)
    throw0(DB_ERROR("Error attempting to retrieve a block size from the db"));
  if (v.mv_size != layout::block_info::size)
    throw0(DB_ERROR("Stored block information has the wrong size"));
  std::uint64_t weight;
  std::memcpy(&weight, static_cast<const char *>(v.mv_data) + layout::block_info::weight, sizeof(weight));
  return weight;
}
}  // namespace cryptonote

namespace cryptonote
{
std::uint64_t BlockchainLMDB::num_outputs() const
{
  MLOG_TRACE("blockchain.db.lmdb", "BlockchainLMDB::num_outputs");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_txs);
  return lmdb_output_count(c);
}
}  // namespace cryptonote
