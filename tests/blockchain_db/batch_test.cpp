/*
 * Drives the LMDB store through its write transaction and batch states, comparing the exact error
 * texts of calls made out of order or from the wrong thread. Failures are provoked through hooks
 * that make the next commit or map resize fail, or by setting the store's own members. After each
 * one the tests check that the batch has ended, that `units()` is back at its starting value and
 * that the store can be used again. The last test compares batch size estimates with a Python
 * reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "common/log_capture.h"
#include "lmdb_seams.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::units;

namespace
{
using BatchTest = storetest::store_fixture;

// Turns a store exception into its text, or "none" if `f` succeeds, so one comparison checks both.
// Other exception types pass through and fail the test.
std::string error_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const DB_EXCEPTION &e)
  {
    return e.what();
  }
  return "none";
}

// The join comes before `r` is read, so no further locking is needed. An exception that `error_of`
// does not catch would leave the thread's function and end the whole program.
std::string on_other_thread(const std::function<void()> &f)
{
  std::string r;
  std::thread([&] { r = error_of(f); }).join();
  return r;
}

// Passes one average weight and a list of block counts, as in "estimate 4096 1 1000", and reads
// one number back per count. Reading stops at the first word that is not a number, so bad output
// gives a shorter list; check the size before indexing.
std::vector<std::uint64_t> python_estimates(std::uint64_t average, const std::vector<std::uint64_t> &blocks)
{
  std::string args = "estimate " + std::to_string(average);
  for (auto b : blocks)
    args += " " + std::to_string(b);
  std::istringstream in(storetest::run_ref(args));
  std::vector<std::uint64_t> out;
  for (std::uint64_t v; in >> v;)
    out.push_back(v);
  return out;
}
}  // namespace

// Walks one write transaction from open to aborted. The refused calls in between must leave it
// open.
TEST_F(BatchTest, SingleWriteTransactionStates)
{
  store->block_wtxn_start();
  EXPECT_EQ(error_of([&] { store->block_wtxn_start(); }),
            "Attempted to start new write txn when write txn already exists in block_wtxn_start");
  EXPECT_EQ(on_other_thread([&] { store->block_wtxn_stop(); }),
            "Attempted to stop write txn from the wrong thread in block_wtxn_stop");
  EXPECT_EQ(on_other_thread([&] { store->block_wtxn_abort(); }),
            "Attempted to abort write txn from the wrong thread in block_wtxn_abort");
  // Also shows that the two failed attempts from the other thread did not close the transaction.
  EXPECT_EQ(error_of([&] { store->batch_start(0, 0); }), "batch transaction attempted, but m_write_txn already in use");
  store->block_wtxn_abort();
  EXPECT_EQ(error_of([&] { store->block_wtxn_stop(); }),
            "Attempted to stop write txn when no such txn exists in block_wtxn_stop");
  EXPECT_EQ(error_of([&] { store->block_wtxn_abort(); }),
            "Attempted to abort write txn when no such txn exists in block_wtxn_abort");
}

// A batch belongs to the thread that started it. That thread may nest single-transaction calls in
// it, while other threads are refused.
TEST_F(BatchTest, BatchStatesAndChecks)
{
  const std::uint64_t base = units();
  const std::string not_in_progress = "batch transaction not in progress";
  EXPECT_EQ(error_of([&] { store->batch_stop(); }), not_in_progress);
  EXPECT_EQ(error_of([&] { store->batch_abort(); }), not_in_progress);
  EXPECT_EQ(error_of([&] { store->batch_commit(); }), not_in_progress);

  ASSERT_TRUE(store->batch_start(0, 0));
  // Starting twice is not an error: the second call returns false and the running batch goes on.
  EXPECT_FALSE(store->batch_start(0, 0));
  EXPECT_EQ(units(), base + 1);
  // The batch's own thread passes through the single-transaction calls.
  store->block_wtxn_start();
  // Neither the stop nor the abort that follows ends the batch or drops this block, as the height
  // of 1 below confirms.
  store->add_raw_block("in batch");
  store->block_wtxn_stop();
  store->block_wtxn_abort();
  EXPECT_TRUE(store->m_batch_in_progress);
  EXPECT_EQ(on_other_thread([&] { store->block_wtxn_start(); }),
            "Attempted to start new write txn when batch txn already exists in block_wtxn_start");
  EXPECT_EQ(on_other_thread([&] { store->block_wtxn_stop(); }),
            "Attempted to stop write txn from the wrong thread in block_wtxn_stop");
  EXPECT_EQ(on_other_thread([&] { store->batch_stop(); }), "batch transaction owned by other thread");
  EXPECT_EQ(store->height(), 1u);
  store->batch_stop();
  EXPECT_EQ(units(), base);
  EXPECT_EQ(store->raw_block(0), "in batch");

  store->set_batch_transactions(false);
  // With batches switched off the mode is checked first, so the text differs from the "not in
  // progress" one above.
  EXPECT_EQ(error_of([&] { store->batch_stop(); }), "batch transactions not enabled");
  EXPECT_EQ(error_of([&] { store->batch_start(0, 0); }), "batch transactions not enabled");
  {
    test::log_capture log("blockchain.db.lmdb:INFO");
    store->set_batch_transactions(true);
    store->set_batch_transactions(true);
    // The first call really switches the mode on, after the earlier switch to false; the second
    // alone logs.
    EXPECT_EQ(log.count(el::Level::Info, "blockchain.db.lmdb",
                        "batch transaction mode already enabled, but asked to enable batch mode"),
              1u);
  }
}

TEST_F(BatchTest, InvalidatedBatchStoresNothing)
{
  const std::uint64_t base = units();
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("doomed");
  // Set directly, standing for a write that failed part-way. From then on the batch accepts no
  // writes and can't be committed.
  store->m_write_txn->m_invalidated = true;
  EXPECT_EQ(error_of([&] { store->block_wtxn_start(); }), "Attempted to write in an unavailable or invalidated LMDB batch");
  {
    test::log_capture log("blockchain.db.lmdb:WARNING");
    // The stop throws, yet it still ends the batch: the transaction object is destroyed
    // uncommitted, and its destructor aborts it with the warning counted below.
    EXPECT_EQ(error_of([&] { store->batch_stop(); }), "Cannot commit an invalidated LMDB write transaction");
    EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                        "WARNING: mdb_txn_safe: m_txn is a batch txn and it's not NULL in destructor - calling "
                        "mdb_txn_abort()"),
              1u);
  }
  EXPECT_FALSE(store->m_batch_in_progress);
  EXPECT_EQ(units(), base);
  EXPECT_EQ(store->height(), 0u);
  // A batch can start again, so the writer slot was released.
  ASSERT_TRUE(store->batch_start(0, 0));
  store->batch_abort();
}

TEST_F(BatchTest, FailedBatchCommitEndsTheBatch)
{
  const std::uint64_t base = units();
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("lost");
  // Makes just the next commit fail, here the one inside `batch_stop`.
  storetest::fail_next_commit = MDB_MAP_FULL;
  EXPECT_EQ(error_of([&] { store->batch_stop(); }),
            std::string("Failed to commit a transaction to the db: ") + mdb_strerror(MDB_MAP_FULL));
  EXPECT_FALSE(store->m_batch_in_progress);
  // A pointer left behind would make later writers believe that a transaction is still open.
  EXPECT_EQ(store->m_write_txn, nullptr);
  EXPECT_EQ(units(), base);
  EXPECT_EQ(store->height(), 0u);
}

// A commit part-way keeps the batch going in a fresh transaction, which its
// stop or abort ends as usual.
TEST_F(BatchTest, BatchCommitContinuesInANewTransaction)
{
  const std::uint64_t base = units();
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("kept");
  store->batch_commit();
  EXPECT_TRUE(store->m_batch_in_progress);
  EXPECT_EQ(units(), base + 1);
  std::string seen;
  // Read from another thread because the batch's own thread sees its uncommitted writes; this one
  // finds the block only if it was committed.
  std::thread([&] { seen = store->raw_block(0); }).join();
  EXPECT_EQ(seen, "kept");
  store->block_wtxn_start();
  store->add_raw_block("dropped");
  store->batch_abort();
  EXPECT_FALSE(store->m_batch_in_progress);
  EXPECT_EQ(units(), base);
  // The abort reaches back to the part-way commit and no further: "kept" stays, "dropped" goes.
  EXPECT_EQ(store->height(), 1u);
  ASSERT_TRUE(store->batch_start(0, 0));
  store->batch_stop();
}

// Another program grows the map between a part-way commit and the batch's
// next transaction, and taking over the new size fails: the batch ends, what
// it committed stays, and the store takes writes and batches again.
TEST_F(BatchTest, FailedRestartAfterBatchCommitEndsTheBatch)
{
  const std::uint64_t base = units();
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("kept");
  const std::string path = dir.path();
  // Runs between the commit and the restart of the batch. The resize failure is armed only after
  // the map has grown, so that it hits the store's attempt to take over the new size.
  storetest::after_next_commit = [path] {
    storetest::run_ref("grow " + path + " " + std::to_string(3ull << 30) + " " + std::to_string(1100ull << 20));
    storetest::fail_next_set_mapsize = EINVAL;
  };
  EXPECT_EQ(error_of([&] { store->batch_commit(); }),
            std::string("Failed to set new mapsize: ") + mdb_strerror(EINVAL));
  EXPECT_FALSE(store->m_batch_in_progress);
  EXPECT_EQ(store->m_write_txn, nullptr);
  EXPECT_EQ(units(), base);

  store->set_hard_fork_version(0, 3);
  EXPECT_EQ(store->get_hard_fork_version(0), 3);
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("after");
  store->batch_stop();
  // Block 0 was committed before the failure, so the later batch continues at height 1.
  EXPECT_EQ(store->raw_block(0), "kept");
  EXPECT_EQ(store->raw_block(1), "after");
  EXPECT_EQ(units(), base);
}

// A batch marked in progress with no transaction behind it (as a part-way
// commit leaves it for a moment) is refused by the hard-fork writers, which
// would otherwise write through a transaction that is not there.
TEST_F(BatchTest, HardForkWritesRefuseABatchWithoutTransaction)
{
  const std::uint64_t base = units();
  const std::pair<const char *, std::function<void()>> writes[] = {
      {"set_hard_fork_version", [&] { store->set_hard_fork_version(0, 1); }},
      {"drop_hard_fork_info", [&] { store->drop_hard_fork_info(); }},
  };
  for (const auto &[name, write] : writes)
  {
    SCOPED_TRACE(name);
    // Set by hand without `batch_start`, so `m_write_txn` stays null while the store claims to be
    // in a batch.
    store->m_batch_in_progress = true;
    EXPECT_EQ(error_of(write), "Attempted to write without a write transaction");
    // Must be cleared before the next round and before the plain write at the end, which would be
    // refused as well.
    store->m_batch_in_progress = false;
    EXPECT_EQ(units(), base);
  }
  store->set_hard_fork_version(0, 1);
  EXPECT_EQ(store->get_hard_fork_version(0), 1);
}

// The estimate doesn't grow in step with the block count: at an average of 4096, 10000 blocks give
// only 3.4 times the figure for a single block.
TEST_F(BatchTest, EstimateInSinglePrecision)
{
  const auto py = python_estimates(4096, {1, 1000, 2941, 10000});
  ASSERT_EQ(py.size(), 4u);
  EXPECT_EQ(py[0], 92160000u);
  EXPECT_EQ(py[3], 313344000u);
  EXPECT_EQ(store->get_estimated_batch_size(1, 0), py[0]);
  EXPECT_EQ(store->get_estimated_batch_size(1000, 0), py[1]);
  EXPECT_EQ(store->get_estimated_batch_size(2941, 0), py[2]);
  EXPECT_EQ(store->get_estimated_batch_size(10000, 0), py[3]);
  // When a byte total is passed, the average comes from it: 8000000 / 1000 = 8000.
  EXPECT_EQ(store->get_estimated_batch_size(1000, 8000000), python_estimates(8000, {1000})[0]);
  EXPECT_EQ(store->get_estimated_batch_size(1000, 8000000), 180000000u);
  // Shows the single precision: the exact product would be 3825000000, but floats of this size are
  // 256 apart and the nearest one is 3824999936.
  EXPECT_EQ(store->get_estimated_batch_size(5000, 500000000), 3824999936u);

  // Stored weights are averaged over the last 500 blocks at most.
  store->block_wtxn_start();
  // The first 100 blocks weigh 1 and the last 500 weigh 10000, so the average is 10000. Taking in
  // all 600 would give about 8333.
  for (int i = 0; i < 600; ++i)
    store->add_raw_block("b", i < 100 ? 1 : 10000);
  store->block_wtxn_stop();
  EXPECT_EQ(store->get_estimated_batch_size(1, 0), python_estimates(10000, {1})[0]);

  // Recent counters, once 500 blocks are counted, win and are cleared.
  store->m_recent_weight_sum = 600ull * 20000;
  store->m_recent_block_count = 600;
  EXPECT_EQ(store->get_estimated_batch_size(1, 0), python_estimates(20000, {1})[0]);
  EXPECT_EQ(store->m_recent_block_count, 0u);
  // The counters were used up by the previous estimate, so this one falls back to the stored
  // weights.
  EXPECT_EQ(store->get_estimated_batch_size(1, 0), python_estimates(10000, {1})[0]);
}
