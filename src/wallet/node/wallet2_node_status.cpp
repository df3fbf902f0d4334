// Node status: whether the node link is up and speaks our forks, whether the
// wallet has caught up with it, its public peers, and the height of a date.
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// RPC 1.6 is the first to serve blocks by height.
constexpr std::uint32_t blocks_by_height_rpc_version = 0x10006;
constexpr std::uint32_t date_search_connect_timeout_ms = 200000;
// Block times drift; a date this close after the lower bound is close enough.
constexpr std::uint64_t date_slack_seconds = 172800;
// About a day of blocks: where the search stops narrowing.
constexpr std::uint64_t date_resolution_blocks = 1440;
} // namespace

bool wallet2::check_connection(std::uint32_t *version, bool *ssl, std::uint32_t timeout_ms, bool *wallet_is_outdated,
                               bool *daemon_is_outdated)
{
  THROW_WALLET_EXCEPTION_IF(!m_is_initialized, error::wallet_not_initialized);

  if (m_offline)
  {
    m_rpc_version = 0;
    if (version)
      *version = 0;
    if (ssl)
      *ssl = false;
    return false;
  }

  // A light-wallet server has no fork list to check.
  if (m_light_wallet)
  {
    m_rpc_version = 0;
    if (version)
      *version = 0;
    if (ssl)
      *ssl = m_light_wallet_connected;
    return m_light_wallet_connected;
  }

  {
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    if (!m_http_client->is_connected(ssl))
    {
      // A new connection may reach another node: nothing cached still holds.
      m_rpc_version = 0;
      m_node_rpc_proxy.invalidate();
      if (!m_http_client->connect(std::chrono::milliseconds(timeout_ms)))
        return false;
      if (!m_http_client->is_connected(ssl))
        return false;
    }
  }

  if (!m_rpc_version && !check_version(version, wallet_is_outdated, daemon_is_outdated))
    return false;
  if (version)
    *version = m_rpc_version;
  return true;
}

void wallet2::get_hard_fork_info(std::uint8_t version, std::uint64_t &earliest_height)
{
  std::uint64_t earliest = 0;
  if (!m_node_rpc_proxy.get_earliest_height(version, earliest))
    earliest_height = earliest;
}

bool wallet2::is_synced()
{
  std::uint64_t height = 0;
  const auto failure = m_node_rpc_proxy.get_height(height);
  if (failure && *failure != "OK")
    return false;
  const std::uint64_t ours =
      m_light_wallet_blockchain_height ? m_light_wallet_blockchain_height : m_blockchain.size();
  return ours >= height;
}

std::vector<cryptonote::public_node> wallet2::get_public_nodes(bool white_only)
{
  cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::request req{};
  cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::response res{};
  req.gray = !white_only;
  req.white = true;
  req.include_blocked = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    const bool r = hoxa::net_utils::invoke_http_json("/get_public_nodes", req, res, *m_http_client,
                                                     cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, res.status, "/get_public_nodes");
  }
  THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::wallet_generic_rpc_error, "/get_public_nodes", res.status);

  std::vector<cryptonote::public_node> nodes = std::move(res.white);
  nodes.insert(nodes.end(), res.gray.begin(), res.gray.end());
  return nodes;
}

std::uint64_t wallet2::get_blockchain_height_by_date(std::uint16_t year, std::uint8_t month, std::uint8_t day)
{
  std::uint32_t version = 0;
  if (!check_connection(&version, nullptr, date_search_connect_timeout_ms))
    throw std::runtime_error("failed to connect to daemon: " + get_daemon_address());
  if (version < blocks_by_height_rpc_version)
    throw std::runtime_error("this function requires RPC version 1.6 or higher");

  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  date.tm_isdst = 0;
  if (date.tm_mday < 1 || date.tm_mday > 31 || date.tm_mon < 0 || date.tm_mon > 11)
    throw std::runtime_error("month or day out of range");
  // A date mktime refuses (-1) reads as far in the future.
  const std::uint64_t target = static_cast<std::uint64_t>(std::mktime(&date));

  std::string err;
  std::uint64_t height_min = 0;
  std::uint64_t height_max = get_daemon_blockchain_height(err) - 1;
  if (!err.empty())
    throw std::runtime_error("failed to get blockchain height");

  while (true)
  {
    const std::uint64_t height_mid = (height_min + height_max) / 2;
    cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request req{};
    cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response res{};
    req.heights = {height_min, height_mid, height_max};
    bool r;
    {
      paid_node_call paid = paid_call(req.client);
      r = hoxa::net_utils::invoke_http_bin("/getblocks_by_height.bin", req, res, *m_http_client,
                                           cryptonote::rpc_timeouts::standard, "POST");
      if (r && res.status == "OK")
        paid.check_cost("/getblocks_by_height.bin", res.credits, 3 * 0.05);
    }
    if (!r || res.status != "OK")
    {
      std::string msg = "failed to get blocks by heights: ";
      for (const std::uint64_t h : req.heights)
        msg += std::to_string(h) + ' ';
      msg += "\nreason: ";
      if (!r)
        msg += "possibly lost connection to daemon";
      else if (res.status == "BUSY")
        msg += "daemon is busy";
      else
        msg += get_rpc_status(res.status);
      throw std::runtime_error(msg);
    }
    if (res.blocks.size() < 3)
      throw std::runtime_error("Not enough blocks returned from daemon");

    cryptonote::block blk_min, blk_mid, blk_max;
    if (!cryptonote::parse_and_validate_block_from_blob(res.blocks[0].block, blk_min))
      throw std::runtime_error("failed to parse blob at height " + std::to_string(height_min));
    if (!cryptonote::parse_and_validate_block_from_blob(res.blocks[1].block, blk_mid))
      throw std::runtime_error("failed to parse blob at height " + std::to_string(height_mid));
    if (!cryptonote::parse_and_validate_block_from_blob(res.blocks[2].block, blk_max))
      throw std::runtime_error("failed to parse blob at height " + std::to_string(height_max));

    const std::uint64_t t_min = blk_min.timestamp, t_mid = blk_mid.timestamp, t_max = blk_max.timestamp;
    // Out-of-order times leave nothing to bisect on; the lowest is safe.
    if (t_mid < t_min || t_max < t_mid)
      return height_min;
    if (target > t_max)
      throw std::runtime_error("specified date is in the future");
    if (target <= t_min + date_slack_seconds)
      return height_min;
    if (t_mid >= target)
      height_max = height_mid;
    else
      height_min = height_mid;
    if (height_max - height_min <= date_resolution_blocks)
      return height_min;
  }
}
} // namespace tools
