/*
 * Runs log statements from the macro or Writer through to the file and the console, and compares
 * both texts. Loggers, flags, categories and callbacks live in process-wide storage, so the
 * fixture sets them before each test and TearDown undoes what would reach the next one. A fixed
 * clock makes the time stamps constant. Tests capture stdout around the statements to read or hide
 * the console text, and two of them use a second thread to run callbacks against concurrent
 * changes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log_test_util.h"
#include "logging/configurations.h"
#include "logging/dispatch.h"
#include "logging/log.h"
#include "logging/loggers.h"
#include "logging/storage.h"
#include "logging/writer.h"

using el::ConfigurationType;
using el::Configurations;
using el::Level;
using el::LoggingFlag;

namespace
{
// Every logger writes "%level %msg" lines to one file; the console shows the
// records under the service's date-time format.
class Dispatch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    el::base::utils::DateTime::setClock(&log_test::fixedClock);
    m_path = m_dir.file("out.log");
    Configurations conf;
    conf.setGlobally(ConfigurationType::Filename, m_path, false);
    // In this format %M is the month and %m the minute, as kStamp shows: 03 in the date and 04 in
    // the time.
    conf.setGlobally(ConfigurationType::Format, "%datetime{%Y-%M-%d %H:%m:%s.%g} %level %logger %msg", false);
    conf.setGlobally(ConfigurationType::ToStandardOutput, "true", false);
    conf.setGlobally(ConfigurationType::MaxLogFileSize, "0", false);
    el::Loggers::setDefaultConfigurations(conf, true);
    el::Loggers::setCategories("*:TRACE", true);
    // Without this flag a fatal statement ends the process with exit code 1, which would take the
    // remaining tests with it.
    el::Loggers::addFlag(LoggingFlag::DisableApplicationAbortOnFatalLog);
  }
  void TearDown() override
  {
    // Comes first because the callback holds references to locals of a test body that has already
    // ended. Reconfiguring can roll a file, so the callback must be gone before the settings below
    // are applied.
    el::base::Storage::getELPP()->unsetPreRollOutCallback();
    el::Loggers::removeFlag(LoggingFlag::CheckFileSizeEveryRecord);
    Configurations reset;
    // Points the default settings away from this test's file, so that later records do not go
    // there.
    reset.setGlobally(ConfigurationType::Filename, "", false);
    reset.setGlobally(ConfigurationType::MaxLogFileSize, "0", false);
    // Puts back the threshold that the flush test raises to 3; otherwise later tests could read
    // their file before its records are written.
    reset.setGlobally(ConfigurationType::LogFlushThreshold, "0", false);
    el::Loggers::setDefaultConfigurations(reset, true);
    el::base::utils::DateTime::setClock(nullptr);
  }

  std::string file() { return log_test::readFile(m_path); }

  log_test::TempDir m_dir;
  std::string m_path;
};

const std::string kStamp = "2025-03-05 17:04:09.123";

TEST_F(Dispatch, FileLineAndConsoleLine)
{
  ::testing::internal::CaptureStdout();
  MLOG_INFO("wallet.rpc", "hello " << 42);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(file(), kStamp + " INFO wallet.rpc hello 42\n");
  // The console line has the stamp, a tab, a one-letter level and the message; the logger name
  // appears in the file alone.
  EXPECT_EQ(console, kStamp + "\tI hello 42\n");
}

TEST_F(Dispatch, MessagesSplitIntoLines)
{
  struct Row
  {
    const char *message;
    const char *fileText;
    const char *consoleText;
  };
  // A final newline ends the last line and does not open another, so "one\ntwo\n" makes two
  // records. An empty line in the middle is kept, and an empty message still makes one record.
  const Row rows[] = {
      {"one\ntwo\n", "INFO x one\nINFO x two\n", "\tI one\n\tI two\n"},
      {"a\n\nb", "INFO x a\nINFO x \nINFO x b\n", "\tI a\n\tI \n\tI b\n"},
      {"", "INFO x \n", "\tI \n"},
      {"end\n", "INFO x end\n", "\tI end\n"},
  };
  for (const Row &row : rows)
  {
    // Empties the file so that each row is compared with its own output alone.
    log_test::writeFile(m_path, "");
    // This format has no %datetime, and the console stamp goes with it, which is why the expected
    // console text starts at the tab.
    el::Loggers::reconfigureLogger("x", ConfigurationType::Format, "%level %logger %msg");
    el::Loggers::reconfigureLogger("x", ConfigurationType::Filename, m_path);
    ::testing::internal::CaptureStdout();
    MLOG_INFO("x", row.message);
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(file(), row.fileText) << row.message;
    EXPECT_EQ(console, row.consoleText) << row.message;
  }
  // A logger keeps what was set for it through later default settings: "x"
  // would point at this test's file, and make its folder again, in every
  // test after this one.
  el::Loggers::unregisterLogger("x");
}

TEST_F(Dispatch, ConsoleShowsSanitisedTextFileKeepsBytes)
{
  ::testing::internal::CaptureStdout();
  // The literal is split because B is a hex digit, and "\xffB" would be read as a single escape.
  MLOG_WARNING("w", "A\xff" "B");
  MLOG_WARNING("w", "t\t\x07\xc2\x85");
  const std::string console = ::testing::internal::GetCapturedStdout();
  // One invalid byte replaces the whole console message. In the second record the tab stays, while
  // the byte 07 and the two-byte character U+0085 become one ? each.
  EXPECT_EQ(console, kStamp + "\tW <Invalid UTF-8 in log>\n" + kStamp + "\tW t\t??\n");
  EXPECT_EQ(file(), kStamp + " WARNING w A\xff" "B\n" + kStamp + " WARNING w t\t\x07\xc2\x85\n");
}

TEST(Sanitize, Table)
{
  struct Row
  {
    std::string in;
    std::string out;
    // When false, sanitize has to throw and out is not compared.
    bool valid;
  };
  // Characters are judged by their decoded value. C1 81 decodes to 0x41 and comes out as a plain
  // A, and E0 80 87 decodes to 7, a control character, so it becomes ?. U+009F is the last of the
  // upper control range, so U+00A0 passes unchanged. The rows marked false hold a byte that cannot
  // start a character, or a sequence cut short.
  const Row rows[] = {
      {"plain", "plain", true},
      {"t\t\n\r", "t\t\n\r", true},
      {"\x07\x1b\x7f", "???", true},
      {"\xc2\x85\xc2\x9f", "??", true},
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", true},
      {"\xc1\x81", "A", true},
      {"\xe0\x80\x87", "?", true},
      {"\xe2\x82\xac", "\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", true},
      {std::string("\0", 1), "?", true},
      {"A\xff" "B", "", false},
      {"\x80", "", false},
      {"ok\xe2", "", false},
      {"\xf0\x9f\x98", "", false},
  };
  for (const Row &row : rows)
  {
    // sanitize edits its argument in place, so it works on a copy of the row's input.
    std::string text = row.in;
    if (row.valid)
    {
      el::base::sanitize(text);
      EXPECT_EQ(text, row.out);
    }
    else
      EXPECT_THROW(el::base::sanitize(text), std::runtime_error);
  }
}

TEST_F(Dispatch, ZeroByteInMessage)
{
  ::testing::internal::CaptureStdout();
  // The explicit length 3 keeps the zero byte, at which a plain literal would end the string after
  // "a".
  MLOG_INFO("nul", std::string("a\0b", 3));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kStamp + "\tI a?b\n");
  EXPECT_EQ(file(), kStamp + " INFO nul " + std::string("a\0b", 3) + "\n");
}

TEST_F(Dispatch, FileOnlyAndNoDispatch)
{
  ::testing::internal::CaptureStdout();
  MLOG_FILE_ONLY(Level::Info, "quiet", "to the file");
  // NoDispatch keeps the record from both outputs, whereas the file-only statement above still
  // reaches the file.
  el::base::write_log_site(Level::Info, el::Color::Default, "f.cpp", 1, "f", el::base::DispatchMode::NoDispatch,
                           "quiet", "dropped");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(file(), kStamp + " INFO quiet to the file\n");
}

TEST_F(Dispatch, RefusedStatementWritesNothing)
{
  // The next SetUp restores "*:TRACE", so the stricter filter need not be undone here.
  el::Loggers::setCategories("*:WARNING", true);
  ::testing::internal::CaptureStdout();
  MLOG_INFO("wallet.rpc", "no");
  MLOG_DEBUG("wallet.rpc", "no");
  MLOG_ERROR("wallet.rpc", "yes");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kStamp + "\tE yes\n");
  EXPECT_EQ(file(), kStamp + " ERROR wallet.rpc yes\n");
}

TEST_F(Dispatch, FatalWithFlagGoesOn)
{
  ::testing::internal::CaptureStdout();
  MLOG_FATAL("fatal.test", "bad but alive");
  ::testing::internal::GetCapturedStdout();
  // A second record in the file shows that the process outlived the fatal one.
  MLOG_ERROR("fatal.test", "still here");
  EXPECT_EQ(file(), kStamp + " FATAL fatal.test bad but alive\n" + kStamp + " ERROR fatal.test still here\n");
}

TEST_F(Dispatch, FatalWithoutFlagEndsTheProcess)
{
  el::Loggers::removeFlag(LoggingFlag::DisableApplicationAbortOnFatalLog);
  // EXPECT_EXIT runs the statement in a child process, so the parent survives and has to put the
  // flag back itself.
  EXPECT_EXIT(MLOG_FATAL("fatal.test", "the end"), ::testing::ExitedWithCode(1), "");
  el::Loggers::addFlag(LoggingFlag::DisableApplicationAbortOnFatalLog);
}

TEST_F(Dispatch, ColourNotShownWhenRedirected)
{
  ::testing::internal::CaptureStdout();
  MLOG_COLOR(Level::Info, "c", el::Color::Green, "green");
  // Capturing redirects stdout away from the terminal, so the line must come without colour codes.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kStamp + "\tI green\n");
}

TEST_F(Dispatch, NestedStatementFromRollingCallbackIsDropped)
{
  Configurations conf;
  // The first line takes 55 bytes and the second 41. The first alone exceeds the limit of 50, so
  // exactly one roll is expected. Filename and format are not set here and stay as SetUp left
  // them.
  conf.setGlobally(ConfigurationType::MaxLogFileSize, "50", false);
  el::Loggers::setDefaultConfigurations(conf, true);
  el::Loggers::addFlag(LoggingFlag::CheckFileSizeEveryRecord);
  int calls = 0;
  el::base::Storage::getELPP()->setPreRollOutCallback([&](const char *name, std::size_t) {
    ++calls;
    // Logged while another record is still being handled; it has to be dropped, and neither
    // expected file contains it.
    MLOG_ERROR("logging", "inside the callback");
    // Moving the full file away lets logging continue in an empty one under the same name.
    std::rename(name, (std::string(name) + ".1").c_str());
  });
  ::testing::internal::CaptureStdout();
  MLOG_INFO("roll", "first record is long");
  MLOG_INFO("roll", "second");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log_test::readFile(m_path + ".1"), kStamp + " INFO roll first record is long\n");
  EXPECT_EQ(file(), kStamp + " INFO roll second\n");
}

// A rolling callback that logs, on one thread, while another creates,
// lists and reconfigures loggers: the two once took the registry's and a
// logger's lock in opposite orders.
TEST_F(Dispatch, RollingCallbackThatLogsRacesLoggerCreation)
{
  Configurations conf;
  // A line takes 50 to 52 bytes, so about every second record reaches 64. The 400 records thus
  // give roughly 200 rolls, far above the 10 required below.
  conf.setGlobally(ConfigurationType::MaxLogFileSize, "64", false);
  conf.setGlobally(ConfigurationType::ToStandardOutput, "false", false);
  el::Loggers::setDefaultConfigurations(conf, true);
  el::Loggers::addFlag(LoggingFlag::CheckFileSizeEveryRecord);
  // Atomic because the callback can run on either thread.
  std::atomic<int> rolls{0};
  // Rolls also happen on the other thread, when it reconfigures.
  std::atomic<int> made{0};
  el::base::Storage::getELPP()->setPreRollOutCallback([&](const char *name, std::size_t) {
    ++rolls;
    // A category no one has used yet: resolving it would create a logger.
    const std::string category = "inside.roll." + std::to_string(made++);
    MLOG_ERROR(category.c_str(), "dropped");
    std::remove(name);
  });
  std::atomic<bool> done{false};
  int created = 0;
  std::thread creator([&] {
    std::vector<std::string> ids;
    // Runs at least 50 rounds even if the writing loop ends first. The increment sets created only
    // after a round is complete, so it equals the number of finished rounds.
    for (int i = 0; !done.load() || i < 50; ++i, created = i)
    {
      ASSERT_NE(el::Loggers::getLogger("made." + std::to_string(i), true), nullptr);
      el::Loggers::populateAllLoggerIds(&ids);
      if (i % 10 == 0)
        el::Loggers::reconfigureAllLoggers(conf);
    }
  });
  for (int i = 0; i < 400; ++i)
    MLOG_INFO("roll", "record number " << i);
  // Has to come before join, since the creator keeps looping until it sees done. After the join,
  // created can be read without a lock.
  done = true;
  creator.join();
  EXPECT_GT(rolls.load(), 10);
  // A dropped statement must not leave a logger behind for its category.
  for (int i = 0; i < made.load(); ++i)
    EXPECT_FALSE(el::Loggers::hasLogger("inside.roll." + std::to_string(i))) << i;
  EXPECT_EQ(file().find("dropped"), std::string::npos);
  // Removes the loggers made here from the process-wide registry, so later tests do not
  // reconfigure them.
  for (int i = 0; i < created; ++i)
    el::Loggers::unregisterLogger("made." + std::to_string(i));
}

// Output callbacks come and go (a test capturing lines, say) while other
// threads write records through them.
TEST_F(Dispatch, OutputCallbacksChangeWhileRecordsAreWritten)
{
  struct Counting : el::LogDispatchCallback
  {
    // Atomic because the writer thread counts up in handle while this thread reads the total.
    std::atomic<int> seen{0};
    void handle(const el::LogDispatchData *) override { ++seen; }
  };
  auto counting = std::make_shared<Counting>();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Writes to the file only, so the unlimited loop does not flood the console.
    while (!done.load())
      MLOG_FILE_ONLY(Level::Info, "busy", "record");
  });
  el::base::Storage *storage = el::base::Storage::getELPP();
  for (int i = 0; i < 200; ++i)
  {
    ASSERT_TRUE(storage->installLogDispatchCallback("counting", counting));
    EXPECT_EQ(storage->logDispatchCallback("counting"), counting);
    storage->uninstallLogDispatchCallback("counting");
  }
  done = true;
  writer.join();
  EXPECT_EQ(storage->logDispatchCallback("counting"), nullptr);
  ASSERT_TRUE(storage->installLogDispatchCallback("counting", counting));
  // Taken after the writer has been joined, so the single record below is the only thing that can
  // raise the count.
  const int before = counting->seen.load();
  MLOG_FILE_ONLY(Level::Info, "busy", "one more");
  storage->uninstallLogDispatchCallback("counting");
  EXPECT_EQ(counting->seen.load(), before + 1);
}

TEST_F(Dispatch, FlushThresholdAndImmediateFlush)
{
  Configurations conf;
  // With a threshold of 3, two records stay buffered and the file reads as empty; the third pushes
  // all three out together.
  conf.setGlobally(ConfigurationType::LogFlushThreshold, "3", false);
  el::Loggers::setDefaultConfigurations(conf, true);
  ::testing::internal::CaptureStdout();
  MLOG_INFO("batch", "1");
  MLOG_INFO("batch", "2");
  EXPECT_EQ(file(), "");
  MLOG_INFO("batch", "3");
  EXPECT_EQ(file(), kStamp + " INFO batch 1\n" + kStamp + " INFO batch 2\n" + kStamp + " INFO batch 3\n");
  // The fourth record would be the first of a new batch and stay buffered. The flag makes it reach
  // the file at once.
  el::Loggers::addFlag(LoggingFlag::FlushEveryRecord);
  MLOG_INFO("batch", "4");
  el::Loggers::removeFlag(LoggingFlag::FlushEveryRecord);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(file().find("batch 4\n"), std::string::npos);
}

TEST_F(Dispatch, SeveralLoggersAndUnknownLogger)
{
  el::Loggers::addFlag(LoggingFlag::SeveralLoggersPerRecord);
  ::testing::internal::CaptureStdout();
  // The leading 2 is the number of logger ids that follow it; each named logger writes its own
  // line.
  el::base::Writer(Level::Info, el::Color::Default, "f.cpp", 1, "f").construct(2, "first", "second") << "both";
  el::Loggers::removeFlag(LoggingFlag::SeveralLoggersPerRecord);
  // With creation on demand off, the unknown id is not registered. "lost" is not written, and the
  // default logger reports the missing name at DEBUG level instead.
  el::Loggers::removeFlag(LoggingFlag::CreateLoggersOnDemand);
  el::base::Writer(Level::Info, el::Color::Default, "f.cpp", 1, "f").construct(1, "nobody") << "lost";
  el::Loggers::addFlag(LoggingFlag::CreateLoggersOnDemand);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(file(), kStamp + " INFO first both\n" + kStamp + " INFO second both\n" + kStamp +
                        " DEBUG default Logger [nobody] is not registered yet!\n");
}

TEST_F(Dispatch, CategoryFilterDecidesForLookups)
{
  // With this flag the category filter is asked when a logger is looked up by name, so it also
  // governs Writers built directly, as here, rather than through the macros.
  el::Loggers::addFlag(LoggingFlag::CategoryFilterDecides);
  el::Loggers::setCategories("*:WARNING", true);
  ::testing::internal::CaptureStdout();
  el::base::Writer(Level::Info, el::Color::Default, "f.cpp", 1, "f").construct(1, "lookup") << "refused";
  el::base::Writer(Level::Error, el::Color::Default, "f.cpp", 1, "f").construct(1, "lookup") << "written";
  ::testing::internal::GetCapturedStdout();
  el::Loggers::removeFlag(LoggingFlag::CategoryFilterDecides);
  EXPECT_EQ(file(), kStamp + " ERROR lookup written\n");
}

TEST_F(Dispatch, BlankAfterEachInsert)
{
  el::Loggers::addFlag(LoggingFlag::BlankAfterEachInsert);
  ::testing::internal::CaptureStdout();
  // This form of construct takes one id and no count. The expected line ends in a blank because
  // one follows the last insert too.
  el::base::Writer(Level::Info, el::Color::Default, "f.cpp", 1, "f").construct("blank") << "a" << "b";
  ::testing::internal::GetCapturedStdout();
  el::Loggers::removeFlag(LoggingFlag::BlankAfterEachInsert);
  EXPECT_EQ(file(), kStamp + " INFO blank a b \n");
}
}  // namespace
