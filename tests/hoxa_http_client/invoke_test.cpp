// JSON, JSON-RPC and binary invocations over a recording transport and
// against the scripted Python server standing in for the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "device/wipe_seam.h"
#include "hoxa/net/http_client.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "servers.h"

namespace
{
using namespace std::chrono_literals;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::http::fields_list;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::http_simple_client;

// The same fields as the node's stop-mining command.
struct stop_mining_request
{
  HOXA_KV_MAP_BEGIN
  HOXA_KV_MAP_END
};
struct stop_mining_response
{
  std::string status;
  bool untrusted = false;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(status)
    HOXA_KV(untrusted)
  HOXA_KV_MAP_END
};

struct height_request
{
  uint64_t height = 0;
  std::string tag;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(height)
    HOXA_KV(tag)
  HOXA_KV_MAP_END
};
struct status_response
{
  std::string status;
  uint64_t count = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(status)
    HOXA_KV(count)
  HOXA_KV_MAP_END
};

// Records the call and answers with a prepared response.
struct recording_transport
{
  std::string uri, method, body;
  fields_list fields;
  std::chrono::milliseconds timeout{0};
  bool result = true;
  bool give_response = true;
  http_response_info response;

  bool invoke(std::string_view uri_, std::string_view method_, std::string_view body_, std::chrono::milliseconds t,
              const http_response_info **info, const fields_list &fields_)
  {
    uri = uri_;
    method = method_;
    body = body_;
    fields = fields_;
    timeout = t;
    if (result && give_response)
      *info = &response;
    return result;
  }
};

http_response_info answer(int status, std::string body)
{
  http_response_info out;
  out.m_status_code = status;
  out.m_body = std::move(body);
  return out;
}

const std::string failed = "Failed to invoke http request to  ";

TEST(InvokeJson, RequestAndAnswer)
{
  recording_transport transport;
  transport.response = answer(200, R"({"status": "OK", "count": 5})");
  height_request request;
  request.height = 42;
  request.tag = "t";
  status_response response;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/get_height", request, response, transport, 15000ms, "POST"));
  EXPECT_EQ(response.status, "OK");
  EXPECT_EQ(response.count, 5u);
  EXPECT_EQ(transport.uri, "/get_height");
  EXPECT_EQ(transport.method, "POST");
  EXPECT_EQ(transport.timeout, 15000ms);
  EXPECT_EQ(transport.fields, (fields_list{{"Content-Type", "application/json; charset=utf-8"}}));
  std::string expected;
  hoxa::serialization::store_t_to_json(request, expected, 0, true);
  EXPECT_EQ(transport.body, expected);
}

// The request text may hold a secret (the light wallet's view key): it is
// wiped whether the exchange succeeds or fails.
TEST(InvokeJson, RequestTextIsWipedOnEveryPath)
{
  struct row
  {
    const char *name;
    bool result;
    int status;
    std::string body;
    bool ok;
  };
  const std::vector<row> rows = {
      {"answered", true, 200, R"({"status": "OK", "count": 5})", true},
      {"transport", false, 200, "{}", false},
      {"status 500", true, 500, "{}", false},
      {"not JSON", true, 200, "not json!", false},
  };
  for (const auto &r : rows)
  {
    recording_transport transport;
    transport.result = r.result;
    transport.response = answer(r.status, r.body);
    height_request request;
    request.tag = "a view key held by the request";
    status_response response;
    wipe_seam::start();
    EXPECT_EQ(hoxa::net_utils::invoke_http_json("/login", request, response, transport, 1000ms, "POST"), r.ok)
        << r.name;
    const std::vector<std::string> wiped = wipe_seam::stop();
    ASSERT_NE(transport.body.find(request.tag), std::string::npos) << r.name;
    EXPECT_NE(std::find(wiped.begin(), wiped.end(), transport.body), wiped.end()) << r.name;
  }
}

TEST(InvokeJson, Failures)
{
  struct row
  {
    const char *name;
    bool result;
    bool give_response;
    int status;
    std::string body;
    std::string log;
  };
  const std::vector<row> rows = {
      {"transport", false, true, 200, "{}", failed + "/x"},
      {"no record", true, false, 200, "{}", failed + "/x, internal error (null response ptr)"},
      {"status 500", true, true, 500, "{}", failed + "/x, wrong response code: 500"},
      {"status 401", true, true, 401, "{}", failed + "/x, wrong response code: 401"},
      {"not JSON", true, true, 200, "not json!", ""},
  };
  for (const auto &r : rows)
  {
    test::log_capture log("net.http:INFO");
    recording_transport transport;
    transport.result = r.result;
    transport.give_response = r.give_response;
    transport.response = answer(r.status, r.body);
    status_response response;
    EXPECT_FALSE(hoxa::net_utils::invoke_http_json("/x", height_request{}, response, transport, 1000ms, "POST"))
        << r.name;
    if (!r.log.empty())
      EXPECT_EQ(log.count(el::Level::Info, "net.http", r.log), 1u) << r.name;
    else
      EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/x"), 0u) << r.name;
  }
}

TEST(InvokeJsonRpc, EnvelopeAndResult)
{
  recording_transport transport;
  transport.response = answer(200, R"({"jsonrpc": "2.0", "id": "7", "result": {"status": "OK", "count": 5}})");
  height_request request;
  request.height = 9;
  status_response response;
  hoxa::json_rpc::error error{3, "stale"};
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", request, response, error, transport,
                                                    60000ms, "POST", "7"));
  EXPECT_EQ(response.status, "OK");
  EXPECT_EQ(response.count, 5u);

  hoxa::serialization::portable_storage sent;
  ASSERT_TRUE(sent.load_from_json(transport.body));
  std::string jsonrpc, id, method;
  uint64_t height = 0;
  EXPECT_TRUE(sent.get_value("jsonrpc", jsonrpc, nullptr));
  EXPECT_TRUE(sent.get_value("id", id, nullptr));
  EXPECT_TRUE(sent.get_value("method", method, nullptr));
  auto *params = sent.open_section("params", nullptr);
  ASSERT_NE(params, nullptr);
  EXPECT_TRUE(sent.get_value("height", height, params));
  EXPECT_EQ(jsonrpc, "2.0");
  EXPECT_EQ(id, "7");
  EXPECT_EQ(method, "get_info");
  EXPECT_EQ(height, 9u);
}

