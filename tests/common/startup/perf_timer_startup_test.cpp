// A program of its own: it checks what has run before its first case, so no
// other case may convert ticks in the same process.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/perf_timer.h"
#include "common/record_observer.h"

TEST(perf_timer_startup, calibration_waits_for_the_first_conversion)
{
  EXPECT_EQ(0u, tools::test_hooks::perf_calibrations());

  tools::PerformanceTimer timer;
  timer.pause();
  timer.resume();
  timer.reset();
  EXPECT_EQ(0u, tools::test_hooks::perf_calibrations());

  std::vector<std::thread> threads;
  std::vector<std::uint64_t> seen(4);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = tools::ticks_to_ns(1000000); });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(1u, tools::test_hooks::perf_calibrations());

  const std::uint64_t rate = tools::ticks_per_ns();
  EXPECT_GE(rate, 1u);
  for (const std::uint64_t ns : seen)
    EXPECT_EQ(1000000u * 256 / rate, ns);
  timer.value();
  EXPECT_EQ(rate, tools::ticks_per_ns());
  EXPECT_EQ(1u, tools::test_hooks::perf_calibrations());
}
