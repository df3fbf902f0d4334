/*
 * Removes stuck transactions from an idle hook, once more than the current interval has passed on
 * the chain clock.
 */
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t stuck_check_interval_us = 30000000;

// The chain core's one clock, in microseconds.
std::uint64_t wall_clock_us()
{
  return static_cast<std::uint64_t>(chain_core_now()) * 1000000;
}
} // namespace

void tx_memory_pool::on_idle()
{
  if (wall_clock_us() - m_remove_stuck_last_run <= m_remove_stuck_interval)
    return;
  remove_stuck_transactions();
  // Read again so that the time the removal took is not counted.
  m_remove_stuck_last_run = wall_clock_us();
  m_remove_stuck_interval = stuck_check_interval_us;
}
} // namespace cryptonote
