// Requests and results of the cold-signing, description and export methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "describe_transfer"
struct COMMAND_RPC_DESCRIBE_TRANSFER
{
  // Used both per transfer and in the summary, so a change to its fields shows in two places of
  // the result.
  struct recipient
  {
    std::string address;
    uint64_t amount = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(amount)
    HOXA_KV_MAP_END
  };

  // One input of a described transfer: its amount and global index, with the public key as text.
  struct source
  {
    uint64_t amount = 0;
    uint64_t global_index = 0;
    bool rct = false;
    std::string pubkey;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(global_index)
      HOXA_KV(rct)
      HOXA_KV(pubkey)
    HOXA_KV_MAP_END
  };

  // Describes one transfer in full. Sources and recipients are nested lists, while change has its
  // own amount and address fields apart from the recipients.
  struct transfer_description
  {
    uint64_t amount_in = 0;
    uint64_t amount_out = 0;
    uint32_t ring_size = 0;
    uint64_t unlock_time = 0;
    std::list<source> sources;
    std::list<recipient> recipients;
    std::string payment_id;
    uint64_t change_amount = 0;
    std::string change_address;
    uint64_t fee = 0;
    uint32_t dummy_outputs = 0;
    std::string extra;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount_in)
      HOXA_KV(amount_out)
      HOXA_KV(ring_size)
      HOXA_KV(unlock_time)
      HOXA_KV(sources)
      HOXA_KV(recipients)
      HOXA_KV(payment_id)
      HOXA_KV(change_amount)
      HOXA_KV(change_address)
      HOXA_KV(fee)
      HOXA_KV(dummy_outputs)
      HOXA_KV(extra)
    HOXA_KV_MAP_END
  };

  // The totals over the set. It leaves out what belongs to a single transfer, such as ring_size,
  // sources, payment_id and unlock_time.
  struct txset_summary
  {
    uint64_t amount_in = 0;
    uint64_t amount_out = 0;
    std::list<recipient> recipients;
    uint64_t change_amount = 0;
    std::string change_address;
    uint64_t fee = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount_in)
      HOXA_KV(amount_out)
      HOXA_KV(recipients)
      HOXA_KV(change_amount)
      HOXA_KV(change_address)
      HOXA_KV(fee)
    HOXA_KV_MAP_END
  };

  // Two places for a set, one per kind. Both start empty, so the handler tells them apart by which
  // one is filled and must deal with neither or both.
  struct request_t
  {
    std::string unsigned_txset;
    std::string multisig_txset;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(unsigned_txset)
      HOXA_KV(multisig_txset)
    HOXA_KV_MAP_END
  };

  // The summary is one object and desc has a row per transfer, so a client can show totals without
  // walking the list.
  struct response_t
  {
    txset_summary summary;
    std::list<transfer_description> desc;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(summary)
      HOXA_KV(desc)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "sign_transfer"
struct COMMAND_RPC_SIGN_TRANSFER
{
  // Both flags are optional and off, so raw transactions and keys are handed out on request and
  // not by default.
  struct request_t
  {
    std::string unsigned_txset;
    bool export_raw = false;
    bool get_tx_keys = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(unsigned_txset)
      HOXA_KV_OPT(export_raw, false)
      HOXA_KV_OPT(get_tx_keys, false)
    HOXA_KV_MAP_END
  };

  // The lists start empty. tx_raw_list answers export_raw and tx_key_list answers get_tx_keys; a
  // client that set neither should not expect entries there.
  struct response_t
  {
    std::string signed_txset;
    std::list<std::string> tx_hash_list;
    std::list<std::string> tx_raw_list;
    std::list<std::string> tx_key_list;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(signed_txset)
      HOXA_KV(tx_hash_list)
      HOXA_KV(tx_raw_list)
      HOXA_KV(tx_key_list)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "submit_transfer"
struct COMMAND_RPC_SUBMIT_TRANSFER
{
  using request_t = tx_data_hex_params;
  // Gives back hashes alone; the request type is shared with other methods.
  struct response_t
  {
    std::list<std::string> tx_hash_list;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_hash_list)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "export_outputs"
struct COMMAND_RPC_EXPORT_OUTPUTS
{
  struct request_t
  {
    bool all = false;
    uint32_t start = 0;
    // The initializer is 0, but a request read without count gets 4294967295, the largest
    // uint32_t, meaning no limit. Adding it to start in 32 bits wraps, as 1 + 4294967295 gives 0,
    // so the end of the range needs 64-bit arithmetic.
    uint32_t count = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(all)
      HOXA_KV_OPT(start, uint32_t(0))
      HOXA_KV_OPT(count, uint32_t(4294967295))
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // Has the same name as the field in the import_outputs request, so the text can be passed on
    // unchanged.
    std::string outputs_data_hex;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(outputs_data_hex)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "import_outputs"
struct COMMAND_RPC_IMPORT_OUTPUTS
{
  struct request_t
  {
    std::string outputs_data_hex;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(outputs_data_hex)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // A count, so 0 is a valid success and not a sign of failure.
    uint64_t num_imported = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(num_imported)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "export_key_images"
struct COMMAND_RPC_EXPORT_KEY_IMAGES
{
  // Image and signature travel as a pair of strings, which keeps them matched without relying on
  // list positions.
  struct signed_key_image
  {
    std::string key_image;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key_image)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  struct request_t
  {
    // Optional here, while export_outputs lists its own all without a default.
    bool all = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(all, false)
    HOXA_KV_MAP_END
  };

  // Has the same two keys as the import_key_images request, so a client can send this result on as
  // it stands.
  struct response_t
  {
    uint32_t offset = 0;
    std::vector<signed_key_image> signed_key_images;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(offset)
      HOXA_KV(signed_key_images)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "import_key_images"
struct COMMAND_RPC_IMPORT_KEY_IMAGES
{
  // Same fields as the export type but a separate C++ type, so code moving rows from one to the
  // other must copy the members.
  struct signed_key_image
  {
    std::string key_image;
    std::string signature;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key_image)
      HOXA_KV(signature)
    HOXA_KV_MAP_END
  };

  // A missing offset means 0, the start of the list. A client that passes on a partial export must
  // include the offset it was given, or the images would be taken for the first ones.
  struct request_t
  {
    uint32_t offset = 0;
    std::vector<signed_key_image> signed_key_images;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(offset, uint32_t(0))
      HOXA_KV(signed_key_images)
    HOXA_KV_MAP_END
  };

  // spent and unspent are two separate sums, with height beside them; as built they are 0.
  struct response_t
  {
    uint64_t height = 0;
    uint64_t spent = 0;
    uint64_t unspent = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(height)
      HOXA_KV(spent)
      HOXA_KV(unspent)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Declares what cold_signing.cpp defines, and the two lists have to change together. The missing
// request line for submit_transfer is deliberate: tx_data_hex_params is not this header's type.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SIGN_TRANSFER::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SIGN_TRANSFER::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SUBMIT_TRANSFER::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXPORT_OUTPUTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXPORT_OUTPUTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_OUTPUTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_OUTPUTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXPORT_KEY_IMAGES::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXPORT_KEY_IMAGES::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_KEY_IMAGES::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_KEY_IMAGES::response)
