// A wallet's ring-member query of 16 outputs through the chain object,
// timed in turns with the anchor: the chain store's bulk read of the same
// 16 outputs (keys, commitments, heights, unlock times), which the query
// cannot do without. With transaction ids asked, the anchor adds the bulk
// read of where each of them was created (all sixteen are of amount 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "blockchain/chain_env.h"
#include "logging/loggers.h"
#include "paired.h"

namespace
{
using namespace cryptonote;

struct query_chain
{
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  COMMAND_RPC_GET_OUTPUTS_BIN::request req{};
  std::vector<std::uint64_t> amounts, offsets;

  query_chain()
  {
    el::Loggers::setCategories("*:FATAL", true);
    chaintest::chain_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(TESTNET))
      throw std::runtime_error("chain object did not start");
    // A ring's spread: sixteen members over the whole amount-0 range.
    const std::uint64_t total = node->chain.get_db().get_num_outputs(0);
    if (total < 16)
      throw std::runtime_error("fewer than 16 outputs");
    for (std::uint64_t i = 0; i < 16; ++i)
    {
      const std::uint64_t index = i * (total - 1) / 15;
      req.outputs.push_back({0, index});
      amounts.push_back(0);
      offsets.push_back(index);
    }
  }
};

query_chain &shared()
{
  static query_chain c;
  return c;
}

void get_outs_16(benchmark::State &state, bool with_txid)
{
  query_chain &c = shared();
  c.req.get_txid = with_txid;
  const BlockchainDB &db = c.node->chain.get_db();
  COMMAND_RPC_GET_OUTPUTS_BIN::response res;
  std::vector<output_data_t> data;
  std::vector<tx_out_index> origins;
  vorn_bench::paired(
      state, 16,
      [&] {
        if (!c.node->chain.get_outs(c.req, res))
          throw std::runtime_error("get_outs failed");
        benchmark::DoNotOptimize(res.outs.data());
      },
      [&] {
        db.get_output_key(hoxa::span<const std::uint64_t>(c.amounts.data(), c.amounts.size()), c.offsets, data);
        benchmark::DoNotOptimize(data.data());
        if (with_txid)
        {
          db.get_output_tx_and_index(0, c.offsets, origins);
          benchmark::DoNotOptimize(origins.data());
        }
      });
}

void BM_get_outs_16(benchmark::State &state) { get_outs_16(state, false); }
void BM_get_outs_16_with_txid(benchmark::State &state) { get_outs_16(state, true); }
BENCHMARK(BM_get_outs_16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_get_outs_16_with_txid)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
