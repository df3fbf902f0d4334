// RingCT key arithmetic beside libsodium's ed25519 multiplications on the same
// scalars and points, and CLSAG signing and verification at ring 16.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include "device/device.h"
#include "paired.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace
{
// Compares our scalar multiplications with libsodium's and times CLSAG signing and verification.
// The benchmarks take their inputs from one fixture, built on the first call of fx() and constant
// afterwards, so both libraries see the same scalar and point. Its constructor also initialises
// libsodium and makes the signature that the verification row checks. The paired rows compare the
// two results before timing and stop if they differ.
struct fixture
{
  rct::key a, P;
  // A ring of 16 with the signer at 7, one signature over it.
  rct::ctkeyV pubs;
  rct::ctkey in_sk;
  rct::key pseudo_mask, pseudo_out, message;
  rct::clsag sig;

  fixture()
  {
    // Must come before libsodium is used; a return of 1 only means it was already initialised, so
    // just negative values are fatal.
    if (sodium_init() < 0)
      abort();
    a = rct::skGen();
    P = rct::pkGen();
    pubs.resize(16);
    for (rct::ctkey &k : pubs)
      k = {rct::pkGen(), rct::pkGen()};
    // Replaces the random member at 7 with a key whose secret is known, which the signer needs.
    rct::skpkGen(in_sk.dest, pubs[7].dest);
    in_sk.mask = rct::skGen();
    pubs[7].mask = rct::commit(500, in_sk.mask);
    pseudo_mask = rct::skGen();
    // Commits to the same 500 as pubs[7] under another mask. The amounts cancel in the difference,
    // leaving a multiple of G by in_sk.mask - pseudo_mask, which CLSAG proves knowledge of;
    // unequal amounts would make the signature fail.
    pseudo_out = rct::commit(500, pseudo_mask);
    message = rct::skGen();
    sig = rct::proveRctCLSAGSimple(message, pubs, in_sk, pseudo_mask, pseudo_out, 7, hw::get_device("default"));
  }
};

const fixture &fx()
{
  static const fixture f;
  return f;
}

void ScalarmultBase_Ours(benchmark::State &state)
{
  rct::key out;
  for (auto _ : state)
  {
    rct::scalarmultBase(out, fx().a);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ScalarmultBase_Ours);

void ScalarmultBase_SodiumNoclamp(benchmark::State &state)
{
  rct::key out;
  for (auto _ : state)
  {
    // The noclamp variant uses the scalar as given; clamping would alter its bits and yield a
    // different point from ours.
    if (crypto_scalarmult_ed25519_base_noclamp(out.bytes, fx().a.bytes) != 0)
      state.SkipWithError("refused scalar");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ScalarmultBase_SodiumNoclamp);

void ScalarmultKey_Ours(benchmark::State &state)
{
  rct::key out;
  for (auto _ : state)
  {
    rct::scalarmultKey(out, fx().P, fx().a);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ScalarmultKey_Ours);

void ScalarmultKey_SodiumNoclamp(benchmark::State &state)
{
  rct::key out;
  for (auto _ : state)
  {
    // libsodium takes the scalar before the point, the reverse of scalarmultKey.
    if (crypto_scalarmult_ed25519_noclamp(out.bytes, fx().a.bytes, fx().P.bytes) != 0)
      state.SkipWithError("refused point");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ScalarmultKey_SodiumNoclamp);

// Ours and libsodium in turns on the same scalar, bytes compared first.
void ScalarmultBase_VsSodiumNoclamp(benchmark::State &state)
{
  rct::key ours, anchor;
  rct::scalarmultBase(ours, fx().a);
  if (crypto_scalarmult_ed25519_base_noclamp(anchor.bytes, fx().a.bytes) != 0 || !(ours == anchor))
  {
    state.SkipWithError("anchor differs from ours");
    return;
  }
  // With a batch of 16 the reported time covers sixteen multiplications, while ours_ns and
  // anchor_ns are per call.
  vorn_bench::paired(
      state, 16,
      [&] {
        rct::scalarmultBase(ours, fx().a);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        if (crypto_scalarmult_ed25519_base_noclamp(anchor.bytes, fx().a.bytes) != 0)
          abort();
        benchmark::DoNotOptimize(anchor);
      });
}
BENCHMARK(ScalarmultBase_VsSodiumNoclamp)->UseManualTime();

// libsodium's variable-base product also refuses points outside the prime
// subgroup, which costs it a multiplication by l; ours takes any point.
void ScalarmultKey_VsSodiumNoclamp(benchmark::State &state)
{
  rct::key ours, anchor;
  rct::scalarmultKey(ours, fx().P, fx().a);
  if (crypto_scalarmult_ed25519_noclamp(anchor.bytes, fx().a.bytes, fx().P.bytes) != 0 || !(ours == anchor))
  {
    state.SkipWithError("anchor differs from ours");
    return;
  }
  vorn_bench::paired(
      state, 16,
      [&] {
        rct::scalarmultKey(ours, fx().P, fx().a);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        if (crypto_scalarmult_ed25519_noclamp(anchor.bytes, fx().a.bytes, fx().P.bytes) != 0)
          abort();
        benchmark::DoNotOptimize(anchor);
      });
}
BENCHMARK(ScalarmultKey_VsSodiumNoclamp)->UseManualTime();

void ClsagSign16(benchmark::State &state)
{
  const fixture &f = fx();
  hw::device &dev = hw::get_device("default");
  for (auto _ : state)
  {
    // Index 7 has to name the ring member whose secrets are in in_sk, as in the fixture.
    rct::clsag sig = rct::proveRctCLSAGSimple(f.message, f.pubs, f.in_sk, f.pseudo_mask, f.pseudo_out, 7, dev);
    benchmark::DoNotOptimize(sig);
  }
}
BENCHMARK(ClsagSign16)->Unit(benchmark::kMillisecond);

void ClsagVerify16(benchmark::State &state)
{
  const fixture &f = fx();
  for (auto _ : state)
  {
    const bool ok = rct::verRctCLSAGSimple(f.message, f.sig, f.pubs, f.pseudo_out);
    if (!ok)
      state.SkipWithError("signature refused");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(ClsagVerify16)->Unit(benchmark::kMillisecond);
} // namespace
