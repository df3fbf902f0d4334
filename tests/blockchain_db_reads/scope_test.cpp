/*
 * Checks the lifetime of read scopes: when a thread's LMDB read transaction starts, is shared, is
 * reused and is let go. units() is 1 while a scope is open and must return to 0 after normal exits
 * and exceptions alike. Transactions and cursors belong to a thread, so the tests use other
 * threads to see what is committed and the calling thread to see its own snapshot or batch. The
 * last test runs these rules under load, with readers beside a writer that resizes the map.
 */
#include <atomic>
#include <thread>

#include "common/log_capture.h"
#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
using ReadScope = chain_fixture;

// Runs `f` on a thread of its own and waits for it.
template <typename F> auto on_other_thread(F f)
{
  // Needs a result type that can be default-constructed, so a callable with nothing to report
  // returns 0. An exception leaving f would end the process, since nothing on the new thread
  // catches it.
  decltype(f()) result{};
  std::thread t([&] { result = f(); });
  t.join();
  return result;
}

TEST_F(ReadScope, SteadyStateStartsNothing)
{
  add_blocks(3, 2);
  const crypto::hash h = chain[1].txs[1].hash;
  const auto all_readers = [&] {
    db().height();
    db().block_exists(chain[2].hash);
    db().get_block_timestamp(1);
    db().tx_exists(h);
    db().get_tx_blob(h, *std::make_unique<blobdata>());
    db().get_output_key(1000, 1);
    db().has_key_image(crypto::key_image{});
    db().get_txpool_tx_count(relay_category::relayable);
    db().get_blockchain_pruning_seed();
  };
  // The first round may start the thread's transaction and open its cursors. Counting begins after
  // it, so the next 50 rounds must add nothing to either counter.
  all_readers();
  const int begins = txn_begins, opens = cursor_opens;
  for (int i = 0; i < 50; ++i)
    all_readers();
  EXPECT_EQ(txn_begins - begins, 0);
  EXPECT_EQ(cursor_opens - opens, 0);
  EXPECT_EQ(units(), 0u);
}

TEST_F(ReadScope, ConsecutiveScopesRenewOneTransaction)
{
  add_blocks(1, 0);
  MDB_txn *first;
  MDB_cursor *first_cursor;
  {
    mdb_read_scope scope(*store);
    // The handles are kept only to compare addresses with the second scope; they are not used once
    // this scope has ended.
    first = scope.txn();
    first_cursor = scope.cursor(mdb_table::blocks);
    EXPECT_EQ(units(), 1u);
  }
  EXPECT_EQ(units(), 0u);
  {
    mdb_read_scope scope(*store);
    EXPECT_EQ(scope.txn(), first);
    EXPECT_EQ(scope.cursor(mdb_table::blocks), first_cursor);
  }
}

TEST_F(ReadScope, NestedScopesShareOneSnapshot)
{
  add_blocks(2, 0);
  ASSERT_TRUE(store->block_rtxn_start());
  EXPECT_EQ(units(), 1u);
  {
    mdb_read_scope inner(*store);
    // The inner scope joins the outer one, so the count stays at 1 and does not become 2.
    EXPECT_EQ(units(), 1u);
    EXPECT_EQ(db().height(), 2u);
  }
  // Another thread commits a block; this thread's snapshot stays.
  on_other_thread([&] {
    add_block(0, 1);
    return 0;
  });
  // The commit made the chain 3 high, but the outer snapshot was taken at 2. Block 2 is therefore
  // unknown here until block_rtxn_stop.
  EXPECT_EQ(db().height(), 2u);
  EXPECT_THROW(db().get_block_hash_from_height(2), BLOCK_DNE);
  EXPECT_EQ(units(), 1u);  // the exception released nothing of the outer scope
  EXPECT_EQ(db().get_hashes_range(0, 1).size(), 2u);
  store->block_rtxn_stop();
  EXPECT_EQ(units(), 0u);
  EXPECT_EQ(db().height(), 3u);
}

TEST_F(ReadScope, WriterSeesItsBatch)
{
  add_blocks(1, 1);
  ASSERT_TRUE(store->batch_start());
  add_block(2, 1);
  EXPECT_EQ(db().height(), 2u);
  EXPECT_TRUE(db().block_exists(chain[1].hash));
  EXPECT_TRUE(db().tx_exists(chain[1].txs[2].hash));
  // The batch is not committed yet, so another thread still sees one block while this one already
  // reads two. After batch_stop both agree.
  EXPECT_EQ(on_other_thread([&] { return db().height(); }), 1u);
  EXPECT_FALSE(on_other_thread([&] { return db().block_exists(chain[1].hash); }));
  store->batch_stop();
  EXPECT_EQ(on_other_thread([&] { return db().height(); }), 2u);
  EXPECT_EQ(units(), 0u);
}

