// Reaches the members that wallet creation sets, for the creation tests.
#pragma once

#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_create_test_access
{
  static std::uint64_t &refresh_height(wallet2 &w) { return w.m_refresh_from_block_height; }
  static const cryptonote::account_keys &keys(wallet2 &w) { return w.m_account.get_keys(); }
  static std::uint64_t createtime(wallet2 &w) { return w.m_account.get_createtime(); }
  static bool watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool multisig(wallet2 &w) { return w.m_multisig; }
  static std::uint32_t threshold(wallet2 &w) { return w.m_multisig_threshold; }
  static std::size_t signers(wallet2 &w) { return w.m_multisig_signers.size(); }
  static std::uint32_t rounds(wallet2 &w) { return w.m_multisig_rounds_passed; }
  static std::size_t chain_size(wallet2 &w) { return w.m_blockchain.size(); }
};
} // namespace tools
