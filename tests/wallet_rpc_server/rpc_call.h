// Calls one method through the service's HTTP entry and reads the reply.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "hoxa/serialization/portable_storage.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace rpc_test
{
// The outcome of one call: ok means a result section came back, while code and message stay 0 and
// empty without an error section.
struct answer
{
  bool ok = false;
  std::int64_t code = 0;
  std::string message;
  std::string body;
  hoxa::serialization::portable_storage reply;

  // Looked up anew at each use and not stored, so no pointer goes stale when the answer is
  // returned or moved.
  hoxa::serialization::section *result() { return reply.open_section("result", &reply.root()); }
  template <class T> T get(const std::string &name)
  {
    // A missing name records a test failure and yields the zero value, so the test goes on.
    T value{};
    EXPECT_TRUE(reply.get_value(name, value, result())) << name << " in " << body;
    return value;
  }
};

// Both texts are pasted in unescaped, so params must itself be JSON.
inline answer call(tools::wallet_rpc_server &server, const std::string &method, const std::string &params = "{}")
{
  hoxa::net_utils::http::http_request_info request;
  request.m_URI = "/json_rpc";
  request.m_http_method_str = "POST";
  request.m_body = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"" + method + "\",\"params\":" + params + "}";
  hoxa::net_utils::http::http_response_info response;
  hoxa::net_utils::connection_context_base context;
  server.handle_http_request(request, response, context);

  answer a;
  a.body = response.m_body;
  EXPECT_TRUE(a.reply.load_from_json(a.body)) << a.body;
  if (auto *error = a.reply.open_section("error", &a.reply.root()))
  {
    a.reply.get_value("code", a.code, error);
    a.reply.get_value("message", a.message, error);
    return a;
  }
  a.ok = a.result() != nullptr;
  return a;
}
}  // namespace rpc_test
