// Native staking, the wallet's side: whether the node applies it, who may
// sign stakes, the fee floor, the wallet's positions and the node's view of
// one of them.
#include "wallet/staking/twem_wallet_staking.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

#include "cryptonote_core/staking/twem_staking.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
// Decides whether the wallet may stake, and checks what the node reports against the wallet's own
// chain and records. The signer check tests local conditions first and then asks the node through
// twem_staking_active; deposit and withdrawal both start with it. twem_stake_state recomputes a
// deposit's terms and refuses a reply that differs in one of them. Refusals leave as exceptions
// from require_stake, and each node call holds m_daemon_rpc_mutex only while it runs.
constexpr std::chrono::milliseconds staking_timeout{15000};
// On the main network staking applies only above this height.
constexpr std::uint64_t mainnet_activation_height = 10000;
constexpr std::uint32_t mainnet_rules_version = 1;

// The result is compared with the node's nettype text, so the spelling must match exactly. Network
// types without a case of their own come out as stagenet.
const char *network_name(cryptonote::network_type nettype)
{
  switch (nettype)
  {
  case cryptonote::MAINNET:
    return "mainnet";
  case cryptonote::TESTNET:
    return "testnet";
  case cryptonote::FAKECHAIN:
    return "fakechain";
  default:
    return "stagenet";
  }
}
} // namespace

void require_stake(bool condition, const char *message)
{
  if (!condition)
    throw std::runtime_error(message);
}

unsigned long long weight_fee(unsigned long long weight, unsigned long long base_fee,
                              unsigned long long quantization_mask)
{
  const std::uint64_t w = weight, b = base_fee, m = quantization_mask;
  // Dividing the 64-bit maximum by b tests the product before it is formed. The zero test on b
  // stands first because it guards that division.
  require_stake(b != 0 && m != 0 && w <= std::numeric_limits<std::uint64_t>::max() / b,
                "Invalid staking fee estimate.");
  const std::uint64_t p = w * b;
  // In unsigned arithmetic 0 - m is 2^64 - m, so p + m - 1 below cannot wrap.
  require_stake(p <= std::uint64_t(0) - m, "Staking fee overflow.");
  const std::uint64_t top = p + m - 1;
  // Weight 3 at base fee 7 gives p = 21; with mask 10, top is 30 and the result 30. A product of
  // exactly 20 gives top 29 and stays 20.
  return top - top % m;
}

// Returns false when staking is not in force, but throws when that cannot be established: offline,
// no usable answer, another network, other rules, or a different tip.
bool wallet2::twem_staking_active()
{
  const cryptonote::COMMAND_RPC_GET_INFO::request req{};
  cryptonote::COMMAND_RPC_GET_INFO::response res{};
  bool good = false;
  if (!m_offline)
  {
    hoxa::json_rpc::error error;
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    good = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", req, res, error, *m_http_client,
                                                 staking_timeout, "POST", "0") &&
           res.status == "OK";
  }
  if (!good)
  {
    // Nothing of the first answer may decide anything.
    res = cryptonote::COMMAND_RPC_GET_INFO::response{};
    // The plain /get_info endpoint is the second try after JSON-RPC fails or answers with a status
    // other than OK. Offline skips both calls and ends in the refusal below.
    if (!m_offline)
    {
      std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
      good = hoxa::net_utils::invoke_http_json("/get_info", req, res, *m_http_client, staking_timeout, "POST") &&
             res.status == "OK";
    }
  }
  require_stake(good, "Could not read staking activation from the node.");
  require_stake(res.twem_policy_accounting_version != 0, "This node does not report TWEM v1.2 staking rules.");
  require_stake(res.nettype == network_name(m_nettype), "The wallet and node use different networks.");
  const bool mainnet = m_nettype == cryptonote::MAINNET;
  if (mainnet)
  {
    require_stake(res.vorn_staking_activation_height == mainnet_activation_height,
                  "The wallet and node have different VORN staking schedules.");
    require_stake(res.vorn_rules_version == mainnet_rules_version,
                  "The wallet and node have different VORN consensus rules.");
  }
  // The height test also protects the subtraction on the next line from wrapping.
  require_stake(!res.busy_syncing && res.height != 0, "Wait for wallet and node to synchronize on the same block.");
  const std::uint64_t top = res.height - 1;
  // Height counts blocks, so the top block is one lower. Height 10000 means top 9999, still before
  // activation; height 10001 means top 10000, and staking may apply.
  const bool before_activation = mainnet && top < mainnet_activation_height;
  if (before_activation && !res.twem_staking_active)
    return false;
  // Equal heights are not enough, since two branches can be equally long; the top block's hash has
  // to match too.
  require_stake(m_blockchain.size() == res.height && m_blockchain.is_in_bounds(top) &&
                    hoxa::to_hex::pod(m_blockchain[top]) == res.top_block_hash,
                "Wait for wallet and node to synchronize on the same block.");
  // On the main network the wallet's own schedule has the last word: a node claiming activity too
  // early still yields false.
  return res.twem_staking_active && !before_activation;
}