TEST(InvokeJsonRpc, ErrorObject)
{
  {
    test::log_capture log("net.http:ERROR");
    recording_transport transport;
    transport.response =
        answer(200, R"({"jsonrpc": "2.0", "id": 7, "error": {"code": -1, "message": "Core is busy"}})");
    status_response response;
    hoxa::json_rpc::error error;
    EXPECT_FALSE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", height_request{}, response, error,
                                                       transport));
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.message, "Core is busy");
    EXPECT_EQ(log.count(el::Level::Error, "net.http",
                        "RPC call of \"get_info\" returned error: -1, message: Core is busy"),
              1u);
  }
  {
    // Code 0 and no message is a success, even without a result.
    recording_transport transport;
    transport.response = answer(200, R"({"jsonrpc": "2.0", "id": "0", "error": {"code": 0, "message": ""}})");
    status_response response;
    hoxa::json_rpc::error error;
    EXPECT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", height_request{}, response, error,
                                                      transport));
  }
  {
    recording_transport transport;
    transport.result = false;
    status_response response;
    hoxa::json_rpc::error error{-5, "old"};
    EXPECT_FALSE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", height_request{}, response, error,
                                                       transport));
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message, "");
  }
}

TEST(InvokeBin, RequestAndAnswer)
{
  status_response stored;
  stored.status = "OK";
  stored.count = 77;
  hoxa::byte_slice bytes;
  ASSERT_TRUE(hoxa::serialization::store_t_to_binary(stored, bytes));

  recording_transport transport;
  transport.response = answer(200, std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  height_request request;
  request.height = 5;
  status_response response;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", request, response, transport, 1000ms, "POST"));
  EXPECT_EQ(response.status, "OK");
  EXPECT_EQ(response.count, 77u);
  EXPECT_TRUE(transport.fields.empty());

  height_request echoed;
  EXPECT_TRUE(hoxa::serialization::load_t_from_binary(echoed, transport.body));
  EXPECT_EQ(echoed.height, 5u);

  transport.response = answer(200, "not a binary tree");
  EXPECT_FALSE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", request, response, transport, 1000ms, "POST"));
  transport.response = answer(404, "");
  EXPECT_FALSE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", request, response, transport, 1000ms, "POST"));
}

class fake_node : public ::testing::Test
{
protected:
  static httptest::fixture_server &node()
  {
    static httptest::fixture_server instance;
    return instance;
  }
  void SetUp() override
  {
    client.set_server("127.0.0.1", node().port(), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  }
  http_simple_client client;
};

TEST_F(fake_node, StopMining)
{
  stop_mining_response response;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/stop_mining", stop_mining_request{}, response, client, 15000ms,
                                                "POST"));
  EXPECT_EQ(response.status, "OK");
  EXPECT_FALSE(response.untrusted);

  // The fake node wants a JSON POST.
  test::log_capture log("net.http:INFO");
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json("/stop_mining", stop_mining_request{}, response, client, 15000ms,
                                                 "GET"));
  EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/stop_mining, wrong response code: 400"), 1u);
}

TEST_F(fake_node, AnswersOfTheNode)
{
  test::log_capture log("net.http:INFO");
  stop_mining_response response;
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json("/fixture/status_500", stop_mining_request{}, response, client));
  EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/fixture/status_500, wrong response code: 500"), 1u);
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json("/fixture/json_not_json", stop_mining_request{}, response, client));
  EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/fixture/json_not_json"), 0u);

  status_response result;
  hoxa::json_rpc::error error;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/fixture/rpc_ok", "get_info", height_request{}, result, error,
                                                    client));
  EXPECT_EQ(result.count, 5u);
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json_rpc("/fixture/rpc_error", "get_info", height_request{}, result,
                                                     error, client));
  EXPECT_EQ(error.code, -1);
  EXPECT_EQ(error.message, "Core is busy");
}

TEST(InvokeTransportFailure, ResetsTheErrorObject)
{
  test::log_capture log("net.http:INFO");
  http_simple_client client;
  client.set_server("127.0.0.1", httptest::free_port(), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  status_response result;
  hoxa::json_rpc::error error{-1, "earlier"};
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", height_request{}, result, error, client,
                                                     1000ms));
  EXPECT_EQ(error.code, 0);
  EXPECT_EQ(error.message, "");
  EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/json_rpc"), 1u);
}
}  // namespace
