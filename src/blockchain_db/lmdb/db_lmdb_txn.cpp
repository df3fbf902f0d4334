/*
 * Keeps map resizes and the process's LMDB transactions apart with two process-wide atomics, a
 * gate and a count of units. A counted wrapper adds its unit, waits if the gate is closed, and
 * gives the unit back when destroyed, after its transaction has ended. A resize closes the gate,
 * waits for the count to reach zero, changes the map and reopens the gate. The begin and renew
 * helpers run that sequence once when LMDB reports a map resized by another process, then retry.
 */
#include "blockchain_db/lmdb/db_lmdb_txn.h"

#include <chrono>

#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/blockchain_db.h"
#include "blockchain_db/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The calling thread's share of num_active_txns. A unit must be given back on the thread that took
// it, or this count drifts from the units really held.
thread_local std::uint64_t units_here = 0;

constexpr auto long_wait = std::chrono::seconds(3);

// Spins until `done`, logging one warning once the wait passes a few
// seconds: a unit never given back shows in the log, not as a silent hang.
template <typename Done> void spin_until(Done done, const char *waiting)
{
  const auto start = std::chrono::steady_clock::now();
  bool warned = false;
  while (!done())
  {
    if (!warned && std::chrono::steady_clock::now() - start > long_wait)
    {
      warned = true;
      MLOG_WARNING(lmdb_log, waiting << " for more than " << long_wait.count() << " s");
    }
  }
}
}  // namespace

std::atomic<bool> mdb_txn_safe::creation_gate{false};
std::atomic<std::uint64_t> mdb_txn_safe::num_active_txns{0};

mdb_threadinfo::mdb_threadinfo(std::shared_ptr<mdb_thread_registry> r) : registry(std::move(r))
{
  std::lock_guard<std::mutex> guard(registry->lock);
  registry->records.insert(this);
}

mdb_threadinfo::~mdb_threadinfo()
{
  std::lock_guard<std::mutex> guard(registry->lock);
  registry->records.erase(this);
  end_read();
}

void mdb_threadinfo::end_read()
{
  // mdb_txn_abort does not free the cursors of a read-only transaction, so each open one is closed
  // here.
  for (MDB_cursor *&c : m_read_cursors.slots)
    if (c)
    {
      mdb_cursor_close(c);
      c = nullptr;
    }
  if (m_read_txn)
  {
    mdb_txn_abort(m_read_txn);
    m_read_txn = nullptr;
  }
  m_read_flags = mdb_rflags{};
}

mdb_txn_safe::mdb_txn_safe(bool check) : m_counted(check)
{
  if (!check)
    return;
  num_active_txns.fetch_add(1);
  if (units_here == 0)
  {
    while (creation_gate.load())
    {
      // The unit goes back during the wait so that the resize can see zero. Once the gate opens,
      // the unit is added and the gate read again, since another resize may have closed it in
      // between.
      num_active_txns.fetch_sub(1);
      spin_until([] { return !creation_gate.load(std::memory_order_relaxed); },
                 "A transaction has waited at the closed resize gate");
      num_active_txns.fetch_add(1);
    }
  }
  ++units_here;
}

mdb_txn_safe::~mdb_txn_safe()
{
  if (!m_counted)
    return;
  if (!m_quiet)
    MLOG_TRACE(lmdb_log, "mdb_txn_safe: destructor");
  if (m_read_info)
  {
    // The transaction belongs to the thread record, so it is only reset: the snapshot is released
    // and the handle stays for mdb_txn_renew.
    if (m_read_info->m_read_txn)
      mdb_txn_reset(m_read_info->m_read_txn);
    m_read_info->m_read_flags = mdb_rflags{};
  }
  else if (m_txn)
  {
    if (m_is_batch)
      MLOG_WARNING(
          lmdb_log,
          "WARNING: mdb_txn_safe: m_txn is a batch txn and it's not NULL in destructor - calling mdb_txn_abort()");
    else
      MLOG_TRACE(lmdb_log, "mdb_txn_safe: m_txn not NULL in destructor - calling mdb_txn_abort()");
    mdb_txn_abort(m_txn);
  }
  // Comes last, so that a waiting resize cannot see zero while this transaction is still open.
  increment_txns(-1);
}

