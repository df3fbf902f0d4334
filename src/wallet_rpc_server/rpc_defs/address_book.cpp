// The readers and writers of requests and results of the address book and payment URI methods, compiled once.
#include "wallet_rpc_server/rpc_defs/address_book.h"

// Builds the readers and writers that the extern lines at the foot of address_book.h declare. The
// empty first argument turns the same macros from a declaration into a definition. The two lists
// must match: a line present there and absent here leaves callers with an unresolved symbol, and a
// second file with these lines would build the code again.
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_MAKE_URI::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_MAKE_URI::response)
VORN_RPC_REQUEST_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_PARSE_URI::request)
VORN_RPC_RESPONSE_INSTANCE(, tools::wallet_rpc::COMMAND_RPC_PARSE_URI::response)
