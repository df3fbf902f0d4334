// A refresh of about ten block batches from a node on the loopback, first
// answering at once, then 100 ms late on every block request. With the next
// batch downloading while the last one is processed, the late run should
// take close to max(download, process), far below their sum.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "hoxa/net/http_client.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace
{
using namespace testnode;

const std::size_t n_blocks = vorn_bench::real_or_smoke<std::size_t>(200, 20);
constexpr std::size_t target_batches = 10;
const auto latency = std::chrono::milliseconds(vorn_bench::real_or_smoke(100, 10));

class loopback_client : public hoxa::net_utils::http::http_simple_client
{
public:
  bool set_proxy(const std::string &address) override { return address.empty(); }
};

class loopback_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<loopback_client>();
  }
};

struct bulk_chain
{
  chain_builder chain{cryptonote::TESTNET};
  std::size_t budget = 0;

  bulk_chain()
  {
    chain.add_bulk_blocks(n_blocks, 20, 2);
    std::size_t total = 0;
    for (std::uint64_t h = 1; h < chain.height(); ++h)
    {
      const chain_block &b = chain.block_at(h);
      total += b.blob.size() + 128;
      for (const std::string &tx : b.tx_blobs)
        total += tx.size() + 64;
    }
    budget = total / target_batches;
  }
};

bulk_chain &bulk()
{
  static bulk_chain c;
  return c;
}

// Seconds of one whole refresh and the block requests it made.
std::pair<double, unsigned> one_refresh(bool late)
{
  bulk_chain &c = bulk();
  test_node node(c.chain);
  if (!node.start())
    return {0, 0};
  node.set_blocks_budget(c.budget);
  if (late)
  {
    fault slow;
    slow.kind = fault_kind::slow;
    slow.count = 1000000;
    slow.delay = latency;
    node.inject("/getblocks.bin", slow);
  }
  tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<loopback_factory>());
  wallet.get_account().generate();
  wallet.get_account().set_createtime(0);
  wallet.setup_new_blockchain();
  wallet.set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  std::uint64_t fetched = 0;
  bool received = false;
  const auto start = std::chrono::steady_clock::now();
  wallet.refresh(true, 0, fetched, received);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {fetched == c.chain.height() - 1 ? t : 0, node.count("/getblocks.bin")};
}

double g_prompt_seconds = 0;

void BM_refresh_ten_batches(benchmark::State &state)
{
  const bool late = state.range(0) != 0;
  double total = 0;
  unsigned requests = 0;
  for (auto _ : state)
  {
    const auto [t, n] = one_refresh(late);
    if (t == 0)
    {
      state.SkipWithError("the refresh did not fetch every block");
      return;
    }
    state.SetIterationTime(t);
    total += t;
    requests = n;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["block_requests"] = requests;
  if (!late)
  {
    g_prompt_seconds = mean;
    return;
  }
  // The prompt run is nearly all processing; the late one adds the wait.
  const double download = requests * std::chrono::duration<double>(latency).count();
  state.counters["download_s"] = download;
  state.counters["process_s"] = g_prompt_seconds;
  state.counters["vs_max"] = mean / std::max(download, g_prompt_seconds);
  state.counters["vs_sum"] = mean / (download + g_prompt_seconds);
}
// The prompt run first: the late one compares with it.
BENCHMARK(BM_refresh_ten_batches)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
