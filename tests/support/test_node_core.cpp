// The node's pool, intake and spent lists when the chain it serves is a real
// node core's.
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain_clock.h"
#include "cryptonote_core/cryptonote_core.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "support/core_chain.h"
#include "support/test_node.h"

namespace testnode
{
std::uint64_t test_node::node_time() const
{
  if (const std::uint64_t t = m_daemon_time)
    return t;
  if (m_core)
    return static_cast<std::uint64_t>(cryptonote::chain_core_now());
  return 0;
}

void test_node::fill_core_pool(std::uint64_t since, void *response)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  auto &resp = *static_cast<cmd::response *>(response);
  std::vector<std::pair<crypto::hash, cryptonote::tx_memory_pool::tx_details>> added;
  std::vector<crypto::hash> remaining, removed;
  bool incremental = false;
  if (!m_core->core().get_pool_info(static_cast<std::time_t>(since), false, m_pool_blob_limit, added, remaining,
                                    removed, incremental))
    return;
  resp.pool_info_extent = incremental ? cmd::INCREMENTAL : cmd::FULL;
  for (auto &a : added)
    resp.added_pool_txs.push_back(cmd::pool_tx_info{a.first, std::move(a.second.blob), a.second.double_spend_seen});
  resp.remaining_added_pool_txids = std::move(remaining);
  resp.removed_pool_txids = std::move(removed);
}

bool test_node::core_send(const std::string &blob, bool do_not_relay, void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_SEND_RAW_TX::response *>(response);
  cryptonote::core &core = m_core->core();
  cryptonote::tx_verification_context tvc{};
  const cryptonote::relay_method method = do_not_relay ? cryptonote::relay_method::none
                                                       : cryptonote::relay_method::local;
  const bool handled = core.handle_incoming_tx(blob, tvc, method, false);
  resp.double_spend = tvc.m_double_spend;
  resp.invalid_input = tvc.m_invalid_input;
  resp.invalid_output = tvc.m_invalid_output;
  resp.too_big = tvc.m_too_big;
  resp.overspend = tvc.m_overspend;
  resp.fee_too_low = tvc.m_fee_too_low;
  resp.too_few_outputs = tvc.m_too_few_outputs;
  resp.low_mixin = tvc.m_low_mixin;
  resp.tx_extra_too_big = tvc.m_tx_extra_too_big;
  resp.nonzero_unlock_time = tvc.m_nonzero_unlock_time;
  if (!handled || tvc.m_verification_failed || !tvc.m_added_to_pool)
  {
    resp.status = "Failed";
    if (resp.reason.empty())
      resp.reason = tvc.m_double_spend ? "double spend" : tvc.m_fee_too_low ? "fee too low" : "verification failed";
    return false;
  }
  resp.not_relayed = do_not_relay;
  // A node with peers would broadcast it now; that makes it public and minable.
  if (!do_not_relay)
    core.on_transactions_relayed(hoxa::span<const cryptonote::blobdata>(&blob, 1), cryptonote::relay_method::broadcast);
  return true;
}

void test_node::core_key_images(const std::vector<crypto::key_image> &images, std::vector<int> &status) const
{
  const cryptonote::core &core = m_core->core();
  std::vector<bool> chain_spent, pool_spent;
  core.are_key_images_spent(images, chain_spent);
  core.are_key_images_spent_in_pool(images, pool_spent);
  for (std::size_t i = 0; i < images.size(); ++i)
    status.push_back(chain_spent.at(i) ? 1 : pool_spent.at(i) ? 2 : 0);
}

bool test_node::core_pool_tx(const crypto::hash &id, std::string &blob, bool &double_spend_seen,
                             std::uint64_t &received) const
{
  std::vector<std::pair<crypto::hash, cryptonote::tx_memory_pool::tx_details>> txs;
  if (!m_core->core().get_pool_transactions_info({id}, txs, false) || txs.empty())
    return false;
  blob = txs[0].second.blob;
  double_spend_seen = txs[0].second.double_spend_seen;
  received = static_cast<std::uint64_t>(txs[0].second.receive_time);
  return true;
}
}  // namespace testnode
