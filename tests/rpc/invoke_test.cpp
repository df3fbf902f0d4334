// The JSON-RPC envelope and the invocations of the node commands over a
// recording client.
#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "rpc/core_rpc_invoke.h"
#include "recording_client.h"
#include "rpc_test_util.h"

namespace
{
using namespace std::chrono_literals;
using namespace cryptonote;
using hoxa::serialization::portable_storage;
using hoxa::serialization::section;
using rpctest::recording_client;

// Reads JSON-RPC envelopes from text, and drives the JSON, plain JSON and binary invocations
// against a client that hands back a prepared answer. The envelope tests load or store records
// directly. The invocation tests set an answer, make the call, then compare the recorded request,
// the reply record, the error record and the log. A log_capture has to exist before the call whose
// lines it counts. The string here begins the expected transport failure lines, and its two
// trailing spaces are part of the compared text.
const std::string failed = "Failed to invoke http request to  ";

// R is deduced from the envelope, so one helper serves every result type used here. The returned
// flag says whether the text could be read, not whether the node reported success: an answer
// holding just an error still reads as true.
template <class R>
bool read_answer(hoxa::json_rpc::response<R, hoxa::json_rpc::error> &answer, std::string_view text)
{
  return hoxa::serialization::load_t_from_json(answer, text);
}

// Parts missing from the text must come out as defaults: without "result" the status is empty and
// the version 0, without "error" the code is 0 and the message empty. The last row gives the id as
// a number and fills both halves, so neither half may suppress the other.
TEST(Envelope, ReadingAnswers)
{
  struct row
  {
    const char *name;
    std::string text;
    std::string status;
    uint64_t version;
    int64_t code;
    std::string message;
  };
  const std::vector<row> rows = {
      {"result only", R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","version":16}})", "OK", 16, 0, ""},
      {"error only", R"({"jsonrpc":"2.0","id":"0","error":{"code":-2,"message":"no such block"}})", "", 0, -2,
       "no such block"},
      {"empty", "{}", "", 0, 0, ""},
      {"numeric id and both", R"({"id":12,"result":{"status":"BUSY"},"error":{"code":-1}})", "BUSY", 0, -1, ""},
  };
  for (const row &r : rows)
  {
    // A fresh envelope per row keeps values of the previous row from satisfying the expectations.
    hoxa::json_rpc::response<COMMAND_RPC_HARD_FORK_INFO::response, hoxa::json_rpc::error> answer;
    ASSERT_TRUE(read_answer(answer, r.text)) << r.name;
    EXPECT_EQ(answer.result.status, r.status) << r.name;
    EXPECT_EQ(answer.result.version, r.version) << r.name;
    EXPECT_EQ(answer.error.code, r.code) << r.name;
    EXPECT_EQ(answer.error.message, r.message) << r.name;
  }
}

// The same broken text is read into two result types. Both reads fail, and each leaves one line,
// but under different log categories, so the category has to follow the result type and not the
// envelope.
TEST(Envelope, UnreadableResultIsLoggedByTheRecordsCategory)
{
  // A section stands where the status string belongs, which makes the conversion throw inside the
  // load.
  const std::string bad = R"({"result":{"status":{"a":1}}})";
  test::log_capture log("net.http:ERROR,serialization:ERROR");
  hoxa::json_rpc::response<COMMAND_RPC_HARD_FORK_INFO::response, hoxa::json_rpc::error> node;
  EXPECT_FALSE(read_answer(node, bad));
  hoxa::json_rpc::response<COMMAND_RPC_GET_VERSION::response, hoxa::json_rpc::error> proxy;
  EXPECT_FALSE(read_answer(proxy, bad));
  // The type names are the mangled ones of the Itanium ABI with libstdc++ strings, so this text
  // changes with the standard library or with the name of the section type.
  const std::string line =
      "Exception on unserializing: WRONG DATA CONVERSION: from type=N4hoxa13serialization7sectionE to type "
      "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";
  EXPECT_EQ(log.count(el::Level::Error, "net.http", line), 1u);
  EXPECT_EQ(log.count(el::Level::Error, "serialization", line), 1u);
}

// A tree that will not make sections: the call goes out without "params".
struct no_section_storage
{
  using hsection = section *;
  // Receives the top-level values, so the test can see what was written although the store fails.
  portable_storage inner;
  template <class T>
  bool set_value(const std::string &name, T &&value, hsection parent)
  {
    return inner.set_value(name, std::forward<T>(value), parent);
  }
  // Reports failure whatever is asked, which is the condition the envelope has to notice when it
  // opens "params".
  hsection open_section(const std::string &, hsection, bool) { return nullptr; }
};

// The store must return false, yet the three plain values still reach the tree. The id was not set
// by the test, so its key shows that the default id is written too.
TEST(Envelope, CallWithoutParamsSection)
{
  test::log_capture log("serialization:ERROR");
  hoxa::json_rpc::request<COMMAND_RPC_GET_INFO::request> call;
  call.jsonrpc = "2.0";
  call.method = "get_info";
  no_section_storage stg;
  EXPECT_FALSE(call.store(stg));
  EXPECT_EQ(rpctest::keys(stg.inner.root()), (std::set<std::string>{"id", "jsonrpc", "method"}));
  EXPECT_EQ(log.count(el::Level::Error, "serialization", "serialize_t_obj: failed to open/create section params"),
            1u);
}

// Covers the outgoing side: route, verb, header, timeout, the keys of the envelope and their order
// in the text.
TEST(InvokeJsonRpc, TheCallAsWritten)
{
  recording_client client;
  client.answer(200, R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","version":65539,"current_height":5}})");
  COMMAND_RPC_GET_VERSION::response resp;
  // Starts out filled, and is passed to both calls below, which must succeed regardless of what it
  // holds.
  hoxa::json_rpc::error error{4, "old"};
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_version", COMMAND_RPC_GET_VERSION::request{},
                                                    resp, error, client));
  EXPECT_EQ(resp.version, 65539u);
  EXPECT_EQ(resp.current_height, 5u);
  EXPECT_EQ(client.uri, "/json_rpc");
  EXPECT_EQ(client.method, "POST");
  // The call named no timeout, so this is the invocation's default.
  EXPECT_EQ(client.timeout, 15000ms);
  EXPECT_EQ(client.fields, (rpctest::fields_list{{"Content-Type", "application/json; charset=utf-8"}}));

  // The body is parsed back, so the checks on keys and values do not depend on spacing or layout.
  portable_storage sent;
  ASSERT_TRUE(sent.load_from_json(client.body));
  EXPECT_EQ(rpctest::keys(sent.root()), (std::set<std::string>{"id", "jsonrpc", "method", "params"}));
  EXPECT_EQ(std::get<std::string>(sent.root().entries.at("id").base()), "0");
  EXPECT_EQ(std::get<std::string>(sent.root().entries.at("jsonrpc").base()), "2.0");
  EXPECT_EQ(std::get<std::string>(sent.root().entries.at("method").base()), "get_version");
  // A request without fields still produces "params", as an empty section.
  EXPECT_TRUE(std::get<section>(sent.root().entries.at("params").base()).entries.empty());
  // Searches for the key with its quotes. A missing key would give npos and could pass a less-than
  // check, which is why the full key set is compared first.
  const auto at = [&](const char *key) { return client.body.find(std::string("\"") + key + "\""); };
  EXPECT_LT(at("id"), at("jsonrpc"));
  EXPECT_LT(at("jsonrpc"), at("method"));
  EXPECT_LT(at("method"), at("params"));

  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request dist;
  dist.client = "sig";
  dist.amounts = {0};
  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response dresp;
  // An answer with neither result nor error counts as success, as the assertion on this call
  // shows.
  client.answer(200, "{}");
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_output_distribution", dist, dresp, error,
                                                    client, rpc_timeouts::output_distribution, "POST", "0"));
  EXPECT_EQ(client.timeout, 210000ms);
  ASSERT_TRUE(sent.load_from_json(client.body));
  // Opened without creating, so a body lacking "params" gives null and stops the test before the
  // dereference.
  auto *params = sent.open_section("params", nullptr, false);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(rpctest::keys(*params), (std::set<std::string>{"client", "amounts"}));
}

