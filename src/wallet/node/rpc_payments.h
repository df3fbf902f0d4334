// The wallet's record of its credit balance at a paid node, and the check
// each charged call runs on it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace tools
{
struct rpc_payment_state_t
{
  std::uint64_t credits = 0;
  std::uint64_t expected_total = 0;
  std::uint64_t discrepancy = 0;
  std::string top_hash;
  bool stale = true;
};

// Whole credits a call is expected to cost: at least 1; costs that are not
// finite numbers count as 1, huge ones as the largest count.
std::uint64_t expected_rpc_credits(double expected_cost) noexcept;

// Never throws; the wallet's lines go to "default", the proxy's to its own.
void check_rpc_cost(rpc_payment_state_t &state, const char *call, std::uint64_t post_call_credits,
                    std::uint64_t pre_call_credits, double expected_cost, const char *category = "default");

// One charged call to the node. The connection is held from before the
// credits are read until the cost is checked, so no other call's charge falls
// in between; whoever holds it signs the request.
class paid_node_call
{
public:
  paid_node_call(std::recursive_mutex &node_lock, rpc_payment_state_t &state, const char *category = "default");

  // The credits the reply reports against those held before the call.
  void check_cost(const char *call, std::uint64_t post_call_credits, double expected_cost);

private:
  std::unique_lock<std::recursive_mutex> m_lock;
  rpc_payment_state_t &m_state;
  std::uint64_t m_pre_call_credits;
  const char *m_category;
};
}  // namespace tools
