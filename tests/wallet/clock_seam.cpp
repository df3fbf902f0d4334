#include "clock_seam.h"

#include <ctime>

namespace wallet_test
{
std::atomic<std::int64_t> fixed_time{-1};
}

extern "C" std::time_t __real_time(std::time_t *t);

extern "C" std::time_t __wrap_time(std::time_t *t)
{
  const std::int64_t fixed = wallet_test::fixed_time.load();
  if (fixed < 0)
    return __real_time(t);
  if (t)
    *t = static_cast<std::time_t>(fixed);
  return static_cast<std::time_t>(fixed);
}
