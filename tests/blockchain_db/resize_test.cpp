// Map growth around single write transactions, with the map's use reported
// through the wrapped mdb_env_info.
#include <gtest/gtest.h>

#include "lmdb_seams.h"
#include "test_store.h"

namespace storetest
{
namespace
{
std::uint64_t map_size(MDB_env *env)
{
  MDB_envinfo info;
  mdb_env_info(env, &info);
  return info.me_mapsize;
}

class ResizeTest : public store_fixture
{
protected:
  void TearDown() override { reported_map_use = 0; }
};

// Outside a batch the check of every 1024th block runs before the block's
// write transaction begins, where a resize may still happen.
TEST_F(ResizeTest, BlockAtHeight1024GrowsAFullMapOutsideABatch)
{
  store->block_wtxn_start();
  for (int i = 0; i < 1024; ++i)
    store->add_raw_block("b" + std::to_string(i), 10);
  store->block_wtxn_stop();
  const std::uint64_t before = map_size(store->environment());
  const int calls = set_mapsize_calls.load();

  reported_map_use = 0.95;
  store->add_raw_block("block 1024", 10);
  reported_map_use = 0;

  EXPECT_EQ(set_mapsize_calls.load(), calls + 1);
  EXPECT_EQ(map_size(store->environment()), before + (std::uint64_t(1) << 30));
  EXPECT_EQ(store->height(), 1025u);
  EXPECT_EQ(store->raw_block(1024), "block 1024");
  EXPECT_EQ(units(), 0u);
}

TEST_F(ResizeTest, OtherHeightsAndRoomyMapsDoNotGrow)
{
  const std::uint64_t before = map_size(store->environment());
  const int calls = set_mapsize_calls.load();
  store->add_raw_block("block 0", 10);  // height 0: a roomy map
  reported_map_use = 0.95;
  store->add_raw_block("block 1", 10);  // height 1: not checked
  reported_map_use = 0;
  EXPECT_EQ(set_mapsize_calls.load(), calls);
  EXPECT_EQ(map_size(store->environment()), before);
}
}  // namespace
}  // namespace storetest
