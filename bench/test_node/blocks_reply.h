// A test node's "/getblocks.bin" reply from the genesis on, and nginx serving
// the same bytes as a file: what the reply benchmarks fetch with curl.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "nginx_server.h"
#include "rpc/core_rpc_bin_commands.h"
#include "support/test_node.h"

namespace testnode_bench
{
struct served_blocks
{
  explicit served_blocks(const testnode::chain_view &chain) : node(std::make_unique<testnode::test_node>(chain))
  {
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
    if (!client.invoke_post("/getblocks.bin", body, std::chrono::seconds(60), &info) || !info ||
        info->m_status_code != 200)
      throw std::runtime_error("no block reply");
    reply = info->m_body;
    nginx.put("blocks.bin", reply);
  }
  ~served_blocks() { std::system(("rm -rf '" + dir + "'").c_str()); }

  // curl's arguments for the node's reply and for nginx's file.
  std::string node_args() const
  {
    return "--data-binary @" + dir + "/request.bin http://127.0.0.1:" + std::to_string(node->port()) +
           "/getblocks.bin";
  }
  std::string nginx_args() const { return nginx.http_url("blocks.bin"); }

  std::unique_ptr<testnode::test_node> node;
  dltest::nginx_server nginx;
  std::string dir = dltest::make_temp_dir();
  std::string reply;
};

// One curl run per iteration, each counted as the reply's bytes.
inline void curl(benchmark::State &state, const std::string &args, std::size_t bytes)
{
  const std::string cmd = "curl -s -f -o /dev/null " + args;
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0)
    {
      state.SkipWithError("curl failed");
      break;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
}  // namespace testnode_bench
