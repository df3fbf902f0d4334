// Bulletproof+ proving and verification, and the one-time table build that
// the first proof or verification of a process pays.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ringct/bulletproofs_plus.h"
#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"
#include "smoke.h"

namespace
{
std::vector<rct::BulletproofPlus> &sixteen_proofs()
{
  static std::vector<rct::BulletproofPlus> proofs = [] {
    std::vector<rct::BulletproofPlus> p;
    for (int i = 0; i < vorn_bench::real_or_smoke(16, 2); ++i)
      p.push_back(rct::bulletproof_plus_PROVE(std::vector<uint64_t>{uint64_t(i), 1000}, rct::skvGen(2)));
    return p;
  }();
  return proofs;
}

void BulletproofPlus_Prove2(benchmark::State &state)
{
  const std::vector<uint64_t> amounts{123456789, 42};
  const rct::keyV gamma = rct::skvGen(2);
  rct::bulletproof_plus_PROVE(amounts, gamma);  // tables built outside the timing
  for (auto _ : state)
    benchmark::DoNotOptimize(rct::bulletproof_plus_PROVE(amounts, gamma));
}
BENCHMARK(BulletproofPlus_Prove2)->Unit(benchmark::kMillisecond);

void BulletproofPlus_VerifyBatch16(benchmark::State &state)
{
  const auto &proofs = sixteen_proofs();
  for (auto _ : state)
    benchmark::DoNotOptimize(rct::bulletproof_plus_VERIFY(proofs));
}
BENCHMARK(BulletproofPlus_VerifyBatch16)->Unit(benchmark::kMillisecond);

// The anchor of the batch: the same 16 proofs one call each.
void BulletproofPlus_Verify16Singles(benchmark::State &state)
{
  const auto &proofs = sixteen_proofs();
  for (auto _ : state)
    for (const auto &p : proofs)
      benchmark::DoNotOptimize(rct::bulletproof_plus_VERIFY(p));
}
BENCHMARK(BulletproofPlus_Verify16Singles)->Unit(benchmark::kMillisecond);

// The module's derivation of 2048 generators and both tables, on a fresh
// state object each time (the module's own is built once per process).
void BulletproofPlus_TableBuild(benchmark::State &state)
{
  using namespace rct::bulletproof_plus_detail;
  for (auto _ : state)
  {
    auto fresh = std::make_unique<rct::generator_tables>();
    fresh->init([](rct::generator_tables &t) {
      for (std::size_t i = 0; i < rct::generator_tables::maxN; ++i)
      {
        t.Hi_p3[i] = get_exponent(rct::H, 2 * i);
        t.Gi_p3[i] = get_exponent(rct::H, 2 * i + 1);
      }
    });
    benchmark::DoNotOptimize(fresh->pippenger_HiGi_cache.get());
  }
}
BENCHMARK(BulletproofPlus_TableBuild)->Unit(benchmark::kMillisecond);
}  // namespace
