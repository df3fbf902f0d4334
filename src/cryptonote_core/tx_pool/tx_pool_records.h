// What the pool's queries hand out: text records for the node's query
// interface, binary records for its internal interface, and statistics. The
// backlog entry is the node command's own wire record.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "rpc/core_rpc_json_commands.h"

namespace cryptonote
{
// One pool transaction as text; ids and hashes in lower-case hex.
struct tx_info
{
  std::string id_hex;
  std::string json;
  std::uint64_t blob_size = 0;
  std::uint64_t weight = 0;
  std::uint64_t fee = 0;
  std::string max_used_block_id_hex;
  std::uint64_t max_used_block_height = 0;
  bool kept_by_block = false;
  std::uint64_t last_failed_height = 0;
  std::string last_failed_id_hex;
  std::uint64_t receive_time = 0;
  bool relayed = false;
  std::uint64_t last_relayed_time = 0;
  bool do_not_relay = false;
  bool double_spend_seen = false;
  std::string blob;
};

// A key image and the visible pool transactions that spend it.
struct spent_key_image_info
{
  std::string key_image_hex;
  std::vector<std::string> tx_ids_hex;
};

struct txpool_histo
{
  std::uint32_t tx_count = 0;
  std::uint64_t total_weight = 0;
};

// Summary of the visible pool; a minimum or oldest time of 0 means none seen
// yet, so one record can gather several calls.
struct txpool_stats
{
  std::uint64_t total_weight = 0;
  std::uint32_t min_weight = 0;
  std::uint32_t max_weight = 0;
  std::uint32_t median_weight = 0;
  std::uint64_t total_fee = 0;
  std::uint64_t oldest_receive_time = 0;
  std::uint32_t tx_count = 0;
  std::uint32_t failing_count = 0;
  std::uint32_t older_than_10_min_count = 0;
  std::uint32_t not_relayed_count = 0;
  std::uint64_t age_98th_percentile = 0;
  std::vector<txpool_histo> age_histogram;
  std::uint32_t double_spend_count = 0;
};

namespace rpc
{
struct tx_in_pool
{
  transaction parsed_tx;
  crypto::hash tx_hash{};
  std::uint64_t blob_size = 0;
  std::uint64_t weight = 0;
  std::uint64_t fee = 0;
  crypto::hash max_used_block_id{};
  std::uint64_t max_used_block_height = 0;
  bool kept_by_block = false;
  crypto::hash last_failed_id{};
  std::uint64_t last_failed_height = 0;
  std::uint64_t receive_time = 0;
  std::uint64_t last_relayed_time = 0;
  bool relayed = false;
  bool do_not_relay = false;
  bool double_spend_seen = false;
};

// Each key image with the public pool transactions that spend it.
struct key_images_with_tx_hashes : std::unordered_map<crypto::key_image, std::vector<crypto::hash>>
{
  using std::unordered_map<crypto::key_image, std::vector<crypto::hash>>::unordered_map;
};
} // namespace rpc
} // namespace cryptonote
