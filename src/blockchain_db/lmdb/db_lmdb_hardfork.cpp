#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The caller's write transaction when `use_callers` says so, else one of its
// own, committed by finish(). A batch may be in progress with no transaction
// behind it: txn then stays null for the caller to refuse.
class hf_txn
{
public:
  // Only a transaction of its own counts among the live ones.
  hf_txn(MDB_env *env, const mdb_txn_safe *callers, bool use_callers, const char *operation)
      : own(!use_callers), holder(own)
  {
    if (!own)
    {
      txn = callers ? callers->m_txn : nullptr;
      return;
    }
    const int result = mdb_txn_begin_adopting(env, nullptr, 0, holder);
    if (result)
      throw0(DB_ERROR(lmdb_error(std::string("Failed to create a transaction for the db in ") + operation + ": ", result)));
    txn = holder.m_txn;
  }
  void finish()
  {
    if (own)
      holder.commit();
  }
  MDB_txn *txn = nullptr;

private:
  bool own;
  mdb_txn_safe holder;
};
}  // namespace

void BlockchainLMDB::set_hard_fork_version(std::uint64_t height, std::uint8_t version)
{
  trace_writer("BlockchainLMDB::set_hard_fork_version");
  require_open(m_open);
  hf_txn t(m_environment, m_write_txn, m_batch_in_progress || m_write_txn, "set_hard_fork_version");
  if (!t.txn)
    throw0(DB_ERROR_TXN_START("Attempted to write without a write transaction"));
  MDB_val k{sizeof(height), &height};
  MDB_val v{sizeof(version), &version};
  int result = mdb_put(t.txn, m_hf_versions, &k, &v, MDB_APPEND);
  if (result == MDB_KEYEXIST)
    result = mdb_put(t.txn, m_hf_versions, &k, &v, 0);
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding hard fork version to db transaction: ", result)));
  t.finish();
}

void BlockchainLMDB::drop_hard_fork_info()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::drop_hard_fork_info");
  require_open(m_open);
  // LMDB's writer lock is not recursive: a second write transaction on the
  // thread that holds one would wait for itself.
  if (!m_batch_in_progress && m_write_txn)
    throw0(DB_ERROR_TXN_START("Attempted to start new write txn when write txn already exists in drop_hard_fork_info"));
  hf_txn t(m_environment, m_write_txn, m_batch_in_progress, "drop_hard_fork_info");
  if (!t.txn)
    throw0(DB_ERROR_TXN_START("Attempted to write without a write transaction"));
  int result = mdb_drop(t.txn, m_hf_starting_heights, 1);
  if (result)
    throw1(DB_ERROR(lmdb_error("Error dropping hard fork starting heights db: ", result)));
  if ((result = mdb_drop(t.txn, m_hf_versions, 1)))
    throw1(DB_ERROR(lmdb_error("Error dropping hard fork versions db: ", result)));
  t.finish();
}
}  // namespace cryptonote
