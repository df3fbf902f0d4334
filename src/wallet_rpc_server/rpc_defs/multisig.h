// Requests and results of the multisig methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "is_multisig"
struct COMMAND_RPC_IS_MULTISIG
{
  using request_t = no_params;
  // The numbers are written whatever the flags say, so a reader should look at multisig first:
  // with it false, threshold and total may be just their starting zeros.
  struct response_t
  {
    bool multisig = false;
    bool ready = false;
    uint32_t threshold = 0;
    uint32_t total = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(multisig)
      HOXA_KV(ready)
      HOXA_KV(threshold)
      HOXA_KV(total)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "prepare_multisig"
struct COMMAND_RPC_PREPARE_MULTISIG
{
  struct request_t
  {
    // Optional and false by default, as in the restore request of the wallet file methods, so the
    // caller has to opt in by name.
    bool enable_multisig_experimental = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(enable_multisig_experimental, false)
    HOXA_KV_MAP_END
  };

  // A single string here, while the requests of the next two steps take a vector under the same
  // key, one element per string collected.
  struct response_t
  {
    std::string multisig_info;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(multisig_info)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "make_multisig"
struct COMMAND_RPC_MAKE_MULTISIG
{
  // The threshold is read as any 32-bit number; comparing it with the count of strings in
  // multisig_info is not done by the reader.
  struct request_t
  {
    std::vector<std::string> multisig_info;
    uint32_t threshold = 0;
    std::string password;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(multisig_info)
      HOXA_KV(threshold)
      HOXA_KV(password)
    HOXA_KV_MAP_END
  };

  // Same two fields as the result of "exchange_multisig_keys", but a distinct type with its own
  // instance lines.
  struct response_t
  {
    std::string address;
    std::string multisig_info;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(multisig_info)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "exchange_multisig_keys"
struct COMMAND_RPC_EXCHANGE_MULTISIG_KEYS
{
  struct request_t
  {
    std::string password;
    std::vector<std::string> multisig_info;
    // Defaults to false in both places, so leaving it out keeps the ordinary path.
    bool force_update_use_with_caution = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(password)
      HOXA_KV(multisig_info)
      HOXA_KV_OPT(force_update_use_with_caution, false)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string address;
    std::string multisig_info;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(multisig_info)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "export_multisig_info"
struct COMMAND_RPC_EXPORT_MULTISIG
{
  using request_t = no_params;
  // One string under the key info; the import request uses that key for a vector, so even a single
  // exported string has to be sent as a list.
  struct response_t
  {
    std::string info;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(info)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "import_multisig_info"
struct COMMAND_RPC_IMPORT_MULTISIG
{
  struct request_t
  {
    std::vector<std::string> info;
    // True by the map's default when the field is left out, but false in a request built in code.
    // Of the optional flags in this header, it is the only one where the two differ.
    bool refresh_after_import = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(info)
      HOXA_KV_OPT(refresh_after_import, true)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // A count, so 0 is a real value and not a sign of failure in this structure.
    uint64_t n_outputs = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(n_outputs)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "sign_multisig"
struct COMMAND_RPC_SIGN_MULTISIG
{
  using request_t = tx_data_hex_params;
  // Returns the data under the same key the request used, so the output of one call can be passed
  // on as the input of the next or to "submit_multisig". The hashes are a list because one blob
  // can stand for several transactions.
  struct response_t
  {
    std::string tx_data_hex;
    std::list<std::string> tx_hash_list;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_data_hex)
      HOXA_KV(tx_hash_list)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "submit_multisig"
struct COMMAND_RPC_SUBMIT_MULTISIG
{
  using request_t = tx_data_hex_params;
  // Has the hashes but no tx_data_hex, unlike the signing result.
  struct response_t
  {
    std::list<std::string> tx_hash_list;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tx_hash_list)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// The commands with a shared list have no request line here. Keep these lines in step with
// multisig.cpp: an extern line without its definition there can leave the linker with an
// unresolved symbol.
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IS_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_PREPARE_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_PREPARE_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EXPORT_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_IMPORT_MULTISIG::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SIGN_MULTISIG::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SUBMIT_MULTISIG::response)
