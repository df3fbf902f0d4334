// Requests and results of the node and log control methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "set_daemon"
struct COMMAND_RPC_SET_DAEMON
{
  // The field map, not the member initialisers, decides what a caller gets for an optional field
  // that is left out; the two agree for the flags here but not for ssl_support.
  struct request_t
  {
    std::string address;
    std::string username;
    std::string password;
    bool trusted = false;
    // Starts empty in a value built in code, while the map names "autodetect" as the default for a
    // request without the field.
    std::string ssl_support;
    std::string ssl_private_key_path;
    std::string ssl_certificate_path;
    std::string ssl_ca_file;
    // A vector, so order and repeated entries are kept as sent.
    std::vector<std::string> ssl_allowed_fingerprints;
    bool ssl_allow_any_cert = false;
    std::string proxy;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(username)
      HOXA_KV(password)
      HOXA_KV_OPT(trusted, false)
      HOXA_KV_OPT(ssl_support, std::string("autodetect"))
      HOXA_KV(ssl_private_key_path)
      HOXA_KV(ssl_certificate_path)
      HOXA_KV(ssl_ca_file)
      HOXA_KV(ssl_allowed_fingerprints)
      HOXA_KV_OPT(ssl_allow_any_cert, false)
      HOXA_KV_OPT(proxy, std::string(""))
    HOXA_KV_MAP_END
  };

  // No fields to report: the structure exists so that the command has a result type that can be
  // written like the others.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "set_log_level"
struct COMMAND_RPC_SET_LOG_LEVEL
{
  struct request_t
  {
    // Holds -128 to 127, and nothing here narrows that further. The type is a signed char, so a
    // C++ stream prints it as a character: cast it to int before logging it.
    int8_t level = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(level)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "set_log_categories"
struct COMMAND_RPC_SET_LOG_CATEGORIES
{
  struct request_t
  {
    std::string categories;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(categories)
    HOXA_KV_MAP_END
  };

  // A separate type from the request although the field is the same, so either side can gain
  // fields without changing the other.
  struct response_t
  {
    std::string categories;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(categories)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Each of the three commands has a request type of its own, so all of them need both lines.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_DAEMON::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_DAEMON::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_LOG_LEVEL::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_LOG_LEVEL::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_LOG_CATEGORIES::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_LOG_CATEGORIES::response)
