// Requests and results of the transfer, sweep, relay, fee, refresh and rescan methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "transfer"
struct COMMAND_RPC_TRANSFER
{
  struct request_t
  {
    std::list<transfer_destination> destinations;
    uint32_t account_index = 0;
    // A set, so repeated indices collapse and come out in ascending order: 3, 1, 3 is held as 1,
    // 3.
    std::set<uint32_t> subaddr_indices;
    // Only this request has the field; transfer_split, which may answer with several transactions,
    // does not offer it.
    std::set<uint32_t> subtract_fee_from_outputs;
    uint32_t priority = 0;
    // Starts at 0 and also falls back to 0 in the map, so an omitted ring size and an explicit 0
    // look the same to the handler.
    uint64_t ring_size = 0;
    uint64_t unlock_time = 0;
    std::string payment_id;
    bool get_tx_key = false;
    bool do_not_relay = false;
    bool get_tx_hex = false;
    bool get_tx_metadata = false;

    // Entries with a fallback may be left out by a client and take the value given here. The
    // fallback is separate from the member initialiser above, so a change to a default has to be
    // made in both.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(destinations)
      HOXA_KV(account_index)
      HOXA_KV(subaddr_indices)
      HOXA_KV(subtract_fee_from_outputs)
      HOXA_KV(priority)
      HOXA_KV_OPT(ring_size, uint64_t(0))
      HOXA_KV(unlock_time)
      HOXA_KV(payment_id)
      HOXA_KV(get_tx_key)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(get_tx_hex, false)
      HOXA_KV_OPT(get_tx_metadata, false)
    HOXA_KV_MAP_END
  };

  using response_t = single_transfer_response;
  // Works on the alias above just as on a struct written out in full; it only needs request_t and
  // response_t to be known by this point.
  VORN_RPC_COMMAND_FORMS
};

// "transfer_split"
struct COMMAND_RPC_TRANSFER_SPLIT
{
  struct request_t
  {
    std::list<transfer_destination> destinations;
    uint32_t account_index = 0;
    std::set<uint32_t> subaddr_indices;
    uint32_t priority = 0;
    uint64_t ring_size = 0;
    uint64_t unlock_time = 0;
    std::string payment_id;
    // Plural here and singular in transfer, matching the split and single result types. The two
    // names are distinct on the wire, so a client cannot use one for the other.
    bool get_tx_keys = false;
    bool do_not_relay = false;
    bool get_tx_hex = false;
    bool get_tx_metadata = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(destinations)
      HOXA_KV(account_index)
      HOXA_KV(subaddr_indices)
      HOXA_KV(priority)
      HOXA_KV_OPT(ring_size, uint64_t(0))
      HOXA_KV(unlock_time)
      HOXA_KV(payment_id)
      HOXA_KV(get_tx_keys)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(get_tx_hex, false)
      HOXA_KV_OPT(get_tx_metadata, false)
    HOXA_KV_MAP_END
  };

  using response_t = split_transfer_response;
  VORN_RPC_COMMAND_FORMS
};

// "sweep_dust", "sweep_unmixable"
struct COMMAND_RPC_SWEEP_DUST
{
  // No destination and no account: the caller can only choose what comes back and whether the
  // result is relayed. Both method names share this one request.
  struct request_t
  {
    bool get_tx_keys = false;
    bool do_not_relay = false;
    bool get_tx_hex = false;
    bool get_tx_metadata = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(get_tx_keys)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(get_tx_hex, false)
      HOXA_KV_OPT(get_tx_metadata, false)
    HOXA_KV_MAP_END
  };

  using response_t = split_transfer_response;
  VORN_RPC_COMMAND_FORMS
};

// "sweep_all"
struct COMMAND_RPC_SWEEP_ALL
{
  struct request_t
  {
    std::string address;
    uint32_t account_index = 0;
    std::set<uint32_t> subaddr_indices;
    // Has a fallback of false, so a client that does not know the field gets the behaviour of
    // subaddr_indices alone.
    bool subaddr_indices_all = false;
    uint32_t priority = 0;
    uint64_t ring_size = 0;
    // The initialiser and the map differ: a request read without this field gets the fallback of
    // 1, while a struct filled in by code that bypasses the map starts at 0. Code that builds the
    // request directly should set it.
    uint64_t outputs = 0;
    uint64_t unlock_time = 0;
    std::string payment_id;
    bool get_tx_keys = false;
    uint64_t below_amount = 0;
    bool do_not_relay = false;
    bool get_tx_hex = false;
    bool get_tx_metadata = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(account_index)
      HOXA_KV(subaddr_indices)
      HOXA_KV_OPT(subaddr_indices_all, false)
      HOXA_KV(priority)
      HOXA_KV_OPT(ring_size, uint64_t(0))
      HOXA_KV_OPT(outputs, uint64_t(1))
      HOXA_KV(unlock_time)
      HOXA_KV(payment_id)
      HOXA_KV(get_tx_keys)
      HOXA_KV(below_amount)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(get_tx_hex, false)
      HOXA_KV_OPT(get_tx_metadata, false)
    HOXA_KV_MAP_END
  };

