// A chain store on a temporary directory, opened as the node opens it. The
// members the store does not implement yet (pruning) answer with an error;
// raw rows go in through the store's own write transaction.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"

namespace storetest
{
class test_store : public cryptonote::BlockchainLMDB
{
public:
  using cryptonote::BlockchainLMDB::BlockchainLMDB;
  // The write state the store keeps to itself, for tests to look at.
  using cryptonote::BlockchainLMDB::m_write_txn;
  using cryptonote::BlockchainLMDB::m_batch_in_progress;

  // Puts one row through the current write transaction.
  void put(MDB_dbi table, const std::string &key, const std::string &value, unsigned flags = 0)
  {
    MDB_val k{key.size(), const_cast<char *>(key.data())};
    MDB_val v{value.size(), const_cast<char *>(value.data())};
    const int r = mdb_put(m_write_txn->m_txn, table, &k, &v, flags);
    if (r)
      throw std::runtime_error(mdb_strerror(r));
  }
  // Appends a block row at the next height, in its own write transaction
  // unless one is open.
  void add_raw_block(const std::string &blob, std::uint64_t weight = 4096)
  {
    const bool own = m_write_txn == nullptr;
    if (own)
      block_wtxn_start();
    const std::uint64_t h = height();
    put(m_blocks, u64(h), blob, MDB_APPEND);
    std::string info(96, '\0');
    std::memcpy(&info[0], &h, 8);
    std::memcpy(&info[24], &weight, 8);
    put(m_block_info, u64(0), info, MDB_APPENDDUP);
    if (own)
      block_wtxn_stop();
  }
  // Reads a block row through the read scope; empty when absent.
  std::string raw_block(std::uint64_t h) const
  {
    cryptonote::mdb_read_scope scope(*this);
    MDB_val k{8, &h}, v;
    if (mdb_cursor_get(scope.cursor(cryptonote::mdb_table::blocks), &k, &v, MDB_SET) != 0)
      return {};
    return std::string(static_cast<const char *>(v.mv_data), v.mv_size);
  }

  static std::string u64(std::uint64_t v) { return std::string(reinterpret_cast<const char *>(&v), 8); }
};

inline std::uint64_t units() { return cryptonote::mdb_txn_safe::num_active_txns.load(); }

// A store opened fresh in its own directory.
class store_fixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    store = std::make_unique<test_store>();
    store->open(dir.path(), cryptonote::db_open_fast);
    ASSERT_TRUE(store->is_open());
  }

  test::scratch_dir dir;
  std::unique_ptr<test_store> store;
};

}  // namespace storetest
