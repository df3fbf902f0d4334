/*
 * Checks that opening a store of an older version converts its block_info records to the 96-byte
 * form and sets the version to 5. Each test writes a fixture with write_fixture, opens it through
 * test_store, which runs the conversion, closes it and compares the rows that the Python reader
 * sees with rows computed here. Besides the plain conversions, the tests cover a failed commit, a
 * killed process, records of the wrong size and outputs that claim impossible heights.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "common/log_capture.h"
#include "lmdb_seams.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::run_ref;
using storetest::test_store;

namespace
{
// Every 8-byte word after the height depends on both seed and offset, so a field that lands in the
// wrong place or record shows up in a comparison. Seed 2 at offset 24, for example, gives 2000030.
// The size is a multiple of 8 in all uses; a remainder would stay zero.
std::string record(std::size_t size, std::uint64_t height, std::uint64_t seed)
{
  std::string r(size, '\0');
  std::memcpy(&r[0], &height, 8);
  for (std::size_t off = 8; off + 8 <= size; off += 8)
  {
    const std::uint64_t v = seed * 1000003 + off;
    std::memcpy(&r[off], &v, 8);
  }
  return r;
}

// A store at `version` whose block_info holds `n` records of `size` bytes.
void write_fixture(const std::string &dir, std::uint32_t version, std::size_t size, std::uint64_t n,
                   const std::function<void(test_store &)> &more = nullptr)
{
  test_store s;
  s.open(dir, db_open_fast);
  s.block_wtxn_start();
  for (std::uint64_t h = 0; h < n; ++h)
  {
    s.put(s.m_blocks, test_store::u64(h), "blob", MDB_APPEND);
    // All records are duplicates under the one key 0. MDB_APPENDDUP refuses a value that does not
    // sort after the last one, which holds here because each record begins with its rising height.
    s.put(s.m_block_info, test_store::u64(0), record(size, h, h), MDB_APPENDDUP);
  }
  if (more)
    more(s);
  // The length is given because the key includes its closing zero byte, which a plain C string
  // constructor would drop.
  s.put(s.m_properties, std::string("version\0", 8), std::string(reinterpret_cast<const char *>(&version), 4));
  s.block_wtxn_stop();
  s.close();
}

struct row
{
  std::string key, value;
};

// An empty result means an empty table, not a failed reader: run_ref throws when the reader exits
// with an error.
std::vector<row> python_rows(const std::string &dir, const std::string &table)
{
  std::istringstream in(run_ref("rows " + dir + " " + table));
  std::vector<row> out;
  for (row r; in >> r.key >> r.value;)
    out.push_back(r);
  return out;
}

std::string hex(const std::string &bytes)
{
  static const char *digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes)
  {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Bytes 0 to 39 stay, eight zero bytes go in at 40 as the upper half of the difficulty, and the
// old bytes 40 to 87 move to 48.
std::string expected_v5(std::uint64_t h)
{
  const std::string old = record(88, h, h);
  std::string r(96, '\0');
  std::memcpy(&r[0], old.data(), 40);
  std::memcpy(&r[48], old.data() + 40, 48);
  return hex(r);
}

std::string version_of(const std::string &dir)
{
  for (const auto &r : python_rows(dir, "properties"))
    if (r.key == hex(std::string("version\0", 8)))
      return r.value;
  return "absent";
}

// The size is asserted first because the loop indexes rows by height. A failed ASSERT leaves only
// this helper, not the test that called it.
void expect_v5_rows(const std::string &dir, std::uint64_t n)
{
  const auto rows = python_rows(dir, "block_info");
  ASSERT_EQ(rows.size(), n);
  for (std::uint64_t h = 0; h < n; ++h)
    ASSERT_EQ(rows[h].value, expected_v5(h)) << h;
  EXPECT_EQ(version_of(dir), "05000000");
}
}  // namespace

TEST(StoreMigration, FourToFiveWidensTheDifficulty)
{
  test::scratch_dir dir;
  write_fixture(dir.path(), 4, 88, 300);
  test_store s;
  s.open(dir.path(), db_open_fast);
  ASSERT_TRUE(s.is_open());
  std::uint64_t weight;
  // The weight is the word at offset 24, so height 299 expects 299 * 1000003 + 24 = 299000921.
  std::memcpy(&weight, record(88, 299, 299).data() + 24, 8);
  EXPECT_EQ(s.get_block_weight(299), weight);
  s.close();
  expect_v5_rows(dir.path(), 300);
}

// With no records to convert, the version must still move to 5.
TEST(StoreMigration, EmptyBlockInfoIsRenamedAndVersioned)
{
  test::scratch_dir dir;
  write_fixture(dir.path(), 4, 88, 0);
  test_store s;
  s.open(dir.path(), db_open_fast);
  ASSERT_TRUE(s.is_open());
  s.close();
  EXPECT_TRUE(python_rows(dir.path(), "block_info").empty());
  EXPECT_EQ(version_of(dir.path()), "05000000");
}

// A failure in the second portion keeps the first; the next open resumes at
// 1,000 and reports progress at 2,000.
TEST(StoreMigration, ResumesAfterAFailedPortion)
{
  test::scratch_dir dir;
  write_fixture(dir.path(), 4, 88, 2500);
  {
    test_store s;
    storetest::commits_before_failure = 2;  // the opening's own commit, then the first portion
    storetest::fail_next_commit = MDB_MAP_FULL;
    EXPECT_THROW(s.open(dir.path(), db_open_fast), DB_ERROR);
    EXPECT_FALSE(s.is_open());
  }
  // The third commit failed, so one portion of 1,000 converted rows is kept in block_infn, and the
  // version stays at 4 for the next open to carry on.
  EXPECT_EQ(python_rows(dir.path(), "block_infn").size(), 1000u);
  EXPECT_EQ(version_of(dir.path()), "04000000");

  test::log_capture log("global:INFO");
  testing::internal::CaptureStdout();
  {
    test_store s;
    s.open(dir.path(), db_open_fast);
    EXPECT_TRUE(s.is_open());
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("2000 / 2500  \r"), std::string::npos) << out;
  EXPECT_EQ(out.find("1000 / "), std::string::npos) << out;
  expect_v5_rows(dir.path(), 2500);
}

// The version alone says 4, so only the record size shows that widening again would spoil the
// data; the open must throw instead.
TEST(StoreMigration, RecordsOfAnotherSizeAreRefused)
{
  test::scratch_dir dir;
  write_fixture(dir.path(), 4, 96, 3);  // already converted
  test_store s;
  try
  {
    s.open(dir.path(), db_open_fast);
    ADD_FAILURE() << "converted twice";
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "Wrong size of a block_info record: 96 bytes, 88 expected");
  }
  EXPECT_FALSE(s.is_open());
}

// Killed at any moment, the conversion reopens at version 5 with the rows of
// an uninterrupted run.
TEST(StoreMigration, KilledConversionAlwaysReopensAtFive)
{
  test::scratch_dir base;
  const std::uint64_t n = 3000;
  write_fixture(base.path(), 4, 88, n);
  const auto copy = [&](const test::scratch_dir &to) {
    boost::filesystem::copy_file(base.file("data.mdb"), to.file("data.mdb"),
                                 boost::filesystem::copy_options::overwrite_existing);
  };
  std::chrono::microseconds full{0};
  {
    test::scratch_dir timed;
    copy(timed);
    const auto start = std::chrono::steady_clock::now();
    test_store s;
    s.open(timed.path(), db_open_fast);
    // Taken while the store is still open, so closing it is not part of the measured time.
    full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  std::mt19937_64 rng(67);
  for (int round = 0; round < 20; ++round)
  {
    SCOPED_TRACE(round);
    test::scratch_dir dir;
    copy(dir);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      test_store s;
      s.open(dir.path(), db_open_fast);
      // Leaves without the exit handlers and stream flushing that the child inherited from the
      // test process.
      _exit(s.is_open() ? 0 : 1);
    }
    // The delay falls between 0 and the full measured time, so kills are spread over the whole
    // conversion. The added 1 includes the upper end and keeps the divisor above zero.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (full.count() + 1)));
    // A child that has already finished keeps its process number until waitpid, so the signal
    // cannot reach another process. The status is not checked, since finishing and being killed
    // are both allowed.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    {
      test_store s;
      s.open(dir.path(), db_open_fast);
      ASSERT_TRUE(s.is_open());
    }
    expect_v5_rows(dir.path(), n);
  }
}

TEST(StoreMigration, TwoToThreeCountsRctOutputs)
{
  test::scratch_dir dir;
  // Builds the step that write_fixture runs before it commits: one 96-byte output per entry, with
  // its index in front to keep the duplicates ascending and its block height at offset 56.
  const auto outputs = [](std::vector<std::uint64_t> heights) {
    return [heights](test_store &s) {
      for (std::uint64_t i = 0; i < heights.size(); ++i)
      {
        std::string r(96, '\0');
        std::memcpy(&r[0], &i, 8);
        std::memcpy(&r[56], &heights[i], 8);
        s.put(s.m_output_amounts, test_store::u64(0), r, MDB_APPENDDUP);
      }
    };
  };
  write_fixture(dir.path(), 2, 72, 3, outputs({1, 1, 1, 2, 2}));
  {
    test_store s;
    s.open(dir.path(), db_open_fast);
    ASSERT_TRUE(s.is_open());
  }
  // The count stays at its place through the later conversions.
  const auto rows = python_rows(dir.path(), "block_info");
  ASSERT_EQ(rows.size(), 3u);
  // Running totals by height: none in block 0, three in block 1, two more in block 2.
  const std::uint64_t expected[] = {0, 3, 5};
  for (std::size_t h = 0; h < 3; ++h)
  {
    EXPECT_EQ(rows[h].value.substr(0, 80), hex(record(72, h, h).substr(0, 40)));
    // Hex digit 160 is byte 80, where the cumulative count ends up in the 96-byte record.
    EXPECT_EQ(rows[h].value.substr(160, 16), hex(test_store::u64(expected[h])));
  }
  EXPECT_EQ(version_of(dir.path()), "05000000");

  test::scratch_dir bad;
  // Three blocks have heights 0 to 2, so an output at height 3 lies past the end.
  write_fixture(bad.path(), 2, 72, 3, outputs({0, 3}));
  {
    test::log_capture log("blockchain.db.lmdb:ERROR");
    test_store s;
    try
    {
      s.open(bad.path(), db_open_fast);
      ADD_FAILURE();
    }
    catch (const DB_ERROR &e)
    {
      EXPECT_STREQ(e.what(), "Failed to build rct output distribution");
    }
    EXPECT_EQ(log.count(el::Level::Error, "blockchain.db.lmdb", "Output found claiming height >= blockchain height"),
              1u);
  }
  // The refused conversion leaves the original records in place.
  EXPECT_EQ(python_rows(bad.path(), "block_info").size(), 3u);
}