  using response_t = split_transfer_response;
  VORN_RPC_COMMAND_FORMS
};

// "sweep_single"
struct COMMAND_RPC_SWEEP_SINGLE
{
  struct request_t
  {
    std::string address;
    uint32_t priority = 0;
    uint64_t ring_size = 0;
    // As in sweep_all, an omitted field is read as 1 although the member itself starts at 0.
    uint64_t outputs = 0;
    uint64_t unlock_time = 0;
    std::string payment_id;
    bool get_tx_key = false;
    // Names the single output to sweep, which is why this request has no account_index,
    // subaddr_indices or below_amount.
    std::string key_image;
    bool do_not_relay = false;
    bool get_tx_hex = false;
    bool get_tx_metadata = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(priority)
      HOXA_KV_OPT(ring_size, uint64_t(0))
      HOXA_KV_OPT(outputs, uint64_t(1))
      HOXA_KV(unlock_time)
      HOXA_KV(payment_id)
      HOXA_KV(get_tx_key)
      HOXA_KV(key_image)
      HOXA_KV_OPT(do_not_relay, false)
      HOXA_KV_OPT(get_tx_hex, false)
      HOXA_KV_OPT(get_tx_metadata, false)
    HOXA_KV_MAP_END
  };

  using response_t = single_transfer_response;
  VORN_RPC_COMMAND_FORMS
};

// "relay_tx"
struct COMMAND_RPC_RELAY_TX
{
  struct request_t
  {
    // One string carries everything the method needs; there are no options beside it.
    std::string hex;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(hex)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string tx_hash;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_hash)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "estimate_tx_size_and_weight"
struct COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT
{
  struct request_t
  {
    uint32_t n_inputs = 0;
    uint32_t n_outputs = 0;
    // Thirty-two bits wide here but sixty-four in the transfer and sweep requests, so the fallback
    // in the map is uint32_t(0) too.
    uint32_t ring_size = 0;
    // A request read without this field gets true from the map; the false here applies only to a
    // struct built directly in code.
    bool rct = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(n_inputs)
      HOXA_KV(n_outputs)
      HOXA_KV_OPT(ring_size, uint32_t(0))
      HOXA_KV_OPT(rct, true)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    uint64_t size = 0;
    uint64_t weight = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(size)
      HOXA_KV(weight)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_default_fee_priority"
struct COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY
{
  using request_t = no_params;
  struct response_t
  {
    // No request fields lead to this value: the method takes the shared no_params and returns just
    // the number.
    uint32_t priority = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(priority)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "refresh"
struct COMMAND_RPC_REFRESH
{
  struct request_t
  {
    // Optional, so a refresh can be asked for with an empty request, which is read as a start
    // height of 0.
    uint64_t start_height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(start_height, uint64_t(0))
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // Both result fields start at zero or false, so a refresh that sets nothing reports no blocks
    // and no money.
    uint64_t blocks_fetched = 0;
    bool received_money = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(blocks_fetched)
      HOXA_KV(received_money)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "auto_refresh"
struct COMMAND_RPC_AUTO_REFRESH
{
  struct request_t
  {
    // Omitting the field turns refreshing on, since the map's fallback is true; a caller has to
    // send false explicitly to turn it off.
    bool enable = false;
    uint32_t period = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(enable, true)
      HOXA_KV_OPT(period, uint32_t(0))
    HOXA_KV_MAP_END
  };

  // Declares a response_t without fields. It is still needed, because the line below expects that
  // name to exist.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "scan_tx"
struct COMMAND_RPC_SCAN_TX
{
  using request_t = txids_params;
  // The request is a type shared through the common header, so only this empty result belongs to
  // the command and gets an instance line at the end.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "rescan_blockchain"
struct COMMAND_RPC_RESCAN_BLOCKCHAIN
{
  struct request_t
  {
    // False both here and in the map, so a hard rescan happens only if the client asks for it by
    // name.
    bool hard = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(hard, false)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "rescan_spent"
struct COMMAND_RPC_RESCAN_SPENT
{
  using request_t = no_params;
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Commands with no_params or txids_params have no request line here, since those types are shared.
// The single and split transfer results serve several commands and are instantiated once each, in
// the last two lines, under their own names. As with any extern instance, one source file has to
// define each of them.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_TRANSFER::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_TRANSFER_SPLIT::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SWEEP_DUST::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SWEEP_ALL::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SWEEP_SINGLE::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RELAY_TX::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RELAY_TX::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_REFRESH::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_REFRESH::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_AUTO_REFRESH::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_AUTO_REFRESH::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SCAN_TX::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RESCAN_BLOCKCHAIN::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RESCAN_BLOCKCHAIN::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RESCAN_SPENT::response)
VORN_RPC_RESPONSE_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::single_transfer_response>)
VORN_RPC_RESPONSE_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::split_transfer_response>)
