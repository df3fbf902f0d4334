/*
 * Holds one process-wide millisecond setting, zero until set, that several threads may read and
 * write without a lock.
 */
#include "hoxa/debug.h"

#include <atomic>

namespace hoxa::debug
{
namespace
{
std::atomic<unsigned> lock_sleep{0};
}

unsigned g_test_dbg_lock_sleep()
{
  return lock_sleep.load(std::memory_order_relaxed);
}

void set_test_dbg_lock_sleep(unsigned milliseconds)
{
  lock_sleep.store(milliseconds, std::memory_order_relaxed);
}
} // namespace hoxa::debug
