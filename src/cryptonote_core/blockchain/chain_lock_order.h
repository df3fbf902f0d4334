// The chain lock taken after the pool lock, the order every caller keeps; the
// store's writer (a write transaction or batch) comes after both.
#pragma once

#include <chrono>
#include <thread>

#include "hoxa/debug.h"

namespace cryptonote
{
// Takes `chain` (the chain lock, or a guard over it) while the caller holds
// the pool lock, sleeping the test lock delay between the two so that tests
// can widen the window a wrong order would deadlock in.
template <typename ChainLock> void lock_chain_after_pool(ChainLock &chain)
{
  if (const unsigned ms = hoxa::debug::g_test_dbg_lock_sleep())
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  chain.lock();
}
}  // namespace cryptonote