void wallet2::require_twem_staking_signer()
{
  // Background sync forgets the spend key: what it signed would not verify.
  require_stake(!m_light_wallet && !m_watch_only && !multisig() && get_device_type() == hw::device::TYPE_SOFTWARE &&
                    !m_background_syncing,
                "Opening or withdrawing a stake requires a full software signing wallet.");
  require_stake(twem_staking_active(), "Native staking is not active on this chain.");
}

std::vector<wallet2::twem_stake_position> wallet2::twem_owned_stakes() const
{
  std::vector<twem_stake_position> out;
  out.reserve(m_stake_positions.size());
  for (const auto &entry : m_stake_positions)
    out.push_back(entry.second);
  // Newest deposits come first. Ties fall to the transaction id bytes and then the output index,
  // both descending, so the order does not depend on how the map iterates.
  std::sort(out.begin(), out.end(), [](const twem_stake_position &a, const twem_stake_position &b) {
    if (a.height != b.height)
      return a.height > b.height;
    const int ids = std::memcmp(a.deposit_txid.data, b.deposit_txid.data, sizeof(a.deposit_txid.data));
    if (ids != 0)
      return ids > 0;
    return a.output_index > b.output_index;
  });
  return out;
}

cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t wallet2::twem_stake_state(const twem_stake_position &position)
{
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::request req{};
  req.txid = hoxa::to_hex::pod(position.deposit_txid);
  req.output_index = position.output_index;
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response res{};
  bool called = false;
  if (!m_offline)
  {
    hoxa::json_rpc::error error;
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    called = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_twem_stake", req, res, error, *m_http_client,
                                                   staking_timeout, "POST", "0");
  }
  require_stake(called && res.status == "OK", "Could not verify this deposit with the node.");

  // Chain time and settlement are judged at the node's tip, so they mean something to the wallet
  // only if it stands on the same block.
  require_stake(res.height != 0 && res.height == m_blockchain.size() && m_blockchain.is_in_bounds(res.height - 1) &&
                    res.tip_hash == hoxa::to_hex::pod(m_blockchain[res.height - 1]),
                "The node and wallet have different tips. Refresh and try again.");

  const char *inconsistent = "The node returned inconsistent deposit details.";
  require_stake(res.found, inconsistent);
  require_stake(res.opened_height == position.height, inconsistent);
  require_stake(res.term_days == position.term_days && cryptonote::twem_staking::staking_rate(res.term_days) != 0,
                inconsistent);
  // The reward is computed here from the wallet's own record and compared with the node's figure
  // as decimal text, which must match digit for digit.
  std::uint64_t reward = 0;
  require_stake(cryptonote::twem_staking::stake_reward(position.principal, position.term_days, reward), inconsistent);
  require_stake(res.principal_atomic == std::to_string(position.principal), inconsistent);
  require_stake(res.agreed_reward_atomic == std::to_string(reward), inconsistent);
  const std::uint64_t term_seconds = std::uint64_t(res.term_days) * cryptonote::twem_staking::seconds_per_day;
  // The first half keeps the addition in the second from wrapping, so keep this order.
  require_stake(res.opened_at <= std::numeric_limits<std::uint64_t>::max() - term_seconds &&
                    res.opened_at + term_seconds == res.unlock_at,
                inconsistent);
  require_stake(res.chain_time >= res.opened_at, inconsistent);
  // The reward becomes claimable at the very second of unlock_at, not one later, and not once the
  // deposit is settled.
  require_stake(res.reward_claimable == (!res.settled && res.chain_time >= res.unlock_at), inconsistent);
  return std::move(res);
}
} // namespace tools
