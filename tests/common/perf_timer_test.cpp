/*
 * Tests performance timers: how a line is laid out, how pausing affects the measured time, and
 * when a scoped timer writes. Scoped timers write as they are destroyed, so the tests use nested
 * blocks to fix the order of the lines, which an observer collects in a shared vector. Nesting
 * shows as indentation, and a header goes before the output of an outermost timer. Measured times
 * vary between runs, so they are masked or checked against wide bounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/perf_timer.h"
#include "common/record_observer.h"
#include "logging/loggers.h"

namespace
{
std::vector<std::tuple<el::Level, std::string, std::string>> lines;

void observe(el::Level level, const std::string &category, const std::string &line)
{
  lines.emplace_back(level, category, line);
}

// Lets only "perf.shown" through, from Debug upwards, and puts the former rules back at the end.
// The list is cleared first, so lines from an earlier test are not counted.
struct perf_watch
{
  perf_watch()
  {
    lines.clear();
    saved = el::Loggers::getCategories();
    el::Loggers::setCategories("perf.shown:DEBUG", true);
    tools::test_hooks::set_perf_line_observer(observe);
  }
  ~perf_watch()
  {
    tools::test_hooks::set_perf_line_observer(nullptr);
    el::Loggers::setCategories(saved.c_str(), true);
  }
  std::string saved;
};

std::vector<std::string> texts()
{
  std::vector<std::string> out;
  for (const auto &l : lines)
    out.push_back(std::get<2>(l));
  return out;
}

// The line without its number field, which depends on the machine's speed.
std::string shape(const std::string &line)
{
  // The first 5 characters are "PERF " and the next 10 hold the number, 8 wide, with two spaces.
  // What remains starts with the indent, so "PERF     1234    x" becomes "PERF #  x". This holds
  // for values of up to 8 digits.
  return line.size() > 15 ? line.substr(0, 5) + "#" + line.substr(15) : line;
}

const std::string header = "PERF             ----------";
}  // namespace

TEST(perf_timer, line_format)
{
  // The value is right-aligned to 8 places and followed by two spaces, and that field is cut at 11
  // characters: ten digits keep one of the spaces, and 14 digits lose their last three. Two more
  // spaces follow, plus two for each running timer.
  const struct
  {
    std::uint64_t value;
    std::size_t running;
    const char *line;
  } rows[] = {
    {1234, 0, "PERF     1234    import_outputs"},
    {1234, 1, "PERF     1234      import_outputs"},
    {0, 2, "PERF        0        import_outputs"},
    {1234567890, 0, "PERF 1234567890   import_outputs"},
    {12345678901234ull, 0, "PERF 12345678901  import_outputs"},
  };
  for (const auto &r : rows)
    EXPECT_EQ(r.line, tools::format_performance_line(r.value, r.running, "import_outputs"));
}

TEST(perf_timer, plain_timer_pause_resume_reset)
{
  EXPECT_GE(tools::ticks_per_ns(), 1u);
  tools::PerformanceTimer paused{true};
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A timer created paused gathers no time, however long the sleep before it is resumed.
  EXPECT_EQ(0u, paused.value());
  paused.resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  paused.pause();
  const std::uint64_t held = paused.value();
  // Values are in nanoseconds: at least 15 ms for a 20 ms sleep, and below 2 s to allow for a busy
  // machine.
  EXPECT_GE(held, 15000000u);
  EXPECT_LT(held, 2000000000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(held, paused.value());
  paused.reset();
  EXPECT_EQ(0u, paused.value());
  // Resetting clears the time but does not start a paused timer.
  EXPECT_TRUE(paused.paused());

  tools::PerformanceTimer running;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(running.value(), 0u);
}

TEST(perf_timer, scoped_lines_header_and_indent)
{
  perf_watch watch;
  {
    tools::LoggingPerformanceTimer outer{"outer", "perf.shown", 1000000};
    {
      tools::LoggingPerformanceTimer inner{"inner", "perf.shown", 1000000};
    }
    // A paused timer does not count as running, so "beside" gets no extra indent although "outer"
    // still exists.
    outer.pause();
    {
      tools::LoggingPerformanceTimer beside{"beside", "perf.shown", 1000000};
    }
  }
  {
    tools::LoggingPerformanceTimer again{"again", "perf.shown", 1000000};
  }
  const std::vector<std::string> got = texts();
  ASSERT_EQ(6u, got.size());
  EXPECT_EQ(header, got[0]);
  EXPECT_EQ("PERF #    inner", shape(got[1]));
  EXPECT_EQ("PERF #  beside", shape(got[2]));
  EXPECT_EQ("PERF #  outer", shape(got[3]));
  // The earlier timers are all gone by now, so the next one is outermost again and gets a new
  // header.
  EXPECT_EQ(header, got[4]);
  EXPECT_EQ("PERF #  again", shape(got[5]));
  for (const auto &l : lines)
  {
    EXPECT_EQ(el::Level::Info, std::get<0>(l));
    EXPECT_EQ("perf.shown", std::get<1>(l));
  }
}

TEST(perf_timer, filtered_category_writes_nothing_but_keeps_the_stack)
{
  perf_watch watch;
  {
    tools::LoggingPerformanceTimer hidden{"hidden", "perf.hidden", 1000000};
    // Destroyed before "hidden", so it is indented as a nested timer even though the outer one
    // writes nothing.
    tools::LoggingPerformanceTimer shown{"shown", "perf.shown", 1000000};
  }
  const std::vector<std::string> got = texts();
  ASSERT_EQ(1u, got.size());  // no header: the outermost timer's category is hidden
  EXPECT_EQ("PERF #    shown", shape(got[0]));

  lines.clear();
  {
    // Trace is below the Debug rule, so neither the line nor a header is written.
    tools::LoggingPerformanceTimer trace{"trace", "perf.shown", 1000000, el::Level::Trace};
  }
  EXPECT_TRUE(lines.empty());
}

TEST(perf_timer, unit_scales_the_value)
{
  perf_watch watch;
  {
    // A unit of 1000 counts thousandths of a second, so the 30 ms sleep should read about 30.
    tools::LoggingPerformanceTimer ms{"ms", "perf.shown", 1000};
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ASSERT_EQ(2u, lines.size());
  // Takes the 8-character number field after "PERF "; stoull skips the padding. Index 0 holds the
  // header.
  const std::uint64_t value = std::stoull(std::get<2>(lines[1]).substr(5, 8));
  EXPECT_GE(value, 25u);
  EXPECT_LT(value, 2000u);
}

TEST(perf_timer, log_level_setting)
{
  // Verbose, Global and the number 3, which is not a single level, are replaced by Info; the other
  // levels are stored as given.
  const struct
  {
    el::Level given, stored;
  } rows[] = {
    {el::Level::Debug, el::Level::Debug}, {el::Level::Warning, el::Level::Warning},
    {el::Level::Verbose, el::Level::Info}, {el::Level::Global, el::Level::Info},
    {static_cast<el::Level>(3), el::Level::Info}, {el::Level::Trace, el::Level::Trace},
  };
  for (const auto &r : rows)
  {
    tools::set_performance_timer_log_level(r.given);
    EXPECT_EQ(r.stored, tools::performance_timer_log_level);
  }
  // The level is shared by the whole process, so it is set back to Info for the tests that follow.
  tools::set_performance_timer_log_level(el::Level::Info);
}
