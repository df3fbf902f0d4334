// Requests and results of the history, payment, note, attribute and freeze methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "incoming_transfers"
struct COMMAND_RPC_INCOMING_TRANSFERS
{
  // The transfer type is read as any string; the structure does not limit it to known words.
  struct request_t
  {
    std::string transfer_type;
    uint32_t account_index = 0;
    // A set, so repeated indices collapse and iteration runs upwards: [3,1,3] is held as {1,3}. Do
    // not rely on the order the caller sent.
    std::set<uint32_t> subaddr_indices;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(transfer_type)
      HOXA_KV(account_index)
      HOXA_KV(subaddr_indices)
    HOXA_KV_MAP_END
  };

  // An empty list is a valid result here; nothing in the structure tells it apart from a filter
  // that matched nothing.
  struct response_t
  {
    std::list<transfer_details> transfers;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(transfers)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_payments"
struct COMMAND_RPC_GET_PAYMENTS
{
  // Takes one id, while "get_bulk_payments" takes many and adds a height bound; both return the
  // same payment_details records.
  struct request_t
  {
    std::string payment_id;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(payment_id)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::list<payment_details> payments;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(payments)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_bulk_payments"
struct COMMAND_RPC_GET_BULK_PAYMENTS
{
  // The ids are in a vector, so duplicates and the caller's order survive reading, unlike the
  // subaddress sets in this header.
  struct request_t
  {
    std::vector<std::string> payment_ids;
    uint64_t min_block_height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(payment_ids)
      HOXA_KV(min_block_height)
    HOXA_KV_MAP_END
  };

  // One flat list for all the ids asked for. Each record repeats its payment_id, which is what
  // lets the caller group them again.
  struct response_t
  {
    std::list<payment_details> payments;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(payments)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_transfers"
struct COMMAND_RPC_GET_TRANSFERS
{
  // The five flags in, out, pending, failed and pool have the same names as the five lists of the
  // result. They start as false, so a category is asked for by naming it.
  struct request_t
  {
    bool in = false;
    bool out = false;
    bool pending = false;
    bool failed = false;
    bool pool = false;
    // A flag of its own is needed because the two bounds below hold numbers in any case, the
    // defaults included, and so cannot show whether a range was asked for.
    bool filter_by_height = false;
    uint64_t min_height = 0;
    // Left out of a request, this becomes 500000000 by the map's default, so giving only
    // min_height 100 means the range 100 to 500000000. A structure filled in code starts at 0
    // instead, which with the same minimum would be an empty range.
    uint64_t max_height = 0;
    uint32_t account_index = 0;
    std::set<uint32_t> subaddr_indices;
    // Sits beside account_index and subaddr_indices, which are read as well; the reader does not
    // reject a request that sets all three.
    bool all_accounts = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(in)
      HOXA_KV(out)
      HOXA_KV(pending)
      HOXA_KV(failed)
      HOXA_KV(pool)
      HOXA_KV(filter_by_height)
      HOXA_KV(min_height)
      HOXA_KV_OPT(max_height, uint64_t(500000000))
      HOXA_KV(account_index)
      HOXA_KV(subaddr_indices)
      HOXA_KV_OPT(all_accounts, false)
    HOXA_KV_MAP_END
  };

  // The lists are written without a condition, so which categories were asked for has to be
  // decided before this point, by leaving the others empty.
  struct response_t
  {
    std::list<transfer_entry> in;
    std::list<transfer_entry> out;
    std::list<transfer_entry> pending;
    std::list<transfer_entry> failed;
    std::list<transfer_entry> pool;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(in)
      HOXA_KV(out)
      HOXA_KV(pending)
      HOXA_KV(failed)
      HOXA_KV(pool)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_transfer_by_txid"
struct COMMAND_RPC_GET_TRANSFER_BY_TXID
{
  // The account index is optional with a default of 0 here, while "get_transfers" lists it as a
  // plain entry.
  struct request_t
  {
    std::string txid;
    uint32_t account_index = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV_OPT(account_index, uint32_t(0))
    HOXA_KV_MAP_END
  };

  // Holds one entry and a list of entries of the same type. Neither depends on the other in the
  // map, so code that fills one has to fill the other to keep them in step.
  struct response_t
  {
    transfer_entry transfer;
    std::list<transfer_entry> transfers;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(transfer)
      HOXA_KV(transfers)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "set_tx_notes"
struct COMMAND_RPC_SET_TX_NOTES
{
  // Two lists instead of a list of pairs, so a note can be matched to its transaction only by
  // position: the second note goes with the second id. The reader does not compare their lengths.
  struct request_t
  {
    std::list<std::string> txids;
    std::list<std::string> notes;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txids)
      HOXA_KV(notes)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "get_tx_notes"
struct COMMAND_RPC_GET_TX_NOTES
{
  using request_t = txids_params;
  // The ids are not repeated, so the caller can match notes to its request only by position;
  // skipping an element would shift those after it.
  struct response_t
  {
    std::list<std::string> notes;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(notes)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "set_attribute"
struct COMMAND_RPC_SET_ATTRIBUTE
{
  // Key and value are both free text, with no list of known keys at this level.
  struct request_t
  {
    std::string key;
    std::string value;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key)
      HOXA_KV(value)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "get_attribute"
struct COMMAND_RPC_GET_ATTRIBUTE
{
  struct request_t
  {
    std::string key;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key)
    HOXA_KV_MAP_END
  };

  // Only the value comes back; the key is known to the caller from its request.
  struct response_t
  {
    std::string value;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(value)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "freeze"
struct COMMAND_RPC_FREEZE
{
  using request_t = key_image_params;
  // Empty, so the resulting state is not reported here; "frozen" takes the same key image and
  // returns it.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "thaw"
struct COMMAND_RPC_THAW
{
  using request_t = key_image_params;
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "frozen"
struct COMMAND_RPC_FROZEN
{
  using request_t = key_image_params;
  // The one result with a field among the three commands that share key_image_params.
  struct response_t
  {
    bool frozen = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(frozen)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// "get_tx_notes", "freeze", "thaw" and "frozen" have no request line, because their lists are
// declared in common.h.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_INCOMING_TRANSFERS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_INCOMING_TRANSFERS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_PAYMENTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_PAYMENTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_BULK_PAYMENTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_BULK_PAYMENTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TRANSFER_BY_TXID::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TRANSFER_BY_TXID::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_TX_NOTES::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_TX_NOTES::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TX_NOTES::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_ATTRIBUTE::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_ATTRIBUTE::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ATTRIBUTE::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ATTRIBUTE::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_FREEZE::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_THAW::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_FROZEN::response)
