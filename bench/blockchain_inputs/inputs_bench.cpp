// The input check of a 2-in type-6 transfer (rings of 16) beside the ring
// signature verification alone, which is most of its work; and the same
// check answered by the verification cache. The verification spreads its
// inputs over the compute pool: the CPU column is the whole process's.
//
// A miss is a transfer the chain object has not verified yet: sixteen
// transfers of the same two outputs over the same rings, each checked once
// by a chain object that has already run (its store pages mapped, its
// compute pool awake, its proof-of-work seed made). A new chain object
// for each miss would time its first reads and its start-up work instead,
// which a node pays once. The hit is the whole check but the verification,
// so hit beside the anchor is the steady overhead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "blockchain_inputs/inputs_env.h"
#include "ringct/rctSigs.h"
#include "smoke.h"

namespace
{
using inputstest::inputs_env;

const std::size_t miss_count = vorn_bench::real_or_smoke<std::size_t>(16, 2);

struct bench_chain
{
  bench_chain() : env(inputs_env::get())
  {
    inputstest::started_node::copy(env.at_100, dir);
    const std::uint64_t mined = env.builder.block_at(3).blk.miner_tx.vout[0].amount;
    std::vector<std::uint64_t> decoys;
    for (std::uint64_t h = 7; h <= 21; ++h)
      decoys.push_back(env.global_index({h, 0, 0}));
    // Distinct transfers (each has its own transaction key) over the rings
    // of `two_in`, and each one's signatures expanded by another chain
    // object for the anchor.
    inputstest::started_node expander(env.at_100);
    for (std::size_t i = 0; i < miss_count; ++i)
    {
      misses.push_back(inputstest::spend_with_rings(env.builder, env.alice.get_keys(), {{3, 0, 0}, env.paid_to_alice},
                                                    decoys, testnode::throwaway_address(), mined / 100));
      cryptonote::transaction expanded = misses.back();
      cryptonote::tx_verification_context tvc{};
      if (!expander.chain().check_tx_inputs(expanded, tvc))
        throw std::runtime_error("a transfer was refused");
      anchors.push_back(expanded.rct_signatures);
    }
    restart();
  }
  // A new chain object over the same store, run until it is warm: a check
  // of `two_in` reads the same ring members and wakes the compute pool, and
  // the pause lets the proof-of-work seed it starts in the background end.
  void restart()
  {
    node.reset();
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(cryptonote::TESTNET))
      throw std::runtime_error("chain object did not start");
    cryptonote::transaction warm = env.two_in;
    cryptonote::tx_verification_context tvc{};
    if (!node->chain.check_tx_inputs(warm, tvc))
      throw std::runtime_error("the transfer was refused");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    next_miss = 0;
  }
  const inputs_env &env;
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  std::vector<cryptonote::transaction> misses;
  std::vector<rct::rctSig> anchors;
  std::size_t next_miss = 0;
};

bench_chain &shared()
{
  static bench_chain chain;
  return chain;
}

// Each turn checks a transfer the object has not seen and then verifies the
// same transfer's expanded signatures alone; "overhead_pct" is the check's
// time over the verification's, less 100 %.
void check_tx_inputs_miss(benchmark::State &state)
{
  using clock = std::chrono::steady_clock;
  bench_chain &c = shared();
  double ours = 0, anchor = 0;
  for (auto _ : state)
  {
    if (c.next_miss == miss_count)
    {
      state.PauseTiming();
      c.restart();
      state.ResumeTiming();
    }
    const std::size_t i = c.next_miss++;
    cryptonote::transaction tx = c.misses[i];
    cryptonote::tx_verification_context tvc{};
    // Turns alternate which goes first, so that neither always finds the
    // compute pool just woken.
    bool passed = false, verified = false;
    double t_ours = 0, t_anchor = 0;
    const auto time = [](auto &&f, double &seconds) {
      const auto a = clock::now();
      const bool ok = f();
      seconds = std::chrono::duration<double>(clock::now() - a).count();
      return ok;
    };
    const auto check = [&] { return c.node->chain.check_tx_inputs(tx, tvc); };
    const auto verify = [&] { return rct::verRctNonSemanticsSimple(c.anchors[i]); };
    if (i % 2 == 0)
    {
      passed = time(check, t_ours);
      verified = time(verify, t_anchor);
    }
    else
    {
      verified = time(verify, t_anchor);
      passed = time(check, t_ours);
    }
    if (!passed || !verified)
      state.SkipWithError("the transfer was refused");
    ours += t_ours;
    anchor += t_anchor;
    state.SetIterationTime(t_ours);
  }
  state.counters["overhead_pct"] = anchor > 0 ? (ours / anchor - 1) * 100 : 0;
  const double calls = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = calls > 0 ? ours * 1e3 / calls : 0;
  state.counters["anchor_ms"] = calls > 0 ? anchor * 1e3 / calls : 0;
}
BENCHMARK(check_tx_inputs_miss)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(vorn_bench::iterations(8 * miss_count));

void check_tx_inputs_hit(benchmark::State &state)
{
  bench_chain &c = shared();
  cryptonote::transaction tx = c.env.two_in;
  cryptonote::tx_verification_context tvc{};
  if (!c.node->chain.check_tx_inputs(tx, tvc))
    state.SkipWithError("the transfer was refused");
  for (auto _ : state)
  {
    if (!c.node->chain.check_tx_inputs(tx, tvc))
      state.SkipWithError("the transfer was refused");
  }
}
BENCHMARK(check_tx_inputs_hit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The anchor alone, on the same expanded signatures.
void verRctNonSemanticsSimple_alone(benchmark::State &state)
{
  bench_chain &c = shared();
  std::size_t i = 0;
  for (auto _ : state)
  {
    if (!rct::verRctNonSemanticsSimple(c.anchors[i++ % miss_count]))
      state.SkipWithError("the signatures failed");
  }
}
BENCHMARK(verRctNonSemanticsSimple_alone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
