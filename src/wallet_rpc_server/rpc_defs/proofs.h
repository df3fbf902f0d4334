// Requests and results of the transaction key, proof and message signature methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "get_tx_key"
struct COMMAND_RPC_GET_TX_KEY
{
  struct request_t
  {
    // Without a default value here or a fallback in the map, an omitted txid leaves the handler
    // with an empty string rather than a wrong one.
    std::string txid;

    // A field has to appear in both places, declared above and named in this map. The map takes
    // the bare member name, so renaming the member also renames the field that clients send.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string tx_key;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_key)
    HOXA_KV_MAP_END
  };

  // Has to follow request_t and response_t, since it builds on those two names. The instance lines
  // at the end of the header use request and response, which this struct does not declare by hand.
  VORN_RPC_COMMAND_FORMS
};

// "check_tx_key"
struct COMMAND_RPC_CHECK_TX_KEY
{
  struct request_t
  {
    std::string txid;
    // Same name as the result field of COMMAND_RPC_GET_TX_KEY, so a caller can pass that answer on
    // unchanged.
    std::string tx_key;
    std::string address;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV(tx_key)
      HOXA_KV(address)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // The initialisers matter: without them a default-constructed result would hold indeterminate
    // numbers, and a handler that sets only some fields would send them out.
    uint64_t received = 0;
    bool in_pool = false;
    uint64_t confirmations = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(received)
      HOXA_KV(in_pool)
      HOXA_KV(confirmations)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_tx_proof"
struct COMMAND_RPC_GET_TX_PROOF
{
  struct request_t
  {
    std::string txid;
    std::string address;
    // The check request below carries the same txid, address and message, plus the signature
    // returned here, so a caller has to keep all three to have the proof checked later.
    std::string message;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV(address)
      HOXA_KV(message)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "check_tx_proof"
struct COMMAND_RPC_CHECK_TX_PROOF
{
  struct request_t
  {
    std::string txid;
    std::string address;
    std::string message;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV(address)
      HOXA_KV(message)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // Starts as false, so a result reads as a failed check until a handler sets it. The three
    // fields after it start at zero or false for the same reason.
    bool good = false;
    uint64_t received = 0;
    bool in_pool = false;
    uint64_t confirmations = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(good)
      HOXA_KV(received)
      HOXA_KV(in_pool)
      HOXA_KV(confirmations)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_spend_proof"
struct COMMAND_RPC_GET_SPEND_PROOF
{
  struct request_t
  {
    // Unlike the get_tx_proof request there is no address field here, and the matching check
    // request has none either.
    std::string txid;
    std::string message;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV(message)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "check_spend_proof"
struct COMMAND_RPC_CHECK_SPEND_PROOF
{
  struct request_t
  {
    std::string txid;
    std::string message;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(txid)
      HOXA_KV(message)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // The whole answer is this one flag, with no amounts as in the check_tx_proof result. It stays
    // false unless a handler sets it.
    bool good = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(good)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_reserve_proof"
struct COMMAND_RPC_GET_RESERVE_PROOF
{
  struct request_t
  {
    // The map gives no fallback for this field, account_index or amount, so the initialisers here
    // are the defaults of a freshly built request: false, 0 and 0.
    bool all = false;
    uint32_t account_index = 0;
    uint64_t amount = 0;
    std::string message;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(all)
      HOXA_KV(account_index)
      HOXA_KV(amount)
      HOXA_KV(message)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "check_reserve_proof"
struct COMMAND_RPC_CHECK_RESERVE_PROOF
{
  struct request_t
  {
    // The check needs the address spelled out, while the request that makes the proof has an
    // account_index and no address.
    std::string address;
    std::string message;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(message)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    bool good = false;
    // A pair of separate amounts: total is not reduced by spent in this struct, and both start at
    // 0, so they mean little while good is false.
    uint64_t total = 0;
    uint64_t spent = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(good)
      HOXA_KV(total)
      HOXA_KV(spent)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "sign"
struct COMMAND_RPC_SIGN
{
  struct request_t
  {
    std::string data;
    uint32_t account_index = 0;
    uint32_t address_index = 0;
    std::string signature_type;

    // The two indices have a fallback of 0, so a request with only data and signature_type is read
    // as account 0, address 0. The fallback is written as uint32_t(0) to give it the member's own
    // type instead of int.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(data)
      HOXA_KV_OPT(account_index, uint32_t(0))
      HOXA_KV_OPT(address_index, uint32_t(0))
      HOXA_KV(signature_type)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "verify"
struct COMMAND_RPC_VERIFY
{
  struct request_t
  {
    std::string data;
    std::string address;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(data)
      HOXA_KV(address)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // Read this first: version, old and signature_type begin as 0, false and empty, and those are
    // also what a failed check shows if the handler sets nothing more.
    bool good = false;
    uint32_t version = 0;
    bool old = false;
    std::string signature_type;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(good)
      HOXA_KV(version)
      HOXA_KV(old)
      HOXA_KV(signature_type)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// With extern these lines declare the template instances without generating them, so units that
// include this header do not each compile the readers and writers. Exactly one source file must
// hold the matching lines with an empty first argument, as staking.cpp does for its header;
// otherwise the link fails. They stand outside the namespace and so use full names. A new command
// needs its lines in both places.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TX_KEY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TX_KEY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_TX_KEY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_TX_KEY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TX_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_TX_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_TX_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_TX_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_SPEND_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_SPEND_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_SPEND_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_SPEND_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_RESERVE_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_RESERVE_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_RESERVE_PROOF::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHECK_RESERVE_PROOF::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SIGN::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SIGN::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VERIFY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VERIFY::response)
