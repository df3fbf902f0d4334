// Digest-authenticated JSON-RPC over loopback: a responder that returns fixed
// bytes at once (the floor), the service's options, and the timing loop.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include "hoxa/net/http_client.h"
#include "rpc/rpc_args.h"
#include "wallet/wallet_args.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace vorn_bench
{
namespace po = boost::program_options;
namespace http = hoxa::net_utils::http;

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

inline po::variables_map service_options()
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

inline void measure(benchmark::State &state, std::uint32_t port, const std::string &request)
{
  http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(port), http::login{"bench", hoxa::wipeable_string("pw")},
                    hoxa::net_utils::ssl_options_t{});
  std::vector<double> us;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    const http::http_response_info *info = nullptr;
    if (!client.invoke_post("/json_rpc", request, std::chrono::seconds(5), &info) || !info ||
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

}  // namespace vorn_bench
