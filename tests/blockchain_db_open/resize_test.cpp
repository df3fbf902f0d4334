// Map growth with the map figures and the free disk space fed through the
// program's seams.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "common/log_capture.h"
#include "open_seams.h"
#include "synthetic_chain.h"
#include "test_store.h"

namespace opentest
{
namespace
{
using namespace cryptonote;
using namespace std::chrono_literals;

constexpr std::uint64_t gib = 1ull << 30;

std::uint64_t real_map_size(MDB_env *env)
{
  const std::uint64_t size = reported_map_size.exchange(0), page = reported_last_page.exchange(0);
  const double use = reported_map_use.exchange(0);
  MDB_envinfo info;
  mdb_env_info(env, &info);
  reported_map_size = size;
  reported_last_page = page;
  reported_map_use = use;
  return info.me_mapsize;
}

std::uint64_t page_size(MDB_env *env)
{
  MDB_stat st;
  mdb_env_stat(env, &st);
  return st.ms_psize;
}

// Runs f on another thread; false when it has not finished in time, after
// `release` has let a stuck f go so that the test fails rather than hangs.
template <typename F, typename R> bool finishes(F f, R release, std::chrono::seconds limit = 10s)
{
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(limit) == std::future_status::ready)
  {
    done.get();
    return true;
  }
  release();
  done.wait();
  return false;
}
template <typename F> bool finishes(F f)
{
  return finishes(f, [] {});
}

// A new read passes the gate.
bool gate_open(const BlockchainLMDB &s)
{
  return finishes(
      [&] {
        mdb_read_scope scope(s);
        (void)scope.txn();
      },
      [] { mdb_txn_safe::allow_new_txns(); });
}

class ResizeCases : public storetest::store_fixture
{
protected:
  void SetUp() override
  {
    reset_seams();
    reported_free_space = std::int64_t(100) * gib;
    store_fixture::SetUp();
  }
  void TearDown() override { reset_seams(); }
};

TEST_F(ResizeCases, PercentAndSizeRules)
{
  const std::uint64_t psize = page_size(store->environment());
  // 0.9 in single precision is 15099494 / 2^24: a map of 2^24 pages used to
  // exactly that fraction has not passed it.
  struct figure
  {
    std::uint64_t map_pages, used_pages, threshold;
    bool grow;
    const char *line;
  };
  const std::uint64_t remaining = (262144 - 200000) * psize;
  const figure figures[] = {
      {1ull << 24, 15099494, 0, false, nullptr},
      {1ull << 24, 15099495, 0, true, "Threshold met (percent-based)"},
      {262144, 235929, 0, false, nullptr},  // 89.9997%
      {262144, 200000, remaining, false, nullptr},
      {262144, 200000, remaining + 1, true, "Threshold met (size-based)"},
  };
  for (const figure &f : figures)
  {
    SCOPED_TRACE(std::to_string(f.used_pages) + " of " + std::to_string(f.map_pages) + " pages, threshold " +
                 std::to_string(f.threshold));
    reported_map_size = f.map_pages * psize;
    reported_last_page = f.used_pages;
    test::log_capture log("blockchain.db.lmdb:INFO");
    EXPECT_EQ(store->need_resize(f.threshold), f.grow);
    if (f.line)
    {
      EXPECT_EQ(log.count(el::Level::Info, "blockchain.db.lmdb", f.line), 1u);
    }
  }
}

TEST_F(ResizeCases, GrowthSteps)
{
  MDB_env *env = store->environment();
  const std::uint64_t psize = page_size(env);
  ASSERT_EQ(mdb_env_set_mapsize(env, 3 * gib), 0);
  {
    test::log_capture log("global:INFO");
    store->do_resize(0);
    EXPECT_EQ(real_map_size(env), 4 * gib);
    EXPECT_EQ(log.count(el::Level::Info, "global", "LMDB Mapsize increased.  Old: 3072MiB, New: 4096MiB"), 1u);
  }
  {
    const std::uint64_t odd = 12345, grown = 4 * gib + odd;
    store->do_resize(odd);
    EXPECT_EQ(real_map_size(env), grown + grown % psize);
  }
  {
    // Just short of the 1 GiB needed on the disk.
    const std::uint64_t before = real_map_size(env);
    const int calls = set_mapsize_calls.load();
    reported_free_space = std::int64_t(gib) - 1;
    test::log_capture log("blockchain.db.lmdb:INFO");
    store->do_resize(0);
    EXPECT_EQ(log.count(el::Level::Error, "blockchain.db.lmdb",
                        "!! WARNING: Insufficient free space to extend database !!: 1023 MB available, 1024 MB needed"),
              1u);
    EXPECT_EQ(real_map_size(env), before);
    EXPECT_EQ(set_mapsize_calls.load(), calls);
  }
  {
    const std::uint64_t before = real_map_size(env);
    reported_free_space = -1;
    test::log_capture log("blockchain.db.lmdb:INFO");
    store->do_resize(0);
    EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb", "Unable to query free disk space."), 1u);
    const std::uint64_t grown = before + gib;  // not a page multiple since the odd step
    EXPECT_EQ(real_map_size(env), grown + grown % psize);
  }
}

TEST_F(ResizeCases, BatchGrowthByPercentOrEstimate)
{
  MDB_env *env = store->environment();
  const std::uint64_t start = real_map_size(env);
  reported_map_use = 0.95;
  ASSERT_TRUE(store->batch_start(0, 0));  // percent rule, default step
  reported_map_use = 0;
  store->batch_stop();
  EXPECT_EQ(real_map_size(env), start + gib);

  // Ten blocks of 4 KiB estimate 92160000 bytes; with less left the map
  // grows by the 512 MiB floor.
  const std::uint64_t now = real_map_size(env);
  reported_last_page = (now - 92160000) / page_size(env) + 1;
  ASSERT_TRUE(store->batch_start(10, 10 * 4096));
  reported_last_page = 0;
  store->batch_stop();
  EXPECT_EQ(real_map_size(env), now + gib / 2);
}

// A refusal and a failed size change both leave the gate open and the
// resize lock free.
TEST_F(ResizeCases, GateOpensAfterARefusalAndAFailure)
{
  for (const bool batch : {false, true})
  {
    SCOPED_TRACE(batch ? "batch" : "single write transaction");
    if (batch)
      ASSERT_TRUE(store->batch_start(0, 0));
    else
      store->block_wtxn_start();
    std::string refusal;
    ASSERT_TRUE(finishes([&] {
      try
      {
        store->do_resize(0);
      }
      catch (const DB_ERROR &e)
      {
        refusal = e.what();
      }
    }));
    EXPECT_EQ(refusal, batch ? "lmdb resizing not yet supported when batch transactions enabled!"
                             : "attempting resize with write transaction in progress, this should not happen!");
    if (batch)
      store->batch_stop();
    else
      store->block_wtxn_stop();
    EXPECT_TRUE(gate_open(*store));
  }

  const std::uint64_t before = real_map_size(store->environment());
  fail_next_set_mapsize = EINVAL;
  try
  {
    store->do_resize(0);
    ADD_FAILURE() << "no exception";
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_EQ(std::string(e.what()), std::string("Failed to set new mapsize: ") + mdb_strerror(EINVAL));
  }
  EXPECT_TRUE(gate_open(*store));
  EXPECT_TRUE(finishes([&] { store->do_resize(0); }));  // the lock is free
  EXPECT_EQ(real_map_size(store->environment()), before + gib);
  EXPECT_EQ(storetest::units(), 0u);
}

// A thread holding a read would wait for itself: it skips the resize.
TEST_F(ResizeCases, ThreadHoldingAReadSkips)
{
  const std::uint64_t before = real_map_size(store->environment());
  mdb_read_scope scope(*store);
  test::log_capture log("blockchain.db.lmdb:INFO");
  store->do_resize(0);
  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                      "Skipping a map resize on a thread that holds a transaction"),
            1u);
  EXPECT_EQ(real_map_size(store->environment()), before);
}

