/*
 * Calls the mlog entry points inside the test process and checks the category string they install
 * and the text they write to a log file. The Setup fixture starts each of its tests from a new
 * path, a fixed clock and a configuration without environment settings. Tests that change an
 * environment variable call mlog_configure again before looking at the result. Logger state
 * belongs to the whole process, which is why the fixture resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hoxa/mlog.h"
#include "hoxa/module_path.h"
#include "log_test_util.h"
#include "logging/log.h"
#include "logging/loggers.h"
#include "logging/log_format.h"
#include "logging/storage.h"

namespace
{
// Expected both from level "0" and from a configuration with OSTREL_LOGS unset. The comparison is
// on the whole string, so the order of entries matters too.
const std::string kPreset0 =
    "*:WARNING,net:FATAL,net.http:FATAL,net.ssl:FATAL,net.p2p:FATAL,net.cn:FATAL,daemon.rpc:FATAL,global:INFO,"
    "verify:FATAL,serialization:FATAL,daemon.rpc.payment:ERROR,stacktrace:INFO,logging:INFO,msgwriter:INFO";
const std::string kPreset1 = "*:INFO,global:INFO,stacktrace:INFO,logging:INFO,msgwriter:INFO,perf.*:DEBUG";

class Setup : public ::testing::Test
{
protected:
  // mlog_configure reads both environment variables, so they are removed first; a value from the
  // developer's shell would change the expected categories and lines.
  void SetUp() override
  {
    ::unsetenv("OSTREL_LOGS");
    ::unsetenv("OSTREL_LOG_FORMAT");
    el::base::utils::DateTime::setClock(&log_test::fixedClock);
    m_path = m_dir.file("service.log");
    mlog_configure(m_path, false);
  }
  void TearDown() override
  {
    ::unsetenv("OSTREL_LOGS");
    ::unsetenv("OSTREL_LOG_FORMAT");
    // Configuring with an empty path keeps the next test from inheriting this test's log file, and
    // the real clock is put back after it.
    mlog_configure("", false);
    el::base::utils::DateTime::setClock(nullptr);
  }
  std::string file() { return log_test::readFile(m_path); }
  // Empties the log so that a following exact comparison sees just the records written from then
  // on.
  void clearFile() { log_test::writeFile(m_path, ""); }

  log_test::TempDir m_dir;
  std::string m_path;
};

struct EditCase
{
  const char *start;
  enum
  {
    SetLog,
    SetCategories,
    SetLevel
  } call;
  // For SetLevel this text is converted with atoi, so it has to be a number there.
  const char *argument;
  std::string expected;
};

TEST_F(Setup, PresetsAndEditsByteForByte)
{
  // A leading number expands to its preset and the rest is appended; a missing number counts as 0,
  // and the unknown 7 contributes nothing, leaving ",net:DEBUG". A bare 5 or -1 is refused and the
  // old string stays, whereas SetLevel with 9 clears it. "+" adds a comma unless the string was
  // empty. "-" cuts its items out as plain text and leaves the commas, so "-p2p:FATAL" turns
  // "net.p2p:FATAL" into "net.".
  const EditCase cases[] = {
      {"", EditCase::SetLog, "0", kPreset0},
      {"", EditCase::SetLog, "1", kPreset1},
      {"", EditCase::SetLog, "2", "*:DEBUG"},
      {"", EditCase::SetLog, "3", "*:TRACE,*.dump:DEBUG"},
      {"", EditCase::SetLog, "4", "*:TRACE"},
      {"", EditCase::SetLog, "1,net:DEBUG", kPreset1 + ",net:DEBUG"},
      {"", EditCase::SetLog, "7,net:DEBUG", ",net:DEBUG"},
      {"", EditCase::SetLog, ",net:DEBUG", kPreset0 + ",net:DEBUG"},
      {"keep:INFO", EditCase::SetLog, "5", "keep:INFO"},
      {"keep:INFO", EditCase::SetLog, "-1", "keep:INFO"},
      {"keep:INFO", EditCase::SetLog, "net:INFO", "net:INFO"},
      {"keep:INFO", EditCase::SetLog, "x1", "x1"},
      {"a:DEBUG,net:INFO", EditCase::SetLog, "-net:INFO", "a:DEBUG,"},
      {"keep:INFO", EditCase::SetLog, "", ""},
      {"keep:INFO", EditCase::SetCategories, "+", "keep:INFO"},
      {"", EditCase::SetCategories, "+wallet.*:DEBUG", "wallet.*:DEBUG"},
      {"b:DEBUG", EditCase::SetCategories, "+a:INFO", "b:DEBUG,a:INFO"},
      {"b:DEBUG", EditCase::SetCategories, "+,,x", "b:DEBUG,,,x"},
      {kPreset0.c_str(), EditCase::SetCategories, "-net:FATAL",
       "*:WARNING,,net.http:FATAL,net.ssl:FATAL,net.p2p:FATAL,net.cn:FATAL,daemon.rpc:FATAL,global:INFO,"
       "verify:FATAL,serialization:FATAL,daemon.rpc.payment:ERROR,stacktrace:INFO,logging:INFO,msgwriter:INFO"},
      {kPreset0.c_str(), EditCase::SetCategories, "-p2p:FATAL",
       "*:WARNING,net:FATAL,net.http:FATAL,net.ssl:FATAL,net.,net.cn:FATAL,daemon.rpc:FATAL,global:INFO,"
       "verify:FATAL,serialization:FATAL,daemon.rpc.payment:ERROR,stacktrace:INFO,logging:INFO,msgwriter:INFO"},
      {"a:INFO,b:INFO,c:INFO", EditCase::SetCategories, "-b:INFO,,zz,a:INFO", ",,c:INFO"},
      {"a:INFO", EditCase::SetCategories, "-", "a:INFO"},
      {"keep:INFO", EditCase::SetCategories, "", ""},
      {"keep:INFO", EditCase::SetCategories, "x:TRACE", "x:TRACE"},
      {"keep:INFO", EditCase::SetLevel, "2", "*:DEBUG"},
      {"keep:INFO", EditCase::SetLevel, "9", ""},
  };
  for (const EditCase &c : cases)
  {
    // Every row installs its own starting string, so rows do not depend on each other's results.
    el::Loggers::setCategories(c.start, true);
    switch (c.call)
    {
    case EditCase::SetLog: mlog_set_log(c.argument); break;
    case EditCase::SetCategories: mlog_set_categories(c.argument); break;
    case EditCase::SetLevel: mlog_set_log_level(std::atoi(c.argument)); break;
    }
    EXPECT_EQ(mlog_get_categories(), c.expected) << "start '" << c.start << "' argument '" << c.argument << "'";
  }
}

// Edits read the current string and install an edited one: two clients
// editing at once must not lose either edit.
TEST_F(Setup, ConcurrentEditsAreNotLost)
{
  constexpr int kEdits = 300;
  // Starting from an empty string means the count below covers nothing but the edits of the two
  // threads.
  mlog_set_categories("");
  std::vector<std::thread> editors;
  for (const char *edit : {"+a:INFO", "+b:INFO"})
    editors.emplace_back([edit] {
      for (int i = 0; i < kEdits; ++i)
        mlog_set_categories(edit);
    });
  for (std::thread &editor : editors)
    editor.join();
  const std::string categories = mlog_get_categories();
  std::size_t entries = 0;
  for (std::size_t at = categories.find(":INFO"); at != std::string::npos; at = categories.find(":INFO", at + 1))
    ++entries;
  // Each append adds one ":INFO", so 300 edits from each of two threads must leave 600; an edit
  // based on a stale string would lower the count.
  EXPECT_EQ(entries, 2u * kEdits);
}

TEST_F(Setup, InvalidLevelAndNewCategoriesAreLogged)
{
  ::setenv("OSTREL_LOG_FORMAT", "%level %logger %msg", 1);
  mlog_configure(m_path, true);
  // Anything written while configuring is dropped, because the file is compared in full below.
  clearFile();
  ::testing::internal::CaptureStdout();
  mlog_set_log("5");
  mlog_set_categories("+wallet.*:DEBUG");
  const std::string console = ::testing::internal::GetCapturedStdout();
  // The new categories go to the file only.
  EXPECT_EQ(console, "\tE Invalid numerical log level: 5\n");
  // The file follows OSTREL_LOG_FORMAT while the console line above keeps its own short form. The
  // INFO record passes because preset 0 contains "logging:INFO", and it shows the string after the
  // edit.
  EXPECT_EQ(file(), "ERROR logging Invalid numerical log level: 5\n"
                        "INFO logging New log categories: " +
                        kPreset0 + ",wallet.*:DEBUG\n");
}

TEST_F(Setup, ConfigureAppliesEnvironmentEveryTime)
{
  EXPECT_EQ(mlog_get_categories(), kPreset0);
  // All bits of the mask must be set; further flags may be set as well.
  EXPECT_EQ(el::Loggers::flags() & 0x1822u, 0x1822u);
  // A level chosen at run time does not survive the next mlog_configure, which goes back to the
  // environment or to preset 0.
  mlog_set_log("4");
  mlog_configure(m_path, false);
  EXPECT_EQ(mlog_get_categories(), kPreset0);
  ::setenv("OSTREL_LOGS", "2", 1);
  mlog_configure(m_path, false);
  EXPECT_EQ(mlog_get_categories(), "*:DEBUG");
  ::setenv("OSTREL_LOGS", "wallet.*:TRACE", 1);
  mlog_configure(m_path, false);
  EXPECT_EQ(mlog_get_categories(), "wallet.*:TRACE");
}

TEST_F(Setup, DefaultLineFormat)
{
  // Preset 0 has "*:WARNING", which would stop the INFO record below. Clearing the file afterwards
  // drops whatever the change itself logged.
  mlog_set_log("*:INFO");
  clearFile();
  // The record must stay on the line directly after this one, since its expected line number is
  // computed here.
  const unsigned line = __LINE__ + 1;
  MLOG_INFO("wallet.rpc", "hello");
  std::string source = __FILE__;
  // The logger strips this prefix from source paths, so the test strips it from its own __FILE__
  // before comparing.
  const std::string &prefix = el::Loggers::getFilenameCommonPrefix();
  ASSERT_FALSE(prefix.empty());
  ASSERT_EQ(source.compare(0, prefix.size(), prefix), 0);
  source.erase(0, prefix.size());
  EXPECT_EQ(source, "tests/mlog/mlog_test.cpp");
  EXPECT_EQ(file(),
            "2025-03-05 17:04:09.123\t" + el::base::currentThreadId() + "\tINFO\twallet.rpc\t" + source + ":" +
                std::to_string(line) + "\thello\n");
}

TEST_F(Setup, FormatFromEnvironmentEvenWhenEmpty)
{
  struct Row
  {
    const char *format;
    const char *line;
  };
  // A variable that is set but empty counts as a format: the record shrinks to its line end
  // instead of falling back to the default layout.
  const Row rows[] = {{"%levshort|%msg", "W|text\n"}, {"", "\n"}};
  for (const Row &row : rows)
  {
    ::setenv("OSTREL_LOG_FORMAT", row.format, 1);
    mlog_configure(m_path, false);
    clearFile();
    MLOG_WARNING("fmt", "text");
    EXPECT_EQ(file(), row.line) << row.format;
  }
}

TEST_F(Setup, FatalDoesNotEndTheProgram)
{
  // Reaching the next statement already shows that the process survived; the file then shows that
  // the record was written.
  MLOG_FATAL("wallet.rpc", "fatal but alive");
  EXPECT_NE(file().find("\tFATAL\twallet.rpc\t"), std::string::npos);
}

TEST_F(Setup, PrintfEntryPoints)
{
  EXPECT_TRUE(merror("randomx", "%s %d", "shown", 7));
  // The functions return true for filtered messages too: under preset 0 "randomx" falls to
  // "*:WARNING", so info, debug and trace records are not written.
  EXPECT_TRUE(minfo("randomx", "%s", "filtered"));
  EXPECT_TRUE(mdebug("randomx", "%s", "filtered"));
  EXPECT_TRUE(mtrace("randomx", "%s", "filtered"));
  EXPECT_TRUE(mwarning("randomx", "%s", "warned"));
  const std::string text = file();
  // These are functions rather than macros, so the logged location is inside mlog.cpp and not the
  // calling line in this test.
  EXPECT_NE(text.find("\tERROR\trandomx\tcontrib/hoxa/src/mlog/mlog.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("\tshown 7\n"), std::string::npos);
  EXPECT_NE(text.find("\twarned\n"), std::string::npos);
  EXPECT_EQ(text.find("filtered"), std::string::npos);
}
}  // namespace

namespace
{
TEST(ModulePath, OwnPathNameAndFolder)
{
  const std::string path = hoxa::string_tools::get_current_module_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // The name and folder come from the running executable; the argument leaves no trace in the
  // results below.
  EXPECT_TRUE(hoxa::string_tools::set_module_name_and_folder("ignored/elsewhere"));
  EXPECT_EQ(hoxa::string_tools::get_current_module_name(), "mlog_tests");
  // The folder carries no trailing slash, so one is added when joining.
  EXPECT_EQ(hoxa::string_tools::get_current_module_folder() + "/mlog_tests", path);
  EXPECT_EQ(mlog_get_default_log_path("x.log"), hoxa::string_tools::get_current_module_folder() + "/mlog_tests.log");
}
}  // namespace
