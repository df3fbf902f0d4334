#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/log_capture.h"
#include "lmdb_seams.h"
#include "old_layouts.h"
#include "test_store.h"

using namespace migratetest;
using cryptonote::DB_ERROR;
using cryptonote::db_open_fast;
using storetest::test_store;

namespace
{
// The stores every test starts from, written once per program under one
// scratch directory: the chain at the current version and each older layout.
class fixtures
{
public:
  static fixtures &get()
  {
    static fixtures f;
    return f;
  }
  const std::string &reference(const std::vector<chain_entry> &chain)
  {
    auto it = references.find(&chain);
    if (it == references.end())
    {
      const std::string dir = root.path() + "/reference-" + std::to_string(references.size());
      store_chain(dir, chain);
      it = references.emplace(&chain, dir).first;
      dumps[&chain] = dump_tables(dir);
    }
    return it->second;
  }
  const std::string &reference_dump(const std::vector<chain_entry> &chain)
  {
    reference(chain);
    return dumps.at(&chain);
  }
  const std::string &layout(const std::vector<chain_entry> &chain, std::uint32_t version)
  {
    const auto key = std::make_pair(&chain, version);
    auto it = layouts.find(key);
    if (it == layouts.end())
    {
      const std::string dir = root.path() + "/layout-" + std::to_string(layouts.size());
      copy_store(reference(chain), dir);
      write_old_layout(dir, version, chain);
      it = layouts.emplace(key, dir).first;
    }
    return it->second;
  }
  std::string scratch()
  {
    return root.path() + "/run-" + std::to_string(runs++);
  }

private:
  test::scratch_dir root;
  std::map<const void *, std::string> references, dumps;
  std::map<std::pair<const void *, std::uint32_t>, std::string> layouts;
  int runs = 0;
};

// Dumps compared line by line: the first difference, not a diff of megabytes.
testing::AssertionResult same_tables(const std::string &actual, const std::string &expected)
{
  std::istringstream a(actual), e(expected);
  std::string la, le;
  for (std::size_t line = 1;; ++line)
  {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_e = static_cast<bool>(std::getline(e, le));
    if (!more_a && !more_e)
      return testing::AssertionSuccess();
    if (more_a != more_e || la != le)
      return testing::AssertionFailure() << "line " << line << ": " << (more_a ? la : "(end)") << " instead of "
                                         << (more_e ? le : "(end)");
  }
}

std::string converted_copy(const std::string &fixture)
{
  const std::string dir = fixtures::get().scratch();
  copy_store(fixture, dir);
  return dir;
}

bool opens(const std::string &dir)
{
  test_store s;
  s.open(dir, db_open_fast);
  return s.is_open();
}

// Fails each commit of the conversions in turn, the opening's own first; the
// store must be closed after the failure and the next opening must finish with
// the tables of an uninterrupted run.
void fail_every_commit(const std::string &fixture, const std::string &expected)
{
  for (int k = 0;; ++k)
  {
    SCOPED_TRACE("commits let through: " + std::to_string(k));
    const std::string dir = converted_copy(fixture);
    bool failed = false;
    {
      test_store s;
      storetest::commits_before_failure = k;
      storetest::fail_next_commit = MDB_MAP_FULL;
      try
      {
        s.open(dir, db_open_fast);
      }
      catch (const DB_ERROR &)
      {
        failed = true;
      }
      const bool untouched = storetest::fail_next_commit.exchange(0) != 0;
      storetest::commits_before_failure = 0;
      if (untouched)
      {
        ASSERT_FALSE(failed);
        ASSERT_TRUE(s.is_open());
        s.close();
        ASSERT_TRUE(same_tables(dump_tables(dir), expected));
        ASSERT_GE(k, 3);
        return;
      }
      ASSERT_TRUE(failed);
      ASSERT_FALSE(s.is_open());
    }
    ASSERT_TRUE(opens(dir));
    ASSERT_TRUE(same_tables(dump_tables(dir), expected));
  }
}
}  // namespace

TEST(OldLayouts, EachConvertsToTheTablesOfAStoreBuiltAtFive)
{
  const auto &chain = transfer_chain();
  const std::string &expected = fixtures::get().reference_dump(chain);
  for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u})
  {
    SCOPED_TRACE(version);
    const std::string &fixture = fixtures::get().layout(chain, version);
    ASSERT_FALSE(same_tables(dump_tables(fixture), expected));
    const std::string dir = converted_copy(fixture);
    ASSERT_TRUE(opens(dir));
    EXPECT_TRUE(same_tables(dump_tables(dir), expected));
  }
}

