// The readers and writers of requests and results of the node and log control methods, compiled once.
#include "wallet_rpc_server/rpc_defs/control.h"

VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_DAEMON::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_DAEMON::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_LOG_LEVEL::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_LOG_LEVEL::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_LOG_CATEGORIES::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SET_LOG_CATEGORIES::response)
