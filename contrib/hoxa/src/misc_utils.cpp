#include "hoxa/misc_utils.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace hoxa
{
namespace misc_utils
{
bool sleep_no_w(long milliseconds)
{
  if (milliseconds < 0)
    milliseconds = 0;
  // A steady deadline: a clock change must not stretch or cut the sleep.
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
  return true;
}

unsigned usable_cores()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  // A mask wider than the fixed set (over 1024 processors) fails: the machine's count is the answer then.
  if (sched_getaffinity(0, sizeof(set), &set) == 0)
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}
}  // namespace misc_utils
}  // namespace hoxa
