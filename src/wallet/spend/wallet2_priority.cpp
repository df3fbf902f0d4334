// Whether a default-priority payment may pay the lowest fee, judged from the
// node's pool backlog and how full the recent blocks were.
#include <exception>
#include <limits>
#include <mutex>
#include <vector>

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
constexpr const char *CORE_RPC_STATUS_OK = "OK";
constexpr std::uint64_t recent_blocks = 10;
// Percent of the full-reward zone above which recent blocks count as full.
constexpr std::uint64_t full_blocks_percent = 80;

using hoxa::saturating_add;
} // namespace

std::uint32_t wallet2::adjust_priority(std::uint32_t priority)
{
  if (priority != 0 || m_default_priority != 0 || !m_auto_low_priority)
    return priority;
  try
  {
    double fee = static_cast<double>(get_base_fee(1));
    // Before per-byte fees the base fee is per kB.
    if (!use_fork_rules(8, 0))
      fee = fee * 12 / 13 / 1024;
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks = estimate_backlog({{fee, fee}});
    if (blocks.size() != 1)
    {
      MLOG_ERROR(category, "Bad estimated backlog array size");
      return priority;
    }
    if (blocks[0].first > 0)
    {
      MLOG_INFO(category, "We don't use the low priority because there's a backlog in the tx pool.");
      return 2;
    }

    std::uint64_t block_weight_limit = 0;
    if (m_node_rpc_proxy.get_block_weight_limit(block_weight_limit))
      return priority;
    const std::uint64_t full_reward_zone = block_weight_limit / 2;
    // The proxy may have refreshed the limit since the backlog check.
    if (full_reward_zone == 0)
    {
      MLOG_ERROR(category, "Invalid block weight limit from daemon");
      return priority;
    }

    const std::uint64_t height = m_blockchain.size();
    if (height < recent_blocks)
    {
      MLOG_ERROR(category, "The blockchain is too short");
      return priority;
    }

    cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request getbh_req{};
    cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response getbh_res{};
    getbh_req.start_height = height - recent_blocks;
    getbh_req.end_height = height - 1;
    {
      paid_node_call paid = paid_call(getbh_req.client);
      hoxa::json_rpc::error error;
      const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "getblockheadersrange", getbh_req, getbh_res,
                                                           error, *m_http_client, cryptonote::rpc_timeouts::standard,
                                                           "POST", "0");
      throw_on_rpc_response_error(r, error, getbh_res.status, "getblockheadersrange");
      THROW_WALLET_EXCEPTION_IF(getbh_res.status != CORE_RPC_STATUS_OK, error::get_blocks_error,
                                get_rpc_status(getbh_res.status));
      paid.check_cost("/getblockheadersrange", getbh_res.credits, 1);
    }
    if (getbh_res.headers.size() != recent_blocks)
    {
      MLOG_ERROR(category, "Bad blockheaders size");
      return priority;
    }

    unsigned __int128 block_weight_sum = 0;
    for (const cryptonote::block_header_response &header : getbh_res.headers)
      block_weight_sum += header.block_weight;
    const unsigned __int128 p = block_weight_sum * 100 / (static_cast<unsigned __int128>(recent_blocks) *
                                                          full_reward_zone);
    const std::uint64_t percent =
        p > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                      : static_cast<std::uint64_t>(p);
    MLOG_INFO(category, "The last " << recent_blocks << " blocks fill roughly " << percent
                                    << "% of the full reward zone.");
    if (percent > full_blocks_percent)
    {
      MLOG_INFO(category, "We don't use the low priority because recent blocks are quite full.");
      return 2;
    }
    MLOG_INFO(category, "We'll use the low priority because probably it's safe to do so.");
    return 1;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, e.what());
  }
  return priority;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>>
