// What a verification found: the flags a refused transaction or block
// carries back to its caller, and the transactions that travel with a block.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "cryptonote_basic/cryptonote_basic.h"

namespace cryptonote
{
struct tx_verification_context
{
  std::uint8_t m_relay = 0; // the pool's relay_method for the transaction
  bool m_verification_failed = false;
  bool m_pool_rule_rejected = false;
  bool m_verification_impossible = false;
  bool m_added_to_pool = false;
  bool m_low_mixin = false;
  bool m_double_spend = false;
  bool m_invalid_input = false;
  bool m_invalid_output = false;
  bool m_too_big = false;
  bool m_overspend = false;
  bool m_fee_too_low = false;
  bool m_too_few_outputs = false;
  bool m_tx_extra_too_big = false;
  bool m_nonzero_unlock_time = false;
};

struct block_verification_context
{
  bool m_added_to_main_chain = false;
  bool m_verification_failed = false;
  bool m_marked_as_orphaned = false;
  bool m_already_exists = false;
  bool m_partial_block_reward = false;
  bool m_bad_pow = false;
  bool m_missing_txs = false;
};

struct pool_supplement
{
  // Entries are erased as the block uses them.
  std::unordered_map<crypto::hash, std::pair<transaction, blobdata>> m_txs_by_id;
  // 0, or the fork version all of them already passed the non-input rules
  // for; written by checks that see the supplement as const.
  mutable std::uint8_t m_verified_hf_version = 0;
};
} // namespace cryptonote
