// Node commands exchanged in the binary key-value form: block download, block
// hashes, ring-member outputs and output distributions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "ringct/rctTypes.h"
#include "rpc/core_rpc_base.h"

namespace cryptonote
{
struct tx_blob_entry
{
  std::string blob;
  crypto::hash prunable_hash{};

  HOXA_KV_MAP_BEGIN
    HOXA_KV(blob)
    VORN_KV_BLOB(prunable_hash)
  HOXA_KV_MAP_END
};

// A block with its transactions: pruned ones as sections with their prunable
// hash, whole ones as bare strings.
struct block_complete_entry
{
  bool pruned = false;
  std::string block;
  uint64_t block_weight = 0;
  std::vector<tx_blob_entry> txs;

  HOXA_KV_MAP_BEGIN
    HOXA_KV_OPT(pruned, false)
    HOXA_KV(block)
    HOXA_KV_OPT(block_weight, 0)
    if (pruned)
    {
      HOXA_KV(txs)
    }
    else if constexpr (is_store)
    {
      std::vector<std::string> blobs;
      blobs.reserve(txs.size());
      for (const tx_blob_entry &tx : txs)
        blobs.push_back(tx.blob);
      HOXA_KV_N(blobs, "txs")
    }
    else
    {
      std::vector<std::string> blobs;
      HOXA_KV_N(blobs, "txs")
      txs.clear();
      txs.reserve(blobs.size());
      for (std::string &b : blobs)
        txs.push_back(tx_blob_entry{std::move(b), crypto::hash{}});
    }
  HOXA_KV_MAP_END
};

// "/getblocks.bin"
struct COMMAND_RPC_GET_BLOCKS_FAST
{
  enum requested_info_t : uint8_t
  {
    BLOCKS_ONLY = 0,
    BLOCKS_AND_POOL = 1,
    POOL_ONLY = 2,
  };

  enum pool_info_extent_t : uint8_t
  {
    NONE = 0,
    INCREMENTAL = 1,
    FULL = 2,
  };

  struct request_t : node_paid_request_base
  {
    uint8_t requested_info = 0;
    std::vector<crypto::hash> block_ids;
    uint64_t start_height = 0;
    bool prune = false;
    bool no_miner_tx = false;
    uint64_t pool_info_since = 0;
    uint64_t max_block_count = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV_OPT(requested_info, 0)
      VORN_KV_PACKED(block_ids)
      HOXA_KV(start_height)
      HOXA_KV(prune)
      HOXA_KV_OPT(no_miner_tx, false)
      HOXA_KV_OPT(pool_info_since, 0)
      HOXA_KV_OPT(max_block_count, 0)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct tx_output_indices
  {
    std::vector<uint64_t> indices;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(indices)
    HOXA_KV_MAP_END
  };

  struct block_output_indices
  {
    std::vector<tx_output_indices> indices;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(indices)
    HOXA_KV_MAP_END
  };

  struct pool_tx_info
  {
    crypto::hash tx_hash{};
    std::string tx_blob;
    bool double_spend_seen = false;

    HOXA_KV_MAP_BEGIN
      VORN_KV_BLOB(tx_hash)
      HOXA_KV(tx_blob)
      HOXA_KV(double_spend_seen)
    HOXA_KV_MAP_END
  };

