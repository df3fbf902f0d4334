// Bulletproof proving of two amounts, and batch verification of 16 proofs
// beside its anchor: the same 16 proofs verified one call each, in the same
// process on the same records.
#include <benchmark/benchmark.h>

#include "ringct/bulletproofs.h"
#include "ringct/rctOps.h"
#include "smoke.h"

namespace
{
struct fixture
{
  std::vector<std::uint64_t> amounts{1000000, 2500000};
  rct::keyV gamma{rct::skGen(), rct::skGen()};
  std::vector<rct::Bulletproof> proofs;

  fixture()
  {
    for (int i = 0; i < vorn_bench::real_or_smoke(16, 2); ++i)
      proofs.push_back(rct::bulletproof_PROVE(amounts, gamma));
  }
};

const fixture &fx()
{
  static const fixture f;
  return f;
}

void Bulletproof_Prove2(benchmark::State &state)
{
  const fixture &f = fx();
  for (auto _ : state)
  {
    rct::Bulletproof proof = rct::bulletproof_PROVE(f.amounts, f.gamma);
    benchmark::DoNotOptimize(proof);
  }
}
BENCHMARK(Bulletproof_Prove2)->Unit(benchmark::kMillisecond);

void Bulletproof_VerifyBatch16(benchmark::State &state)
{
  const fixture &f = fx();
  for (auto _ : state)
  {
    const bool ok = rct::bulletproof_VERIFY(f.proofs);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(Bulletproof_VerifyBatch16)->Unit(benchmark::kMillisecond);

// Anchor: the same proofs, one verification each.
void Bulletproof_Verify16Singles(benchmark::State &state)
{
  const fixture &f = fx();
  for (auto _ : state)
  {
    bool ok = true;
    for (const rct::Bulletproof &p : f.proofs)
      ok = rct::bulletproof_VERIFY(p) && ok;
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(Bulletproof_Verify16Singles)->Unit(benchmark::kMillisecond);
}  // namespace
