/*
 * Drives wallet_rpc_server without an open wallet, in two ways. The HTTP tests bind small
 * handlers, send request texts through post and compare status and whole body, so the layout and
 * key order of the replies are fixed as well. The refresh tests install their own clock and
 * refresh function through the test hooks and call auto_refresh_tick by hand, so no real time
 * passes. The hooks are shared by the whole program, and the fixture must clear them when it ends.
 */
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_test_hooks.h"

namespace
{
using tools::wallet_rpc_server;
namespace http = hoxa::net_utils::http;

struct reply
{
  int status;
  std::string text;
  std::string mime;
  std::string body;
};

// Sends one POST straight into the service's HTTP entry, with no socket, and expects it to report
// the request as handled, even when the status is 404 or 500.
reply post(wallet_rpc_server &server, const std::string &uri, const std::string &body)
{
  http::http_request_info request;
  request.m_URI = uri;
  request.m_http_method_str = "POST";
  request.m_body = body;
  http::http_response_info response;
  // Filled in beforehand with values the service does not use for its JSON replies: it says Ok
  // where this says OK, and application/json where this says text/plain. A field the service
  // leaves alone is thereby visible, as the mime type of a 404 is.
  response.m_status_code = 200;
  response.m_status_text = "OK";
  response.m_mime_type = "text/plain";
  hoxa::net_utils::connection_context_base context;
  EXPECT_TRUE(server.handle_http_request(request, response, context));
  return {response.m_status_code, response.m_status_text, response.m_mime_type, response.m_body};
}

// The JSON writer ends its lines with CR LF.
std::string crlf(const std::string &text)
{
  std::string out;
  for (char c : text)
  {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// The id is pasted in as raw JSON, so a string id must bring its own quotes. The message is not
// escaped and must not need it.
std::string error_body(const std::string &id_json, std::int64_t code, const std::string &message)
{
  return crlf("{\n  \"error\": {\n    \"code\": " + std::to_string(code) + ",\n    \"message\": \"" + message +
              "\"\n  },\n  \"id\": " + id_json + ",\n  \"jsonrpc\": \"2.0\"\n}");
}

using height_cmd = tools::wallet_rpc::COMMAND_RPC_GET_HEIGHT;
using query_key_cmd = tools::wallet_rpc::COMMAND_RPC_QUERY_KEY;

TEST(WalletRpcTable, HoldsEveryNameOnceAndAnswersEachUnboundAsUnknown)
{
  wallet_rpc_server server;
  ASSERT_EQ(wallet_rpc_server::k_method_count, 99u);
  // The set drops repeated names, so equal sizes below prove that the table holds no name twice.
  std::set<std::string> names(wallet_rpc_server::k_method_names,
                              wallet_rpc_server::k_method_names + wallet_rpc_server::k_method_count);
  EXPECT_EQ(names.size(), wallet_rpc_server::k_method_count);
  for (const std::string &name : names)
  {
    // Bound names are passed over, because a call would run their handler instead of giving the
    // unknown-method answer.
    if (server.is_bound(name))
      continue;
    const reply r = post(server, "/json_rpc", "{\"id\":3,\"method\":\"" + name + "\"}");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, error_body("3", -32601, "Method not found")) << name;
  }
  // Binding is refused for a name outside the table, and the match is exact: a capital letter or a
  // space at either end is enough to miss.
  for (const char *absent : {"get_info", "Get_balance", " get_balance", "get_balance "})
    EXPECT_FALSE(server.bind_method(absent, "on_x", nullptr)) << absent;
}

TEST(WalletRpcEntry, OtherPathsAreNotFound)
{
  wallet_rpc_server server;
  // The path is compared whole, so a trailing slash, another case or an extra letter gives 404
  // although the body names a method of the table.
  for (const char *uri : {"/json_rpc/", "/JSON_RPC", "/", "/json_rpcx"})
  {
    const reply r = post(server, uri, "{\"method\":\"get_balance\"}");
    EXPECT_EQ(r.status, 404) << uri;
    EXPECT_EQ(r.text, "Not found");
    EXPECT_EQ(r.mime, "text/plain");
    EXPECT_EQ(r.body, "");
  }
}

// A text that does not parse, or has no method, is answered with id 0 even where it contains an id
// of 5. Once a method name is read, the id comes back in its own type, and a missing id comes back
// as an empty string. A method that is not a string gives HTTP 500 with no body instead of a JSON
// error.
TEST(WalletRpcEntry, EnvelopeOutcomes)
{
  wallet_rpc_server server;
  struct row
  {
    const char *body;
    int status;
    std::string expected;
  } rows[] = {
      {"not json {\"id\":5}", 200, error_body("0", -32700, "Parse error")},
      {"{\"id\":5}", 200, error_body("0", -32600, "Invalid Request")},
      {"{\"id\":\"book\",\"method\":\"nope\"}", 200, error_body("\"book\"", -32601, "Method not found")},
      {"{\"id\":7,\"method\":\"nope\"}", 200, error_body("7", -32601, "Method not found")},
      {"{\"id\":-7,\"method\":\"nope\"}", 200, error_body("-7", -32601, "Method not found")},
      {"{\"id\":true,\"method\":\"nope\"}", 200, error_body("true", -32601, "Method not found")},
      {"{\"method\":\"nope\"}", 200, error_body("\"\"", -32601, "Method not found")},
      {"{\"id\":1,\"method\":5}", 500, ""},
  };
  for (const row &r : rows)
  {
    const reply got = post(server, "/json_rpc", r.body);
    EXPECT_EQ(got.status, r.status) << r.body;
    EXPECT_EQ(got.text, r.status == 200 ? "Ok" : "Internal Server Error");
    EXPECT_EQ(got.mime, "application/json");
    EXPECT_EQ(got.body, r.expected) << r.body;
  }
}

TEST(WalletRpcEntry, HandlerOutcomes)
{
  wallet_rpc_server server;
  // The handler holds this by reference, so one binding serves all rows and the loop picks the
  // outcome by assigning it before each call.
  std::string mode;
  const auto handler = [&mode](wallet_rpc_server &, const auto &, auto &res, hoxa::json_rpc::error &er,
                               const hoxa::net_utils::connection_context_base *) {
    if (mode == "ok")
    {
      res.height = 42;
      return true;
    }
    if (mode == "fail")
    {
      er.code = -13;
      er.message = "No wallet file";
      return false;
    }
    if (mode == "fail-silent")
      return false;
    // The code is left unset on purpose: the reply then carries -1 together with this message,
    // whereas fail-silent, which sets neither, gets a stock message as well.
    if (mode == "fail-message")
    {
      er.message = "half set";
      return false;
    }
    if (mode == "throw")
      throw std::runtime_error("boom");
    throw 5;
  };
  ASSERT_TRUE(server.bind_handler<height_cmd>("get_height", "on_getheight", handler));
  // The same handler goes under a second name, which shows that both names of the table lead to
  // the same answer.
  ASSERT_TRUE(server.bind_handler<height_cmd>("getheight", "on_getheight", handler));
  ASSERT_TRUE(server.bind_handler<query_key_cmd>(
      "query_key", "on_query_key",
      [](wallet_rpc_server &, const auto &req, auto &res, hoxa::json_rpc::error &,
         const hoxa::net_utils::connection_context_base *) {
        res.key = req.key_type;
        return true;
      }));

  const std::string ok_body = crlf("{\n  \"id\": \"book\",\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"height\": 42\n  }\n}");
  // The version text of a request is not held against it: 1.0 is served and answered as 2.0. A
  // version that is a number spoils the whole request, so its id of 7 is lost and 0 is sent. A
  // missing id also becomes 0 here, unlike the empty string an unknown method returns.
  struct row
  {
    const char *mode;
    const char *body;
    std::string expected;
  } rows[] = {
      {"ok", "{\"id\":\"book\",\"method\":\"get_height\"}", ok_body},
      {"ok", "{\"id\":\"book\",\"method\":\"getheight\",\"jsonrpc\":\"1.0\"}", ok_body},
      {"ok", "{\"method\":\"get_height\"}",
       crlf("{\n  \"id\": 0,\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"height\": 42\n  }\n}")},
      {"fail", "{\"id\":7,\"method\":\"get_height\"}", error_body("7", -13, "No wallet file")},
      {"fail-silent", "{\"id\":-7,\"method\":\"get_height\"}",
       error_body("-7", -1, "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR")},
      {"fail-message", "{\"id\":7,\"method\":\"get_height\"}", error_body("7", -1, "half set")},
      {"throw", "{\"id\":7,\"method\":\"getheight\"}", error_body("7", -1, "boom")},
      {"ok", "{\"id\":7,\"method\":\"get_height\",\"jsonrpc\":5}", error_body("0", -32602, "Invalid params")},
  };
  for (const row &r : rows)
  {
    mode = r.mode;
    const reply got = post(server, "/json_rpc", r.body);
    EXPECT_EQ(got.status, 200) << r.body;
    EXPECT_EQ(got.mime, "application/json");
    EXPECT_EQ(got.body, r.expected) << r.mode << " " << r.body;
  }

  EXPECT_EQ(post(server, "/json_rpc", "{\"id\":1,\"method\":\"query_key\",\"params\":{\"key_type\":\"mnemonic\"}}").body,
            crlf("{\n  \"id\": 1,\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"key\": \"mnemonic\"\n  }\n}"));
  // The wrong type sits inside params this time, and the reply keeps the request's id of 1.
  EXPECT_EQ(post(server, "/json_rpc", "{\"id\":1,\"method\":\"query_key\",\"params\":{\"key_type\":5}}").body,
            error_body("1", -32602, "Invalid params"));
}

// Calls read straight from their text, and calls whose text holds what only
// the tree follows (a name given twice, an id that is an object, an unknown
// escape), answer alike.
TEST(WalletRpcEntry, CallsTheTreeReadsAnswerAsBefore)
{
  wallet_rpc_server server;
  ASSERT_TRUE(server.bind_handler<query_key_cmd>(
      "query_key", "on_query_key",
      [](wallet_rpc_server &, const auto &req, auto &res, hoxa::json_rpc::error &,
         const hoxa::net_utils::connection_context_base *) {
        // Echoes the parameter, so the reply shows exactly what text the reader made of it.
        res.key = req.key_type;
        return true;
      }));
  const auto key_body = [](const std::string &id_json, const std::string &key) {
    return crlf("{\n  \"id\": " + id_json + ",\n  \"jsonrpc\": \"2.0\",\n  \"result\": {\n    \"key\": \"" + key +
                "\"\n  }\n}");
  };
  // Where a name is given twice the last one counts: view then mnemonic gives mnemonic, and id 3
  // then 4 answers as 4. An unknown escape loses its backslash, so a\qb is read as aqb, and an
  // object used as id is sent back whole, in errors too.
  const struct
  {
    const char *body;
    std::string expected;
  } rows[] = {
      {R"({"id":1,"method":"query_key","params":{"key_type":"spend\u0041"}})", key_body("1", "spendA")},
      {R"({"id":1,"method":"query_key","params":{"key_type":"a\qb"}})", key_body("1", "aqb")},
      {R"({"id":1,"method":"query_key","params":{"key_type":"view","key_type":"mnemonic"}})",
       key_body("1", "mnemonic")},
      {R"({"id":1,"method":"nope","method":"query_key","params":{"key_type":"view"}})", key_body("1", "view")},
      {R"({"id":{"n":1},"method":"query_key","params":{"key_type":"view"}})",
       key_body("{\n    \"n\": 1\n  }", "view")},
      {R"({"id":{"n":1},"method":"nope"})",
       crlf("{\n  \"error\": {\n    \"code\": -32601,\n    \"message\": \"Method not found\"\n  },\n  \"id\": {\n"
            "    \"n\": 1\n  },\n  \"jsonrpc\": \"2.0\"\n}")},
      {R"({"id":2,"params":{"key_type":"view"}, "params":{}})", error_body("0", -32600, "Invalid Request")},
      {R"({"id":3,"method":"query_key","params":{"key_type":5},"id":4})", error_body("4", -32602, "Invalid params")},
  };
  for (const auto &r : rows)
    EXPECT_EQ(post(server, "/json_rpc", r.body).body, r.expected) << r.body;
}

// Drives the refresh schedule with a hand-moved clock and a stand-in refresh.
struct refresh_fixture : ::testing::Test
{
  // The clock goes in before the schedule is set, because scheduling reads the time and would
  // otherwise mix real time with the hand-moved one.
  refresh_fixture()
  {
    tools::test_hooks::set_wallet_rpc_steady_clock([this] { return now; });
    tools::test_hooks::set_wallet_rpc_refresh([this](tools::wallet2 *, std::uint64_t max_blocks) -> std::uint64_t {
      ++calls;
      EXPECT_EQ(max_blocks, 256u);
      // Time passes during the refresh, so the tests can tell a period counted from its end from
      // one counted from its start.
      now += k_refresh_ns;
      if (throw_kind == 1)
        throw std::runtime_error("node gone");
      if (throw_kind == 2)
        throw 7;
      return blocks;
    });
    server.schedule_auto_refresh(20);
  }
  ~refresh_fixture() override
  {
    // Both hooks hold this, so they must be emptied before the fixture is gone, or a later test
    // would call into a dead object.
    tools::test_hooks::set_wallet_rpc_refresh({});
    tools::test_hooks::set_wallet_rpc_steady_clock({});
  }

  static constexpr std::int64_t k_refresh_ns = 5'000'000;
  static constexpr std::int64_t k_period_ns = 20'000'000'000;
  wallet_rpc_server server;
  // Starts at 1000 seconds in nanoseconds, so that going back two periods of 20 seconds stays
  // above zero.
  std::int64_t now = 1'000'000'000'000;
  int calls = 0;
  // 0 returns normally, 1 throws a standard exception and 2 throws an int, which a handler for
  // std::exception would not catch.
  int throw_kind = 0;
  std::uint64_t blocks = 0;
};

TEST_F(refresh_fixture, FirstTickRefreshesThenWaitsAPeriod)
{
  // Scheduling dates the last refresh two periods back, which makes the first tick due at once.
  EXPECT_EQ(server.last_auto_refresh(), now - 2 * k_period_ns);
  server.auto_refresh_tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.last_auto_refresh(), now);
  // One nanosecond short of the period must not refresh; the single step added further down
  // reaches it exactly and must.
  now += k_period_ns - 1;
  server.auto_refresh_tick();
  EXPECT_EQ(calls, 1);
  now += 1;
  server.auto_refresh_tick();
  EXPECT_EQ(calls, 2);
}

TEST_F(refresh_fixture, BatchOf256IsBehindAnd255CaughtUp)
{
  struct row
  {
    std::uint64_t blocks;
    // Time from the end of the refresh to the next due tick. A full batch of 256 means more may be
    // waiting, so the next tick is due after 0.3 s; 255 blocks or fewer wait the whole 20 s.
    std::int64_t next_due_after_end_ns;
  } rows[] = {{255, k_period_ns}, {256, 300'000'000}, {1000, 300'000'000}, {0, k_period_ns}};
  for (const row &r : rows)
  {
    // Makes the tick due again; without it the rows after the first would find the period not yet
    // over and refresh nothing.
    server.schedule_auto_refresh(20);
    blocks = r.blocks;
    server.auto_refresh_tick();
    // The service shows just the last refresh time, so the due time is worked out from it. After a
    // full batch that time is set 19.7 s before the end, and 20 s more leaves 0.3 s.
    EXPECT_EQ(server.last_auto_refresh() + k_period_ns - now, r.next_due_after_end_ns) << r.blocks;
  }
}

TEST_F(refresh_fixture, PeriodZeroDoesNothing)
{
  server.set_auto_refresh_seconds(0);
  const std::int64_t before = server.last_auto_refresh();
  // Far beyond any due time, so the period of zero alone keeps the tick from refreshing.
  now += 100 * k_period_ns;
  server.auto_refresh_tick();
  EXPECT_EQ(server.last_auto_refresh(), before);
  EXPECT_EQ(calls, 0);
}

TEST_F(refresh_fixture, AnyThrowCountsAsAFinishedRefresh)
{
  for (int kind : {1, 2})
  {
    server.schedule_auto_refresh(20);
    throw_kind = kind;
    EXPECT_NO_THROW(server.auto_refresh_tick());
    // The time is that of the end of the failed refresh, so a node that is down is tried again
    // after a full period and not at each tick.
    EXPECT_EQ(server.last_auto_refresh(), now) << kind;
  }
  EXPECT_EQ(calls, 2);
}

TEST(WalletRpcServer, NotOpenAnswersNoWalletFile)
{
  wallet_rpc_server server;
  hoxa::json_rpc::error er;
  // It fills in the error and returns false, the value a handler gives for failure.
  EXPECT_FALSE(server.not_open(er));
  EXPECT_EQ(er.code, -13);
  EXPECT_EQ(er.message, "No wallet file");
  // Stopping must also work when no wallet was ever opened.
  EXPECT_NO_THROW(server.stop());
}
}  // namespace