// Follows a call through its possible ends: no transport, no response record, wrong status,
// unreadable body, an error from the node, success. An error counts as one if it has a nonzero
// code or a nonempty message, so code 0 with message "x" fails while code 0 with an empty message
// succeeds.
TEST(InvokeJsonRpc, Outcomes)
{
  struct row
  {
    const char *name;
    // False makes the client's invoke return false. The next flag instead lets invoke return true
    // without handing over a response.
    bool transport_ok;
    bool give_response;
    int status;
    std::string body;
    bool ok;
    int64_t code;
    std::string message;
    uint32_t version;  // 7 = the caller's value was kept
    // When empty, the test requires that the bare transport failure line was not logged. An empty
    // error_line, in contrast, checks nothing.
    std::string info_line;
    std::string error_line;
  };
  // Used with status 500 and with 200. Under 500 the body is not taken into account, so the code
  // ends as 0; under 200 the code is -3 and the message "busy".
  const std::string rpc_error = R"({"jsonrpc":"2.0","id":"0","error":{"code":-3,"message":"busy"}})";
  const std::vector<row> rows = {
      {"no answer", false, true, 200, "{}", false, 0, "", 7, failed + "/json_rpc", ""},
      {"no record", true, false, 200, "{}", false, 0, "", 7, failed + "/json_rpc, internal error (null response ptr)",
       ""},
      {"500 with an error", true, true, 500, rpc_error, false, 0, "", 7, failed + "/json_rpc, wrong response code: 500",
       ""},
      {"not JSON", true, true, 200, "<html>", false, 0, "", 7, "", ""},
      {"error with code", true, true, 200, rpc_error, false, -3, "busy", 7, "",
       "RPC call of \"hard_fork_info\" returned error: -3, message: busy"},
      {"code 0 with a message", true, true, 200, R"({"error":{"code":0,"message":"x"}})", false, 0, "x", 7, "",
       "RPC call of \"hard_fork_info\" returned error: 0, message: x"},
      {"result and error", true, true, 200, R"({"result":{"version":3},"error":{"code":-1,"message":""}})", false, -1,
       "", 7, "", "RPC call of \"hard_fork_info\" returned error: -1, message: "},
      // A success leaves the caller's error record alone.
      {"neither", true, true, 200, "{}", true, -9, "earlier", 0, "", ""},
      {"code 0, no message", true, true, 200, R"({"id":"5","result":{"version":9},"error":{"code":0,"message":""}})",
       true, -9, "earlier", 9, "", ""},
  };
  for (const row &r : rows)
  {
    test::log_capture log("net.http:INFO");
    recording_client client;
    client.result = r.transport_ok;
    client.give_response = r.give_response;
    client.answer(r.status, r.body);
    COMMAND_RPC_HARD_FORK_INFO::response resp;
    // Marks an untouched reply. It survives every failing row, even the one whose answer carries
    // version 3 beside an error, while a success without a result overwrites it with 0.
    resp.version = 7;
    // Also a marker: failing calls replace it, with zero and an empty message if the node gave no
    // error, and successful ones leave it.
    hoxa::json_rpc::error error{-9, "earlier"};
    EXPECT_EQ(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "hard_fork_info", COMMAND_RPC_HARD_FORK_INFO::request{},
                                                    resp, error, client, rpc_timeouts::standard),
              r.ok)
        << r.name;
    EXPECT_EQ(client.timeout, 210000ms);
    EXPECT_EQ(error.code, r.code) << r.name;
    EXPECT_EQ(error.message, r.message) << r.name;
    EXPECT_EQ(resp.version, r.version) << r.name;
    if (!r.info_line.empty())
      EXPECT_EQ(log.count(el::Level::Info, "net.http", r.info_line), 1u) << r.name;
    else
      EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/json_rpc"), 0u) << r.name;
    if (!r.error_line.empty())
    {
      EXPECT_EQ(log.count(el::Level::Error, "net.http", r.error_line), 1u) << r.name;
    }
  }
}

