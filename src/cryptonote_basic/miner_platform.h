// What the miner asks of the operating system beyond threads: where Linux
// keeps the processor times and the power supplies, this process's processor
// time, a monotonic clock and the background controller's sleep. They live in
// an archive member of their own, so a test program can link its own copies.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace cryptonote::miner_platform
{
// "/proc/stat": the "cpu" line sums every processor.
std::string proc_stat_path();
// "/sys/class/power_supply": one folder per supply.
std::string power_supply_root();
// Processor time of this process in nanoseconds; false when unknown.
bool process_cpu_time_ns(std::uint64_t &ns);
std::uint64_t monotonic_ns();
// An interruption point of the thread library.
void controller_sleep(std::chrono::milliseconds duration);
} // namespace cryptonote::miner_platform
