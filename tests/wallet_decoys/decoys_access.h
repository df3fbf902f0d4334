// Reaches the wallet's owned outputs and settings for the decoy tests.
#pragma once

#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_decoys_test_access
{
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  // A chain height for the unlock test without a node.
  static std::uint64_t &chain_height(wallet2 &w) { return w.m_light_wallet_blockchain_height; }
  static std::uint64_t &ignore_below(wallet2 &w) { return w.m_ignore_outputs_below; }
  static std::uint64_t &ignore_above(wallet2 &w) { return w.m_ignore_outputs_above; }
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static cryptonote::network_type &nettype(wallet2 &w) { return w.m_nettype; }
  static std::uint64_t &segregation_height(wallet2 &w) { return w.m_segregation_height; }
  static bool &segregate_pre_fork_outputs(wallet2 &w) { return w.m_segregate_pre_fork_outputs; }
  static bool &key_reuse_mitigation2(wallet2 &w) { return w.m_key_reuse_mitigation2; }
  // Drops the node answers the wallet keeps for a while (its height).
  static void forget_node_info(wallet2 &w) { w.m_node_rpc_proxy.invalidate(); }
};
} // namespace tools

namespace decoytest
{
using access = tools::wallet2_decoys_test_access;

// Runs decoys_ref.py with the arguments and the text on its standard input;
// its output lines.
std::vector<std::string> ref(const std::string &args, const std::string &stdin_text = "");
// The statistics fail a correct picker less than once in 10^6 runs.
constexpr double p_floor = 1e-6;
} // namespace decoytest
