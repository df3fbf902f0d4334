#include "hoxa/misc_utils.h"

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
}  // namespace misc_utils
}  // namespace hoxa
