// Rounds appended to a main-network chain through the node core, beside the
// proof hashes of the same rounds alone: a round is mined on the chain's top
// and thrown away, then mined again and appended. The chain starts from one
// built once, so both see the same heights.
#include <benchmark/benchmark.h>

#include <chrono>

#include "cryptonote_core/cryptonote_core.h"
#include "smoke.h"
#include "support/core_chain.h"

namespace
{
using namespace testnode;

const core_chain &base()
{
  static core_chain c;
  static const bool grown = [] {
    c.add_blocks(vorn_bench::real_or_smoke<std::size_t>(30, 3), throwaway_address());
    c.restart();
    return true;
  }();
  (void)grown;
  return c;
}

void BM_core_round_append_vs_proofs(benchmark::State &state)
{
  core_chain chain(copy_of(base()));
  double proofs_s = 0, append_s = 0;
  std::uint64_t rounds = 0;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(chain.mine_round(throwaway_address()));
    const auto t1 = std::chrono::steady_clock::now();
    chain.add_block(throwaway_address());
    const auto t2 = std::chrono::steady_clock::now();
    proofs_s += std::chrono::duration<double>(t1 - t0).count();
    append_s += std::chrono::duration<double>(t2 - t1).count();
    ++rounds;
  }
  state.counters["rounds_per_s"] = rounds / append_s;
  state.counters["proof_rounds_per_s"] = rounds / proofs_s;
  state.counters["append_over_proofs"] = append_s / proofs_s;
  state.counters["height"] = static_cast<double>(chain.height());
}
BENCHMARK(BM_core_round_append_vs_proofs)->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(10));
}  // namespace
