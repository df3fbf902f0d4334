// Fee levels, ring sizes and the fork rules of the transaction being built.
#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "cryptonote_basic/money_format.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Per byte when the node gives no fee from the per-byte fork on.
constexpr std::uint64_t fallback_fee_per_byte = 30;
// Per kB before the dynamic fee, and when the node gives none before the per-byte fork.
constexpr std::uint64_t fee_per_kb = 200000;
constexpr std::uint64_t fee_estimate_grace_blocks = 10;

struct multiplier_row
{
  std::uint32_t count;
  std::uint64_t multipliers[4];
};
} // namespace

std::uint64_t wallet2::get_upper_transaction_weight_limit()
{
  if (m_upper_transaction_weight_limit != 0)
    return m_upper_transaction_weight_limit;
  const std::uint64_t zone = use_fork_rules(5, 10) ? 300000 : use_fork_rules(2, 10) ? 60000 : 20000;
  return use_fork_rules(8, 10) ? zone / 2 - 600 : zone - 600;
}

std::uint64_t wallet2::get_base_fee(std::uint32_t priority)
{
  if (use_fork_rules(15, -30))
  {
    const std::uint64_t index = priority == 0 ? 0 : std::min<std::uint32_t>(priority, 4) - 1;
    std::vector<std::uint64_t> fees;
    if (m_node_rpc_proxy.get_dynamic_base_fee_estimate_2021_scaling(fee_estimate_grace_blocks, fees))
    {
      MLOG_ERROR(category, "Failed to determine base fee, using default");
      return fallback_fee_per_byte;
    }
    if (index >= fees.size())
    {
      MLOG_ERROR(category, "Failed to determine base fee for priority " << index << ", using default");
      return fallback_fee_per_byte;
    }
    return fees[index];
  }
  const std::uint64_t base_fee = get_base_fee();
  const std::uint64_t multiplier = get_fee_multiplier(priority, -1);
  // A node's base fee is not trusted to stay small: no wrap to a tiny fee.
  return hoxa::saturating_mul(base_fee, multiplier);
}

std::uint64_t wallet2::get_base_fee()
{
  if (use_fork_rules(4, -30))
    return get_dynamic_base_fee_estimate();
  return fee_per_kb;
}

std::uint64_t wallet2::get_dynamic_base_fee_estimate()
{
  std::uint64_t fee = 0;
  if (!m_node_rpc_proxy.get_dynamic_base_fee_estimate(fee_estimate_grace_blocks, fee))
    return fee;
  fee = use_fork_rules(8, 0) ? fallback_fee_per_byte : fee_per_kb;
  MLOG_INFO(category, "Failed to query base fee, using " << cryptonote::print_money(fee));
  return fee;
}

std::uint64_t wallet2::get_fee_multiplier(std::uint32_t priority, int fee_algorithm)
{
  static constexpr multiplier_row multipliers[] = {
      {3, {1, 2, 3, 0}},
      {3, {1, 20, 166, 0}},
      {4, {1, 4, 20, 166}},
      {4, {1, 5, 25, 1000}},
  };
  if (fee_algorithm == -1)
    fee_algorithm = get_fee_algorithm();
  if (priority == 0)
    priority = m_default_priority;
  if (priority == 0)
    priority = fee_algorithm >= 2 ? 2 : 1;
  THROW_WALLET_EXCEPTION_IF(fee_algorithm < 0 || fee_algorithm > 3, error::invalid_priority);
  const multiplier_row &row = multipliers[fee_algorithm];
  if (priority >= 1 && priority <= row.count)
    return row.multipliers[priority - 1];
  return 1;
}

int wallet2::get_fee_algorithm()
{
  if (use_fork_rules(8, 0))
    return 3;
  if (use_fork_rules(5, 0))
    return 2;
  if (use_fork_rules(3, -420))
    return 1;
  return 0;
}

std::uint64_t wallet2::get_fee_quantization_mask()
{
  if (!use_fork_rules(8, 0))
    return 1;
  std::uint64_t mask = 1;
  if (m_node_rpc_proxy.get_fee_quantization_mask(mask))
    return 1;
  return mask;
}

std::uint64_t wallet2::get_min_ring_size()
{
  if (use_fork_rules(15, 0))
    return 16;
  if (use_fork_rules(8, 10))
    return 11;
  if (use_fork_rules(7, 10))
    return 7;
  if (use_fork_rules(6, 10))
    return 5;
  if (use_fork_rules(2, 10))
    return 3;
  return 0;
}

std::uint64_t wallet2::get_max_ring_size()
{
  if (use_fork_rules(15, 0))
    return 16;
  if (use_fork_rules(8, 10))
    return 11;
  return 0;
}

std::uint64_t wallet2::adjust_mixin(std::uint64_t mixin)
{
  const std::uint64_t min_ring_size = get_min_ring_size();
  if (mixin + 1 < min_ring_size)
  {
    MLOG_WARNING(category, "Requested ring size " << (mixin + 1) << " too low, using " << min_ring_size);
    mixin = min_ring_size - 1;
  }
  const std::uint64_t max_ring_size = get_max_ring_size();
  if (max_ring_size != 0 && mixin + 1 > max_ring_size)
  {
    MLOG_WARNING(category, "Requested ring size " << (mixin + 1) << " too high, using " << max_ring_size);
    mixin = max_ring_size - 1;
  }
  return mixin;
}

std::uint8_t wallet2::get_current_hard_fork()
{
  if (m_offline)
    return 0;
  cryptonote::COMMAND_RPC_HARD_FORK_INFO::request req{};
  cryptonote::COMMAND_RPC_HARD_FORK_INFO::response res{};
  req.version = 0;
  bool r;
  {
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "hard_fork_info", req, res, *m_http_client,
                                              cryptonote::rpc_timeouts::standard, "POST", "0");
  }
  THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "hard_fork_info");
  THROW_WALLET_EXCEPTION_IF(res.status == "BUSY", error::daemon_busy, "hard_fork_info");
  THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::wallet_generic_rpc_error, "hard_fork_info",
                            m_trusted_daemon ? res.status : std::string("daemon error"));
  return res.version;
}
} // namespace tools
