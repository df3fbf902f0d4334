// Node commands exchanged in JSON: plain routes and JSON-RPC methods, and the
// block header record shared with the node query proxy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/hash.h"
#include "rpc/core_rpc_base.h"

namespace cryptonote
{
// "/sendrawtransaction"
struct COMMAND_RPC_SEND_RAW_TX
{
  struct request_t : node_paid_request_base
  {
    std::string tx_as_hex;
    bool do_not_relay = false;
    bool do_sanity_checks = true;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(tx_as_hex)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(do_sanity_checks, true)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    std::string reason;
    bool not_relayed = false;
    bool low_mixin = false;
    bool double_spend = false;
    bool invalid_input = false;
    bool invalid_output = false;
    bool too_big = false;
    bool overspend = false;
    bool fee_too_low = false;
    bool too_few_outputs = false;
    bool sanity_check_failed = false;
    bool tx_extra_too_big = false;
    bool nonzero_unlock_time = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(reason)
      HOXA_KV(not_relayed)
      HOXA_KV(low_mixin)
      HOXA_KV(double_spend)
      HOXA_KV(invalid_input)
      HOXA_KV(invalid_output)
      HOXA_KV(too_big)
      HOXA_KV(overspend)
      HOXA_KV(fee_too_low)
      HOXA_KV(too_few_outputs)
      HOXA_KV(sanity_check_failed)
      HOXA_KV(tx_extra_too_big)
      HOXA_KV(nonzero_unlock_time)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/submit_raw_tx" on a light-wallet server. The request carries the secret
// view key: its text is wiped when the record goes.
struct COMMAND_RPC_SUBMIT_RAW_TX
{
  struct request_t
  {
    std::string address;
    std::string view_key;
    std::string tx;

    request_t() = default;
    request_t(const request_t &) = default;
    request_t(request_t &&) = default;
    request_t &operator=(const request_t &) = default;
    request_t &operator=(request_t &&) = default;
    ~request_t() { memwipe(view_key.data(), view_key.size()); }

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(view_key)
      HOXA_KV(tx)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    static constexpr const char *kv_log_category = "net.http";

    std::string status;
    std::string error;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(error)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

struct public_node
{
  std::string host;
  uint64_t last_seen = 0;
  uint16_t rpc_port = 0;
  uint32_t rpc_credits_per_hash = 0;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(host)
    HOXA_KV(last_seen)
    HOXA_KV(rpc_port)
    HOXA_KV(rpc_credits_per_hash)
  HOXA_KV_MAP_END
};

// "/get_public_nodes": free, so no "client".
struct COMMAND_RPC_GET_PUBLIC_NODES
{
  struct request_t
  {
    bool gray = false;
    bool white = true;
    bool include_blocked = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(gray, false)
      HOXA_KV_OPT(white, true)
      HOXA_KV_OPT(include_blocked, false)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_reply_base
  {
    std::vector<public_node> gray;
    std::vector<public_node> white;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_reply_base)
      HOXA_KV(gray)
      HOXA_KV(white)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/gettransactions"
struct COMMAND_RPC_GET_TRANSACTIONS
{
  struct request_t : node_paid_request_base
  {
    std::vector<std::string> txs_hashes;
    bool decode_as_json = false;
    bool prune = false;
    bool split = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(txs_hashes)
      HOXA_KV(decode_as_json)
      HOXA_KV_OPT(prune, false)
      HOXA_KV_OPT(split, false)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  // Chain fields only for a mined transaction, relay fields only for a pooled one.
  struct entry
  {
    std::string tx_hash;
    std::string as_hex;
    std::string pruned_as_hex;
    std::string prunable_as_hex;
    std::string prunable_hash;
    std::string as_json;
    bool in_pool = false;
    bool double_spend_seen = false;
    uint64_t block_height = 0;
    uint64_t confirmations = 0;
    uint64_t block_timestamp = 0;
    uint64_t received_timestamp = 0;
    std::vector<uint64_t> output_indices;
    bool relayed = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_hash)
      HOXA_KV(as_hex)
      HOXA_KV(pruned_as_hex)
      HOXA_KV(prunable_as_hex)
      HOXA_KV(prunable_hash)
      HOXA_KV(as_json)
      HOXA_KV(in_pool)
      HOXA_KV(double_spend_seen)
      if (!in_pool)
      {
        HOXA_KV(block_height)
        HOXA_KV(confirmations)
        HOXA_KV(block_timestamp)
        HOXA_KV(output_indices)
      }
      else
      {
        HOXA_KV(relayed)
        HOXA_KV(received_timestamp)
      }
    HOXA_KV_MAP_END
  };