TEST_F(ReadScope, ReleasedOnEveryExit)
{
  add_blocks(2, 1);
  // The ways out by exception: a hash or index not found, a visitor that throws, and LMDB errors
  // from a cursor read and from a table stat. The fault guards live inside their lambdas, so the
  // injected error is gone before height() is called in the loop.
  const std::function<void()> failing[] = {
      [&] { db().get_block_height(make_hash(5)); },
      [&] { db().get_tx_block_height(make_hash(5)); },
      [&] { db().get_output_key(1000, 99); },
      [&] { db().get_txpool_tx_blob(make_hash(5), relay_category::all); },
      [&] {
        db().for_blocks_range(0, 1, [](std::uint64_t, const crypto::hash &, const block &) -> bool {
          throw std::runtime_error("visitor");
        });
      },
      [&] {
        fault_guard f(cursor_get_fault, store->m_spent_keys, EIO);
        db().has_key_image(crypto::key_image{});
      },
      [&] {
        fault_guard f(stat_fault, store->m_blocks, EIO);
        db().height();
      },
  };
  for (const auto &f : failing)
  {
    EXPECT_ANY_THROW(f());
    EXPECT_EQ(units(), 0u);
    // The next scope on this thread starts clean.
    EXPECT_EQ(db().height(), 2u);
  }
  fault_guard f(stat_fault, store->m_blocks, EIO);
  EXPECT_EQ(error_of([&] { db().height(); }), "Failed to query m_blocks: " + lmdb_text(EIO));
}

// A scope asks the log once and writes each of its lines: the reader's own,
// the start of the thread's read transaction and the guard's release; a
// nested scope only the reader's.
TEST_F(ReadScope, TraceLinesOfAScope)
{
  add_blocks(1, 1);
  const std::string category = "blockchain.db.lmdb";
  const auto count = [&](const test::log_capture &log, const char *text) {
    return log.count(el::Level::Trace, category, text);
  };
  {
    test::log_capture log("blockchain.db.lmdb:TRACE");
    db().has_key_image(crypto::key_image{});
    EXPECT_EQ(count(log, "BlockchainLMDB::has_key_image"), 1u);
    EXPECT_EQ(count(log, "BlockchainLMDB::block_rtxn_start"), 1u);
    EXPECT_EQ(count(log, "mdb_txn_safe: destructor"), 1u);
    // Adds one start line and one destructor line at once, although the transaction stays open.
    // The nested has_key_image then adds only its own line, giving 2 of each in this log.
    ASSERT_TRUE(store->block_rtxn_start());
    db().has_key_image(crypto::key_image{});
    EXPECT_EQ(count(log, "BlockchainLMDB::has_key_image"), 2u);
    // Both from the outer start, whose own guard ends with it.
    EXPECT_EQ(count(log, "BlockchainLMDB::block_rtxn_start"), 2u);
    EXPECT_EQ(count(log, "mdb_txn_safe: destructor"), 2u);
    store->block_rtxn_stop();
  }
  {
    test::log_capture log("blockchain.db.lmdb:DEBUG");
    db().has_key_image(crypto::key_image{});
    for (const auto &r : log.records())
      EXPECT_NE(r.level, el::Level::Trace) << r.text;
  }
  EXPECT_EQ(units(), 0u);
  store->close();
  test::log_capture log("blockchain.db.lmdb:TRACE");
  EXPECT_EQ(error_of([&] { db().has_key_image(crypto::key_image{}); }),
            "DB operation attempted on a not-open DB instance");
  // The reader writes its line before the open check throws, so it is logged even on a closed
  // store.
  EXPECT_EQ(count(log, "BlockchainLMDB::has_key_image"), 1u);
  EXPECT_EQ(units(), 0u);
}

// Eight readers against a batch writer and a map resize: every reader sees
// whole blocks, and every read transaction ends.
TEST_F(ReadScope, ReadersBesideWriterAndResize)
{
  add_blocks(2, 1);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 8; ++r)
    readers.emplace_back([&] {
      while (!done)
      {
        const std::uint64_t n = db().height();
        if (n == 0)
          ++bad;
        // Each call opens its own scope, so the chain may grow between them. It never shrinks in
        // this test, so block n - 1 is still there with the same height.
        const crypto::hash top = db().get_block_hash_from_height(n - 1);
        std::uint64_t h = 0;
        if (!db().block_exists(top, &h) || h != n - 1)
          ++bad;
        db().get_blocks_from(0, 1, 5, 100, 1 << 20, *std::make_unique<std::vector<std::pair<
                                                    std::pair<blobdata, crypto::hash>,
                                                    std::vector<std::pair<crypto::hash, blobdata>>>>>(),
                             false, true, false);
      }
    });
  for (int round = 0; round < 3; ++round)
  {
    // Two blocks per batch become visible together, taking the height from 2 through 4 and 6 to 8.
    ASSERT_TRUE(store->batch_start());
    add_block(1, 1);
    add_block(1, 2);
    store->batch_stop();
    // Comes after batch_stop, so this thread has no write open, while the readers keep starting
    // and ending transactions around the resize.
    store->do_resize(1 << 20);
  }
  // Set only after the last resize, so the readers run through all three rounds. Joining them
  // first makes the checks on bad and units() final.
  done = true;
  for (auto &t : readers)
    t.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(units(), 0u);
  EXPECT_EQ(db().height(), 8u);
}
}  // namespace
