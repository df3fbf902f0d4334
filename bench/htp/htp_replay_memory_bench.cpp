// The heap the first replay of a chain holds at its peak, by the chain's
// length: the counter stays flat however long the chain, the states passed
// on the way trimmed to those the cache keeps.
#include <benchmark/benchmark.h>

#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "htp_chain.h"
#include "htp_replay/heap_seams.h"
#include "smoke.h"

using namespace cryptonote;
using namespace cryptonote::vorn_htp;

namespace
{
// Full rounds 180 s apart up to the argument's blocks; a state is kept
// every 10 blocks, 32 of them at most.
void first_replay_peak_heap(benchmark::State &state)
{
  htpbench::chain_store chain;
  const htpbench::block_maker maker;
  std::uint64_t time = 1709251200;
  // Block 0 stays below version 4, which the store requires of it.
  block genesis = maker.make({}, 0, time);
  genesis.major_version = 1;
  chain.add({genesis});
  while (chain.store.height() < static_cast<std::uint64_t>(state.range(0)))
    chain.add_round(maker, 7, time += 180);
  const crypto::hash tip = chain.store.top_block_hash();
  std::size_t peak = 0;
  for (auto _ : state)
  {
    replay_cache cache(10, 32, 4);
    cache.attach(chain.store);
    const std::size_t base = replaytest::reset_heap_peak();
    {
      State s;
      if (!load_parent(chain.store, tip, s))
        state.SkipWithError("replay failed");
      benchmark::DoNotOptimize(s.height);
    }
    peak = replaytest::heap_peak() - base;
  }
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}
}  // namespace

BENCHMARK(first_replay_peak_heap)
    ->Args({vorn_bench::real_or_smoke<std::int64_t>(2500, 300)})
    ->Args({vorn_bench::real_or_smoke<std::int64_t>(10000, 1200)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
