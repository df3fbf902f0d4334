// A "/getblocks.bin" reply near 16 MiB fetched with curl from the test node,
// beside nginx serving the same bytes as a file: refresh benchmarks should
// measure the wallet, so the node should cost little more than a file server.
#include "blocks_reply.h"
#include "smoke.h"

namespace
{
using namespace testnode;

struct setup
{
  chain_builder chain{cryptonote::MAINNET};
  std::unique_ptr<testnode_bench::served_blocks> served;

  setup()
  {
    chain.add_blocks(2, throwaway_address());
    chain.add_bulk_blocks(16, vorn_bench::real_or_smoke<std::size_t>(100, 10));
    served = std::make_unique<testnode_bench::served_blocks>(chain);
  }
};

setup &shared()
{
  static setup s;
  return s;
}

void BM_TestNodeBlocksReply(benchmark::State &state)
{
  testnode_bench::curl(state, shared().served->node_args(), shared().served->reply.size());
}

// The anchor: the same bytes as a static file.
void BM_NginxSameBytes(benchmark::State &state)
{
  testnode_bench::curl(state, shared().served->nginx_args(), shared().served->reply.size());
}

BENCHMARK(BM_TestNodeBlocksReply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NginxSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
