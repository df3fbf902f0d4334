// Filling a template from 20,000 pool rows with warm caches (the input-check
// cache, the parsed transactions ready on the tip and the store's pages),
// beside the anchor: reading the metadata of every row in one batch, which
// filling has to do whatever it takes.
//
// About 200 distinct real transactions, ready on the tip, fill the block
// (stored weight 3000 each against a limit of 599400); the other rows are
// copies of them under other ids, stored as a block's transactions so that
// they may share key images, at a lower fee rate. Filling passes those over
// on weight before it reads their blobs, as it does any transaction that no
// longer fits.
#include <benchmark/benchmark.h>

#include <memory>

#include "smoke.h"
#include "tx_pool_fill/fill_env.h"

namespace
{
using namespace cryptonote;

// The smoke run takes the filling tests' own chain.
const std::size_t pool_rows = vorn_bench::real_or_smoke<std::size_t>(20000, 200);
const std::size_t ready = vorn_bench::real_or_smoke<std::size_t>(204, 8);
const std::size_t fan_out = vorn_bench::real_or_smoke<std::size_t>(14, 0);
constexpr std::size_t median = 300000;

struct bench_pool
{
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  std::vector<crypto::hash> ids;

  bench_pool()
  {
    const filltest::fill_env &env = filltest::fill_env::get(ready, fan_out);
    env.copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(TESTNET))
      throw std::runtime_error("chain did not start");
    LockedTXN txn(node->chain.get_db());
    for (std::size_t i = 0; i < pool_rows; ++i)
    {
      const transaction &tx = env.spends.at(i % env.spends.size());
      txpool_tx_meta_t meta{};
      meta.weight = 3000;
      meta.received_time = 1000 + i;
      meta.relay_time = ~std::uint64_t(0);
      crypto::hash id = get_transaction_hash(tx);
      if (i < env.spends.size())
      {
        meta.fee = 3000 * (100 + i % 7);
        meta.set_relay_method(relay_method::broadcast);
      }
      else
      {
        const std::uint64_t n[2] = {i, 0x66696c6c};
        id = crypto::cn_fast_hash(n, sizeof(n));
        meta.fee = 3000 * (10 + i % 7);
        meta.set_relay_method(relay_method::block);
      }
      node->chain.add_txpool_tx(id, tx_to_blob(tx), meta);
      ids.push_back(id);
    }
    if (!txn.commit() || !node->pool.init(0, false))
      throw std::runtime_error("pool did not load");
  }

  std::size_t fill()
  {
    block bl;
    std::size_t weight = 0;
    std::uint64_t fee = 0, reward = 0;
    const std::uint64_t coins =
        node->chain.get_db().get_block_already_generated_coins(node->chain.get_current_blockchain_height() - 1);
    node->pool.fill_block_template(bl, median, coins, weight, fee, reward, 16, nullptr, 0);
    return bl.tx_hashes.size();
  }
};

bench_pool &pool()
{
  static bench_pool p;
  return p;
}

void BM_fill_block_template_20k(benchmark::State &state)
{
  bench_pool &p = pool();
  // The first fill checks the inputs, the second keeps the parsed forms.
  p.fill();
  const std::size_t taken = p.fill();
  for (auto _ : state)
    benchmark::DoNotOptimize(p.fill());
  state.counters["taken"] = static_cast<double>(taken);
}

void BM_read_20k_pool_metas(benchmark::State &state)
{
  bench_pool &p = pool();
  for (auto _ : state)
  {
    LockedTXN txn(p.node->chain.get_db());
    std::uint64_t sum = 0;
    txpool_tx_meta_t meta;
    for (const crypto::hash &id : p.ids)
      if (p.node->chain.get_txpool_tx_meta(id, meta))
        sum += meta.weight;
    txn.commit();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_fill_block_template_20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_20k_pool_metas)->Unit(benchmark::kMillisecond);
} // namespace
