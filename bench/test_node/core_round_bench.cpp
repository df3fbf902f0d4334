// Rounds appended to a main-network chain through the node core, beside the
// proof hashes of the same rounds alone: each round is mined on the chain's
// top, then the very blocks are appended. Mined again, a round would differ
// (every miner transaction has a fresh key) and so would its count of
// attempts. The chain starts from one built once, so every run sees the same
// heights.
#include <benchmark/benchmark.h>

#include <chrono>

#include "cryptonote_core/node/cryptonote_core.h"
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
    const std::vector<cryptonote::block> round = chain.mine_round(throwaway_address());
    const auto t1 = std::chrono::steady_clock::now();
    chain.append_round(round);
    const auto t2 = std::chrono::steady_clock::now();
    proofs_s += std::chrono::duration<double>(t1 - t0).count();
    append_s += std::chrono::duration<double>(t2 - t1).count();
    ++rounds;
  }
  // Mined and appended, as add_block grows the chain.
  state.counters["rounds_per_s"] = rounds / (proofs_s + append_s);
  state.counters["proof_rounds_per_s"] = rounds / proofs_s;
  state.counters["append_over_proofs"] = (proofs_s + append_s) / proofs_s;
  // The core's intake alone: the check of the round and its store batch.
  state.counters["append_ms"] = 1000 * append_s / rounds;
  state.counters["height"] = static_cast<double>(chain.height());
}
BENCHMARK(BM_core_round_append_vs_proofs)->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(10));
}  // namespace
