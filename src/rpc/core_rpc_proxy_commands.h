// The node query proxy's own JSON-RPC commands, "get_info" and the credit
// mining nonce submission; the staking query "get_twem_stake".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rpc/core_rpc_base.h"
#include "rpc/core_rpc_json_commands.h"

namespace cryptonote
{
// JSON-RPC "get_info" (and the plain "/get_info"): the node's status with its
// staking fields; a field the reply leaves out keeps its initial value.
struct COMMAND_RPC_GET_INFO
{
  struct request_t : node_paid_request_base
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    uint64_t height = 0;
    uint64_t target_height = 0;
    uint64_t difficulty = 0;
    std::string wide_difficulty;
    uint64_t difficulty_top64 = 0;
    uint64_t target = 0;
    uint64_t tx_count = 0;
    uint64_t tx_pool_size = 0;
    uint64_t alt_blocks_count = 0;
    uint64_t outgoing_connections_count = 0;
    uint64_t incoming_connections_count = 0;
    uint64_t rpc_connections_count = 0;
    uint64_t white_peerlist_size = 0;
    uint64_t grey_peerlist_size = 0;
    bool mainnet = false;
    bool testnet = false;
    bool stagenet = false;
    std::string nettype;
    std::string top_block_hash;
    uint64_t cumulative_difficulty = 0;
    std::string wide_cumulative_difficulty;
    uint64_t cumulative_difficulty_top64 = 0;
    uint64_t block_size_limit = 0;
    uint64_t block_weight_limit = 0;
    uint64_t block_size_median = 0;
    uint64_t block_weight_median = 0;
    uint64_t adjusted_time = 0;
    uint64_t start_time = 0;
    uint64_t free_space = 0;
    bool offline = false;
    std::string bootstrap_daemon_address;
    uint64_t height_without_bootstrap = 0;
    bool was_bootstrap_ever_used = false;
    uint64_t database_size = 0;
    bool update_available = false;
    bool busy_syncing = false;
    std::string version;
    bool synchronized = false;
    bool restricted = false;
    uint32_t twem_policy_accounting_version = 0;
    uint64_t twem_original_mined_atomic = 0;
    uint64_t vorn_mana_issued_atomic = 0;
    uint64_t twem_staking_issued_atomic = 0;
    uint64_t twem_staking_reserved_atomic = 0;
    uint64_t twem_safety_issued_atomic = 0;
    bool twem_staking_active = false;
    uint64_t vorn_staking_activation_height = 0;
    uint32_t vorn_rules_version = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(height)
      HOXA_KV(target_height)
      HOXA_KV(difficulty)
      HOXA_KV(wide_difficulty)
      HOXA_KV(difficulty_top64)
      HOXA_KV(target)
      HOXA_KV(tx_count)
      HOXA_KV(tx_pool_size)
      HOXA_KV(alt_blocks_count)
      HOXA_KV(outgoing_connections_count)
      HOXA_KV(incoming_connections_count)
      HOXA_KV(rpc_connections_count)
      HOXA_KV(white_peerlist_size)
      HOXA_KV(grey_peerlist_size)
      HOXA_KV(mainnet)
      HOXA_KV(testnet)
      HOXA_KV(stagenet)
      HOXA_KV(nettype)
      HOXA_KV(top_block_hash)
      HOXA_KV(cumulative_difficulty)
      HOXA_KV(wide_cumulative_difficulty)
      HOXA_KV(cumulative_difficulty_top64)
      HOXA_KV(block_size_limit)
      HOXA_KV_OPT(block_weight_limit, uint64_t(0))
      HOXA_KV(block_size_median)
      HOXA_KV_OPT(block_weight_median, uint64_t(0))
      HOXA_KV(adjusted_time)
      HOXA_KV(start_time)
      HOXA_KV(free_space)
      HOXA_KV(offline)
      HOXA_KV(bootstrap_daemon_address)
      HOXA_KV(height_without_bootstrap)
      HOXA_KV(was_bootstrap_ever_used)
      HOXA_KV(database_size)
      HOXA_KV(update_available)
      HOXA_KV(busy_syncing)
      HOXA_KV(version)
      HOXA_KV(synchronized)
      HOXA_KV(restricted)
      HOXA_KV_OPT(twem_policy_accounting_version, uint32_t(0))
      HOXA_KV_OPT(twem_original_mined_atomic, uint64_t(0))
      HOXA_KV_OPT(vorn_mana_issued_atomic, uint64_t(0))
      HOXA_KV_OPT(twem_staking_issued_atomic, uint64_t(0))
      HOXA_KV_OPT(twem_staking_reserved_atomic, uint64_t(0))
      HOXA_KV_OPT(twem_safety_issued_atomic, uint64_t(0))
      HOXA_KV_OPT(twem_staking_active, false)
      HOXA_KV_OPT(vorn_staking_activation_height, uint64_t(0))
      HOXA_KV_OPT(vorn_rules_version, uint32_t(0))
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "rpc_access_info"
struct COMMAND_RPC_ACCESS_INFO
{
  struct request_t : node_paid_request_base
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    std::string hashing_blob;
    uint64_t seed_height = 0;
    std::string seed_hash;
    std::string next_seed_hash;
    uint32_t cookie = 0;
    uint64_t diff = 0;
    uint64_t credits_per_hash_found = 0;
    uint64_t height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(hashing_blob)
      HOXA_KV(seed_height)
      HOXA_KV(seed_hash)
      HOXA_KV(next_seed_hash)
      HOXA_KV(cookie)
      HOXA_KV(diff)
      HOXA_KV(credits_per_hash_found)
      HOXA_KV(height)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "rpc_access_submit_nonce"
struct COMMAND_RPC_ACCESS_SUBMIT_NONCE
{
  struct request_t : node_paid_request_base
  {
    uint32_t nonce = 0;
    uint32_t cookie = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(nonce)
      HOXA_KV(cookie)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "get_version": free, with an empty "params".
struct COMMAND_RPC_GET_VERSION
{
  struct request_t
  {
    HOXA_KV_MAP_BEGIN
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct hf_entry
  {
    uint8_t hf_version = 0;
    uint64_t height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(hf_version)
      HOXA_KV(height)
    HOXA_KV_MAP_END
  };