  struct response_t : node_paid_reply_base
  {
    std::vector<block_complete_entry> blocks;
    uint64_t start_height = 0;
    uint64_t current_height = 0;
    std::vector<block_output_indices> output_indices;
    uint64_t daemon_time = 0;
    uint8_t pool_info_extent = 0;
    std::vector<pool_tx_info> added_pool_txs;
    std::vector<crypto::hash> remaining_added_pool_txids;
    std::vector<crypto::hash> removed_pool_txids;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(blocks)
      HOXA_KV(start_height)
      HOXA_KV(current_height)
      HOXA_KV(output_indices)
      HOXA_KV_OPT(daemon_time, 0)
      HOXA_KV_OPT(pool_info_extent, 0)
      if (pool_info_extent != NONE)
      {
        HOXA_KV(added_pool_txs)
        VORN_KV_PACKED(remaining_added_pool_txids)
      }
      if (pool_info_extent == INCREMENTAL)
      {
        VORN_KV_PACKED(removed_pool_txids)
      }
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/gethashes.bin"
struct COMMAND_RPC_GET_HASHES_FAST
{
  struct request_t : node_paid_request_base
  {
    std::vector<crypto::hash> block_ids;
    uint64_t start_height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      VORN_KV_PACKED(block_ids)
      HOXA_KV(start_height)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    std::vector<crypto::hash> m_block_ids;
    uint64_t start_height = 0;
    uint64_t current_height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      VORN_KV_PACKED(m_block_ids)
      HOXA_KV(start_height)
      HOXA_KV(current_height)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

struct get_outputs_out
{
  uint64_t amount = 0;
  uint64_t index = 0;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(amount)
    HOXA_KV(index)
  HOXA_KV_MAP_END
};

// "/get_outs.bin"
struct COMMAND_RPC_GET_OUTPUTS_BIN
{
  struct request_t : node_paid_request_base
  {
    std::vector<get_outputs_out> outputs;
    bool get_txid = true;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(outputs)
      HOXA_KV_OPT(get_txid, true)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct outkey
  {
    crypto::public_key key{};
    rct::key mask{};
    bool unlocked = false;
    uint64_t height = 0;
    crypto::hash txid{};

    HOXA_KV_MAP_BEGIN
      VORN_KV_BLOB(key)
      VORN_KV_BLOB(mask)
      HOXA_KV(unlocked)
      HOXA_KV(height)
      VORN_KV_BLOB(txid)
    HOXA_KV_MAP_END
  };

  struct response_t : node_paid_reply_base
  {
    std::vector<outkey> outs;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(outs)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/getblocks_by_height.bin"
struct COMMAND_RPC_GET_BLOCKS_BY_HEIGHT
{
  struct request_t : node_paid_request_base
  {
    std::vector<uint64_t> heights;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(heights)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t : node_paid_reply_base
  {
    std::vector<block_complete_entry> blocks;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(blocks)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_output_distribution.bin", and the JSON-RPC method
// "get_output_distribution".
struct COMMAND_RPC_GET_OUTPUT_DISTRIBUTION
{
  struct request_t : node_paid_request_base
  {
    std::vector<uint64_t> amounts;
    uint64_t from_height = 0;
    uint64_t to_height = 0;
    bool cumulative = false;
    bool binary = true;
    bool compress = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_request_base)
      HOXA_KV(amounts)
      HOXA_KV_OPT(from_height, 0)
      HOXA_KV_OPT(to_height, 0)
      HOXA_KV_OPT(cumulative, false)
      HOXA_KV_OPT(binary, true)
      HOXA_KV_OPT(compress, false)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  // The counts come as a packed list, as compressed varints or as an array,
  // as "binary" and "compress" say.
  struct distribution
  {
    uint64_t amount = 0;
    uint64_t start_height = 0;
    bool binary = false;
    bool compress = false;
    std::string compressed_data;
    std::vector<uint64_t> distribution;
    uint64_t base = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(start_height)
      HOXA_KV(binary)
      HOXA_KV(compress)
      if (binary && compress)
      {
        HOXA_KV(compressed_data)
        if constexpr (!is_store)
          this->distribution = rpc_detail::decompress_integer_array<uint64_t>(compressed_data);
      }
      else if (binary)
      {
        VORN_KV_PACKED_N(this->distribution, "distribution")
      }
      else
      {
        HOXA_KV_N(this->distribution, "distribution")
      }
      HOXA_KV(base)
    HOXA_KV_MAP_END
  };

  struct response_t : node_paid_reply_base
  {
    std::vector<distribution> distributions;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_BASE(node_paid_reply_base)
      HOXA_KV(distributions)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};
}  // namespace cryptonote
