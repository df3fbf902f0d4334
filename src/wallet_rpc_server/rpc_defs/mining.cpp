// The readers and writers of requests and results of the mining methods, compiled once.
#include "wallet_rpc_server/rpc_defs/mining.h"

VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_START_MINING::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_START_MINING::response)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_STOP_MINING::response)
