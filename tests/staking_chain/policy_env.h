// A temporary LMDB environment with the three policy tables opened as the
// chain store opens them, and small helpers to read and write its records.
#pragma once

#include <gtest/gtest.h>
#include <lmdb.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain_db/lmdb/twem_policy.h"

namespace policytest
{
namespace tp = cryptonote::twem_policy;

inline tp::hash32 hash_of(std::uint8_t fill)
{
  tp::hash32 h;
  h.fill(fill);
  return h;
}

// The last 8 bytes carry the index, highest byte first: index 3 leaves bytes 32 to 38 zero and
// sets byte 39 to 3. LMDB compares keys byte by byte, so outpoints with one fill sort by index.
inline tp::outpoint_bytes outpoint_of(std::uint8_t fill, std::uint64_t index)
{
  tp::outpoint_bytes o;
  o.fill(fill);
  for (int i = 0; i < 8; ++i)
    o[39 - i] = static_cast<std::uint8_t>(index >> (8 * i));
  return o;
}

// A refused pair of principal and term fails the test but still returns a lock, as the check is
// not fatal. The unlock time counts days of 86400 seconds: opened at 7000 for 365 days gives
// 31543000.
inline tp::stored_lock lock_of(std::uint64_t principal, std::uint32_t term, std::uint64_t opened_at,
                               std::uint64_t opened_height = 5, std::uint8_t owner = 0x11)
{
  tp::stored_lock l;
  l.principal = principal;
  EXPECT_TRUE(tp::lock_reward(principal, term, l.reward));
  l.opened_height = opened_height;
  l.opened_at = opened_at;
  l.unlock_at = opened_at + std::uint64_t(term) * 86400;
  l.term_days = term;
  l.owner = hash_of(owner);
  return l;
}

// Holds at most one write transaction, in txn, from begin to commit or abort. Reads made meanwhile
// see its uncommitted writes. End it before the next begin: LMDB has a single writer, and there is
// one pointer to keep it in.
class policy_env
{
public:
  explicit policy_env(std::size_t map_size = 1 << 20)
  {
    char pattern[] = "/tmp/vorn_policy_XXXXXX";
    if (!mkdtemp(pattern))
      throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    tp::db_check(mdb_env_create(&env), "create env");
    // Named tables need this set before the environment is opened.
    tp::db_check(mdb_env_set_maxdbs(env, 8), "set maxdbs");
    tp::db_check(mdb_env_set_mapsize(env, map_size), "set mapsize");
    tp::db_check(mdb_env_open(env, dir.c_str(), 0, 0644), "open env");
    // Hides the member txn, which stays null, so the destructor does not abort a transaction that
    // has already ended here. Later transactions can use the table handles once this one commits.
    MDB_txn *txn;
    tp::db_check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
    tp::db_check(mdb_dbi_open(txn, tp::states_table, MDB_CREATE, &store.states), "Open TWEM emission snapshots");
    tp::db_check(mdb_dbi_open(txn, tp::locks_table, MDB_CREATE, &store.locks), "Open TWEM locks");
    tp::db_check(mdb_dbi_open(txn, tp::undo_table, MDB_CREATE, &store.undo), "Open TWEM undo");
    tp::db_check(mdb_txn_commit(txn), "commit");
    store.tables_open = true;
  }
  // LMDB wants transactions ended before the environment closes, and the files go after that.
  ~policy_env()
  {
    if (txn)
      mdb_txn_abort(txn);
    mdb_env_close(env);
    std::filesystem::remove_all(dir);
  }
  policy_env(const policy_env &) = delete;
  policy_env &operator=(const policy_env &) = delete;

  MDB_txn *begin()
  {
    tp::db_check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
    return txn;
  }
  void commit()
  {
    // Cleared first because LMDB frees the transaction even when the commit fails; a throw from
    // db_check would otherwise leave the destructor a freed pointer.
    MDB_txn *t = txn;
    txn = nullptr;
    tp::db_check(mdb_txn_commit(t), "commit");
  }
  void abort()
  {
    mdb_txn_abort(txn);
    txn = nullptr;
  }

  // Raw access through the open write transaction, or a read one of its own.
  std::optional<std::vector<std::uint8_t>> get(MDB_dbi table, const void *key, std::size_t size)
  {
    MDB_txn *t = txn;
    if (!t)
      tp::db_check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &t), "begin read");
    MDB_val k{size, const_cast<void *>(key)}, v;
    const int r = mdb_get(t, table, &k, &v);
    std::optional<std::vector<std::uint8_t>> out;
    // The value points into LMDB's map and lasts no longer than the transaction, so it is copied
    // before the abort below.
    if (r == 0)
      out.emplace(static_cast<std::uint8_t *>(v.mv_data), static_cast<std::uint8_t *>(v.mv_data) + v.mv_size);
    if (!txn)
      mdb_txn_abort(t);
    // Checked after the read transaction is closed, so that a throw leaves none open.
    if (r != 0 && r != MDB_NOTFOUND)
      tp::db_check(r, "get");
    return out;
  }
  // Writes through `through` when given (an update's child), else the open transaction.
  void put(MDB_dbi table, const void *key, std::size_t ksize, const std::vector<std::uint8_t> &value,
           MDB_txn *through = nullptr)
  {
    MDB_val k{ksize, const_cast<void *>(key)}, v{value.size(), const_cast<std::uint8_t *>(value.data())};
    // While a child is open its parent may not be used, hence the through argument. Flags of 0 let
    // a put replace the value already stored.
    tp::db_check(mdb_put(through ? through : txn, table, &k, &v, 0), "put");
  }

  std::optional<tp::stored_lock> lock_at(const tp::outpoint_bytes &o)
  {
    const auto v = get(store.locks, o.data(), o.size());
    if (!v)
      return std::nullopt;
    return tp::decode_lock(MDB_val{v->size(), const_cast<std::uint8_t *>(v->data())});
  }
  void put_lock(const tp::outpoint_bytes &o, const tp::stored_lock &l, MDB_txn *through = nullptr)
  {
    put(store.locks, o.data(), o.size(), tp::encode(l), through);
  }
  std::optional<tp::snapshot> snapshot_at(std::uint64_t height)
  {
    const auto k = tp::height_key(height);
    const auto v = get(store.states, k.data(), k.size());
    if (!v)
      return std::nullopt;
    return tp::decode_snapshot(MDB_val{v->size(), const_cast<std::uint8_t *>(v->data())});
  }
  std::size_t entries(MDB_dbi table)
  {
    MDB_txn *t = txn;
    if (!t)
      tp::db_check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &t), "begin read");
    MDB_stat st;
    tp::db_check(mdb_stat(t, table, &st), "stat");
    if (!txn)
      mdb_txn_abort(t);
    return st.ms_entries;
  }

  std::string dir;
  MDB_env *env = nullptr;
  MDB_txn *txn = nullptr;
  tp::policy_store store;
};

// Runs a command and returns what it printed; throws unless it exits 0.
inline std::string run(const std::string &command)
{
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  char buf[4096];
  std::size_t n;
  // Reads to the end before pclose, so a command with long output is not stopped by a full pipe.
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  if (pclose(p) != 0)
    throw std::runtime_error("command failed: " + command + "\n" + out);
  return out;
}
}  // namespace policytest
