/*
 * Checks the list of logging settings, keyed by level and kind, and the text parser that fills it.
 * Tests store entries, let Global, default or base settings act on them, and read the outcome back
 * through valueOf. The parser tests also capture stderr and compare it with text built by report,
 * so the wording and the line numbers in those messages are part of the expected behaviour.
 */
#include <gtest/gtest.h>

#include <string>

#include "log_test_util.h"
#include "logging/configurations.h"
#include "logging/level.h"

using el::ConfigurationType;
using el::Configurations;
using el::Level;

namespace
{
std::string valueOf(Configurations &conf, Level level, ConfigurationType kind)
{
  el::Configuration *c = conf.get(level, kind);
  return c ? c->value() : "<none>";
}

// The line number is a literal given by each case and must equal the one the logging code prints.
// The closing newline lets a case join two reports with + when one bad line sets off two
// assertions.
std::string report(int line, const std::string &check, const std::string &message)
{
  return "ASSERTION FAILURE FROM VANTORELL (LINE: " + std::to_string(line) + ") [" + check + "] WITH MESSAGE \"" +
         message + "\"\n";
}

TEST(Configurations, GlobalOverwritesEveryLevel)
{
  Configurations conf;
  conf.set(Level::Debug, ConfigurationType::Format, "y");
  // Setting Global also writes the real levels, so Debug's earlier "y" is lost. A later set on
  // Debug changes that entry alone.
  conf.set(Level::Global, ConfigurationType::Format, "x");
  EXPECT_EQ(valueOf(conf, Level::Debug, ConfigurationType::Format), "x");
  conf.set(Level::Debug, ConfigurationType::Format, "y");
  EXPECT_EQ(valueOf(conf, Level::Global, ConfigurationType::Format), "x");
  EXPECT_EQ(valueOf(conf, Level::Info, ConfigurationType::Format), "x");
  EXPECT_EQ(valueOf(conf, Level::Debug, ConfigurationType::Format), "y");
  // Global plus seven real levels makes 8; setting Debug again replaced its entry instead of
  // adding one.
  EXPECT_EQ(conf.size(), 8u);
}

TEST(Configurations, GloballyWithoutGlobalAndRemainingDefaults)
{
  Configurations conf;
  // With false no Global entry is stored, which leaves 7 entries, one for each real level.
  conf.setGlobally(ConfigurationType::Filename, "f", false);
  EXPECT_EQ(conf.size(), 7u);
  EXPECT_TRUE(conf.hasConfiguration(ConfigurationType::Filename));
  EXPECT_FALSE(conf.hasConfiguration(Level::Global, ConfigurationType::Filename));
  conf.setRemainingToDefault();
  // Because Global had no Filename entry, filling in the defaults replaced Info's "f". The kept
  // case below passes true, has the Global entry, and so holds on to "f".
  EXPECT_EQ(valueOf(conf, Level::Info, ConfigurationType::Filename), "");
  EXPECT_EQ(valueOf(conf, Level::Debug, ConfigurationType::Format),
            "%datetime %level [%logger] %msg");
  // ToFile and LogFlushThreshold are not among the kinds that setRemainingToDefault fills in.
  EXPECT_FALSE(conf.hasConfiguration(ConfigurationType::ToFile));
  EXPECT_FALSE(conf.hasConfiguration(ConfigurationType::LogFlushThreshold));

  Configurations kept;
  kept.setGlobally(ConfigurationType::Filename, "f", true);
  kept.setRemainingToDefault();
  EXPECT_EQ(valueOf(kept, Level::Info, ConfigurationType::Filename), "f");
}

TEST(Configurations, Defaults)
{
  Configurations conf;
  conf.setToDefault();
  // Nine kinds times eight entries give 72. Index 8 therefore opens the second kind and index 71
  // closes the ninth. The ASSERT stops the test before a shorter list could be indexed past its
  // end.
  ASSERT_EQ(conf.size(), 72u);
  // Kind by kind, Global first and then the seven levels in bit order.
  EXPECT_EQ(conf.list()[0]->level(), Level::Global);
  EXPECT_EQ(conf.list()[0]->configurationType(), ConfigurationType::Enabled);
  EXPECT_EQ(conf.list()[1]->level(), Level::Trace);
  EXPECT_EQ(conf.list()[8]->configurationType(), ConfigurationType::Filename);
  EXPECT_EQ(conf.list()[71]->configurationType(), ConfigurationType::Format);
  EXPECT_EQ(valueOf(conf, Level::Info, ConfigurationType::Format), "%datetime %level [%logger] %msg");
  EXPECT_EQ(valueOf(conf, Level::Warning, ConfigurationType::Format), "%datetime %level [%logger] %msg");
  EXPECT_EQ(valueOf(conf, Level::Verbose, ConfigurationType::Format), "%datetime %level-%vlevel [%logger] %msg");
  EXPECT_EQ(valueOf(conf, Level::Trace, ConfigurationType::Format),
            "%datetime %level [%logger] [%func] [%loc] %msg");
  EXPECT_EQ(valueOf(conf, Level::Error, ConfigurationType::MaxLogFileSize), "0");

  std::ostringstream printed;
  printed << *conf.get(Level::Info, ConfigurationType::SubsecondPrecision);
  EXPECT_EQ(printed.str(), "INFO SUBSECOND_PRECISION = 3");
}

TEST(Configurations, KindNames)
{
  using Helper = el::ConfigurationTypeHelper;
  EXPECT_EQ(Helper::convertFromString("max_log_file_size"), ConfigurationType::MaxLogFileSize);
  EXPECT_EQ(Helper::convertFromString("MAX_LOG_FILE_SIZE"), ConfigurationType::MaxLogFileSize);
  // A second key for the same kind, beside the name SUBSECOND_PRECISION that is printed above.
  EXPECT_EQ(Helper::convertFromString("milliseconds_width"), ConfigurationType::SubsecondPrecision);
  // A fragment of a valid key such as max_log_file_size must not match.
  EXPECT_EQ(Helper::convertFromString("size"), ConfigurationType::Unknown);
  EXPECT_STREQ(Helper::convertToString(ConfigurationType::ToStandardOutput), "TO_STANDARD_OUTPUT");
  EXPECT_STREQ(Helper::convertToString(static_cast<ConfigurationType>(3)), "UNKNOWN");
}

// One text to parse, with the expected return value, the value then found at level and kind, and
// the complete stderr output.
struct ParseCase
{
  const char *name;
  const char *text;
  bool result;
  Level level;
  ConfigurationType kind;
  const char *value;
  std::string stderrText;
};

TEST(ConfigurationsParser, Lines)
{
  // Quotes protect ##, which otherwise starts a comment, and text outside the quotes is dropped:
  // pre"in"post gives in. Parsing goes on after a bad line, and the return value follows the last
  // setting line: "digit key" returns false although its first FORMAT was stored, while "bad then
  // good" returns true despite the error reported earlier.
  const ParseCase cases[] = {
      {"global enabled", "* GLOBAL:\n enabled = FALSE\n", true, Level::Debug, ConfigurationType::Enabled, "FALSE", ""},
      {"level line", "*DEBUG:\nFORMAT = %datetime %msg", true, Level::Debug, ConfigurationType::Format,
       "%datetime %msg", ""},
      {"quoted hash", "*INFO:\nFORMAT = \"a ## b\" ## note", true, Level::Info, ConfigurationType::Format, "a ## b",
       ""},
      {"unquoted hash", "*INFO:\nFORMAT = a ## b", true, Level::Info, ConfigurationType::Format, "a", ""},
      {"escaped quote", "*INFO:\nFORMAT = \"say \\\"hi\\\"\"", true, Level::Info, ConfigurationType::Format,
       "say \"hi\"", ""},
      {"text before quote", "*INFO:\nFORMAT = pre\"in\"post", true, Level::Info, ConfigurationType::Format, "in", ""},
      {"empty quotes", "*INFO:\nFORMAT = \"\"", true, Level::Info, ConfigurationType::Format, "\"\"",
       report(601, "(quotesStart + 1 != quotesEnd)", "Empty configuration value for [FORMAT]")},
      {"no level yet", "FORMAT = x", false, Level::Info, ConfigurationType::Format, "<none>",
       report(608, "*currLevel != Level::Unknown", "Unrecognized severity level []") +
           report(517, "parsedSuccessfully", "Unable to parse configuration line: FORMAT = x")},
      {"digit key", "*INFO:\nFORMAT = a\n1X = 2", false, Level::Info, ConfigurationType::Format, "a",
       report(609, "currConfig != ConfigurationType::Unknown", "Unrecognized configuration [FORMAT]") +
           report(517, "parsedSuccessfully", "Unable to parse configuration line: 1X = 2")},
      {"unknown level", "*NOPE:\nFORMAT = a", false, Level::Info, ConfigurationType::Format, "<none>",
       report(608, "*currLevel != Level::Unknown", "Unrecognized severity level [NOPE]") +
           report(517, "parsedSuccessfully", "Unable to parse configuration line: FORMAT = a")},
      {"bad then good", "FORMAT = x\n*INFO:\nFORMAT = y", true, Level::Info, ConfigurationType::Format, "y",
       report(608, "*currLevel != Level::Unknown", "Unrecognized severity level []") +
           report(517, "parsedSuccessfully", "Unable to parse configuration line: FORMAT = x")},
      {"comments only", "## nothing\n\n", true, Level::Info, ConfigurationType::Format, "<none>", ""},
  };
  for (const ParseCase &c : cases)
  {
    // A fresh object for each row, so entries from one text cannot satisfy the next.
    Configurations conf;
    ::testing::internal::CaptureStderr();
    const bool result = conf.parseFromText(c.text);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(valueOf(conf, c.level, c.kind), c.value) << c.name;
    EXPECT_EQ(err, c.stderrText) << c.name;
  }
}

TEST(ConfigurationsParser, EmptyTextAndFiles)
{
  Configurations conf;
  // Empty text counts as a failure, unlike the "comments only" text above, which succeeds without
  // storing a value.
  EXPECT_FALSE(conf.parseFromText(""));

  log_test::TempDir dir;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(conf.parseFromFile(dir.file("missing.conf")));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            report(375,
                   "(assertionPassed = base::utils::File::pathExists(configurationFile.c_str(), true)) == true",
                   "Configuration file [" + dir.file("missing.conf") + "] does not exist!"));
  // A failed load leaves both the entries and the from-file mark untouched.
  EXPECT_FALSE(conf.isFromFile());
  EXPECT_TRUE(conf.empty());

