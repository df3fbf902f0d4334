// The readers and writers of requests and results of the multisig methods, compiled once.
#include "wallet_rpc_server/rpc_defs/multisig.h"

// Emits the code that reads the parameters and writes the results of the multisig methods, so
// users of the header link to it instead of compiling it again. Each line has an extern twin in
// the header. Commands that take a shared parameter list appear with a response line only, as
// common.cpp already holds that reader.
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IS_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_PREPARE_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_PREPARE_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_MAKE_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_MAKE_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::response)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EXPORT_MULTISIG::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_MULTISIG::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_IMPORT_MULTISIG::response)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SIGN_MULTISIG::response)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_SUBMIT_MULTISIG::response)
