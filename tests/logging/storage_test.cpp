/*
 * Checks the process-wide log storage: its start state, the registry of loggers, default settings,
 * and set-up from a file or from program arguments. The tests share one storage, and loggers they
 * register mostly stay there, so each uses its own logger names. The start state is therefore
 * copied into constants during static start-up, which lets StartState run in any order. Tests that
 * read or write files do so in a TempDir.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_test_util.h"
#include "logging/configurations.h"
#include "logging/loggers.h"
#include "logging/storage.h"

using el::ConfigurationType;
using el::Configurations;
using el::Level;

namespace
{
// Read during static start-up, before any test changes the storage.
const uint32_t kStartFlags = el::Loggers::flags();
// Filled by a lambda because populateAllLoggerIds writes through a pointer, while the constant
// must be complete before the first test runs.
const std::vector<std::string> kStartLoggers = [] {
  std::vector<std::string> ids;
  el::Loggers::populateAllLoggerIds(&ids);
  return ids;
}();

TEST(Storage, StartState)
{
  EXPECT_EQ(kStartFlags, 0x1002u);
  EXPECT_EQ(kStartLoggers, std::vector<std::string>{"default"});
  EXPECT_NE(el::base::Storage::getELPP()->logDispatchCallback("DefaultLogDispatchCallback"), nullptr);
}

TEST(Storage, LoggerRegistry)
{
  el::Logger *first = el::Loggers::getLogger("wallet.rpc");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(el::Loggers::getLogger("wallet.rpc"), first);
  EXPECT_TRUE(el::Loggers::hasLogger("wallet.rpc"));
  // With false as second argument a missing logger is not created; the default is to create it on
  // first use, as the first call above did.
  EXPECT_EQ(el::Loggers::getLogger("never.made", false), nullptr);
  EXPECT_FALSE(el::Loggers::hasLogger("never.made"));

  const std::string report = "ASSERTION FAILURE FROM VANTORELL (LINE: 2009) [validId] WITH MESSAGE \"Invalid logger "
                             "ID [wallet rpc]. Not registering this logger.\"\n";
  // Run twice to show that a refused id is not remembered: the second attempt fails and reports
  // just like the first.
  for (int i = 0; i < 2; ++i)
  {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(el::Loggers::getLogger("wallet rpc"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), report);
  }
  // An empty id is valid, unlike one with a space in it.
  EXPECT_NE(el::Loggers::getLogger(""), nullptr);
  EXPECT_TRUE(el::Loggers::hasLogger(""));

  EXPECT_FALSE(el::Loggers::unregisterLogger("default"));
  EXPECT_TRUE(el::Loggers::hasLogger("default"));
  // True means that the logger is not registered afterwards, so an unknown id succeeds; default is
  // the one refused here.
  EXPECT_TRUE(el::Loggers::unregisterLogger("no.such.logger"));
  EXPECT_TRUE(el::Loggers::unregisterLogger("wallet.rpc"));
  EXPECT_FALSE(el::Loggers::hasLogger("wallet.rpc"));
}

TEST(Storage, RegistrationCallbacksSeeNewLoggers)
{
  struct Seen : el::LoggerRegistrationCallback
  {
    void handle(const el::Logger *logger) override { ids.push_back(logger->id()); }
    std::vector<std::string> ids;
  };
  auto seen = std::make_shared<Seen>();
  el::base::RegisteredLoggers *loggers = el::base::Storage::getELPP()->registeredLoggers();
  EXPECT_TRUE(loggers->installLoggerRegistrationCallback("seen", seen));
  EXPECT_FALSE(loggers->installLoggerRegistrationCallback("seen", seen));
  el::Loggers::getLogger("reg.one");
  // The second request finds the existing logger and registers nothing, so the callback isn't
  // called again.
  el::Loggers::getLogger("reg.one");
  // A disabled callback stays installed but is skipped, which is why reg.two is missing from the
  // list.
  seen->setEnabled(false);
  el::Loggers::getLogger("reg.two");
  loggers->uninstallLoggerRegistrationCallback("seen");
  EXPECT_EQ(seen->ids, std::vector<std::string>{"reg.one"});
}

TEST(Storage, DefaultConfigurationsReachExistingLoggersOnlyWhenAsked)
{
  el::Logger *existing = el::Loggers::getLogger("existing.one");
  Configurations first;
  first.setGlobally(ConfigurationType::Format, "first %msg", false);
  el::Loggers::setDefaultConfigurations(first, false);
  // With false, only loggers created from now on get the new defaults, as later.one does below.
  EXPECT_NE(existing->typedConfigurations()->logFormat(Level::Info).userFormat(), "first %msg");
  EXPECT_EQ(el::Loggers::getLogger("later.one")->typedConfigurations()->logFormat(Level::Info).userFormat(),
            "first %msg");
  Configurations second;
  second.setGlobally(ConfigurationType::Format, "second %msg", false);
  el::Loggers::setDefaultConfigurations(second, true);
  EXPECT_EQ(existing->typedConfigurations()->logFormat(Level::Info).userFormat(), "second %msg");
  EXPECT_EQ(el::Loggers::defaultTypedConfigurations()->logFormat(Level::Debug).userFormat(), "second %msg");
}

TEST(Storage, WholeProgramSettingsFile)
{
  log_test::TempDir dir;
  const std::string path = dir.file("all.conf");
  // A line of two dashes and a name starts the section of that logger, and the settings lines up
  // to the next such line belong to it.
  log_test::writeFile(path, "-- section.a\n* GLOBAL:\n FORMAT = A %msg\n--x\n* INFO:\n TO_FILE = false\n"
                            "## comment\n-- section.b\n* GLOBAL:\n FORMAT = B %msg\n");
  el::Loggers::configureFromGlobal(path.c_str());
  // Asking without creation shows that loading the file registered the loggers by itself.
  el::Logger *a = el::Loggers::getLogger("section.a", false);
  el::Logger *b = el::Loggers::getLogger("section.b", false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->typedConfigurations()->logFormat(Level::Info).userFormat(), "A %msg");
  // "--x" names no logger: its lines go to the previous section's logger.
  EXPECT_FALSE(a->typedConfigurations()->toFile(Level::Info));
  EXPECT_EQ(b->typedConfigurations()->logFormat(Level::Info).userFormat(), "B %msg");

  ::testing::internal::CaptureStderr();
  el::Loggers::configureFromGlobal(dir.file("missing.conf").c_str());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("(LINE: 3463) [gcfStream.is_open()]"), std::string::npos);
  EXPECT_FALSE(el::Loggers::configureFromArg("--no-such-arg"));
}

TEST(Storage, ApplicationArguments)
{
  log_test::TempDir dir;
  const std::string arg = "--default-log-file=" + dir.file("args.log");
  // argv points into arg, so arg must live until the storage has read the arguments.
  const char *argv[] = {"prog", "--v=3", arg.c_str()};
  el::base::Storage::getELPP()->setApplicationArguments(3, const_cast<char **>(argv));
  EXPECT_EQ(el::Loggers::verboseLevel(), 3);
  EXPECT_EQ(el::Loggers::getLogger("default")->typedConfigurations()->filename(Level::Info), dir.file("args.log"));
  // Points the default logger away from args.log before dir, declared first and so destroyed last,
  // removes the folder.
  const char *reset[] = {"prog", "--default-log-file=/dev/null"};
  el::base::Storage::getELPP()->setApplicationArguments(2, const_cast<char **>(reset));
  el::Loggers::setVerboseLevel(0);
}
}  // namespace
