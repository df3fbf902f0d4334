// "get_version" from the project's HTTP client to the wallet service on
// loopback with Digest login, beside curl making the same request to the
// same service over one kept connection. Each turn makes `k_calls` calls with
// each client; the counters are over all turns.
#include <benchmark/benchmark.h>

#include "curl_times.h"
#include "wallet_rpc_server/loopback.h"

namespace
{
using namespace vorn_bench;
namespace http = hoxa::net_utils::http;
namespace po = boost::program_options;

const std::string k_request = R"({"jsonrpc":"2.0","id":"0","method":"get_version"})";
constexpr int k_calls = 100;

void BM_get_version_vs_curl(benchmark::State &state)
{
  static po::variables_map vm = service_options();
  static tools::wallet_rpc_server server;
  static const bool started = server.init(&vm) && server.http_server_impl_base::run(1, false);
  if (!started)
    return state.SkipWithError("service did not start");
  const std::string port = std::to_string(server.get_binded_port());

  http::http_simple_client client;
  client.set_server("127.0.0.1", port, http::login{"bench", hoxa::wipeable_string("pw")},
                    hoxa::net_utils::ssl_options_t{});
  std::vector<double> ours, curl;
  for (auto _ : state)
  {
    for (int i = 0; i < k_calls; ++i)
    {
      const auto t0 = std::chrono::steady_clock::now();
      const http::http_response_info *info = nullptr;
      if (!client.invoke_post("/json_rpc", k_request, std::chrono::seconds(5), &info) || !info ||
          info->m_status_code != 200)
        return state.SkipWithError("request failed");
      ours.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    const auto times = curl_times_us("--digest -u bench:pw -H 'Content-Type: application/json' -d '" + k_request + "'",
                                     "http://127.0.0.1:" + port + "/json_rpc", k_calls);
    if (times.size() != std::size_t(k_calls))
      return state.SkipWithError("curl failed");
    curl.insert(curl.end(), times.begin(), times.end());
  }
  report_round_trips(state, ours, curl);
}
}  // namespace

BENCHMARK(BM_get_version_vs_curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
