/*
 * Takes a store through its whole life: construction, open, reset, close and reopen, with checks
 * on what survives. The fixture tests start from an open store in a scratch directory, write
 * through helpers such as add_raw_block() and put(), then close or reset it and read back the
 * tables or the unit count. Tests without the fixture cover objects that were not opened. A close
 * must end each transaction, in whichever thread it began, because the LMDB environment goes away
 * with it.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/log_capture.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::units;

namespace
{
using LifecycleTest = storetest::store_fixture;

// The key must carry its terminating zero, which is part of the stored key. The value is copied
// out because LMDB's pointer is valid only while the scope's transaction lasts.
std::string property(storetest::test_store &s, const std::string &key_with_zero)
{
  mdb_read_scope scope(s);
  MDB_val k{key_with_zero.size(), const_cast<char *>(key_with_zero.data())}, v;
  if (mdb_get(scope.txn(), s.m_properties, &k, &v) != 0)
    return "absent";
  return std::string(static_cast<const char *>(v.mv_data), v.mv_size);
}

std::uint64_t entries(storetest::test_store &s, MDB_dbi dbi)
{
  mdb_read_scope scope(s);
  MDB_stat st;
  mdb_stat(scope.txn(), dbi, &st);
  return st.ms_entries;
}
}  // namespace

TEST(StoreLifecycle, FreshObject)
{
  storetest::test_store s;
  EXPECT_EQ(s.get_db_name(), "lmdb");
  EXPECT_FALSE(s.is_open());
  EXPECT_EQ(s.m_db_folder, "thishsouldnotexistbecauseitisgibberish");
  EXPECT_EQ(s.get_database_size(), 0u);
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type to deduce.
  for (auto op : {+[](storetest::test_store &x) { x.sync(); }, +[](storetest::test_store &x) { x.lock(); },
                  +[](storetest::test_store &x) { x.unlock(); }, +[](storetest::test_store &x) { x.reset(); }})
  {
    try
    {
      op(s);
      ADD_FAILURE() << "no exception";
    }
    catch (const DB_ERROR &e)
    {
      EXPECT_STREQ(e.what(), "DB operation attempted on a not-open DB instance");
    }
  }
  s.safesyncmode(true);  // reports nothing
}

// The factory's store allows batches: a store without them refuses with its
// own text before the open check.
TEST(StoreLifecycle, FactoryMakesAnLmdbStoreWithBatches)
{
  std::unique_ptr<BlockchainDB> db(new_db());
  ASSERT_NE(dynamic_cast<BlockchainLMDB *>(db.get()), nullptr);
  EXPECT_EQ(db->get_db_name(), "lmdb");
  EXPECT_FALSE(db->is_open());
  try
  {
    // The store is still closed, so a throw is due either way; the text tells which check was
    // reached.
    db->batch_start();
    ADD_FAILURE() << "no exception";
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "DB operation attempted on a not-open DB instance");
  }
}

TEST(StoreLifecycle, NtfsCompressionHookOnThisPlatform)
{
  test::scratch_dir dir;
  EXPECT_TRUE(disable_ntfs_compression(dir.path()));
  const std::string missing = dir.file("missing");
  test::log_capture log("blockchain.db.lmdb:ERROR");
  EXPECT_FALSE(disable_ntfs_compression(missing));
  EXPECT_EQ(log.count(el::Level::Error, "blockchain.db.lmdb",
                      "Failed to get " + missing + " file attributes. Error: " + std::to_string(ENOENT)),
            1u);
}

TEST_F(LifecycleTest, OpenCloseAndFiles)
{
  // Version 5 is stored as a 32-bit little-endian number, bytes 05 00 00 00; the explicit length
  // keeps the zeros in the string.
  EXPECT_EQ(property(*store, std::string("version\0", 8)), std::string("\x05\0\0\0", 4));
  EXPECT_GT(store->get_database_size(), 0u);
  EXPECT_EQ(store->get_filenames(), (std::vector<std::string>{dir.file("data.mdb"), dir.file("lock.mdb")}));
  EXPECT_FALSE(store->lock());
  store->unlock();
  EXPECT_FALSE(store->is_read_only());
  try
  {
    store->open(dir.path(), db_open_fast);
    ADD_FAILURE() << "opened twice";
  }
  catch (const DB_OPEN_FAILURE &e)
  {
    EXPECT_STREQ(e.what(), "Attempted to open db, but it's already open");
  }
  store->safesyncmode(false);
  store->safesyncmode(true);
  unsigned flags = 0;
  mdb_env_get_flags(store->environment(), &flags);
  // After the return to safe mode neither flag may remain, or a commit could come back before its
  // data is on disk.
  EXPECT_EQ(flags & (MDB_NOSYNC | MDB_MAPASYNC), 0u);
  store->close();
  EXPECT_FALSE(store->is_open());
  EXPECT_THROW(store->sync(), DB_ERROR);
  EXPECT_TRUE(store->remove_data_file(dir.path()));
  EXPECT_FALSE(boost::filesystem::exists(dir.file("data.mdb")));
  // The file is already gone; removing nothing still counts as success.
  EXPECT_TRUE(store->remove_data_file(dir.path()));
}

TEST_F(LifecycleTest, ResetKeepsPoolTxsAndAlternativeBlocks)
{
  // Rows go into tables that reset empties and into tables it keeps, all in a single commit.
  store->block_wtxn_start();
  store->add_raw_block("block");
  store->put(store->m_txs, storetest::test_store::u64(1), "legacy tx");
  store->put(store->m_txpool_meta, std::string(32, '\1'), std::string(192, '\0'));
  store->put(store->m_txpool_blob, std::string(32, '\1'), "pool blob");
  store->put(store->m_alt_blocks, std::string(32, '\2'), std::string(48, 'a'));
  store->put(store->m_spent_keys, storetest::test_store::u64(0), std::string(32, '\3'));
  store->put(store->m_properties, std::string("pruning_seed\0", 13), std::string(4, '\0'));
  store->block_wtxn_stop();

  store->reset();
  EXPECT_EQ(store->height(), 0u);
  EXPECT_EQ(entries(*store, store->m_block_info), 0u);
  EXPECT_EQ(entries(*store, store->m_spent_keys), 0u);
  EXPECT_EQ(entries(*store, store->m_txs), 1u);
  EXPECT_EQ(entries(*store, store->m_txpool_meta), 1u);
  EXPECT_EQ(entries(*store, store->m_txpool_blob), 1u);
  EXPECT_EQ(entries(*store, store->m_alt_blocks), 1u);
  // Two properties were present; the one left is the version, so pruning_seed went with the chain
  // data.
  EXPECT_EQ(entries(*store, store->m_properties), 1u);
  EXPECT_EQ(property(*store, std::string("version\0", 8)), std::string("\x05\0\0\0", 4));
  // The comparators survive the emptying: a duplicate table still sorts.
  store->add_raw_block("again");
  EXPECT_EQ(store->get_block_weight(0), 4096u);
}

TEST_F(LifecycleTest, CloseAbortsABatchInProgress)
{
  ASSERT_TRUE(store->batch_start(0, 0));
  store->add_raw_block("unsaved");
  // The batch already holds its unit here, so the level before it is one less.
  const std::uint64_t base = units() - 1;
  store->close();
  EXPECT_EQ(units(), base);
  store->open(dir.path(), db_open_fast);
  EXPECT_EQ(store->height(), 0u);
}

// Threads that read before keep their records across a close and reopen:
// every record's transaction ends at the close, and its next read replaces it.
TEST_F(LifecycleTest, ReopenWhileReaderThreadsLive)
{
  store->add_raw_block("one");
  std::mutex m;
  std::condition_variable cv;
  int phase = 0;
  std::atomic<int> good{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] {
      if (store->raw_block(0) == "one")
        ++good;
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return phase == 1; });
      lock.unlock();
      if (store->raw_block(0) == "one" && store->raw_block(1) == "two")
        ++good;
    });
  // Each reader has finished its first read and left its record behind before the store closes
  // under it.
  while (good.load() < 4)
    std::this_thread::yield();
  const std::uint64_t base = units();
  store->close();
  store->open(dir.path(), db_open_fast);
  // Written before phase is set, so a reader that woke to the old state would miss block 1 and not
  // count.
  store->add_raw_block("two");
  {
    std::lock_guard<std::mutex> lock(m);
    phase = 1;
  }
  cv.notify_all();
  for (auto &t : readers)
    t.join();
  // Four readers count once before the close and once after the reopen.
  EXPECT_EQ(good.load(), 8);
  EXPECT_EQ(units(), base);
}

TEST_F(LifecycleTest, ReadOnlyStoreSkipsSync)
{
  store->add_raw_block("one");
  // Closed first because LMDB forbids one process to have the same environment open twice.
  store->close();
  storetest::test_store ro;
  ro.open(dir.path(), db_open_read_only);
  ASSERT_TRUE(ro.is_open());
  EXPECT_TRUE(ro.is_read_only());
  ro.sync();
  EXPECT_EQ(ro.raw_block(0), "one");
}

// A write transaction still open at close is aborted first: nothing of it is
// stored and its unit comes back.
TEST_F(LifecycleTest, CloseEndsAnOpenWriteTransaction)
{
  const std::uint64_t base = units();
  store->block_wtxn_start();
  store->add_raw_block("unsaved");
  store->close();
  EXPECT_EQ(units(), base);
  // The pointer is cleared too, so the reopened store does not take the dead transaction for a
  // write in progress.
  EXPECT_EQ(store->m_write_txn, nullptr);
  store->open(dir.path(), db_open_fast);
  EXPECT_EQ(store->height(), 0u);
}
