// Reads and writes a ring database directory around the class under test,
// through LMDB directly: only while no ringdb object holds the directory.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "wallet/node/ringdb.h"

namespace ringdb_test
{
// Runs everything in one transaction that lasts from construction to commit() or destruction.
// Writing needs read_only = false and a final commit(), after which the object can only be
// destroyed.
class raw_env
{
public:
  explicit raw_env(const std::string &dir, bool read_only = true)
  {
    check(mdb_env_create(&m_env));
    // Named tables cannot be opened unless a limit for them is set before the environment is
    // opened.
    check(mdb_env_set_maxdbs(m_env, 8));
    check(mdb_env_open(m_env, dir.c_str(), read_only ? MDB_RDONLY : 0, 0664));
    check(mdb_txn_begin(m_env, nullptr, read_only ? MDB_RDONLY : 0, &m_txn));
  }
  ~raw_env()
  {
    // Still set when commit() was not called, so uncommitted writes are dropped. The transaction
    // must end before the environment closes.
    if (m_txn)
      mdb_txn_abort(m_txn);
    mdb_env_close(m_env);
  }
  raw_env(const raw_env &) = delete;
  raw_env &operator=(const raw_env &) = delete;

  // -1 when the table does not exist.
  long long entries(const std::string &table, unsigned flags)
  {
    MDB_dbi dbi;
    if (mdb_dbi_open(m_txn, table.c_str(), flags, &dbi))
      return -1;
    MDB_stat st;
    check(mdb_stat(m_txn, dbi, &st));
    return static_cast<long long>(st.ms_entries);
  }
  long long rings(const std::string &genesis) { return entries("rings-" + genesis, 0); }
  long long blackballs(const std::string &genesis)
  {
    // With MDB_DUPSORT the entry count covers each duplicate: {5, 10} and {5, 12} share a key but
    // count as 2.
    return entries("blackballs2-" + genesis, MDB_DUPSORT | MDB_INTEGERKEY | MDB_DUPFIXED);
  }
  std::uint64_t map_size()
  {
    MDB_envinfo info;
    check(mdb_env_info(m_env, &info));
    return info.me_mapsize;
  }

  // The stored value of a ring-table key, or "<none>".
  std::string ring_value(const std::string &genesis, const std::string &key)
  {
    const MDB_dbi dbi = rings_dbi(genesis);
    MDB_val k{key.size(), const_cast<char *>(key.data())}, v;
    const int r = mdb_get(m_txn, dbi, &k, &v);
    if (r == MDB_NOTFOUND)
      return "<none>";
    check(r);
    // Copied because LMDB's pointer leads into the map and is valid only while the transaction
    // lasts.
    return std::string(static_cast<const char *>(v.mv_data), v.mv_size);
  }
  void put_ring_value(const std::string &genesis, const std::string &key, const std::string &value)
  {
    const MDB_dbi dbi = rings_dbi(genesis);
    MDB_val k{key.size(), const_cast<char *>(key.data())}, v{value.size(), const_cast<char *>(value.data())};
    check(mdb_put(m_txn, dbi, &k, &v, 0));
  }
  void commit()
  {
    check(mdb_txn_commit(m_txn));
    // The commit freed the transaction, so the destructor must not abort it again.
    m_txn = nullptr;
  }

private:
  MDB_dbi rings_dbi(const std::string &genesis)
  {
    MDB_dbi dbi;
    check(mdb_dbi_open(m_txn, ("rings-" + genesis).c_str(), 0, &dbi));
    // The order has to be the one the table was built with, or lookups would walk the tree
    // wrongly; it must be set before any data is accessed.
    check(mdb_set_compare(m_txn, dbi, tools::ringdb_format::compare_hash32));
    return dbi;
  }
  static void check(int r)
  {
    if (r)
      throw std::runtime_error(std::string("raw LMDB: ") + mdb_strerror(r));
  }
  MDB_env *m_env = nullptr;
  MDB_txn *m_txn = nullptr;
};
} // namespace ringdb_test