void mdb_txn_safe::commit(std::string message)
{
  if (m_invalidated)
    throw0(DB_ERROR("Cannot commit an invalidated LMDB write transaction"));
  if (message.empty())
    message = "Failed to commit a transaction to the db";
  const int result = mdb_txn_commit(m_txn);
  // mdb_txn_commit frees the handle even when it fails, so the pointer is cleared before the
  // result is tested; otherwise the destructor would abort a freed transaction.
  m_txn = nullptr;
  if (result)
    throw0(DB_ERROR(lmdb_error(message + ": ", result)));
}

void mdb_txn_safe::abort()
{
  MLOG_TRACE(lmdb_log, "mdb_txn_safe: abort()");
  if (m_txn)
  {
    mdb_txn_abort(m_txn);
    m_txn = nullptr;
  }
  else
  {
    MLOG_WARNING(lmdb_log, "WARNING: mdb_txn_safe: abort() called, but m_txn is NULL");
  }
}

void mdb_txn_safe::uncheck()
{
  increment_txns(-1);
  m_counted = false;
}

std::uint64_t mdb_txn_safe::num_active_tx() const { return num_active_txns.load(); }

void mdb_txn_safe::prevent_new_txns()
{
  // exchange returns the old value, so the loop ends only for the caller that turned the gate from
  // open to closed; a second resize spins here until the first reopens it.
  while (creation_gate.exchange(true))
  {
  }
}

void mdb_txn_safe::wait_no_active_txns()
{
  spin_until([] { return num_active_txns.load() == 0; }, "A map resize has waited for open transactions");
}

void mdb_txn_safe::allow_new_txns() { creation_gate.store(false); }

void mdb_txn_safe::increment_txns(int n)
{
  // For n = -1 the casts give 2^64 - 1, and adding that wraps round to one less: a count of 3
  // becomes 2.
  num_active_txns.fetch_add(static_cast<std::uint64_t>(static_cast<std::int64_t>(n)));
  units_here += static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
}

std::uint64_t mdb_txn_safe::units_held_here() { return units_here; }

void lmdb_resized(MDB_env *env, int active)
{
  // The unit goes back before the gate closes, so that two adopters never
  // wait for each other; the guard restores it and reopens the gate on every
  // way out, a failed size change included.
  bool unit_out = false;
  bool gate_closed = false;
  const auto restore = hoxa::misc_utils::create_scope_leave_handler([&] {
    if (unit_out)
      mdb_txn_safe::increment_txns(1);
    if (gate_closed)
      mdb_txn_safe::allow_new_txns();
  });
  if (active)
  {
    mdb_txn_safe::increment_txns(-1);
    unit_out = true;
  }
  mdb_txn_safe::prevent_new_txns();
  gate_closed = true;

  MLOG_INFO("global", "LMDB map resize detected.");
  MDB_envinfo mei;
  mdb_env_info(env, &mei);
  const std::uint64_t old_size = mei.me_mapsize;

  mdb_txn_safe::wait_no_active_txns();
  if (unit_out)
  {
    mdb_txn_safe::increment_txns(1);
    unit_out = false;
  }

  // Size 0 makes LMDB take the size the other process recorded in the environment. LMDB allows
  // this only with no transaction active in this process, hence the wait above.
  const int result = mdb_env_set_mapsize(env, 0);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to set new mapsize: ", result)));

  mdb_env_info(env, &mei);
  const std::uint64_t new_size = mei.me_mapsize;
  MLOG_INFO("global", "LMDB Mapsize increased." << "  Old: " << old_size / (1024 * 1024) << "MiB"
                                                << ", New: " << new_size / (1024 * 1024) << "MiB");
}

int mdb_txn_begin_adopting(MDB_env *env, MDB_txn *parent, unsigned int flags, MDB_txn **txn)
{
  int result = mdb_txn_begin(env, parent, flags, txn);
  if (result == MDB_MAP_RESIZED && mdb_txn_safe::units_held_here() == 1)
  {
    lmdb_resized(env, 1);
    result = mdb_txn_begin(env, parent, flags, txn);
  }
  return result;
}

int mdb_txn_renew_adopting(MDB_txn *txn)
{
  int result = mdb_txn_renew(txn);
  if (result == MDB_MAP_RESIZED && mdb_txn_safe::units_held_here() == 1)
  {
    lmdb_resized(mdb_txn_env(txn), 1);
    result = mdb_txn_renew(txn);
  }
  return result;
}
}  // namespace cryptonote
