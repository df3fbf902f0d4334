// The readers and writers of requests and results of the cold-signing, description and export methods, compiled once.
#include "wallet_rpc_server/rpc_defs/cold_signing.h"

// Builds the readers and writers declared by the extern lines at the foot of cold_signing.h, using
// the same macros with an empty first argument. A command added to the header needs its lines here
// too, or its users fail to link. submit_transfer has a response line alone, since its request is
// the shared tx_data_hex_params and not a type of its own.
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SIGN_TRANSFER::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SIGN_TRANSFER::response)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SUBMIT_TRANSFER::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXPORT_OUTPUTS::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXPORT_OUTPUTS::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_OUTPUTS::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_OUTPUTS::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXPORT_KEY_IMAGES::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXPORT_KEY_IMAGES::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_KEY_IMAGES::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_KEY_IMAGES::response)
