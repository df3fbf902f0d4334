// The wallet's node client calling "get_version" on the test node over
// loopback, beside curl posting the same request to the same route over one
// kept connection. Each turn makes `k_calls` calls with each client.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "curl_times.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "net/http.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "support/test_node.h"

namespace
{
using namespace testnode;
constexpr int k_calls = 100;

// The blocks go in before the node is made from the chain, and since members are destroyed in
// reverse order, the node goes before the chain does.
struct setup
{
  chain_builder chain{cryptonote::MAINNET};
  std::unique_ptr<test_node> node;
  setup()
  {
    chain.add_blocks(2, throwaway_address());
    node = std::make_unique<test_node>(chain);
    if (!node->start())
      throw std::runtime_error("the test node did not start");
  }
};

void BM_node_get_version_vs_curl(benchmark::State &state)
{
  // Built on the first call and kept, so later calls of this function reuse the running node and
  // its start stays outside the timed loop.
  static setup s;
  const std::string port = std::to_string(s.node->port());
  net::http::client client;
  client.set_server("127.0.0.1", port, std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  std::vector<double> ours, curl;
  for (auto _ : state)
  {
    for (int i = 0; i < k_calls; ++i)
    {
      // The clock starts before the request exists, so a sample covers filling the structures and
      // parsing the answer as well as the round trip.
      const auto t0 = std::chrono::steady_clock::now();
      cryptonote::COMMAND_RPC_GET_VERSION::request req{};
      cryptonote::COMMAND_RPC_GET_VERSION::response res{};
      // An answer with `release` unset counts as a failure too, and ends the run without a sample.
      if (!hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_version", req, res, client) || !res.release)
        return state.SkipWithError("request failed");
      ours.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    const auto times = vorn_bench::curl_times_us(
        "-H 'Content-Type: application/json' -d '{\"id\":\"0\",\"jsonrpc\":\"2.0\",\"method\":\"get_version\"}'",
        "http://127.0.0.1:" + port + "/json_rpc", k_calls);
    // A short list would leave the two clients with unequal sample counts.
    if (times.size() != std::size_t(k_calls))
      return state.SkipWithError("curl failed");
    curl.insert(curl.end(), times.begin(), times.end());
  }
  vorn_bench::report_round_trips(state, ours, curl);
}
}  // namespace

// Three turns of 100 calls give 300 samples per client. The row's own time spans both clients, so
// the comparison rests on the collected samples.
BENCHMARK(BM_node_get_version_vs_curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