// Two portions in every copying loop; the transactions step leaves "txblk"
// between its portions and the progress line counts blocks.
TEST(OldLayouts, LongChainFromVersionZero)
{
  const auto &chain = long_chain();
  const std::string dir = converted_copy(fixtures::get().layout(chain, 0));
  test::log_capture log("global:INFO");
  testing::internal::CaptureStdout();
  const bool opened = opens(dir);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  EXPECT_NE(out.find("1000 / 2000  \r"), std::string::npos) << out;
  EXPECT_TRUE(same_tables(dump_tables(dir), fixtures::get().reference_dump(chain)));
}

TEST(OldLayouts, LongChainFromVersionOne)
{
  const auto &chain = long_chain();
  const std::string dir = converted_copy(fixtures::get().layout(chain, 1));
  test::log_capture log("global:INFO");
  testing::internal::CaptureStdout();
  const bool opened = opens(dir);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  // The first progress line is the transactions' step: converted so far, of
  // converted plus still waiting.
  std::smatch first;
  ASSERT_TRUE(std::regex_search(out, first, std::regex("[0-9]+ / [0-9]+  \r"))) << out;
  EXPECT_EQ(first.str(), "1000 / 2000  \r");
  EXPECT_TRUE(same_tables(dump_tables(dir), fixtures::get().reference_dump(chain)));
}

namespace
{
std::uint32_t stored_version(const std::string &dir)
{
  std::uint32_t version = 0;
  storetest::raw_change(dir, 0, [&](MDB_txn *txn) {
    MDB_dbi props;
    ASSERT_EQ(mdb_dbi_open(txn, "properties", 0, &props), 0);
    mdb_set_compare(txn, props, cryptonote::BlockchainLMDB::compare_string);
    MDB_val k{8, const_cast<char *>("version")}, v;
    ASSERT_EQ(mdb_get(txn, props, &k, &v), 0);
    std::memcpy(&version, v.mv_data, sizeof(version));
  });
  return version;
}
}  // namespace