wallet2::estimate_backlog(const std::vector<std::pair<double, double>> &fee_levels)
{
  for (const auto &fee_level : fee_levels)
  {
    THROW_WALLET_EXCEPTION_IF(fee_level.first == 0.0, error::wallet_internal_error, "Invalid 0 fee");
    THROW_WALLET_EXCEPTION_IF(fee_level.second == 0.0, error::wallet_internal_error, "Invalid 0 fee");
    THROW_WALLET_EXCEPTION_IF(fee_level.second < fee_level.first, error::wallet_internal_error,
                              "Minimum fee cannot be less than maximum fee");
  }

  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::request req{};
  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response res{};
  {
    paid_node_call paid = paid_call(req.client);
    hoxa::json_rpc::error error;
    const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_txpool_backlog", req, res, error,
                                                         *m_http_client, cryptonote::rpc_timeouts::standard, "POST",
                                                         "0");
    throw_on_rpc_response_error(r, error, res.status, "get_txpool_backlog");
    THROW_WALLET_EXCEPTION_IF(res.status != CORE_RPC_STATUS_OK, error::get_tx_pool_error);
    paid.check_cost("get_txpool_backlog", res.credits, 0.2 * res.backlog.size());
  }

  std::uint64_t block_weight_limit = 0;
  const auto result = m_node_rpc_proxy.get_block_weight_limit(block_weight_limit);
  THROW_WALLET_EXCEPTION_IF(result, error::wallet_internal_error, "Invalid block weight limit from daemon");
  const std::uint64_t full_reward_zone = block_weight_limit / 2;
  THROW_WALLET_EXCEPTION_IF(full_reward_zone == 0, error::wallet_internal_error,
                            "Invalid block weight limit from daemon");

  std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;
  blocks.reserve(fee_levels.size());
  for (const auto &[lower_fee, higher_fee] : fee_levels)
  {
    std::uint64_t lower_sum = 0, higher_sum = 0;
    for (const cryptonote::tx_backlog_entry &entry : res.backlog)
    {
      if (entry.weight == 0)
      {
        MLOG_WARNING(category, "Got 0 weight tx from txpool, ignored");
        continue;
      }
      const double fee_per_byte = static_cast<double>(entry.fee) / static_cast<double>(entry.weight);
      if (fee_per_byte >= lower_fee)
        lower_sum = saturating_add(lower_sum, entry.weight);
      if (fee_per_byte >= higher_fee)
        higher_sum = saturating_add(higher_sum, entry.weight);
    }
    const std::uint64_t higher_wait = higher_sum / full_reward_zone;
    const std::uint64_t lower_wait = lower_sum / full_reward_zone;
    MLOG_DEBUG(category, "estimate_backlog: given a block weight of "
                             << full_reward_zone << " you will need to wait " << higher_wait << " when paying "
                             << higher_fee << " picostrel per byte and " << lower_wait << " when paying "
                             << lower_fee << " picostrels per byte.");
    blocks.emplace_back(higher_wait, lower_wait);
  }
  return blocks;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>>
wallet2::estimate_backlog(std::uint64_t min_tx_weight, std::uint64_t max_tx_weight,
                          const std::vector<std::uint64_t> &fees)
{
  THROW_WALLET_EXCEPTION_IF(min_tx_weight == 0, error::wallet_internal_error, "Invalid 0 fee");
  THROW_WALLET_EXCEPTION_IF(max_tx_weight == 0, error::wallet_internal_error, "Invalid 0 fee");
  for (const std::uint64_t fee : fees)
    THROW_WALLET_EXCEPTION_IF(fee == 0, error::wallet_internal_error, "Invalid 0 fee");
  // The heavier transaction pays less per byte: that is the level's lower fee.
  std::vector<std::pair<double, double>> fee_levels;
  fee_levels.reserve(fees.size());
  for (const std::uint64_t fee : fees)
    fee_levels.emplace_back(static_cast<double>(fee) / max_tx_weight, static_cast<double>(fee) / min_tx_weight);
  return estimate_backlog(fee_levels);
}
} // namespace tools
