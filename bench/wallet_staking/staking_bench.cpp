// A stake deposit beside transfer creation of the same ring-16 transfer to
// the same address from the same node (the anchor): the deposit builds that
// transfer and signs it once more, so it should stay within about twice it.
#include <benchmark/benchmark.h>

#include "paired.h"
#include "smoke.h"
#include "staking_chain.h"

namespace
{
using namespace stakingtest;

struct setup
{
  staking_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
  std::uint64_t amount = 0;

  setup()
  {
    node.set_fee(1);
    node.start();
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    amount = c.piece + c.piece / 2;
  }
};

setup &shared()
{
  static setup s;
  return s;
}

void BM_prepare_twem_deposit_vs_create_transactions_2(benchmark::State &state)
{
  setup &s = shared();
  wallet2 &w = s.a->wallet;
  cryptonote::tx_destination_entry dest;
  dest.amount = s.amount;
  dest.addr = s.c.alice.get_keys().m_account_address;
  try
  {
    benchmark::DoNotOptimize(w.create_transactions_2({dest}, 15, w.adjust_priority(0), {}, 0, {}, {}));
  }
  catch (const std::exception &e)
  {
    state.SkipWithError(e.what());
    return;
  }
  vorn_bench::paired(
      state, 1, [&] { benchmark::DoNotOptimize(w.prepare_twem_deposit(s.amount, 30).fee); },
      [&] {
        benchmark::DoNotOptimize(w.create_transactions_2({dest}, 15, w.adjust_priority(0), {}, 0, {}, {}).size());
      });
}
BENCHMARK(BM_prepare_twem_deposit_vs_create_transactions_2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(2));
} // namespace
