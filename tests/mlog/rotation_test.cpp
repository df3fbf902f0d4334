/*
 * Sends records of known size through the logger into a file with a small size limit, then checks
 * which rotated copies exist, what they hold and which old ones were pruned. The Rotation fixture
 * fixes the line format, the categories and the clock, which makes file sizes and rotated names
 * predictable. It does not open the log itself: each fixture test that logs first places any old
 * files and then calls mlog_configure with its own size and count limits. Two tests bypass the
 * logger and call the rotation function or the name check directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>
#include <set>
#include <string>

#include "hoxa/mlog.h"
#include "log_test_util.h"
#include "logging/log.h"
#include "logging/log_format.h"
#include "rotation.h"

namespace fs = std::filesystem;

namespace
{
// The fixed clock's time as it appears in rotated names. The clock does not advance, so a second
// rotation in one test meets a name already in use.
const char *const kStamp = "2025-03-05-17-04-09";

// Records of 60 bytes ("%msg" lines) into a log rotated at 100 bytes: every
// second record fills the file.
class Rotation : public ::testing::Test
{
protected:
  // The variables must be in place before a test calls mlog_configure, which is where they are
  // read.
  void SetUp() override
  {
    ::setenv("OSTREL_LOGS", "*:WARNING", 1);
    ::setenv("OSTREL_LOG_FORMAT", "%msg", 1);
    el::base::utils::DateTime::setClock(&log_test::fixedClock);
    m_base = m_dir.file("wallet.log");
  }
  void TearDown() override
  {
    mlog_configure("", false);
    ::unsetenv("OSTREL_LOGS");
    ::unsetenv("OSTREL_LOG_FORMAT");
    el::base::utils::DateTime::setClock(nullptr);
  }

  // 59 letters plus the line end make 60 bytes. The letter identifies the record: 0 gives a line
  // of "a", 1 a line of "b".
  static std::string record(int i) { return std::string(59, static_cast<char>('a' + i)); }

  void writeRecords(int from, int to)
  {
    for (int i = from; i < to; ++i)
      MLOG_WARNING("wallet.rot", record(i));
  }

  std::set<std::string> entries() const
  {
    // Directory iteration has no defined order; a set makes the listing comparable.
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(m_dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  // Old rotated copies, the oldest first, one second apart.
  void makeOldRotated(int count)
  {
    // A year back puts these copies well before anything rotated during the test, so they are
    // first in line for pruning.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (int i = 0; i < count; ++i)
    {
      char name[64];
      std::snprintf(name, sizeof name, "wallet.log-2020-01-01-00-%02d-%02d", i / 60, i % 60);
      log_test::writeFile(m_dir.file(name), "old");
      fs::last_write_time(m_dir.file(name), base + std::chrono::seconds(i));
    }
  }

  std::size_t countRotated() const
  {
    std::size_t n = 0;
    // symlink_status does not follow links, so a link or directory whose name looks rotated is
    // left out of the count.
    for (const std::string &name : entries())
      if (hoxa::mlog::is_rotated_name(name, "wallet.log") && fs::is_regular_file(fs::symlink_status(m_dir.file(name))))
        ++n;
    return n;
  }

  log_test::TempDir m_dir;
  std::string m_base;
};

TEST_F(Rotation, NamesAndNothingLostWithinOneSecond)
{
  mlog_configure(m_base, false, 100, 50);
  writeRecords(0, 5);
  // Two records make 120 bytes and pass the limit of 100. Records 0 and 1 go to the plain stamp, 2
  // and 3 to the same stamp with "-1", and record 4 stays in the live file.
  const std::string first = m_base + "-" + kStamp;
  EXPECT_EQ(entries(), (std::set<std::string>{"wallet.log", std::string("wallet.log-") + kStamp,
                                              std::string("wallet.log-") + kStamp + "-1"}));
  EXPECT_EQ(log_test::readFile(first), record(0) + "\n" + record(1) + "\n");
  EXPECT_EQ(log_test::readFile(first + "-1"), record(2) + "\n" + record(3) + "\n");
  EXPECT_EQ(log_test::readFile(m_base), record(4) + "\n");
}

TEST_F(Rotation, KeepsFortyNineAndDeletesNothingForeign)
{
  makeOldRotated(50);
  // Ten years old, these files would be the first to go if pruning looked at age without checking
  // the name.
  const auto ancient = fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650);
  const char *const foreign[] = {"wallet.log.bak", "wallet.log-notes", "wallet.logger-2020-01-01-00-00-00",
                                 "other.log-2020-01-01-00-00-00", "wallet.log-2020-01-01-00-00-00x"};
  for (const char *name : foreign)
  {
    log_test::writeFile(m_dir.file(name), "keep");
    fs::last_write_time(m_dir.file(name), ancient);
  }
  // The directory and the link carry valid rotated names with early stamps; they must survive
  // because they are not regular files.
  fs::create_directory(m_dir.file("wallet.log-2019-01-01-00-00-00"));
  fs::create_symlink(m_dir.file("wallet.log.bak"), m_dir.file("wallet.log-2018-01-01-00-00-00"));

  mlog_configure(m_base, false, 100, hoxa::default_max_log_files);
  writeRecords(0, 2);

  // 50 old copies and the new one make 51. With 49 kept, the two oldest, ending in 00 and 01, go,
  // and 02 is the first to stay.
  EXPECT_EQ(countRotated(), 49u);
  const std::set<std::string> names = entries();
  EXPECT_EQ(names.count("wallet.log-2020-01-01-00-00-00"), 0u);
  EXPECT_EQ(names.count("wallet.log-2020-01-01-00-00-01"), 0u);
  EXPECT_EQ(names.count("wallet.log-2020-01-01-00-00-02"), 1u);
  EXPECT_EQ(names.count(std::string("wallet.log-") + kStamp), 1u);
  for (const char *name : foreign)
    EXPECT_EQ(log_test::readFile(m_dir.file(name)), "keep") << name;
  EXPECT_TRUE(fs::is_directory(m_dir.file("wallet.log-2019-01-01-00-00-00")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(m_dir.file("wallet.log-2018-01-01-00-00-00"))));
}

TEST_F(Rotation, BelowTheLimitNothingIsRemoved)
{
  // 48 old copies plus the new one give exactly 49, the most that a limit of 50 leaves.
  makeOldRotated(48);
  mlog_configure(m_base, false, 100, 50);
  writeRecords(0, 2);
  EXPECT_EQ(countRotated(), 49u);
}

TEST_F(Rotation, NoLimitKeepsEverything)
{
  makeOldRotated(60);
  // A limit of 0 turns pruning off, so 60 old copies and the new one all remain.
  mlog_configure(m_base, false, 100, 0);
  writeRecords(0, 2);
  EXPECT_EQ(countRotated(), 61u);
}

TEST_F(Rotation, NullDeviceIsLeftAlone)
{
  // With a limit of one byte, a regular file would be rotated at the first record.
  mlog_configure("/dev/null", false, 1, 50);
  writeRecords(0, 4);
  struct stat st;
  ASSERT_EQ(::lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // rfind with position 0 is a prefix test: no entry may start with "null-", which a renamed
  // device would.
  for (const auto &entry : fs::directory_iterator("/dev"))
    EXPECT_NE(entry.path().filename().string().rfind("null-", 0), 0u) << entry.path();
}

TEST_F(Rotation, ConcurrentWritersLoseNothing)
{
  // The threads write 600 records of 60 bytes, 36000 bytes in all, so the log rotates many times
  // during the run. Keeping all copies lets the records be counted afterwards.
  mlog_configure(m_base, false, 2000, 0);
  constexpr int kThreads = 4;
  constexpr int kRecords = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kRecords; ++i)
        MLOG_WARNING("wallet.rot", record(t));
    });
  for (std::thread &thread : threads)
    thread.join();
  std::map<char, int> counts;
  std::size_t files = 0;
  for (const std::string &name : entries())
  {
    ++files;
    std::istringstream lines(log_test::readFile(m_dir.file(name)));
    for (std::string line; std::getline(lines, line);)
    {
      ASSERT_EQ(line.size(), 59u) << name;
      // A line mixing letters would mean that two threads' records were interleaved.
      ASSERT_EQ(line, std::string(59, line[0])) << name;
      ++counts[line[0]];
    }
  }
  EXPECT_GT(files, 10u);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(counts[static_cast<char>('a' + t)], kRecords);
}

// On a file system that keeps whole seconds, copies rotated within one second
// share their write time: the later collision numbers are the newer copies,
// also past 9, and the one just rotated is never the one removed.
TEST_F(Rotation, EqualTimesPruneByCollisionNumber)
{
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const std::string stem = m_base + "-" + kStamp;
  // Creates the plain stamp and the numbers 1 to 9, so the next rotation has to take 10.
  for (int n = 0; n < 10; ++n)
  {
    const std::string name = n == 0 ? stem : stem + "-" + std::to_string(n);
    log_test::writeFile(name, "old");
    fs::last_write_time(name, when);
  }
  log_test::writeFile(m_base, "newest");
  fs::last_write_time(m_base, when);

  // A limit of 3 leaves two rotated copies beside the live log. Sorting the names as text would
  // put "-10" before "-9" and remove the wrong copy.
  hoxa::mlog::rotate_log_file(m_base, 3, m_base.c_str());

  EXPECT_EQ(entries(), (std::set<std::string>{std::string("wallet.log-") + kStamp + "-9",
                                              std::string("wallet.log-") + kStamp + "-10"}));
  EXPECT_EQ(log_test::readFile(stem + "-10"), "newest");
}

TEST(RotatedNames, Recognised)
{
  struct Row
  {
    const char *name;
    bool rotated;
  };
  // Each part of a stamp needs its full number of digits, so "-9" in place of "-09" is refused, as
  // are a trailing "-" and trailing letters. The "part-3" form is accepted as well, and both forms
  // may carry a further number.
  const Row rows[] = {
      {"w.log-2025-03-05-17-04-09", true},  {"w.log-2025-03-05-17-04-09-12", true},
      {"w.log-part-3", true},               {"w.log-part-3-1", true},
      {"w.log", false},                     {"w.log-", false},
      {"w.log-notes", false},               {"w.log-2025-03-05-17-04-9", false},
      {"w.log-2025-03-05-17-04-09x", false}, {"w.log-2025-03-05-17-04-09-", false},
      {"w.log-part-", false},               {"w.logs-2025-03-05-17-04-09", false},
      {"x.log-2025-03-05-17-04-09", false}, {"w.log-2025_03-05-17-04-09", false},
  };
  for (const Row &row : rows)
    EXPECT_EQ(hoxa::mlog::is_rotated_name(row.name, "w.log"), row.rotated) << row.name;
}
}  // namespace
