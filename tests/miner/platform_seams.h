// The miner's operating-system calls as this test program sees them: fixture
// folders in place of /proc/stat and the power supplies, a process clock and
// a monotonic clock the tests set, and a controller sleep that returns only
// when a test lets it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace minertest
{
// Empty paths and unset clocks follow the real system.
void set_proc_stat_path(const std::string &path);
void set_power_supply_root(const std::string &path);
void set_process_time_ns(std::uint64_t ns);
void use_real_process_time();
void set_monotonic_ns(std::uint64_t ns);
void use_real_monotonic();

// Controller sleeps: each one blocks until released; a thread interruption
// still ends it. Off, sleeps return at once.
void hold_controller_sleeps(bool hold);
// Waits until this many sleeps have begun since the last reset; false after the timeout.
bool wait_for_sleeps(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
void release_sleep();
// Durations asked so far.
std::vector<std::chrono::milliseconds> sleep_durations();
void reset_sleeps();
} // namespace minertest
