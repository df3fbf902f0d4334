// Refresh loop: what a new wallet needs before its first refresh (the chain
// seeded with the genesis block, the node's heights and where to start).
#include <algorithm>
#include <ctime>

#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hardforks/hardforks.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Blocks a node still has to catch up on when the clock estimate cannot be
// checked against a node: a month at one block a minute.
constexpr std::uint64_t unchecked_estimate_margin = 43200;
} // namespace

void wallet2::setup_new_blockchain()
{
  cryptonote::block b;
  generate_genesis(b);
  m_blockchain.push_back(cryptonote::get_block_hash(b));
  m_last_block_reward = cryptonote::get_outs_money_amount(b.miner_tx);
  // Read before the expansion, the label count is the index of the next account, 0 when there are
  // no labels yet.
  const std::uint32_t account = static_cast<std::uint32_t>(m_subaddress_labels.size());
  expand_subaddresses({account, 0});
  set_subaddress_label({account, 0}, tr("Primary account"));
  scan_genesis_transaction_if_owned();
}

std::uint64_t wallet2::get_daemon_blockchain_height(std::string &err)
{
  std::uint64_t height = 0;
  if (const auto failure = m_node_rpc_proxy.get_height(height))
  {
    // The text of a node that is not trusted is replaced by a fixed message. The 0 returned here
    // means failure only together with a filled err.
    err = m_trusted_daemon ? *failure : "daemon error";
    return 0;
  }
  err.clear();
  return height;
}

std::uint64_t wallet2::get_daemon_blockchain_target_height(std::string &err)
{
  err.clear();
  std::uint64_t target_height = 0;
  const auto failure = m_node_rpc_proxy.get_target_height(target_height);
  // A result of "OK" counts as success here, so callers have to test err and not the returned
  // height.
  if (failure && *failure != "OK")
  {
    err = m_trusted_daemon ? *failure : "daemon error";
    return 0;
  }
  return target_height;
}

std::uint64_t wallet2::get_approximate_blockchain_height() const
{
  const hardfork_t *forks = mainnet_hard_forks;
  std::size_t count = num_mainnet_hard_forks;
  std::uint64_t margin = 33600;
  if (m_nettype == cryptonote::TESTNET)
  {
    forks = testnet_hard_forks;
    count = num_testnet_hard_forks;
    margin = 26600;
  }
  else if (m_nettype == cryptonote::STAGENET)
  {
    forks = stagenet_hard_forks;
    count = num_stagenet_hard_forks;
    margin = 48600;
  }
  const hardfork_t &last = forks[count - 1];
  std::uint64_t height = last.height;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // One block a minute is assumed since the last listed fork: a fork at height 1,000,000 that is
  // 6,000,000 seconds old gives 1,100,000, and the mainnet margin of 33,600 brings it to
  // 1,066,400. A fork time still ahead adds nothing, which also keeps the unsigned cast from
  // wrapping.
  if (last.time < now)
    height += static_cast<std::uint64_t>(now - last.time) / 60;
  if (height > margin)
    height -= margin;
  MLOG_DEBUG(category, "Calculated blockchain height: " << height);
  return height;
}

std::uint64_t wallet2::estimate_blockchain_height()
{
  const std::uint64_t approx = get_approximate_blockchain_height();
  std::string err;
  std::uint64_t height;
  const std::uint64_t target = get_daemon_blockchain_target_height(err);
  // The smaller value wins, so a fast clock cannot put the estimate above the node's target.
  // Without a target the margin comes off, with 0 as the floor because the subtraction is
  // unsigned.
  if (err.empty())
    height = std::min(approx, target);
  else
    height = approx < unchecked_estimate_margin ? 0 : approx - unchecked_estimate_margin;
  const std::uint64_t local = get_daemon_blockchain_height(err);
  // The node's own height can only raise the estimate: an estimate of 0 from a target of 0 becomes
  // 2,900,000 when the node is at that height. If this call fails, the earlier estimate stands.
  if (err.empty())
    height = std::max(height, local);
  return height;
}
} // namespace tools