  struct response_t : node_paid_reply_base
  {
    std::vector<std::string> txs_as_hex;
    std::vector<std::string> txs_as_json;
    std::vector<entry> txs;
    std::vector<std::string> missed_tx;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(txs_as_hex)
      HOXA_KV(txs_as_json)
      HOXA_KV(txs)
      HOXA_KV(missed_tx)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/is_key_image_spent"
struct COMMAND_RPC_IS_KEY_IMAGE_SPENT
{
  struct request_t : node_paid_request_base
  {
    std::vector<std::string> key_images;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(key_images)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    std::vector<int32_t> spent_status;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(spent_status)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_transaction_pool_hashes.bin", a JSON exchange despite the name.
struct COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN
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
    std::vector<crypto::hash> tx_hashes;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      VORN_KV_PACKED(tx_hashes)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "hard_fork_info"
struct COMMAND_RPC_HARD_FORK_INFO
{
  struct request_t : node_paid_request_base
  {
    uint8_t version = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(version)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    uint8_t version = 0;
    bool enabled = false;
    uint32_t window = 0;
    uint32_t votes = 0;
    uint32_t threshold = 0;
    uint8_t voting = 0;
    uint32_t state = 0;
    uint64_t earliest_height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(version)
      HOXA_KV(enabled)
      HOXA_KV(window)
      HOXA_KV(votes)
      HOXA_KV(threshold)
      HOXA_KV(voting)
      HOXA_KV(state)
      HOXA_KV(earliest_height)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// JSON-RPC "get_output_histogram"
struct COMMAND_RPC_GET_OUTPUT_HISTOGRAM
{
  struct request_t : node_paid_request_base
  {
    std::vector<uint64_t> amounts;
    uint64_t min_count = 0;
    uint64_t max_count = 0;
    bool unlocked = false;
    uint64_t recent_cutoff = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(amounts)
      HOXA_KV(min_count)
      HOXA_KV(max_count)
      HOXA_KV(unlocked)
      HOXA_KV(recent_cutoff)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct entry
  {
    uint64_t amount = 0;
    uint64_t total_instances = 0;
    uint64_t unlocked_instances = 0;
    uint64_t recent_instances = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(total_instances)
      HOXA_KV(unlocked_instances)
      HOXA_KV(recent_instances)
    HOXA_KV_MAP_END
  };

  struct response_t : node_paid_reply_base
  {
    std::vector<entry> histogram;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(histogram)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

struct block_header_response
{
  uint8_t major_version = 0;
  uint8_t minor_version = 0;
  uint64_t timestamp = 0;
  std::string prev_hash;
  uint32_t nonce = 0;
  bool orphan_status = false;
  uint64_t height = 0;
  uint64_t depth = 0;
  std::string hash;
  uint64_t difficulty = 0;
  std::string wide_difficulty;
  uint64_t difficulty_top64 = 0;
  uint64_t cumulative_difficulty = 0;
  std::string wide_cumulative_difficulty;
  uint64_t cumulative_difficulty_top64 = 0;
  uint64_t reward = 0;
  uint64_t block_size = 0;
  uint64_t block_weight = 0;
  uint64_t num_txes = 0;
  std::string pow_hash;
  std::string htp_algorithm;
  uint64_t long_term_weight = 0;
  std::string miner_tx_hash;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(major_version)
    HOXA_KV(minor_version)
    HOXA_KV(timestamp)
    HOXA_KV(prev_hash)
    HOXA_KV(nonce)
    HOXA_KV(orphan_status)
    HOXA_KV(height)
    HOXA_KV(depth)
    HOXA_KV(hash)
    HOXA_KV(difficulty)
    HOXA_KV(wide_difficulty)
    HOXA_KV(difficulty_top64)
    HOXA_KV(cumulative_difficulty)
    HOXA_KV(wide_cumulative_difficulty)
    HOXA_KV(cumulative_difficulty_top64)
    HOXA_KV(reward)
    HOXA_KV(block_size)
    HOXA_KV_OPT(block_weight, 0)
    HOXA_KV(num_txes)
    HOXA_KV(pow_hash)
    HOXA_KV(htp_algorithm)
    HOXA_KV_OPT(long_term_weight, 0)
    HOXA_KV(miner_tx_hash)
  HOXA_KV_MAP_END
};

// JSON-RPC "getblockheadersrange"
struct COMMAND_RPC_GET_BLOCK_HEADERS_RANGE
{
  struct request_t : node_paid_request_base
  {
    uint64_t start_height = 0;
    uint64_t end_height = 0;
    bool fill_pow_hash = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(start_height)
      HOXA_KV(end_height)
      HOXA_KV_OPT(fill_pow_hash, false)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    std::vector<block_header_response> headers;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(headers)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// One pool transaction as three little-endian 64-bit words.
struct tx_backlog_entry
{
  uint64_t weight;
  uint64_t fee;
  uint64_t pool_time;
};
static_assert(sizeof(tx_backlog_entry) == 24);
// The packed list copies records as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "backlog records are little-endian on the wire");

// JSON-RPC "get_txpool_backlog"
struct COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG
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
    std::vector<tx_backlog_entry> backlog;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      VORN_KV_PACKED(backlog)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};
}  // namespace cryptonote
