// Node status: the forks the wallet accepts, the node's fork list against
// them, and whether a fork's rules are in force.
#include <limits>
#include <vector>

#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"
#include "wallet/node/wallet_forks.h"

namespace tools
{
namespace
{
constexpr std::uint64_t unknown_height = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t no_segregation = 99999999;

std::vector<hardfork_t> mainnet_validation_forks()
{
  std::vector<hardfork_t> forks(mainnet_hard_forks, mainnet_hard_forks + num_mainnet_hard_forks);
  // The wallet knows the staking fork even where the chain table stops short.
  if (forks.empty() || forks.back().version <= 16)
    forks.push_back({17, 10000, 0, 0});
  return forks;
}
} // namespace

std::pair<const hardfork_t *, std::size_t> wallet_validation_forks(cryptonote::network_type nettype)
{
  switch (nettype)
  {
  case cryptonote::TESTNET:
    return {testnet_hard_forks, num_testnet_hard_forks};
  case cryptonote::STAGENET:
    return {stagenet_hard_forks, num_stagenet_hard_forks};
  case cryptonote::FAKECHAIN:
  {
    static const hardfork_t fakechain[] = {{1, 0, 0, 1}, {16, 1, 0, 2}, {17, 61, 0, 3}};
    return {fakechain, sizeof(fakechain) / sizeof(fakechain[0])};
  }
  default:
  {
    static const std::vector<hardfork_t> mainnet = mainnet_validation_forks();
    return {mainnet.data(), mainnet.size()};
  }
  }
}

void check_block_hard_fork_version(cryptonote::network_type nettype, std::uint8_t hf_version, std::uint64_t height,
                                   bool &wallet_is_outdated, bool &daemon_is_outdated)
{
  wallet_is_outdated = false;
  daemon_is_outdated = false;
  const auto [forks, n] = wallet_validation_forks(nettype);
  if (n == 0)
  {
    daemon_is_outdated = true;
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (forks[i].version == hf_version)
    {
      const bool below = height < forks[i].height;
      const bool above = i + 1 < n && height >= forks[i + 1].height;
      daemon_is_outdated = below || above;
      return;
    }
  if (hf_version > forks[n - 1].version)
    wallet_is_outdated = true;
  else
    daemon_is_outdated = true;
}

bool wallet2::check_hard_fork_version(cryptonote::network_type nettype,
                                      const std::vector<std::pair<std::uint8_t, std::uint64_t>> &daemon_hard_forks,
                                      std::uint64_t height, std::uint64_t target_height, bool *wallet_is_outdated,
                                      bool *daemon_is_outdated)
{
  const auto [forks, n_w] = wallet_validation_forks(nettype);
  const std::size_t n_d = daemon_hard_forks.size();
  const std::uint64_t h = std::max(height, target_height);
  if (n_d == 0)
  {
    if (n_w == 0)
      return false;
    const hardfork_t &last = forks[n_w - 1];
    std::uint64_t earliest = 0;
    // Without an answer nothing shows the node is current.
    if (m_node_rpc_proxy.get_earliest_height(last.version, earliest))
      return false;
    const bool outdated = earliest == unknown_height;
    if (daemon_is_outdated)
      *daemon_is_outdated = outdated;
    return !(outdated && h >= last.height);
  }
  for (std::size_t i = 0; i < std::min(n_w, n_d); ++i)
    if (forks[i].version != daemon_hard_forks[i].first || forks[i].height != daemon_hard_forks[i].second)
    {
      if (daemon_is_outdated)
        *daemon_is_outdated = true;
      if (wallet_is_outdated)
        *wallet_is_outdated = false;
      return false;
    }
  if (daemon_is_outdated)
    *daemon_is_outdated = n_d < n_w;
  if (wallet_is_outdated)
    *wallet_is_outdated = n_w < n_d;
  if (n_d < n_w)
    return h < forks[n_d].height;
  if (n_w < n_d)
    return h < daemon_hard_forks[n_w].second;
  return true;
}

bool wallet2::check_version(std::uint32_t *version, bool *wallet_is_outdated, bool *daemon_is_outdated)
{
  std::uint32_t rpc_version = 0;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> daemon_hard_forks;
  std::uint64_t height = 0, target_height = 0;
  if (m_node_rpc_proxy.get_rpc_version(rpc_version, daemon_hard_forks, height, target_height))
  {
    if (version)
      *version = 0;
    return false;
  }
  if (!m_allow_mismatched_daemon_version &&
      !check_hard_fork_version(m_nettype, daemon_hard_forks, height, target_height, wallet_is_outdated,
                               daemon_is_outdated))
    return false;
  m_rpc_version = rpc_version;
  return true;
}

bool wallet2::use_fork_rules(std::uint8_t version, std::int64_t early_blocks)
{
  if (m_light_wallet)
    return true;
  std::uint64_t height = 0, earliest_height = 0;
  THROW_WALLET_EXCEPTION_IF(m_node_rpc_proxy.get_height(height), error::wallet_internal_error, "Failed to get height");
  THROW_WALLET_EXCEPTION_IF(m_node_rpc_proxy.get_earliest_height(version, earliest_height),
                            error::wallet_internal_error, "Failed to get earliest fork height");
  const bool close_enough = earliest_height != unknown_height &&
                            static_cast<std::int64_t>(height) >=
                                static_cast<std::int64_t>(earliest_height) - early_blocks;
  MLOG_DEBUG(category, (close_enough ? "Using v" : "Not using v") << static_cast<unsigned>(version) << " rules");
  return close_enough;
}

std::uint64_t wallet2::get_segregation_fork_height() const
{
  switch (m_nettype)
  {
  case cryptonote::TESTNET:
  case cryptonote::STAGENET:
    return no_segregation;
  case cryptonote::MAINNET:
  case cryptonote::FAKECHAIN:
    return m_segregation_height ? m_segregation_height : no_segregation;
  default:
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Invalid network type");
  }
}
} // namespace tools
