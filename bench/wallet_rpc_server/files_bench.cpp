// "open_wallet" then "close_wallet" without autosave, through the service's
// HTTP entry, on a wallet with 100,000 owned outputs. Anchor: the same
// wallet opened with make_from_file and freed, called directly.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include "hoxa/net/http_client.h"
#include "paired.h"
#include "smoke.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
// The bench sets what the command line would.
struct wallet_rpc_server_test_access
{
  static void configure(wallet_rpc_server &s, const boost::program_options::variables_map *vm, const std::string &dir)
  {
    s.m_options = vm;
    s.m_wallet_directory = dir;
  }
};
}  // namespace tools

namespace
{
namespace po = boost::program_options;

std::string scratch_dir()
{
  const boost::filesystem::path base =
      boost::filesystem::exists("/dev/shm") ? "/dev/shm" : boost::filesystem::temp_directory_path();
  const boost::filesystem::path dir = base / boost::filesystem::unique_path("wallet-rpc-files-bench-%%%%-%%%%");
  boost::filesystem::create_directories(dir);
  return dir.string();
}

po::variables_map parse(std::initializer_list<const char *> args)
{
  po::options_description desc;
  tools::wallet2::init_options(desc);
  std::vector<const char *> argv{"bench"};
  argv.insert(argv.end(), args);
  po::variables_map vm;
  po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(), desc), vm);
  po::notify(vm);
  return vm;
}

struct bench_setup
{
  bench_setup() : dir(scratch_dir()), options(parse({"--offline"})), anchor_options(parse({"--offline", "--password", "bench"}))
  {
    auto made = tools::wallet2::make_new(anchor_options, true, {});
    made.first->generate(dir + "/w", made.second.password());
    made.first->m_transfers.resize(vorn_bench::real_or_smoke<std::size_t>(100000, 1000));
    for (std::size_t i = 0; i < made.first->m_transfers.size(); ++i)
    {
      made.first->m_transfers[i].m_block_height = i + 1;
      made.first->m_transfers[i].m_amount = 1000 + i;
      made.first->m_transfers[i].m_global_output_index = i;
    }
    made.first->store();
    tools::wallet_rpc_server_test_access::configure(server, &options, dir);
  }
  ~bench_setup()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }

  void call(const std::string &body)
  {
    hoxa::net_utils::http::http_request_info request;
    request.m_URI = "/json_rpc";
    request.m_http_method_str = "POST";
    request.m_body = body;
    hoxa::net_utils::http::http_response_info response;
    hoxa::net_utils::connection_context_base context;
    server.handle_http_request(request, response, context);
    if (response.m_body.find("\"error\"") != std::string::npos)
      throw std::runtime_error(response.m_body);
  }

  std::string dir;
  po::variables_map options;
  po::variables_map anchor_options;
  tools::wallet_rpc_server server;
};

void BM_open_close_through_service(benchmark::State &state)
{
  bench_setup b;
  const std::string open = R"({"jsonrpc":"2.0","id":1,"method":"open_wallet","params":{"filename":"w","password":"bench"}})";
  const std::string close = R"({"jsonrpc":"2.0","id":2,"method":"close_wallet","params":{"autosave_current":false}})";
  const std::string path = b.dir + "/w";
  vorn_bench::paired(
      state, 1,
      [&] {
        b.call(open);
        b.call(close);
      },
      [&] {
        auto opened = tools::wallet2::make_from_file(b.anchor_options, true, path, {});
        benchmark::DoNotOptimize(opened.first.get());
        opened.first.reset();
      });
}
BENCHMARK(BM_open_close_through_service)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
