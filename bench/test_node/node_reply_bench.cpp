// A "/getblocks.bin" reply near 16 MiB fetched with curl from the test node,
// beside nginx serving the same bytes as a file: refresh benchmarks should
// measure the wallet, so the node should cost little more than a file server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>

#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "nginx_server.h"
#include "rpc/core_rpc_bin_commands.h"
#include "support/test_node.h"

namespace
{
using namespace std::chrono_literals;
using namespace testnode;

struct setup
{
  chain_builder chain{cryptonote::MAINNET};
  std::unique_ptr<test_node> node;
  dltest::nginx_server nginx;
  std::string dir = dltest::make_temp_dir();
  std::string reply;

  setup()
  {
    chain.add_blocks(2, throwaway_address());
    chain.add_bulk_blocks(16, 100);
    node = std::make_unique<test_node>(chain);
    if (!node->start())
      throw std::runtime_error("the test node did not start");
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request req{};
    req.block_ids = {chain.block_at(0).id};
    std::string body;
    hoxa::serialization::portable_storage stg;
    req.store(stg);
    stg.store_to_binary(body);
    dltest::write_file(dir + "/request.bin", body);
    hoxa::net_utils::http::http_simple_client client;
    client.set_server("127.0.0.1", std::to_string(node->port()), std::nullopt,
                      hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
    const hoxa::net_utils::http::http_response_info *info = nullptr;
    if (!client.invoke_post("/getblocks.bin", body, 60s, &info) || !info || info->m_status_code != 200)
      throw std::runtime_error("no block reply");
    reply = info->m_body;
    nginx.put("blocks.bin", reply);
  }
  ~setup() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

setup &shared()
{
  static setup s;
  return s;
}

void curl(benchmark::State &state, const std::string &args)
{
  const std::string cmd = "curl -s -f -o /dev/null " + args;
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0)
    {
      state.SkipWithError("curl failed");
      break;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shared().reply.size()));
}

void BM_TestNodeBlocksReply(benchmark::State &state)
{
  setup &s = shared();
  curl(state, "--data-binary @" + s.dir + "/request.bin http://127.0.0.1:" + std::to_string(s.node->port()) +
                  "/getblocks.bin");
}

// The anchor: the same bytes as a static file.
void BM_NginxSameBytes(benchmark::State &state)
{
  curl(state, shared().nginx.http_url("blocks.bin"));
}

BENCHMARK(BM_TestNodeBlocksReply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NginxSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
