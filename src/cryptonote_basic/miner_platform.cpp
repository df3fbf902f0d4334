#include "cryptonote_basic/miner_platform.h"

#include <time.h>

#include <boost/thread/thread.hpp>

namespace cryptonote::miner_platform
{
std::string proc_stat_path()
{
  return "/proc/stat";
}

std::string power_supply_root()
{
  return "/sys/class/power_supply";
}

bool process_cpu_time_ns(std::uint64_t &ns)
{
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
    return false;
  ns = std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
  return true;
}

std::uint64_t monotonic_ns()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void controller_sleep(std::chrono::milliseconds duration)
{
  boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
}
} // namespace cryptonote::miner_platform
