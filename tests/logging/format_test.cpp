/*
 * Checks the text of a log line, placeholder by placeholder, by building it in memory and
 * comparing the whole string. The LineFormat fixture stops the clock at a fixed moment, and its
 * build() makes fresh settings, a logger and a record for each line before handing them to the
 * default builder. The clock, the file name prefix, the custom placeholders and the environment
 * are process-wide, so a test that changes one must undo it or leave it to TearDown. The last test
 * covers time units and differences without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "log_test_util.h"
#include "logging/configurations.h"
#include "logging/dispatch.h"
#include "logging/log_format.h"
#include "logging/logger.h"
#include "logging/loggers.h"
#include "logging/storage.h"

using el::ConfigurationType;
using el::Level;
using el::base::utils::DateTime;

namespace
{
class LineFormat : public ::testing::Test
{
protected:
  void SetUp() override { DateTime::setClock(&log_test::fixedClock); }
  // Runs after a failed test too, so neither the fixed clock nor a prefix set by
  // SourcePathsShortened reaches later tests.
  void TearDown() override
  {
    DateTime::setClock(nullptr);
    el::Loggers::setFilenameCommonPrefix("");
  }

  std::string build(const std::string &format, Level level = Level::Info, const std::string &file = "src/a/x.cpp",
                    unsigned line = 318, const std::string &func = "fn", const std::string &message = "m",
                    const char *precision = "3")
  {
    el::Configurations conf;
    conf.setToDefault();
    // Set for Global after the defaults, so that the format holds for whichever level the record
    // has.
    conf.set(Level::Global, ConfigurationType::Format, format);
    conf.set(Level::Global, ConfigurationType::SubsecondPrecision, precision);
    el::Logger logger("wallet.rpc", conf, &m_streams);
    el::LogMessage record(level, el::Color::Default, file, line, func, 0, &logger, message);
    return el::base::DefaultLogBuilder().build(&record, false);
  }

  // Loggers get a pointer to this map. As a member it outlives the logger that build() creates and
  // drops on each call.
  el::base::LogStreamsReferenceMap m_streams;
};

TEST_F(LineFormat, ServiceFormatInUtc)
{
  // The zone of the machine must not show in the line.
  const char *oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards oldTz serves only
  // to tell unset from set.
  const std::string savedTz = oldTz ? oldTz : "";
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  // %M is the month and %m the minute. In Tokyo, nine hours ahead, this moment would read 02:04 on
  // March 6, so a line in local time can't pass.
  const std::string line = build("%datetime{%Y-%M-%d %H:%m:%s.%g}\t%thread\t%level\t%logger\t%loc\t%msg", Level::Info,
                                 "src/wallet_rpc_server/wallet_rpc_server.cpp", 318, "fn", "hello");
  if (oldTz)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(line, "2025-03-05 17:04:09.123\t" + el::base::currentThreadId() +
                      "\tINFO\twallet.rpc\tsrc/wallet_rpc_server/wallet_rpc_server.cpp:318\thello");
}

TEST_F(LineFormat, FieldsAndEscapes)
{
  struct Row
  {
    const char *format;
    Level level;
    const char *expected;
  };
  // The first real occurrence of a placeholder is replaced and a second stays as text. %%msg loses
  // its extra % only when the format also holds a real %msg. In a date, an unknown letter such as
  // %Q vanishes, and a missing brace makes the date run to the end of the format. Date text is cut
  // at 30 characters, so ten years of four digits end in the middle of the eighth.
  const Row rows[] = {
      {"%datetime %msg", Level::Info, "2025-03-05 17:04:09,123 m"},
      {"%datetime{%H:%m}", Level::Info, "17:04"},
      {"[%datetime{%H:%m]", Level::Info, "[17:04]"},
      {"%%msg %msg", Level::Info, "%msg m"},
      {"%%msg", Level::Info, "%%msg"},
      {"%msg %msg", Level::Info, "m %msg"},
      {"%levshort %level", Level::Warning, "W WARNING"},
      {"%level", Level::Trace, "TRACE"},
      {"%datetime{%h %F %a %A %b %y}", Level::Info, "05 PM Wed Wednesday Mar 25"},
      {"%datetime{%B %d}", Level::Info, "March 05"},
      {"%datetime{%Q%s%%}", Level::Info, "09%"},
      {"%datetime{%s%}", Level::Info, "09%"},
      {"%datetime{%Y%Y%Y%Y%Y%Y%Y%Y%Y}", Level::Info, "202520252025202520252025202520"},
      {"%fbase|%file|%line|%func", Level::Info, "x.cpp|src/a/x.cpp|318|fn"},
      {"%logger %%logger", Level::Info, "wallet.rpc %logger"},
      {"%vlevel", Level::Info, "%vlevel"},
      {"%app|%msg", Level::Info, "|m"},
      {"%%datetime %msg", Level::Info, "%%datetime m"},
  };
  for (const Row &row : rows)
    EXPECT_EQ(build(row.format, row.level), row.expected) << row.format;
}

TEST_F(LineFormat, SubsecondPrecision)
{
  struct Row
  {
    const char *precision;
    const char *expected;
  };
  // The settings take the precision as text. Both 0 and 9 fall back to three digits.
  const Row rows[] = {{"6", "09.123456"}, {"5", "09.12345"}, {"4", "09.1234"}, {"3", "09.123"},
                      {"2", "09.23"},     {"1", "09.3"},     {"0", "09.123"}, {"9", "09.123"}};
  for (const Row &row : rows)
    EXPECT_EQ(build("%datetime{%s.%g}", Level::Info, "f", 1, "", "", row.precision), row.expected) << row.precision;
}

TEST_F(LineFormat, AmPmAndTwelveHourClock)
{
  struct Row
  {
    long seconds;
    const char *expected;
  };
  // 12:30 and 11:59 UTC on 2025-03-05.
  const Row rows[] = {{1741177800, "00 PM"}, {1741175940, "11 AM"}, {1741132800, "00 AM"}};
  for (const Row &row : rows)
  {
    struct timeval tv{row.seconds, 0};
    const el::base::SubsecondPrecision precision(3);
    EXPECT_EQ(DateTime::timevalToString(tv, "%h %F", &precision), row.expected);
  }
}

TEST_F(LineFormat, SourcePathsShortened)
{
  el::Loggers::setFilenameCommonPrefix("/build/tree/");
  EXPECT_EQ(build("%loc", Level::Info, "/build/tree/src/wallet/w.cpp", 7), "src/wallet/w.cpp:7");
  // A line number keeps its last eight digits, so 123456789 loses the leading 1.
  EXPECT_EQ(build("%line", Level::Info, "f", 123456789), "23456789");
  // The path has 150 characters and doesn't start with the prefix. It is shortened from the left
  // to two dots and its last 97 characters, which keeps the file name visible.
  const std::string longPath = "/elsewhere/" + std::string(139, 'p');
  EXPECT_EQ(build("%file", Level::Info, longPath), ".." + longPath.substr(longPath.size() - 97));
}

TEST_F(LineFormat, UserAndHostFromEnvironment)
{
  ::setenv("USERNAME", "alice", 1);
  ::setenv("COMPUTERNAME", "box", 1);
  EXPECT_EQ(build("%user@%host"), "alice@box");
  ::unsetenv("USERNAME");
  ::unsetenv("COMPUTERNAME");
  // With both variables gone the fixed words appear, which also shows that the names from the
  // first line were not kept.
  EXPECT_EQ(build("%user@%host"), "user@unknown-host");
}

TEST_F(LineFormat, FormatObjects)
{
  const el::base::LogFormat global(Level::Global, "%level %levshort %msg");
  EXPECT_EQ(global.format(), "%level %levshort %msg");
  // The braces and their content are taken out of the format and kept apart as the date format.
  const el::base::LogFormat info(Level::Info, "%datetime{%H} %msg");
  EXPECT_EQ(info.dateTimeFormat(), "%H");
  EXPECT_EQ(info.format(), "%datetime %msg");
  EXPECT_TRUE(info.hasFlag(el::base::FormatFlags::DateTime));
  EXPECT_TRUE(info.hasFlag(el::base::FormatFlags::LogMessage));
  EXPECT_FALSE(info.hasFlag(el::base::FormatFlags::ThreadId));
  // An escaped placeholder sets no flag.
  EXPECT_FALSE(el::base::LogFormat(Level::Info, "%%thread").hasFlag(el::base::FormatFlags::ThreadId));
  EXPECT_EQ(info, el::base::LogFormat(Level::Info, "%datetime{%H} %msg"));
  // Equality covers the level too, not just the text.
  EXPECT_FALSE(info == el::base::LogFormat(Level::Debug, "%datetime{%H} %msg"));
}

TEST_F(LineFormat, CustomPlaceholdersAndThreadNames)
{
  el::base::Storage *storage = el::base::Storage::getELPP();
  const el::CustomFormatSpecifier specifier("%custom", [](const el::LogMessage *record) {
    return "C" + std::to_string(record->line());
  });
  storage->installCustomFormatSpecifier(specifier);
  // The second install adds nothing: one uninstall below removes the placeholder and the next one
  // reports false.
  storage->installCustomFormatSpecifier(specifier);
  EXPECT_TRUE(storage->hasCustomFormatSpecifier("%custom"));
  // Placeholders inside the message are left alone, except custom ones.
  EXPECT_EQ(build("%msg", Level::Info, "f", 5, "", "%thread %custom"), "%thread C5");
  // Custom placeholders are filled in after the message has been inserted, but only at their first
  // occurrence. Here that is the one in the format, so the one in the message stays.
  EXPECT_EQ(build("%custom %msg", Level::Info, "f", 5, "", "%custom"), "C5 %custom");
  EXPECT_TRUE(storage->uninstallCustomFormatSpecifier("%custom"));
  EXPECT_FALSE(storage->uninstallCustomFormatSpecifier("%custom"));
  EXPECT_FALSE(storage->uninstallCustomFormatSpecifier("%unknown"));

  storage->setThreadName("worker");
  // A thread's name takes the place of the id that ServiceFormatInUtc expects.
  EXPECT_EQ(build("%thread"), "worker");
}

TEST(DateTimeUtil, FormatTimeAndDifferences)
{
  using el::base::TimestampUnit;
  // A value moves to the next unit only once it is large enough, and the division drops the
  // remainder: 1500 us stays, 2000 us becomes 2 ms, 90 seconds become 1 minutes. Days have no
  // larger unit.
  EXPECT_EQ(DateTime::formatTime(999, TimestampUnit::Microsecond), "999 us");
  EXPECT_EQ(DateTime::formatTime(1500, TimestampUnit::Microsecond), "1500 us");
  EXPECT_EQ(DateTime::formatTime(2000, TimestampUnit::Microsecond), "2 ms");
  EXPECT_EQ(DateTime::formatTime(90, TimestampUnit::Second), "1 minutes");
  EXPECT_EQ(DateTime::formatTime(1500, TimestampUnit::Millisecond), "1500 ms");
  EXPECT_EQ(DateTime::formatTime(2500, TimestampUnit::Millisecond), "2 seconds");
  EXPECT_EQ(DateTime::formatTime(100, TimestampUnit::Day), "100 days");
  const struct timeval start{10, 999999};
  const struct timeval end{12, 500};
  // The end has fewer microseconds than the start, so a second is borrowed: 12.000500 minus
  // 10.999999 is 1.000501 seconds. In milliseconds that gives 1001, not 1000.
  EXPECT_EQ(DateTime::getTimeDifference(end, start, TimestampUnit::Microsecond), 1000501u);
  EXPECT_EQ(DateTime::getTimeDifference(end, start, TimestampUnit::Millisecond), 1001u);
}
}  // namespace
