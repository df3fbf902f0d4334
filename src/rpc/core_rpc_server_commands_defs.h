// The node's command records as the wallet writes and reads them.
#pragma once

#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "rpc/core_rpc_proxy_commands.h"

#define VORN_CORE_RPC_RECORDS(X)                                  \
  X(cryptonote::tx_blob_entry)                                    \
  X(cryptonote::block_complete_entry)                             \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request_t)           \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_HASHES_FAST::request_t)           \
  X(cryptonote::COMMAND_RPC_GET_HASHES_FAST::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::request_t)           \
  X(cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request_t)      \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response_t)     \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request_t)   \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response_t)  \
  X(cryptonote::COMMAND_RPC_SEND_RAW_TX::request_t)               \
  X(cryptonote::COMMAND_RPC_SEND_RAW_TX::response_t)              \
  X(cryptonote::COMMAND_RPC_SUBMIT_RAW_TX::request_t)             \
  X(cryptonote::COMMAND_RPC_SUBMIT_RAW_TX::response_t)            \
  X(cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::request_t)          \
  X(cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::response_t)         \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request_t)          \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response_t)         \
  X(cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::request_t)        \
  X(cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::response_t)       \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::request_t)  \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response_t) \
  X(cryptonote::COMMAND_RPC_HARD_FORK_INFO::request_t)            \
  X(cryptonote::COMMAND_RPC_HARD_FORK_INFO::response_t)           \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request_t)      \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response_t)     \
  X(cryptonote::block_header_response)                            \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request_t)   \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response_t)  \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::request_t)  \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response_t) \
  X(cryptonote::COMMAND_RPC_GET_INFO::request_t)                  \
  X(cryptonote::COMMAND_RPC_GET_INFO::response_t)                 \
  X(cryptonote::COMMAND_RPC_ACCESS_INFO::request_t)               \
  X(cryptonote::COMMAND_RPC_ACCESS_INFO::response_t)              \
  X(cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::request_t)       \
  X(cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::response_t)      \
  X(cryptonote::COMMAND_RPC_GET_VERSION::request_t)               \
  X(cryptonote::COMMAND_RPC_GET_VERSION::response_t)              \
  X(cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request_t)     \
  X(cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response_t)    \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request_t)  \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response_t) \
  X(cryptonote::COMMAND_RPC_GET_TWEM_STAKE::request_t)            \
  X(cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t)

// The records the node sends in the binary form.
#define VORN_CORE_RPC_BINARY_REPLIES(X)                           \
  X(cryptonote::tx_blob_entry)                                    \
  X(cryptonote::block_complete_entry)                             \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_HASHES_FAST::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response_t)          \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response_t)     \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response_t)

#define VORN_CORE_RPC_EXTERN(T) VORN_RPC_RECORD_INSTANCES(extern, T)
VORN_CORE_RPC_RECORDS(VORN_CORE_RPC_EXTERN)
#undef VORN_CORE_RPC_EXTERN
#define VORN_CORE_RPC_BINARY_EXTERN(T) VORN_RPC_BINARY_READ_INSTANCES(extern, T)
VORN_CORE_RPC_BINARY_REPLIES(VORN_CORE_RPC_BINARY_EXTERN)
#undef VORN_CORE_RPC_BINARY_EXTERN
