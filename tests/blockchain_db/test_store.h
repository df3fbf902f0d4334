// The chain store fixtures, and the Python reader of this program.
#pragma once

#include <gtest/gtest.h>
#include <lmdb.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/scratch_dir.h"
#include "support/lmdb_test_store.h"

namespace storetest
{
inline std::string run_ref(const std::string &args)
{
  int status = 0;
  std::string out = test::run_command(std::string(VORN_PYTHON) + " " + VORN_STORE_REF + " " + args, &status);
  if (status != 0)
    throw std::runtime_error("store_ref.py " + args + " failed: " + out);
  return out;
}

// Changes a store's environment directly, as another program would; a map
// size of 0 keeps the store's own.
inline void raw_change(const std::string &dir, std::uint64_t map_size, const std::function<void(MDB_txn *)> &change)
{
  MDB_env *env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  mdb_env_set_maxdbs(env, 32);
  if (map_size)
    mdb_env_set_mapsize(env, map_size);
  ASSERT_EQ(mdb_env_open(env, dir.c_str(), 0, 0644), 0);
  MDB_txn *txn = nullptr;
  ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
  change(txn);
  EXPECT_EQ(mdb_txn_commit(txn), 0);
  mdb_env_close(env);
}
}  // namespace storetest