// Uses the overload that takes no error record. A node error can then be told just from the false
// return.
TEST(InvokeJsonRpc, WithoutTheErrorRecord)
{
  recording_client client;
  client.answer(200, R"({"result":{"fee":20000,"fees":[1,2,3]}})");
  COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response resp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_fee_estimate",
                                                    COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request{}, resp, client,
                                                    rpc_timeouts::standard));
  EXPECT_EQ(resp.fee, 20000u);
  // The answer has no such key, so 1 is the default applied while reading.
  EXPECT_EQ(resp.quantization_mask, 1u);
  EXPECT_EQ(resp.fees, (std::vector<uint64_t>{1, 2, 3}));
  // The next call is meant to fail with an error line, so the category is raised above that level.
  test::log_capture quiet("net.http:FATAL");
  client.answer(200, R"({"error":{"code":-1,"message":"m"}})");
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_fee_estimate",
                                                     COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request{}, resp, client));
}

// Without an envelope, the request's own keys form the top level of the body, and the reply is
// read from the top level too.
TEST(InvokeJson, PlainRoute)
{
  recording_client client;
  client.answer(200, R"({"status":"OK","txs":[{"tx_hash":"aa","in_pool":true,"block_height":5}]})");
  COMMAND_RPC_GET_TRANSACTIONS::request req;
  req.client = "sig";
  COMMAND_RPC_GET_TRANSACTIONS::response resp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/gettransactions", req, resp, client, rpc_timeouts::proofs));
  EXPECT_EQ(client.timeout, 15000ms);
  EXPECT_EQ(client.method, "POST");
  EXPECT_EQ(client.fields, (rpctest::fields_list{{"Content-Type", "application/json; charset=utf-8"}}));
  ASSERT_EQ(resp.txs.size(), 1u);
  // The answer says 5, but the entry is in the pool, so the chain height is not taken over.
  EXPECT_EQ(resp.txs[0].block_height, 0u);
  portable_storage sent;
  ASSERT_TRUE(sent.load_from_json(client.body));
  EXPECT_EQ(rpctest::keys(sent.root()), (std::set<std::string>{"client", "decode_as_json"}));
}

