#include "wallet/node/rpc_payments.h"

#include <cmath>
#include <limits>

#include "logging/log.h"

namespace tools
{
std::uint64_t expected_rpc_credits(double expected_cost) noexcept
{
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // A cast of a value outside the range is undefined; NaN and anything not
  // above zero count as the minimum.
  if (!(expected_cost > 0.0))
    return 1;
  if (expected_cost >= 18446744073709551616.0)
    return most;
  const std::uint64_t credits = static_cast<std::uint64_t>(expected_cost);
  return credits == 0 ? 1 : credits;
}

void check_rpc_cost(rpc_payment_state_t &state, const char *call, std::uint64_t post_call_credits,
                    std::uint64_t pre_call_credits, double expected_cost, const char *category)
{
  const std::uint64_t expected = expected_rpc_credits(expected_cost);
  state.credits = post_call_credits;
  state.expected_total += expected;

  if (post_call_credits >= pre_call_credits)
    return;
  const std::uint64_t cost = pre_call_credits - post_call_credits;
  if (cost == expected)
  {
    MLOG_DEBUG(category, "Call " << call << " cost " << cost << " credits");
    return;
  }
  MLOG_WARNING(category, "Call " << call << " cost " << cost << " credits, expected " << expected);
  if (cost <= expected)
    return;
  const std::uint64_t over = cost - expected;
  if (state.discrepancy > std::numeric_limits<std::uint64_t>::max() - over)
  {
    MLOG_ERROR(category, "Integer overflow in credit discrepancy calculation, setting to max");
    state.discrepancy = std::numeric_limits<std::uint64_t>::max();
    return;
  }
  state.discrepancy += over;
}

paid_node_call::paid_node_call(std::recursive_mutex &node_lock, rpc_payment_state_t &state, const char *category)
    : m_lock(node_lock), m_state(state), m_pre_call_credits(state.credits), m_category(category)
{
}

void paid_node_call::check_cost(const char *call, std::uint64_t post_call_credits, double expected_cost)
{
  check_rpc_cost(m_state, call, post_call_credits, m_pre_call_credits, expected_cost, m_category);
}
}  // namespace tools
