// One Digest-authenticated JSON-RPC request over loopback: the service's
// answer to an unknown method against a responder that returns the same bytes
// at once, on the same kind of port and login.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include "hoxa/net/http_client.h"
#include "rpc/rpc_args.h"
#include "wallet/wallet_args.h"
#include "wallet/wallet_rpc_server.h"

namespace
{
namespace po = boost::program_options;
namespace http = hoxa::net_utils::http;

const std::string k_request = R"({"jsonrpc":"2.0","id":1,"method":"no_such_method"})";

class fixed_responder : public hoxa::http_server_impl_base<fixed_responder>
{
public:
  std::string body;
  bool handle_http_request(const http::http_request_info &, http::http_response_info &response,
                           hoxa::net_utils::connection_context_base &) override
  {
    response.m_status_code = 200;
    response.m_status_text = "Ok";
    response.m_mime_type = "application/json";
    response.m_body = body;
    return true;
  }
  bool start(const http::login &user)
  {
    return init([](std::size_t n, std::uint8_t *out) { std::fill(out, out + n, 7); }, "0", "127.0.0.1", "::1",
                false, true, {}, user, hoxa::net_utils::ssl_options_t{}, 3, 25, 100, 1 << 20) &&
           run(1, false);
  }
};

po::variables_map service_options()
{
  po::options_description desc;
  cryptonote::rpc_args::init_options(desc);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_bind_port);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_disable_rpc_login);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_restricted);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_wallet_dir);
  command_line::add_arg(desc, wallet_args::arg_wallet_file());
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections_per_public_ip);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections_per_private_ip);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_response_soft_limit);
  const char *argv[] = {"bench", "--rpc-bind-port", "0", "--rpc-login", "bench:pw", "--rpc-ssl", "disabled"};
  po::variables_map vm;
  po::store(po::parse_command_line(int(std::size(argv)), argv, desc), vm);
  po::notify(vm);
  return vm;
}

void measure(benchmark::State &state, std::uint32_t port)
{
  http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(port), http::login{"bench", hoxa::wipeable_string("pw")},
                    hoxa::net_utils::ssl_options_t{});
  std::vector<double> us;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    const http::http_response_info *info = nullptr;
    if (!client.invoke_post("/json_rpc", k_request, std::chrono::seconds(5), &info) || !info ||
        info->m_status_code != 200)
    {
      state.SkipWithError("request failed");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  if (us.empty())
    return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["req_per_s"] = benchmark::Counter(double(us.size()), benchmark::Counter::kIsRate);
}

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
  measure(state, responder.get_binded_port());
}

void BM_wallet_rpc_unknown_method(benchmark::State &state)
{
  static const po::variables_map vm = service_options();
  static tools::wallet_rpc_server server;
  static const bool started = server.init(&vm) && server.http_server_impl_base::run(1, false);
  if (!started)
    return state.SkipWithError("service did not start");
  measure(state, server.get_binded_port());
}
}  // namespace

BENCHMARK(BM_trivial_responder)->UseRealTime();
BENCHMARK(BM_wallet_rpc_unknown_method)->UseRealTime();