// Old ids with a gap: the walk stops at the missing id, and the store keeps
// version 1 rather than call itself converted with transactions in txs.
TEST(OldLayouts, VersionOneWithAGapInTheIdsStaysAtOne)
{
  const std::string dir = converted_copy(fixtures::get().layout(transfer_chain(), 1));
  storetest::raw_change(dir, 0, [](MDB_txn *txn) {
    MDB_dbi txs;
    ASSERT_EQ(mdb_dbi_open(txn, "txs", 0, &txs), 0);
    std::uint64_t id = 1;
    MDB_val k{sizeof(id), &id};
    ASSERT_EQ(mdb_del(txn, txs, &k, nullptr), 0);
  });
  {
    test_store s;
    try
    {
      s.open(dir, db_open_fast);
      ADD_FAILURE() << "the store opened";
    }
    catch (const DB_ERROR &e)
    {
      EXPECT_NE(std::string(e.what()).find("transactions in txs"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(stored_version(dir), 1u);
}

namespace
{
// A version-3 store of blocks given as (major version, weight); version 0
// stands for an empty block blob.
std::string version_three(const std::vector<std::pair<char, std::uint64_t>> &blocks)
{
  const std::string dir = fixtures::get().scratch();
  test_store s;
  s.open(dir, db_open_fast);
  s.block_wtxn_start();
  for (std::uint64_t h = 0; h < blocks.size(); ++h)
  {
    s.put(s.m_blocks, test_store::u64(h), blocks[h].first ? std::string(1, blocks[h].first) : std::string(),
          MDB_APPEND);
    std::string r(80, '\0');
    std::memcpy(&r[0], &h, 8);
    std::memcpy(&r[24], &blocks[h].second, 8);
    s.put(s.m_block_info, test_store::u64(0), r, MDB_APPENDDUP);
  }
  const std::uint32_t version = 3;
  s.put(s.m_properties, std::string("version\0", 8), std::string(reinterpret_cast<const char *>(&version), 4));
  s.block_wtxn_stop();
  return dir;
}
}  // namespace

TEST(OldLayouts, LongTermWeightsFromVersionThree)
{
  struct
  {
    std::vector<std::pair<char, std::uint64_t>> blocks;
    std::vector<std::uint64_t> expected;
  } cases[] = {
      {{{9, 900000}, {9, 5}}, {900000, 5}},                       // weights at version 9 stay
      {{{10, 1000000}, {10, 100}}, {420000, 100}},                // empty window: the floor's cap
      {{{9, 500000}, {9, 500000}, {10, 1000000}, {9, 2000000}},   // median 500000, then capped for good
       {500000, 500000, 700000, 700000}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.expected.front());
    const std::string dir = version_three(c.blocks);
    test_store s;
    s.open(dir, db_open_fast);
    ASSERT_TRUE(s.is_open());
    for (std::uint64_t h = 0; h < c.expected.size(); ++h)
      EXPECT_EQ(s.get_block_long_term_weight(h), c.expected[h]) << h;
  }

  test_store s;
  try
  {
    s.open(version_three({{9, 1}, {0, 1}}), db_open_fast);
    ADD_FAILURE() << "an empty block blob was converted";
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "Invalid data from m_blocks");
  }
  EXPECT_FALSE(s.is_open());
}

TEST(OldLayoutsResume, TransferChainFromVersionZero)
{
  const auto &chain = transfer_chain();
  fail_every_commit(fixtures::get().layout(chain, 0), fixtures::get().reference_dump(chain));
}

TEST(OldLayoutsResume, LongChainFromVersionZero)
{
  const auto &chain = long_chain();
  fail_every_commit(fixtures::get().layout(chain, 0), fixtures::get().reference_dump(chain));
}

// A failure after the first 1000 of 2000 transactions leaves as many in txs
// as were converted.
TEST(OldLayoutsResume, LongChainFromVersionOne)
{
  const auto &chain = long_chain();
  fail_every_commit(fixtures::get().layout(chain, 1), fixtures::get().reference_dump(chain));
}

TEST(OldLayoutsResume, TransferChainFromVersionsTwoAndFour)
{
  const auto &chain = transfer_chain();
  for (std::uint32_t version : {2u, 4u})
  {
    SCOPED_TRACE(version);
    fail_every_commit(fixtures::get().layout(chain, version), fixtures::get().reference_dump(chain));
  }
}

// Long-term weights from version 3 depend on the weights of up to 100000
// blocks before and on whether a block above version 9 was met: a run that
// resumes must give what an uninterrupted one gives, also when the blocks
// after the interruption are back at version 9.
TEST(OldLayoutsResume, LongTermWeightsOfVersionThree)
{
  const std::string fixture = fixtures::get().scratch();
  {
    test_store s;
    s.open(fixture, db_open_fast);
    s.block_wtxn_start();
    for (std::uint64_t h = 0; h < 1500; ++h)
    {
      const char version = h >= 500 && h < 1000 ? 10 : 9;
      s.put(s.m_blocks, test_store::u64(h), std::string(1, version), MDB_APPEND);
      std::string r(80, '\0');
      const std::uint64_t weight = 300000 + (h * 7919) % 900000;
      std::memcpy(&r[0], &h, 8);
      std::memcpy(&r[24], &weight, 8);
      s.put(s.m_block_info, test_store::u64(0), r, MDB_APPENDDUP);
    }
    const std::uint32_t version = 3;
    s.put(s.m_properties, std::string("version\0", 8), std::string(reinterpret_cast<const char *>(&version), 4));
    s.block_wtxn_stop();
  }
  const std::string whole = converted_copy(fixture);
  ASSERT_TRUE(opens(whole));
  const std::string expected = dump_tables(whole);
  fail_every_commit(fixture, expected);
}

// Killed at any moment, the conversion from version 4 always reopens at 5
// with the tables of an uninterrupted run.
TEST(OldLayoutsKill, FromVersionFourAlwaysReopensAtFive)
{
  const auto &chain = transfer_chain();
  const std::string &fixture = fixtures::get().layout(chain, 4);
  const std::string &expected = fixtures::get().reference_dump(chain);
  std::chrono::microseconds full{0};
  {
    const std::string dir = converted_copy(fixture);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(opens(dir));
    full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  std::mt19937_64 rng(68);
  for (int round = 0; round < 8; ++round)
  {
    SCOPED_TRACE(round);
    const std::string dir = converted_copy(fixture);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      _exit(opens(dir) ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (full.count() + 1)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(opens(dir));
    EXPECT_TRUE(same_tables(dump_tables(dir), expected));
  }
}