  struct response_t : node_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    uint32_t version = 0;
    bool release = false;
    uint64_t current_height = 0;
    uint64_t target_height = 0;
    std::vector<hf_entry> hard_forks;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_reply_base)
      HOXA_KV(version)
      HOXA_KV(release)
      HOXA_KV_OPT(current_height, 0)
      HOXA_KV_OPT(target_height, 0)
      HOXA_KV(hard_forks)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "get_fee_estimate"
struct COMMAND_RPC_GET_BASE_FEE_ESTIMATE
{
  struct request_t : node_paid_request_base
  {
    uint64_t grace_blocks = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(grace_blocks)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    uint64_t fee = 0;
    uint64_t quantization_mask = 1;
    std::vector<uint64_t> fees;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(fee)
      HOXA_KV_OPT(quantization_mask, 1)
      HOXA_KV(fees)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "getblockheaderbyheight"
struct COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT
{
  struct request_t : node_paid_request_base
  {
    uint64_t height = 0;
    bool fill_pow_hash = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(height)
      HOXA_KV_OPT(fill_pow_hash, false)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    block_header_response block_header;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(block_header)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};
// JSON-RPC "get_twem_stake": the chain's view of one stake deposit output.
struct COMMAND_RPC_GET_TWEM_STAKE
{
  struct request_t : node_paid_request_base
  {
    std::string txid;
    uint64_t output_index = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(txid)
      HOXA_KV(output_index)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    static constexpr const char *kv_log_category = "serialization";

    std::string tip_hash;
    uint64_t height = 0;
    bool found = false;
    std::string principal_atomic;
    std::string agreed_reward_atomic;
    uint64_t opened_height = 0;
    uint64_t opened_at = 0;
    uint64_t unlock_at = 0;
    uint32_t term_days = 0;
    uint64_t chain_time = 0;
    bool settled = false;
    bool reward_claimable = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(tip_hash)
      HOXA_KV(height)
      HOXA_KV(found)
      HOXA_KV(principal_atomic)
      HOXA_KV(agreed_reward_atomic)
      HOXA_KV(opened_height)
      HOXA_KV(opened_at)
      HOXA_KV(unlock_at)
      HOXA_KV(term_days)
      HOXA_KV(chain_time)
      HOXA_KV(settled)
      HOXA_KV(reward_claimable)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};
}  // namespace cryptonote
