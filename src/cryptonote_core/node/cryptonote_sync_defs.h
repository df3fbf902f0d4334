// The peer messages of chain sync that the chain object fills: the chain
// entry answering a peer's short history, and the request and answer of whole
// blocks by hash.
#pragma once

#include <cstdint>
#include <vector>

#include "crypto/hash.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "rpc/core_rpc_bin_commands.h"

namespace cryptonote
{
struct NOTIFY_RESPONSE_CHAIN_ENTRY
{
  struct request_t
  {
    std::uint64_t start_height;
    std::uint64_t total_height;
    // The top block's 128-bit cumulative difficulty, low half first.
    std::uint64_t cumulative_difficulty;
    std::uint64_t cumulative_difficulty_top64;
    std::vector<crypto::hash> m_block_ids;
    std::vector<std::uint64_t> m_block_weights;
  };
  using request = hoxa::misc_utils::struct_init<request_t>;
};

struct NOTIFY_REQUEST_GET_OBJECTS
{
  struct request_t
  {
    std::vector<crypto::hash> blocks;
    bool prune;
  };
  using request = hoxa::misc_utils::struct_init<request_t>;
};

struct NOTIFY_RESPONSE_GET_OBJECTS
{
  struct request_t
  {
    std::vector<block_complete_entry> blocks;
    std::vector<crypto::hash> missed_ids;
    std::uint64_t current_blockchain_height;
  };
  using request = hoxa::misc_utils::struct_init<request_t>;
};
} // namespace cryptonote
