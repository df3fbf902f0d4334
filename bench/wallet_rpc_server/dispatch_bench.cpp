// One Digest-authenticated JSON-RPC request over loopback: the service's
// answer to an unknown method against a responder that returns the same bytes
// at once, on the same kind of port and login.
#include <benchmark/benchmark.h>

#include "wallet_rpc_server/loopback.h"

namespace
{
using namespace vorn_bench;
namespace http = hoxa::net_utils::http;
namespace po = boost::program_options;

const std::string k_request = R"({"jsonrpc":"2.0","id":1,"method":"no_such_method"})";

void BM_trivial_responder(benchmark::State &state)
{
  static fixed_responder responder;
  static const bool started = [] {
    responder.body = "{\r\n  \"error\": {\r\n    \"code\": -32601,\r\n    \"message\": \"Method not found\"\r\n  },"
                     "\r\n  \"id\": 1,\r\n  \"jsonrpc\": \"2.0\"\r\n}";
    return responder.start(http::login{"bench", hoxa::wipeable_string("pw")});
  }();
  if (!started)
    return state.SkipWithError("responder did not start");
  measure(state, responder.get_binded_port(), k_request);
}

void BM_wallet_rpc_unknown_method(benchmark::State &state)
{
  static po::variables_map vm = service_options();
  static tools::wallet_rpc_server server;
  static const bool started = server.init(&vm) && server.http_server_impl_base::run(1, false);
  if (!started)
    return state.SkipWithError("service did not start");
  measure(state, server.get_binded_port(), k_request);
}
}  // namespace

BENCHMARK(BM_trivial_responder)->UseRealTime();
BENCHMARK(BM_wallet_rpc_unknown_method)->UseRealTime();
