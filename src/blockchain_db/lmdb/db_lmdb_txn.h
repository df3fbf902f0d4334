// LMDB transactions of the chain store and the process-wide gate that lets a
// map resize run only while no transaction of the process is live.
#pragma once

#include <lmdb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace cryptonote
{
// The chain tables that have a cursor slot, in slot order.
enum class mdb_table : std::uint8_t
{
  blocks,
  block_heights,
  block_info,
  output_txs,
  output_amounts,
  txs,
  txs_pruned,
  txs_prunable,
  txs_prunable_hash,
  txs_prunable_tip,
  tx_indices,
  tx_outputs,
  spent_keys,
  txpool_meta,
  txpool_blob,
  alt_blocks,
  hf_versions,
  properties,
};
constexpr std::size_t mdb_table_count = 18;

// One cursor per chain table; null until opened in the owning transaction.
struct mdb_txn_cursors
{
  MDB_cursor *slots[mdb_table_count] = {};
  MDB_cursor *&operator[](mdb_table t) { return slots[static_cast<std::size_t>(t)]; }
  void clear() { *this = mdb_txn_cursors{}; }
};

// Whether the thread's read transaction is live, and which cursors were
// opened or renewed inside it.
struct mdb_rflags
{
  bool txn_active = false;
  bool tables[mdb_table_count] = {};
  bool &operator[](mdb_table t) { return tables[static_cast<std::size_t>(t)]; }
};

struct mdb_threadinfo;

// Every thread's read state of one store, so that closing the store can end
// them all before the environment goes.
struct mdb_thread_registry
{
  std::mutex lock;
  std::unordered_set<mdb_threadinfo *> records;
};

// One thread's read transaction and cursors.
struct mdb_threadinfo
{
  explicit mdb_threadinfo(std::shared_ptr<mdb_thread_registry> registry);
  ~mdb_threadinfo();
  mdb_threadinfo(const mdb_threadinfo &) = delete;
  mdb_threadinfo &operator=(const mdb_threadinfo &) = delete;

  // Closes the cursors and aborts the read transaction; the record stays,
  // with no transaction, so its next use replaces it.
  void end_read();

  MDB_txn *m_read_txn = nullptr;
  mdb_txn_cursors m_read_cursors;
  mdb_rflags m_read_flags;

private:
  std::shared_ptr<mdb_thread_registry> registry;
};

// A transaction held for a scope. A counted wrapper passes the gate when made
// and holds one unit of the live-transaction count until it is destroyed.
struct mdb_txn_safe
{
  explicit mdb_txn_safe(bool check = true);
  ~mdb_txn_safe();
  mdb_txn_safe(const mdb_txn_safe &) = delete;
  mdb_txn_safe &operator=(const mdb_txn_safe &) = delete;

  void commit(std::string message = "");
  void abort();
  // Gives the unit back now; destruction then does nothing.
  void uncheck();

  operator MDB_txn *() { return m_txn; }
  operator MDB_txn **() { return &m_txn; }

  std::uint64_t num_active_tx() const;

  static void prevent_new_txns();
  static void wait_no_active_txns();
  static void allow_new_txns();
  static void increment_txns(int n);
  // Units the calling thread holds: a thread holding one passes a closed
  // gate, since the resize behind it waits for that very unit.
  static std::uint64_t units_held_here();

  mdb_threadinfo *m_read_info = nullptr;
  MDB_txn *m_txn = nullptr;
  bool m_is_batch = false;
  bool m_counted;
  bool m_invalidated = false;
  // Set when the owner already knows the log takes no trace lines.
  bool m_quiet = false;

  // Held by a resize. A guard counts itself in first and then looks at the
  // gate, backing out while it is held: with both sides sequentially
  // consistent, a resize that took the gate either sees the guard's unit or
  // the guard sees the gate, and a guard costs no writes to the gate.
  static std::atomic<bool> creation_gate;
  static std::atomic<std::uint64_t> num_active_txns;
};

// Takes over a map size another process set. `active` is 1 when the calling
// thread holds exactly one unit, that of the start which met MDB_MAP_RESIZED.
void lmdb_resized(MDB_env *env, int active = 0);

// A begin or renew with one adoption of a map another process grew. Only a
// thread whose one unit is the failing start's may adopt; any other gets
// MDB_MAP_RESIZED back and reports it as its start's failure.
int mdb_txn_begin_adopting(MDB_env *env, MDB_txn *parent, unsigned int flags, MDB_txn **txn);
int mdb_txn_renew_adopting(MDB_txn *txn);
}  // namespace cryptonote
