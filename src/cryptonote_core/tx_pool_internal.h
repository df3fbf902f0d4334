// What the pool's source files share and nothing else includes.
#pragma once

#include <chrono>
#include <thread>

#include "cryptonote_core/blockchain.h"
#include "cryptonote_core/tx_pool.h"
#include "hoxa/debug.h"

namespace cryptonote
{
// Holds the chain lock for a scope after the test lock delay; the caller
// already holds the pool lock.
class chain_lock_scope
{
public:
  explicit chain_lock_scope(Blockchain &chain) : chain(chain)
  {
    if (const unsigned ms = hoxa::debug::g_test_dbg_lock_sleep())
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    chain.lock();
  }
  ~chain_lock_scope() { chain.unlock(); }
  chain_lock_scope(const chain_lock_scope &) = delete;
  chain_lock_scope &operator=(const chain_lock_scope &) = delete;

private:
  Blockchain &chain;
};
} // namespace cryptonote
