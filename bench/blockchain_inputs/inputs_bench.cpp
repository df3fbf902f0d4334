// The input check of a 2-in type-6 transfer (rings of 16) beside the ring
// signature verification alone, which is most of its work; and the same
// check answered by the verification cache. The verification spreads its
// inputs over the compute pool: the CPU column is the whole process's.
// A miss needs an empty cache, so a new chain object each time; its first
// reads cost more than a warm object's. The hit is the whole check but the
// verification, so hit beside the anchor is the steady overhead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "blockchain_inputs/inputs_env.h"
#include "ringct/rctSigs.h"

namespace
{
using inputstest::inputs_env;

struct bench_chain
{
  bench_chain() : env(inputs_env::get())
  {
    inputstest::started_node::copy(env.at_100, dir);
    restart();
  }
  // A new chain object over the same store: its verification cache is empty.
  void restart()
  {
    node.reset();
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(cryptonote::TESTNET))
      throw std::runtime_error("chain object did not start");
  }
  const inputs_env &env;
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

bench_chain &shared()
{
  static bench_chain chain;
  return chain;
}

// What comes before each timed check, the same for the check and its
// anchor: a new chain object (an empty verification cache), one check of
// another transfer to map the store's pages into its view, and a pause for
// the proof-of-work seed it starts in the background.
void fresh_chain(benchmark::State &state, bench_chain &c)
{
  state.PauseTiming();
  c.restart();
  cryptonote::transaction other = c.env.two_in_other;
  cryptonote::tx_verification_context warm{};
  c.node->chain.check_tx_inputs(other, warm);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state.ResumeTiming();
}

void check_tx_inputs_miss(benchmark::State &state)
{
  bench_chain &c = shared();
  cryptonote::transaction tx = c.env.two_in;
  for (auto _ : state)
  {
    fresh_chain(state, c);
    cryptonote::tx_verification_context tvc{};
    if (!c.node->chain.check_tx_inputs(tx, tvc))
      state.SkipWithError("the transfer was refused");
  }
}
BENCHMARK(check_tx_inputs_miss)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime()->UseRealTime();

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

// The anchor: the same signatures, already expanded, verified alone after
// the same preparation.
void verRctNonSemanticsSimple_alone(benchmark::State &state)
{
  bench_chain &c = shared();
  cryptonote::transaction tx = c.env.two_in;
  cryptonote::tx_verification_context tvc{};
  c.restart();
  if (!c.node->chain.check_tx_inputs(tx, tvc))
    state.SkipWithError("the transfer was refused");
  for (auto _ : state)
  {
    fresh_chain(state, c);
    if (!rct::verRctNonSemanticsSimple(tx.rct_signatures))
      state.SkipWithError("the signatures failed");
  }
}
BENCHMARK(verRctNonSemanticsSimple_alone)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
