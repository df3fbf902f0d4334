// Multi-exponentiation per term, beside the same sum from N single libsodium
// multiplications and additions on the same scalars and points.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <vector>

#include "ringct/multiexp/generator_tables.h"
#include "smoke.h"

namespace
{
// Bounds the term count of each benchmark here: they take the first n entries of a list this long,
// so a larger argument would read past its end.
constexpr std::size_t max_terms = 2048;

// Index i of terms, scalars and points describes the same term, so a change to one list has to be
// made in all three.
struct fixture
{
  rct::generator_tables tables;
  std::vector<rct::MultiexpData> terms;   // the interleaved generators first
  std::vector<rct::key> scalars, points;  // the same terms, encoded
  fixture()
  {
    // libsodium returns 1 when it is already initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
      abort();
    tables.init([](rct::generator_tables &t) {
      // Random multiples of the base point lie in the prime-order subgroup, which libsodium's
      // multiplication demands of its input points.
      for (std::size_t i = 0; i < rct::generator_tables::maxN; ++i)
      {
        unsigned char s[32];
        crypto_core_ed25519_scalar_random(s);
        ge_scalarmult_base(&t.Gi_p3[i], s);
        crypto_core_ed25519_scalar_random(s);
        ge_scalarmult_base(&t.Hi_p3[i], s);
      }
    });
    // Half the maximum is asked for because each index gives two terms, one from Gi_p3 and one
    // from Hi_p3. Their order must be kept: a cached run relies on its first n terms matching the
    // tables.
    terms = tables.interleaved(max_terms / 2);
    for (rct::MultiexpData &t : terms)
    {
      crypto_core_ed25519_scalar_random(t.scalar.bytes);
      scalars.push_back(t.scalar);
      rct::key p;
      // libsodium takes points as 32 encoded bytes, so they are encoded here once, outside the
      // timed loops.
      ge_p3_tobytes(p.bytes, &t.point);
      points.push_back(p);
    }
  }
};

fixture &fx()
{
  static fixture f;
  return f;
}

void per_term(benchmark::State &state, std::size_t n)
{
  // The rate is n times the iterations over the elapsed time, and kInvert turns it into seconds
  // per term. An iteration of 800 microseconds over 16 terms reports 50 microseconds.
  state.counters["per_term"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Range arg: number of terms; second arg: 1 when the generator tables serve them.
void Multiexp_Ours(benchmark::State &state)
{
  const std::size_t n = std::size_t(state.range(0));
  const bool cached = state.range(1) != 0;
  // Copying the prefix also forces the fixture to be built before timing starts.
  const std::vector<rct::MultiexpData> data(fx().terms.begin(), fx().terms.begin() + n);
  for (auto _ : state)
    benchmark::DoNotOptimize(fx().tables.multiexp(data, cached ? n : 0));
  per_term(state, n);
}
BENCHMARK(Multiexp_Ours)
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({128, 0})
    ->Args({232, 1})
    ->Args({256, 0})
    ->Args({1024, 0})
    ->Args({2048, 1});

void Multiexp_SodiumSingles(benchmark::State &state)
{
  const std::size_t n = std::size_t(state.range(0));
  unsigned char sum[32], product[32];
  for (auto _ : state)
  {
    // The first product starts the sum, so no identity point has to be encoded. A failure would
    // leave sum without a usable value, hence the abort.
    if (crypto_scalarmult_ed25519_noclamp(sum, fx().scalars[0].bytes, fx().points[0].bytes) != 0)
      abort();
    for (std::size_t i = 1; i < n; ++i)
    {
      if (crypto_scalarmult_ed25519_noclamp(product, fx().scalars[i].bytes, fx().points[i].bytes) == 0)
        crypto_core_ed25519_add(sum, sum, product);
    }
    benchmark::DoNotOptimize(sum);
  }
  per_term(state, n);
}
BENCHMARK(Multiexp_SodiumSingles)->ArgsProduct({vorn_bench::sizes({16, 64, 128, 232, 256, 1024, 2048})});

void Straus_Uncached(benchmark::State &state)
{
  const std::size_t n = std::size_t(state.range(0));
  const std::vector<rct::MultiexpData> data(fx().terms.begin(), fx().terms.begin() + n);
  for (auto _ : state)
    benchmark::DoNotOptimize(rct::straus(data));
  per_term(state, n);
}
// Both sizes are also run by Pippenger_Uncached and, without tables, by Multiexp_Ours, so the
// three can be compared directly.
BENCHMARK(Straus_Uncached)->Arg(64)->Arg(256);

void Pippenger_Uncached(benchmark::State &state)
{
  const std::size_t n = std::size_t(state.range(0));
  const std::vector<rct::MultiexpData> data(fx().terms.begin(), fx().terms.begin() + n);
  for (auto _ : state)
    benchmark::DoNotOptimize(rct::pippenger(data));
  per_term(state, n);
}
BENCHMARK(Pippenger_Uncached)->Arg(64)->Arg(256)->Arg(2048);
}  // namespace
