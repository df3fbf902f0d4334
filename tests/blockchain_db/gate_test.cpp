/*
 * Exercises the gate that lets the store change its LMDB map size while threads read and write.
 * Counted transaction wrappers each hold a unit; a resize closes the gate, waits for the units to
 * drain, remaps and reopens it. Tests compare the count before and after a scenario, so a leaked
 * unit shows as a difference from base. Faults are injected through storetest variables, and
 * scenarios that could deadlock run under a time limit. The gate and the count are shared by the
 * process, so a test has to leave the gate open and the count at its start value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "common/log_capture.h"
#include "lmdb_seams.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::units;

namespace
{
using namespace std::chrono_literals;

// Runs f on a thread and fails, rather than hangs, when it does not finish;
// `release` is what lets a stuck thread go so that the test can end.
template <typename F, typename R> bool finishes(F f, R release, std::chrono::seconds limit = 10s)
{
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(limit) == std::future_status::ready)
  {
    done.get();
    return true;
  }
  // Release comes before the wait: the future of std::async blocks in its destructor until the
  // thread ends, so a thread still stuck would hang the test here.
  release();
  done.wait();
  return false;
}

using GateTest = storetest::store_fixture;
}  // namespace

TEST_F(GateTest, NestedReadsGiveTheirUnitsBack)
{
  const std::uint64_t base = units();
  {
    mdb_read_scope outer(*store);
    EXPECT_EQ(units(), base + 1);
    {
      mdb_read_scope inner(*store);
      // The nested scope reuses the thread's transaction, so it takes no second unit and its end
      // must not release the outer one.
      EXPECT_EQ(inner.txn(), outer.txn());
      EXPECT_EQ(units(), base + 1);
      EXPECT_EQ(store->height(), 0u);
    }
    EXPECT_EQ(units(), base + 1);
  }
  EXPECT_EQ(units(), base);

  EXPECT_TRUE(store->block_rtxn_start());
  EXPECT_EQ(units(), base + 1);
  // False tells the caller that a read was already open and this call took nothing, so the single
  // stop below balances the first start.
  EXPECT_FALSE(store->block_rtxn_start());
  EXPECT_EQ(store->height(), 0u);
  EXPECT_EQ(units(), base + 1);
  store->block_rtxn_stop();
  EXPECT_EQ(units(), base);
}

TEST_F(GateTest, UnitsComeBackOnEveryExceptionPath)
{
  const std::uint64_t base = units();
  EXPECT_THROW(store->get_block_weight(5), BLOCK_DNE);
  EXPECT_EQ(units(), base);
  {
    store->block_wtxn_start();
    EXPECT_EQ(units(), base + 1);
    // Inside a write the failing read runs on the writer's transaction, so the unit stays until
    // the abort.
    EXPECT_THROW(store->get_block_weight(5), BLOCK_DNE);
    EXPECT_EQ(units(), base + 1);
    store->block_wtxn_abort();
  }
  EXPECT_EQ(units(), base);

  storetest::test_store closed;
  EXPECT_THROW(closed.height(), DB_ERROR);
  EXPECT_EQ(units(), base);
}

TEST_F(GateTest, WriterReadsItsOwnWritesOthersDoNot)
{
  store->block_wtxn_start();
  store->add_raw_block("first");
  EXPECT_EQ(store->raw_block(0), "first");
  EXPECT_EQ(store->height(), 1u);
  std::string seen_elsewhere = "unset";
  std::thread([&] { seen_elsewhere = store->raw_block(0); }).join();
  EXPECT_EQ(seen_elsewhere, "");
  store->block_wtxn_stop();
  std::thread([&] { seen_elsewhere = store->raw_block(0); }).join();
  EXPECT_EQ(seen_elsewhere, "first");
}

TEST_F(GateTest, StartingAWriteResetsTheThreadsRead)
{
  store->add_raw_block("a");
  const std::uint64_t base = units();
  {
    mdb_read_scope scope(*store);
    EXPECT_EQ(store->raw_block(0), "a");
  }
  store->block_wtxn_start();
  store->add_raw_block("b");
  EXPECT_EQ(store->raw_block(1), "b");
  store->block_wtxn_stop();
  EXPECT_EQ(units(), base);
  EXPECT_EQ(store->raw_block(1), "b");
}

TEST_F(GateTest, FailedCommitLeavesNothingToAbort)
{
  const std::uint64_t base = units();
  store->block_wtxn_start();
  store->add_raw_block("lost");
  storetest::fail_next_commit = MDB_MAP_FULL;
  try
  {
    store->block_wtxn_stop();
    ADD_FAILURE() << "commit did not fail";
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_EQ(std::string(e.what()),
              std::string("Failed to commit a transaction to the db: ") + mdb_strerror(MDB_MAP_FULL));
  }
  ASSERT_NE(store->m_write_txn, nullptr);
  // mdb_txn_commit frees the handle even when it fails, so the wrapper has to drop its pointer;
  // otherwise the abort below would act on freed memory.
  EXPECT_EQ(store->m_write_txn->m_txn, nullptr);
  {
    test::log_capture log("blockchain.db.lmdb:TRACE");
    store->block_wtxn_abort();
    EXPECT_EQ(log.count(el::Level::Trace, "blockchain.db.lmdb",
                        "mdb_txn_safe: m_txn not NULL in destructor - calling mdb_txn_abort()"),
              0u);
  }
  EXPECT_EQ(units(), base);
  EXPECT_EQ(store->height(), 0u);
}

TEST(TxnWrapper, CountsAndEdgeCases)
{
  const std::uint64_t base = units();
  {
    mdb_txn_safe a, b, c;
    EXPECT_EQ(a.num_active_tx(), base + 3);
    // uncheck() gives the unit of b back early; its destructor then must not subtract again, or
    // the count would end at base - 1.
    b.uncheck();
    EXPECT_EQ(a.num_active_tx(), base + 2);
    {
      test::log_capture log("blockchain.db.lmdb:TRACE");
      c.abort();
      EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                          "WARNING: mdb_txn_safe: abort() called, but m_txn is NULL"),
                1u);
    }
  }
  EXPECT_EQ(units(), base);

  // An uncounted wrapper leaves its transaction and the count alone.
  test::scratch_dir dir;
  MDB_env *env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  ASSERT_EQ(mdb_env_open(env, dir.path().c_str(), 0, 0644), 0);
  MDB_txn *kept = nullptr;
  {
    mdb_txn_safe loose(false);
    ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, loose), 0);
    kept = loose.m_txn;
  }
  EXPECT_EQ(units(), base);
  EXPECT_EQ(mdb_txn_commit(kept), 0);  // still live
  mdb_env_close(env);
}

TEST(TxnWrapper, CountedConstructorWaitsForTheGate)
{
  const std::uint64_t base = units();
  mdb_txn_safe::prevent_new_txns();
  std::atomic<bool> passed{false};
  std::thread t([&] {
    mdb_txn_safe w;
    passed = true;
  });
  // The pause can only hide a fault, not cause a false failure: if t has not started yet, passed
  // is false as well.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(passed.load());
  mdb_txn_safe::allow_new_txns();
  t.join();
  EXPECT_TRUE(passed.load());
  EXPECT_EQ(units(), base);
}

// A resize waiting for a unit held for seconds, and a transaction waiting
// at the gate it closed, each log one warning and still wait it out.
TEST(TxnWrapper, LongWaitsAreLogged)
{
  const std::uint64_t base = units();
  test::log_capture log("blockchain.db.lmdb:WARNING");
  std::promise<void> held;
  std::thread holder([&] {
    mdb_txn_safe unit;
    held.set_value();
    std::this_thread::sleep_for(4s);
  });
  // The holder must own its unit before the gate closes; otherwise it would wait at the gate
  // itself and the drain below would find nothing to wait for.
  held.get_future().wait();
  mdb_txn_safe::prevent_new_txns();
  std::atomic<bool> passed{false};
  std::thread waiter([&] {
    mdb_txn_safe w;
    passed = true;
  });
  // Returns once the holder's unit is gone. The waiter at the gate must not count as active, or
  // this wait and the closed gate would block each other.
  mdb_txn_safe::wait_no_active_txns();
  EXPECT_FALSE(passed.load());
  mdb_txn_safe::allow_new_txns();
  holder.join();
  waiter.join();
  EXPECT_TRUE(passed.load());
  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                      "A map resize has waited for open transactions for more than 3 s"),
            1u);
  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                      "A transaction has waited at the closed resize gate for more than 3 s"),
            1u);
  EXPECT_EQ(units(), base);
}

// A thread holding a unit passes a closed gate: the resize behind the gate
// waits for that unit, so waiting here would wait for itself.
TEST_F(GateTest, UnitHolderPassesAClosedGate)
{
  store->add_raw_block("x");
  const std::uint64_t base = units();
  std::string seen;
  const bool ok = finishes(
      [&] {
        ASSERT_TRUE(store->block_rtxn_start());
        mdb_txn_safe::prevent_new_txns();  // as a resize does, now waiting for this unit
        seen = store->raw_block(0);
        mdb_txn_safe::allow_new_txns();
        store->block_rtxn_stop();
      },
      [] { mdb_txn_safe::allow_new_txns(); });
  EXPECT_TRUE(ok) << "a unit holder waited at the gate for itself";
  EXPECT_EQ(seen, "x");
  EXPECT_EQ(units(), base);
}

// A failed size change reopens the gate and gives the unit back.
TEST_F(GateTest, FailedAdoptionReopensTheGate)
{
  const std::uint64_t base = units();
  storetest::fail_next_set_mapsize = EINVAL;
  {
    // Stands for the unit a thread still holds after a failed transaction start. The 1 passed to
    // lmdb_resized matches it; calls made without a unit pass 0.
    mdb_txn_safe w;
    try
    {
      lmdb_resized(store->environment(), 1);
      ADD_FAILURE() << "no exception";
    }
    catch (const DB_ERROR &e)
    {
      EXPECT_EQ(std::string(e.what()), std::string("Failed to set new mapsize: ") + mdb_strerror(EINVAL));
    }
    EXPECT_EQ(units(), base + 1);
  }
  EXPECT_EQ(units(), base);
  // Both calls have to pass the gate, so either would hang had the failure left it closed.
  EXPECT_TRUE(finishes([&] { mdb_txn_safe w; }, [] { mdb_txn_safe::allow_new_txns(); }));
  EXPECT_TRUE(finishes([&] { store->add_raw_block("after"); }, [] { mdb_txn_safe::allow_new_txns(); }));
}

TEST_F(GateTest, SecondAdoptionLogsEqualSizes)
{
  test::log_capture log("global:INFO");
  lmdb_resized(store->environment(), 0);
  lmdb_resized(store->environment(), 0);
  EXPECT_EQ(log.count(el::Level::Info, "global", "LMDB map resize detected."), 2u);
  EXPECT_EQ(log.count(el::Level::Info, "global", "LMDB Mapsize increased.  Old: 1024MiB, New: 1024MiB"), 2u);
}

// Two threads meeting a grown map at the same moment, each holding the unit
// of its failed start: both adoptions complete.
TEST_F(GateTest, TwoAdoptersAtOnce)
{
  const std::uint64_t base = units();
  const bool ok = finishes(
      [&] {
        for (int round = 0; round < 50; ++round)
        {
          std::atomic<int> arrived{0};
          auto adopt = [&] {
            mdb_txn_safe w;
            ++arrived;
            // The spin holds each thread until both own a unit, so each adoption starts with the
            // other's unit outstanding. An adopter that kept its own unit while waiting for the
            // other's would deadlock here.
            while (arrived.load() < 2)
            {
            }
            lmdb_resized(store->environment(), 1);
          };
          std::thread a(adopt), b(adopt);
          a.join();
          b.join();
        }
      },
      [] { std::_Exit(1); }, 60s);
  EXPECT_TRUE(ok);
  EXPECT_EQ(units(), base);
}

// Another process grows the map past ours; every thread's next start adopts
// the new size, several threads at once, and reads on. A thread holding
// another live transaction cannot adopt: its start fails with its own text.
TEST_F(GateTest, AdoptsAMapGrownByAnotherProcess)
{
  store->add_raw_block("before");
  EXPECT_EQ(store->raw_block(0), "before");
  const std::uint64_t base = units();

  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  std::atomic<int> ready{0}, good{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] {
      if (store->raw_block(0) == "before")  // leaves a reset read transaction behind
        ++ready;
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return go; });
      lock.unlock();
      if (store->raw_block(0) == "before")
        ++good;
    });
  // All four have to finish their first read before the map grows, so that each one's later read
  // renews an old transaction rather than beginning a new one.
  while (ready.load() < 4)
    std::this_thread::yield();

  // Remapping under a live transaction would pull the pages from under it, which is why the write
  // start below has to fail while this read is open.
  ASSERT_TRUE(store->block_rtxn_start());
  // Grows the map to 3 GiB, which is the 3072 MiB in the log line checked below. The other figure,
  // 1100 MiB, is larger than the 1024 MiB this store has mapped; its next start meets
  // MDB_MAP_RESIZED.
  storetest::run_ref("grow " + dir.path() + " " + std::to_string(3ull << 30) + " " +
                     std::to_string(1100ull << 20));
  test::log_capture log("global:INFO");
  try
  {
    store->block_wtxn_start();
    ADD_FAILURE() << "adopted while holding a read transaction";
    store->block_wtxn_abort();
  }
  catch (const DB_ERROR_TXN_START &e)
  {
    EXPECT_EQ(std::string(e.what()),
              std::string("Failed to create a transaction for the db: ") + mdb_strerror(MDB_MAP_RESIZED));
  }
  // Ended before the readers wake: an adoption waits for open units, and this one would hold it up
  // until the time limit.
  store->block_rtxn_stop();
  EXPECT_EQ(units(), base);
  EXPECT_EQ(log.count(el::Level::Info, "global", "LMDB map resize detected."), 0u);

  // The joins run on another thread because join() has no timeout. On a hang the process exits,
  // since the destructor of this future would block as well.
  auto all = std::async(std::launch::async, [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      go = true;
    }
    cv.notify_all();
    for (auto &t : readers)
      t.join();
  });
  if (all.wait_for(60s) != std::future_status::ready)
  {
    std::fprintf(stderr, "concurrent adoptions hung\n");
    std::_Exit(1);
  }
  EXPECT_EQ(good.load(), 4);
  // At least one, since the number depends on timing: a thread that starts after another has
  // adopted finds the new size in place.
  EXPECT_GE(log.count(el::Level::Info, "global", "LMDB map resize detected."), 1u);
  EXPECT_GE(log.count(el::Level::Info, "global", "LMDB Mapsize increased.  Old: 1024MiB, New: 3072MiB"), 1u);

  EXPECT_EQ(store->raw_block(0), "before");  // this thread's renew
  store->add_raw_block("after");
  EXPECT_EQ(store->raw_block(1), "after");
  EXPECT_EQ(units(), base);
}

// Readers nesting scopes, a batch writer, forced resizes and adoptions at
// once; a watchdog turns a hang into a failure.
TEST_F(GateTest, ReadersWriterResizesAndAdoptionsNeverHang)
{
  const std::uint64_t base = units();
  // Seeds one block so that a reader can treat height 0 as a failure.
  store->add_raw_block(std::string(64, 'g'));
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> reads{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      while (!stop)
      {
        try
        {
          const bool held = (i % 2) && store->block_rtxn_start();
          {
            mdb_read_scope outer(*store);
            // Both calls use the transaction of the scope, so h - 1 exists in the same snapshot
            // even while the writer commits more blocks.
            const std::uint64_t h = store->height();
            if (h == 0 || store->raw_block(h - 1).empty())
              ++failures;
          }
          if (held)
            store->block_rtxn_stop();
          ++reads;
        }
        catch (const std::exception &e)
        {
          std::fprintf(stderr, "reader: %s\n", e.what());
          ++failures;
        }
      }
    });
  std::thread adopter([&] {
    while (!stop)
    {
      lmdb_resized(store->environment(), 0);
      std::this_thread::sleep_for(2ms);
    }
  });
  std::thread writer([&] {
    try
    {
      for (int round = 0; round < 40; ++round)
      {
        ASSERT_TRUE(store->batch_start(10, 0));
        for (int b = 0; b < 10; ++b)
          store->add_raw_block(std::string(64, 'b'));
        store->batch_stop();
        // Resizes in rounds 0, 8, 16, 24 and 32, after batch_stop() has ended this thread's own
        // write.
        if (round % 8 == 0)
          store->do_resize(64ull << 20);
      }
    }
    catch (const std::exception &e)
    {
      std::fprintf(stderr, "writer: %s\n", e.what());
      ++failures;
    }
  });

  // Only the writer has a fixed amount of work, so its join is what the time limit covers; the
  // other threads loop until stop is set.
  auto watchdog = std::async(std::launch::async, [&] { writer.join(); });
  if (watchdog.wait_for(120s) != std::future_status::ready)
  {
    std::fprintf(stderr, "the gate hung: %llu reads\n", static_cast<unsigned long long>(reads.load()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  stop = true;
  adopter.join();
  for (auto &t : threads)
    t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(reads.load(), 0u);
  // One seeded block and 40 rounds of 10 give 401.
  EXPECT_EQ(store->height(), 401u);
  EXPECT_EQ(units(), base);
}

// The map's figures are read through pages inside the map: a size check or a
// resize on one thread never reads them while an adoption on another remaps
// it (a read that met a remap read unmapped memory).
TEST_F(GateTest, MapReadsNeverMeetAnAdoptionsRemap)
{
  store->add_raw_block("block");
  storetest::map_changes_during_env_info = 0;
  // Draws out each reading of the map's figures so that a remap has time to fall into it if the
  // two are not kept apart.
  storetest::slow_env_info_us = 2000;
  std::atomic<bool> stop{false};
  std::thread adopter([&] {
    while (!stop)
      lmdb_resized(store->environment(), 0);
  });
  for (int round = 0; round < 100; ++round)
  {
    store->need_resize();
    if (round % 20 == 0)
      store->do_resize(1ull << 20);
  }
  stop = true;
  adopter.join();
  storetest::slow_env_info_us = 0;
  EXPECT_EQ(storetest::map_changes_during_env_info.load(), 0);
  EXPECT_EQ(store->raw_block(0), "block");
}
