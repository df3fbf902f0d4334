// Interval timers on the processor's time-stamp counter, and a scoped timer
// that writes one "PERF" line to the log file when it ends, indented by the
// running timers of the same thread that enclose it.
#pragma once

#include <cstdint>
#include <string>

#include "logging/log.h"

namespace tools
{
// Time-stamp-counter ticks per nanosecond, times 256: get_ticks_per_ns() once,
// at the first call (the first timer whose ticks are converted).
std::uint64_t ticks_per_ns();
// The level scoped timers are created with; Info unless changed.
extern el::Level performance_timer_log_level;

std::uint64_t get_tick_count();
// Busy-waits just over 100 ms to measure the counter's rate.
std::uint64_t get_ticks_per_ns();
std::uint64_t ticks_to_ns(std::uint64_t ticks);

class PerformanceTimer
{
public:
  explicit PerformanceTimer(bool paused = false);
  void pause();
  void resume();
  void reset();
  // Elapsed nanoseconds.
  std::uint64_t value() const;
  bool paused() const { return paused_; }

protected:
  std::uint64_t ticks_;
  bool paused_;
};

class LoggingPerformanceTimer : public PerformanceTimer
{
public:
  // unit: display units per second (1000000 gives microseconds).
  LoggingPerformanceTimer(const std::string &name, const std::string &category, std::uint64_t unit,
                          el::Level level = performance_timer_log_level);
  ~LoggingPerformanceTimer();
  LoggingPerformanceTimer(const LoggingPerformanceTimer &) = delete;
  LoggingPerformanceTimer &operator=(const LoggingPerformanceTimer &) = delete;

private:
  std::string name_;
  std::string category_;
  std::uint64_t unit_;
  el::Level level_;
};

// Trace, Debug, Fatal, Error, Warning and Info are kept; anything else becomes Info.
void set_performance_timer_log_level(el::Level level);

// The text of a timer's line: "PERF ", the value in "%8llu  " cut to 11
// characters, two blanks per running enclosing timer, two blanks, the name.
std::string format_performance_line(std::uint64_t value, std::size_t running_enclosing, const std::string &name);
}  // namespace tools
