// The readers and writers of requests and results of the staking methods, compiled once.
#include "wallet_rpc_server/rpc_defs/staking.h"

VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_VORN_STAKES::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_VORN_PREPARE_STAKE::request)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::request)
VORN_RPC_RESPONSE_INSTANCE(, hoxa::misc_utils::struct_init<tools::wallet_rpc::vorn_prepared_stake>)