TEST(InvokeBin, RequestBytesAndOutcomes)
{
  COMMAND_RPC_GET_BLOCKS_FAST::request req;
  req.client = "sig";
  req.block_ids = {rpctest::filled(1)};
  req.prune = true;
  std::string expected;
  // The binary body must equal the request's own tree written out, byte for byte.
  ASSERT_TRUE(rpctest::stored(req).store_to_binary(expected));

  COMMAND_RPC_GET_BLOCKS_FAST::response busy;
  busy.status = "BUSY";
  std::string busy_bytes;
  ASSERT_TRUE(rpctest::stored(busy).store_to_binary(busy_bytes));

  struct row
  {
    const char *name;
    bool transport_ok;
    bool give_response;
    int status;
    std::string body;
    bool ok;
    std::string line;
  };
  // The 404 row carries a perfectly readable body, which must still be refused because of its
  // status. The empty body arrives with 200 and fails in the parsing, hence without a transport
  // line.
  const std::vector<row> rows = {
      {"busy", true, true, 200, busy_bytes, true, ""},
      {"404", true, true, 404, busy_bytes, false, failed + "/getblocks.bin, wrong response code: 404"},
      {"empty body", true, true, 200, "", false, ""},
      {"no answer", false, true, 200, "", false, failed + "/getblocks.bin"},
      {"no record", true, false, 200, "", false, failed + "/getblocks.bin, internal error (null response ptr)"},
  };
  for (const row &r : rows)
  {
    test::log_capture log("net.http:INFO");
    recording_client client;
    client.result = r.transport_ok;
    client.give_response = r.give_response;
    client.answer(r.status, r.body);
    COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    // A marker again: a reply that loads resets it to the 0 stored in the busy record, and a
    // failed call leaves 3.
    resp.current_height = 3;
    EXPECT_EQ(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, rpc_timeouts::standard, "POST"),
              r.ok)
        << r.name;
    // Holds for the failing rows as well, since the client records the request before it decides
    // on the outcome.
    EXPECT_EQ(client.body, expected) << r.name;
    EXPECT_TRUE(client.fields.empty());
    EXPECT_EQ(client.timeout, 210000ms);
    EXPECT_EQ(resp.status, r.ok ? "BUSY" : "") << r.name;
    EXPECT_EQ(resp.current_height, r.ok ? 0u : 3u) << r.name;
    if (!r.line.empty())
      EXPECT_EQ(log.count(el::Level::Info, "net.http", r.line), 1u) << r.name;
    else
      EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + "/getblocks.bin"), 0u) << r.name;
  }
}
}  // namespace