// The skip comes before the resize lock: a resizer holding the lock waits
// for the unit this thread holds.
TEST_F(ResizeCases, ThreadHoldingAReadSkipsWhileAnotherResizes)
{
  std::unique_lock<std::recursive_mutex> resizer(store->synchronization_lock());
  EXPECT_TRUE(finishes(
      [&] {
        mdb_read_scope scope(*store);
        store->do_resize(0);
      },
      [&] { resizer.unlock(); }));
}

// A map that may not grow fills up: the write fails as a DB_ERROR carrying
// LMDB's text, the batch aborts cleanly, and once the map has grown the same
// blocks go in.
TEST_F(ResizeCases, FullMapFailsTheWriteAsDbError)
{
  tracker t(*store);
  const auto chain = synthetic_chain(200);
  MDB_env *env = store->environment();
  ASSERT_EQ(mdb_env_set_mapsize(env, 1), 0);  // LMDB keeps only the pages in use
  reported_free_space = std::int64_t(gib) - 1;
  reported_last_page = real_map_size(env) / page_size(env);  // every page in use
  {
    test::log_capture log("blockchain.db.lmdb:INFO");
    ASSERT_TRUE(store->batch_start(0, 0));
    EXPECT_EQ(log.count(el::Level::Error, "blockchain.db.lmdb",
                        "!! WARNING: Insufficient free space to extend database !!: 1023 MB available, 1024 MB needed"),
              1u);
  }
  reported_last_page = 0;
  std::string error;
  try
  {
    for (const full_block &b : chain)
      add_full_block(*store, b);
  }
  catch (const DB_ERROR &e)
  {
    error = e.what();
  }
  EXPECT_NE(error.find(mdb_strerror(MDB_MAP_FULL)), std::string::npos) << error;
  store->batch_abort();
  EXPECT_EQ(store->height(), 0u);

  reported_free_space = std::int64_t(100) * gib;
  t.hf.init();
  reported_last_page = real_map_size(env) / page_size(env);
  ASSERT_TRUE(store->batch_start(0, 0));
  reported_last_page = 0;
  for (const full_block &b : chain)
    add_full_block(*store, b);
  store->batch_stop();
  EXPECT_EQ(store->height(), chain.size());
  EXPECT_EQ(storetest::units(), 0u);
}

// Outside a batch the block at height 1024 finds a full map: it grows before
// the block's write transaction begins and the block is stored.
TEST_F(ResizeCases, BlockAt1024OutsideABatchIsStoredWhenTheMapMustGrow)
{
  tracker t(*store);
  const auto chain = synthetic_chain(1025);
  ASSERT_TRUE(store->batch_start(1024, 0));
  for (std::size_t h = 0; h < 1024; ++h)
    add_full_block(*store, chain[h]);
  store->batch_stop();
  const std::uint64_t before = real_map_size(store->environment());

  reported_map_use = 0.95;
  test::log_capture log("blockchain.db.lmdb:INFO");
  store->block_wtxn_start();
  reported_map_use = 0;
  add_full_block(*store, chain[1024]);
  store->block_wtxn_stop();

  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb", "LMDB memory map needs to be resized, doing that now."),
            1u);
  EXPECT_EQ(real_map_size(store->environment()), before + gib);
  EXPECT_EQ(store->height(), 1025u);
  EXPECT_EQ(store->get_block_hash_from_height(1024), get_block_hash(chain[1024].blk.first));
}
}  // namespace
}  // namespace opentest
