// Requests and results of the mining methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "start_mining"
struct COMMAND_RPC_START_MINING
{
  // None of the three fields has a default named in the map. The count starts at 0 and both flags
  // at false.
  struct request_t
  {
    uint64_t threads_count = 0;
    bool do_background_mining = false;
    bool ignore_battery = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(threads_count)
      HOXA_KV(do_background_mining)
      HOXA_KV(ignore_battery)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "stop_mining"
struct COMMAND_RPC_STOP_MINING
{
  using request_t = no_params;
  // Only the result is the command's own; the request is shared.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Three lines for two commands: the request of "stop_mining" is struct_init<no_params>, declared
// in common.h.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_START_MINING::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_START_MINING::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_STOP_MINING::response)
