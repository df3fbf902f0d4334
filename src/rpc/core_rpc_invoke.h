// The node commands' invocations, one instance per command, compiled once,
// and the time-outs their callers pass.
#pragma once

#include <chrono>

#include "hoxa/net/abstract_http_client.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "rpc/core_rpc_server_commands_defs.h"

namespace cryptonote::rpc_timeouts
{
// The wallet's standard node call.
inline constexpr std::chrono::milliseconds standard{210000};
// Transaction-key and proof checks, and the staking queries.
inline constexpr std::chrono::milliseconds proofs{15000};
// The per-amount output distributions: a slow node must not hold the single
// wallet worker for days, so this is the standard call's bound.
inline constexpr std::chrono::milliseconds output_distribution{210000};
}  // namespace cryptonote::rpc_timeouts

#define VORN_RPC_BIN_COMMANDS(X)               \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_FAST)    \
  X(cryptonote::COMMAND_RPC_GET_HASHES_FAST)    \
  X(cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN)    \
  X(cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT) \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION)

#define VORN_RPC_JSON_COMMANDS(X)              \
  X(cryptonote::COMMAND_RPC_SEND_RAW_TX)        \
  X(cryptonote::COMMAND_RPC_SUBMIT_RAW_TX)      \
  X(cryptonote::COMMAND_RPC_GET_PUBLIC_NODES)   \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTIONS)   \
  X(cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT) \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN) \
  X(cryptonote::COMMAND_RPC_GET_INFO)

#define VORN_RPC_JSON_RPC_COMMANDS(X)                \
  X(cryptonote::COMMAND_RPC_ACCESS_INFO)              \
  X(cryptonote::COMMAND_RPC_GET_VERSION)              \
  X(cryptonote::COMMAND_RPC_HARD_FORK_INFO)           \
  X(cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE)      \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM)     \
  X(cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE)    \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE)  \
  X(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION)  \
  X(cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT) \
  X(cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG) \
  X(cryptonote::COMMAND_RPC_GET_INFO)                 \
  X(cryptonote::COMMAND_RPC_GET_TWEM_STAKE)

#define VORN_RPC_BIN_INSTANCE(prefix, C)                                                                     \
  prefix template bool hoxa::net_utils::invoke_http_bin<C::request, C::response,                            \
                                                        hoxa::net_utils::http::abstract_http_client>(        \
      std::string_view, const C::request &, C::response &, hoxa::net_utils::http::abstract_http_client &,  \
      std::chrono::milliseconds, std::string_view);
#define VORN_RPC_JSON_INSTANCE(prefix, C)                                                                    \
  prefix template bool hoxa::net_utils::invoke_http_json<C::request, C::response,                           \
                                                         hoxa::net_utils::http::abstract_http_client>(       \
      std::string_view, const C::request &, C::response &, hoxa::net_utils::http::abstract_http_client &,  \
      std::chrono::milliseconds, std::string_view);
#define VORN_RPC_JSON_RPC_INSTANCE(prefix, C)                                                                \
  prefix template bool hoxa::net_utils::invoke_http_json_rpc<C::request, C::response,                       \
                                                             hoxa::net_utils::http::abstract_http_client>(   \
      std::string_view, std::string, const C::request &, C::response &, hoxa::json_rpc::error &,            \
      hoxa::net_utils::http::abstract_http_client &, std::chrono::milliseconds, std::string_view,           \
      const std::string &);                                                                                  \
  prefix template bool hoxa::net_utils::invoke_http_json_rpc<C::request, C::response,                       \
                                                             hoxa::net_utils::http::abstract_http_client>(   \
      std::string_view, std::string, const C::request &, C::response &,                                      \
      hoxa::net_utils::http::abstract_http_client &, std::chrono::milliseconds, std::string_view,           \
      const std::string &);

#define VORN_RPC_BIN_EXTERN(C) VORN_RPC_BIN_INSTANCE(extern, C)
#define VORN_RPC_JSON_EXTERN(C) VORN_RPC_JSON_INSTANCE(extern, C)
#define VORN_RPC_JSON_RPC_EXTERN(C) VORN_RPC_JSON_RPC_INSTANCE(extern, C)
VORN_RPC_BIN_COMMANDS(VORN_RPC_BIN_EXTERN)
VORN_RPC_JSON_COMMANDS(VORN_RPC_JSON_EXTERN)
VORN_RPC_JSON_RPC_COMMANDS(VORN_RPC_JSON_RPC_EXTERN)
#undef VORN_RPC_BIN_EXTERN
#undef VORN_RPC_JSON_EXTERN
#undef VORN_RPC_JSON_RPC_EXTERN
