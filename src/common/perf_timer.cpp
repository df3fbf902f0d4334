#include "common/perf_timer.h"

#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/record_observer.h"
#include "logging/level.h"
#include "logging/loggers.h"

namespace tools
{
namespace
{
#ifdef VORN_TEST_SEAMS
std::atomic<test_hooks::record_observer> line_observer{nullptr};
std::atomic<unsigned> calibrations{0};
#endif

// The live scoped timers of this thread, innermost last; absent while there are none.
thread_local std::unique_ptr<std::vector<LoggingPerformanceTimer *>> thread_timers;

std::uint64_t monotonic_ns()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

void write_line(el::Level level, const std::string &category, const std::string &line)
{
#ifdef VORN_TEST_SEAMS
  if (const auto observer = line_observer.load())
    observer(level, category, line);
#endif
  MLOG_FILE_ONLY(level, category.c_str(), line);
}
}  // namespace

#ifdef VORN_TEST_SEAMS
namespace test_hooks
{
void set_perf_line_observer(record_observer observer)
{
  line_observer.store(observer);
}

unsigned perf_calibrations()
{
  return calibrations.load();
}
}  // namespace test_hooks
#endif

el::Level performance_timer_log_level = el::Level::Info;

std::uint64_t ticks_per_ns()
{
  // Measured at the first conversion, not before main: the measurement
  // busy-waits 100 ms, and most runs of a program convert no ticks at all.
  static const std::uint64_t measured = get_ticks_per_ns();
  return measured;
}

std::uint64_t get_tick_count()
{
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return monotonic_ns();
#endif
}

std::uint64_t get_ticks_per_ns()
{
#ifdef VORN_TEST_SEAMS
  ++calibrations;
#endif
  const std::uint64_t t0 = monotonic_ns();
  const std::uint64_t r0 = get_tick_count();
  std::uint64_t t1;
  do
    t1 = monotonic_ns();
  while (t1 - t0 <= 100000000u);
  const std::uint64_t r1 = get_tick_count();
  const std::uint64_t d = (r1 - r0) * 256;
  const std::uint64_t t = t1 - t0;
  return d < t ? 1 : d / t;
}

std::uint64_t ticks_to_ns(std::uint64_t ticks)
{
  return ticks * 256 / ticks_per_ns();
}

PerformanceTimer::PerformanceTimer(bool paused) : ticks_(paused ? 0 : get_tick_count()), paused_(paused) {}

void PerformanceTimer::pause()
{
  if (paused_)
    return;
  ticks_ = get_tick_count() - ticks_;
  paused_ = true;
}

void PerformanceTimer::resume()
{
  if (!paused_)
    return;
  ticks_ = get_tick_count() - ticks_;
  paused_ = false;
}

void PerformanceTimer::reset()
{
  ticks_ = paused_ ? 0 : get_tick_count();
}

std::uint64_t PerformanceTimer::value() const
{
  return ticks_to_ns(paused_ ? ticks_ : get_tick_count() - ticks_);
}

std::string format_performance_line(std::uint64_t value, std::size_t running_enclosing, const std::string &name)
{
  char field[12];
  std::snprintf(field, sizeof(field), "%8llu  ", static_cast<unsigned long long>(value));
  return "PERF " + std::string(field) + std::string(2 * running_enclosing, ' ') + "  " + name;
}

LoggingPerformanceTimer::LoggingPerformanceTimer(const std::string &name, const std::string &category,
                                                 std::uint64_t unit, el::Level level)
  : PerformanceTimer(false), name_(name), category_(category), unit_(unit), level_(level)
{
  if (!thread_timers)
  {
    if (el::Loggers::allowed(level_, category_.c_str()))
      write_line(level_, category_, "PERF             ----------");
    thread_timers = std::make_unique<std::vector<LoggingPerformanceTimer *>>();
    thread_timers->reserve(16);
  }
  thread_timers->push_back(this);
}

LoggingPerformanceTimer::~LoggingPerformanceTimer()
{
  pause();
  thread_timers->pop_back();
  if (el::Loggers::allowed(level_, category_.c_str()))
  {
    // Units outside 1..10^9 would make the divisor 0; they count as nanoseconds.
    const std::uint64_t divisor = unit_ == 0 || unit_ > 1000000000u ? 1 : 1000000000u / unit_;
    const std::uint64_t value = ticks_to_ns(ticks_) / divisor;
    std::size_t running = 0;
    for (const LoggingPerformanceTimer *outer : *thread_timers)
      running += !outer->paused();
    write_line(level_, category_, format_performance_line(value, running, name_));
  }
  if (thread_timers->empty())
    thread_timers.reset();
}

void set_performance_timer_log_level(el::Level level)
{
  switch (level)
  {
  case el::Level::Trace:
  case el::Level::Debug:
  case el::Level::Fatal:
  case el::Level::Error:
  case el::Level::Warning:
  case el::Level::Info:
    performance_timer_log_level = level;
    return;
  default:
    MLOG_ERROR("perf", "Wrong log level: " << el::LevelHelper::convertToString(level) << ", using Info");
    performance_timer_log_level = el::Level::Info;
  }
}
}  // namespace tools