  const std::string path = dir.file("good.conf");
  log_test::writeFile(path, "* GLOBAL:\n  FORMAT = %msg\n*ERROR:\n  TO_FILE = false\n");
  EXPECT_TRUE(conf.parseFromFile(path));
  EXPECT_TRUE(conf.isFromFile());
  EXPECT_EQ(valueOf(conf, Level::Error, ConfigurationType::ToFile), "false");
  // The file sets FORMAT under GLOBAL, and Trace receives it without a section of its own.
  EXPECT_EQ(valueOf(conf, Level::Trace, ConfigurationType::Format), "%msg");

  const Configurations fromFile(path, true);
  EXPECT_EQ(fromFile.configurationFile(), path);
  // The file has no ENABLED line, so this entry has to come from the defaults requested by the
  // true argument.
  EXPECT_TRUE(const_cast<Configurations &>(fromFile).hasConfiguration(Level::Global, ConfigurationType::Enabled));
}

TEST(ConfigurationsParser, SetFromBaseKeepsOwnEntries)
{
  Configurations base;
  base.set(Level::Info, ConfigurationType::Format, "base");
  Configurations conf;
  conf.set(Level::Debug, ConfigurationType::Format, "own");
  conf.set(Level::Info, ConfigurationType::Format, "old");
  conf.setFromBase(&base);
  EXPECT_EQ(valueOf(conf, Level::Debug, ConfigurationType::Format), "own");
  EXPECT_EQ(valueOf(conf, Level::Info, ConfigurationType::Format), "base");
  conf.setFromBase(&conf);
  conf.setFromBase(nullptr);
  // Passing the object itself or null changes nothing, so the Debug and Info entries remain the
  // two in the list.
  EXPECT_EQ(conf.size(), 2u);
}
}  // namespace
