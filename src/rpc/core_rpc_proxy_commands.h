// The node query proxy's own JSON-RPC commands, "get_info" and the credit
// mining nonce submission.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rpc/core_rpc_base.h"
#include "rpc/core_rpc_json_commands.h"

namespace cryptonote
{
// JSON-RPC "get_info"; the fields the wallet reads.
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
    uint64_t block_size_limit = 0;
    uint64_t block_weight_limit = 0;
    uint64_t adjusted_time = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(height)
      HOXA_KV(target_height)
      HOXA_KV(block_size_limit)
      HOXA_KV_OPT(block_weight_limit, 0)
      HOXA_KV(adjusted_time)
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
}  // namespace cryptonote
