// Records of the light-wallet server's JSON commands. Every request field is
// always written; every reply field may be absent and then keeps its zero
// value. Requests that carry the secret view key wipe its text when they go.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "hoxa/serialization/keyvalue_serialization.h"

// Reply readers of this server log their refusals with the wallet's messages.
#pragma push_macro("HOXA_KV_LOG_CATEGORY")
#undef HOXA_KV_LOG_CATEGORY
#define HOXA_KV_LOG_CATEGORY "wallet.mms"

namespace tools
{
namespace light_rpc_detail
{
// The address and view key every request but the decoy request carries.
struct identity_fields
{
  std::string address;
  std::string view_key;

  identity_fields() = default;
  identity_fields(const identity_fields &) = default;
  identity_fields(identity_fields &&) = default;
  identity_fields &operator=(const identity_fields &) = default;
  identity_fields &operator=(identity_fields &&) = default;
  ~identity_fields() { memwipe(view_key.data(), view_key.size()); }
};
} // namespace light_rpc_detail

// "/login"
struct COMMAND_RPC_LOGIN
{
  struct request_t : light_rpc_detail::identity_fields
  {
    bool create_account = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(view_key)
      HOXA_KV(create_account)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::string status;
    std::string reason;
    bool new_address = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(reason)
      HOXA_KV(new_address)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_address_txs"
struct COMMAND_RPC_GET_ADDRESS_TXS
{
  struct spent_output
  {
    std::uint64_t amount = 0;
    std::string key_image;
    std::string tx_pub_key;
    std::uint64_t out_index = 0;
    std::uint32_t mixin = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(key_image)
      HOXA_KV(tx_pub_key)
      HOXA_KV(out_index)
      HOXA_KV(mixin)
    HOXA_KV_MAP_END
  };

  struct transaction
  {
    std::uint64_t id = 0;
    std::string hash;
    std::uint64_t timestamp = 0;
    std::uint64_t total_received = 0;
    std::uint64_t total_sent = 0;
    std::uint64_t unlock_time = 0;
    std::uint64_t height = 0;
    std::list<spent_output> spent_outputs;
    std::string payment_id;
    bool coinbase = false;
    bool mempool = false;
    std::uint32_t mixin = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(id)
      HOXA_KV(hash)
      HOXA_KV(timestamp)
      HOXA_KV(total_received)
      HOXA_KV(total_sent)
      HOXA_KV(unlock_time)
      HOXA_KV(height)
      HOXA_KV(spent_outputs)
      HOXA_KV(payment_id)
      HOXA_KV(coinbase)
      HOXA_KV(mempool)
      HOXA_KV(mixin)
    HOXA_KV_MAP_END
  };

  struct request_t : light_rpc_detail::identity_fields
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(view_key)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::uint64_t total_received = 0;
    std::uint64_t total_received_unlocked = 0;
    std::uint64_t scanned_height = 0;
    std::vector<transaction> transactions;
    std::uint64_t blockchain_height = 0;
    std::uint64_t scanned_block_height = 0;
    std::string status;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(total_received)
      HOXA_KV(total_received_unlocked)
      HOXA_KV(scanned_height)
      HOXA_KV(transactions)
      HOXA_KV(blockchain_height)
      HOXA_KV(scanned_block_height)
      HOXA_KV(status)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_address_info"
struct COMMAND_RPC_GET_ADDRESS_INFO
{
  using spent_output = COMMAND_RPC_GET_ADDRESS_TXS::spent_output;

  struct request_t : light_rpc_detail::identity_fields
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(view_key)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::uint64_t locked_funds = 0;
    std::uint64_t total_received = 0;
    std::uint64_t total_sent = 0;
    std::uint64_t scanned_height = 0;
    std::uint64_t scanned_block_height = 0;
    std::uint64_t start_height = 0;
    std::uint64_t transaction_height = 0;
    std::uint64_t blockchain_height = 0;
    std::list<spent_output> spent_outputs;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(locked_funds)
      HOXA_KV(total_received)
      HOXA_KV(total_sent)
      HOXA_KV(scanned_height)
      HOXA_KV(scanned_block_height)
      HOXA_KV(start_height)
      HOXA_KV(transaction_height)
      HOXA_KV(blockchain_height)
      HOXA_KV(spent_outputs)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_unspent_outs"
struct COMMAND_RPC_GET_UNSPENT_OUTS
{
  struct output
  {
    std::uint64_t amount = 0;
    std::string public_key;
    std::uint64_t index = 0;
    std::uint64_t global_index = 0;
    std::string rct;
    std::string tx_hash;
    std::string tx_pub_key;
    std::string tx_prefix_hash;
    std::vector<std::string> spend_key_images;
    std::uint64_t timestamp = 0;
    std::uint64_t height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(public_key)
      HOXA_KV(index)
      HOXA_KV(global_index)
      HOXA_KV(rct)
      HOXA_KV(tx_hash)
      HOXA_KV(tx_pub_key)
      HOXA_KV(tx_prefix_hash)
      HOXA_KV(spend_key_images)
      HOXA_KV(timestamp)
      HOXA_KV(height)
    HOXA_KV_MAP_END
  };

  struct request_t : light_rpc_detail::identity_fields
  {
    std::string amount;
    std::uint64_t mixin = 0;
    bool use_dust = false;
    std::string dust_threshold;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(address)
      HOXA_KV(view_key)
      HOXA_KV(mixin)
      HOXA_KV(use_dust)
      HOXA_KV(dust_threshold)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::uint64_t amount = 0;
    std::list<output> outputs;
    std::uint64_t per_kb_fee = 0;
    std::string status;
    std::string reason;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(outputs)
      HOXA_KV(per_kb_fee)
      HOXA_KV(status)
      HOXA_KV(reason)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/get_random_outs"
struct COMMAND_RPC_GET_RANDOM_OUTS
{
  struct output
  {
    std::string public_key;
    std::uint64_t global_index = 0;
    std::string rct;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(public_key)
      HOXA_KV(global_index)
      HOXA_KV(rct)
    HOXA_KV_MAP_END
  };

  struct amount_out
  {
    std::uint64_t amount = 0;
    std::vector<output> outputs;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(outputs)
    HOXA_KV_MAP_END
  };

  struct request_t
  {
    std::vector<std::string> amounts;
    std::uint32_t count = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amounts)
      HOXA_KV(count)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::vector<amount_out> amount_outs;
    std::string Error;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount_outs)
      HOXA_KV(Error)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/import_wallet_request"
struct COMMAND_RPC_IMPORT_WALLET_REQUEST
{
  struct request_t : light_rpc_detail::identity_fields
  {
    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(view_key)
    HOXA_KV_MAP_END
  };
  using request = hoxa::misc_utils::struct_init<request_t>;

  struct response_t
  {
    std::string payment_id;
    std::uint64_t import_fee = 0;
    bool new_request = false;
    bool request_fulfilled = false;
    std::string payment_address;
    std::string status;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(payment_id)
      HOXA_KV(import_fee)
      HOXA_KV(new_request)
      HOXA_KV(request_fulfilled)
      HOXA_KV(payment_address)
      HOXA_KV(status)
    HOXA_KV_MAP_END
  };
  using response = hoxa::misc_utils::struct_init<response_t>;
};
} // namespace tools

#pragma pop_macro("HOXA_KV_LOG_CATEGORY")
