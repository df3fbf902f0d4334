/*
 * Checks what a message writer prints on the console against what it sends to the log. Most tests
 * install an observer that copies log records into a shared vector, capture standard output, and
 * let the writer go out of scope, since its destruction emits the line. Colour depends on a
 * terminal and on the environment, so that test starts new processes on a pseudo-terminal. The
 * last test configures a real log file and reads it back, together with the lines of a performance
 * timer.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/message_writer.h"
#include "common/perf_timer.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/mlog.h"
#include "common/record_observer.h"
#include "logging/loggers.h"
#include "child_process.h"
#include "pty_child.h"

namespace
{
// Shared by the observer and the tests; record_watch empties it, so each test that creates one
// starts from zero records.
std::vector<std::tuple<el::Level, std::string, std::string>> records;

void observe(el::Level level, const std::string &category, const std::string &text)
{
  records.emplace_back(level, category, text);
}

// Holds the category rules and the observer for one test. The destructor undoes both, even when an
// ASSERT leaves the test early.
struct record_watch
{
  explicit record_watch(const char *rules)
  {
    records.clear();
    // The old rules must be read before the new ones replace them, or the destructor would have
    // nothing to go back to.
    saved = el::Loggers::getCategories();
    el::Loggers::setCategories(rules, true);
    tools::test_hooks::set_message_record_observer(observe);
  }
  ~record_watch()
  {
    tools::test_hooks::set_message_record_observer(nullptr);
    el::Loggers::setCategories(saved.c_str(), true);
  }
  std::string saved;
};
}  // namespace

TEST(message_writer, failure_line_is_printed_and_logged)
{
  record_watch watch{"msgwriter:INFO"};
  testing::internal::CaptureStdout();
  // The writer is a temporary, so it is destroyed at the end of this statement and its line is out
  // before the capture is read. The console text ends in a newline; the record does not.
  tools::fail_msg_writer() << "Couldn't find service: " << 1060;
  EXPECT_EQ("Error: Couldn't find service: 1060\n", testing::internal::GetCapturedStdout());
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(el::Level::Error, std::get<0>(records[0]));
  EXPECT_EQ("msgwriter", std::get<1>(records[0]));
  EXPECT_EQ("Error: Couldn't find service: 1060", std::get<2>(records[0]));
}

TEST(message_writer, filtered_category_still_prints)
{
  // The rule admits errors only, so the Info messages below leave no record while their console
  // text still appears.
  record_watch watch{"msgwriter:ERROR"};
  testing::internal::CaptureStdout();
  {
    tools::scoped_message_writer progress{0, false, "", el::Level::Info};
    progress << "Stopping service";
  }
  // Nothing is streamed into this writer, yet it prints an empty line, which is the second newline
  // expected below.
  tools::scoped_message_writer{3, false, "", el::Level::Info};
  EXPECT_EQ("Stopping service\n\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(records.empty());
}

TEST(message_writer, moved_writer_prints_once)
{
  record_watch watch{"msgwriter:INFO"};
  testing::internal::CaptureStdout();
  {
    tools::scoped_message_writer first{0, false, "> ", el::Level::Info};
    first << "once";
    // Both writers are destroyed at the end of this block. The moved-from one must stay silent,
    // and the text and the "> " prefix go out once through the second.
    tools::scoped_message_writer second{std::move(first)};
  }
  EXPECT_EQ("> once\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(1u, records.size());
}

TEST(message_writer, colour_only_on_a_terminal_without_no_color)
{
  // A fresh program on a terminal each time: the NO_COLOR fact is read once per process.
  const auto failure_on_tty = [](const char *no_color)
  {
    const std::string self = test_child::self_path();
    test_child::tty_child child{[&]
                                {
                                  if (no_color)
                                    ::setenv("NO_COLOR", no_color, 1);
                                  else
                                    ::unsetenv("NO_COLOR");
                                  ::setenv("VORN_TEST_CHILD_EXIT", "0", 1);
                                  ::setenv("VORN_TEST_CHILD_FAILURE", "Couldn't find service: 5", 1);
                                  ::execl(self.c_str(), self.c_str(), static_cast<char *>(nullptr));
                                  // Reached only if execl fails, as a successful call does not
                                  // return. The text becomes the child's report, so a non-empty
                                  // finish() below means the program never started.
                                  return std::string("exec failed");
                                }};
    if (!child.started() || !child.finish().empty())
      return std::string("child failed");
    return child.output;
  };

  const std::string coloured = failure_on_tty(nullptr);
  ASSERT_GT(coloured.size(), 2u);
  EXPECT_EQ('\033', coloured[0]);
  EXPECT_NE(std::string::npos, coloured.find("Error: Couldn't find service: 5"));
  // The terminal turns the newline into CR LF, and the line break comes last, after any closing
  // colour code.
  EXPECT_EQ("\r\n", coloured.substr(coloured.size() - 2));

  EXPECT_EQ('\033', failure_on_tty("")[0]);  // set but empty: colour stays
  // Comparing the whole output proves that no escape sequence is left anywhere in it.
  EXPECT_EQ("Error: Couldn't find service: 5\r\n", failure_on_tty("1"));
}

TEST(message_writer, writer_and_timer_records_reach_the_log_file_only)
{
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/vorn_msgwriterXXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(dir));
  const std::string log = std::string(dir) + "/service.log";
  mlog_configure(log, true);
  mlog_set_categories("msgwriter:INFO,perf.shown:INFO");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  tools::fail_msg_writer() << "Couldn't find service: " << 1060;
  {
    // The block ends the timer, and so writes its lines, before the console capture is collected.
    tools::LoggingPerformanceTimer timer{"timed_step", "perf.shown", 1000000};
  }
  const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ("Error: Couldn't find service: 1060\n", console);

  std::string file;
  ASSERT_TRUE(hoxa::file_io_utils::load_file_to_string(log, file));
  std::istringstream lines{file};
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);)
  {
    // The flag becomes 1 or 0, so a message logged without its category shows up as "msgwriter 0"
    // and fails the comparison.
    if (line.find("Error: Couldn't find service: 1060") != std::string::npos)
      found.push_back("msgwriter " + std::to_string(line.find("msgwriter") != std::string::npos));
    if (line.find("PERF             ----------") != std::string::npos)
      found.push_back("header");
    if (line.find("    timed_step") != std::string::npos)
      found.push_back("timer");
  }
  // Comparing the whole list checks the order as well, and that none of the three lines appears
  // twice.
  EXPECT_EQ((std::vector<std::string>{"msgwriter 1", "header", "timer"}), found) << file;
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}
