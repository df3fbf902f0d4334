// Whole-signature verification: a 16-input ring check on the compute pool
// beside the same 16 CLSAG checks on one thread, and one batched semantic
// check of 64 type-6 signatures beside 64 single-signature calls.
#include <benchmark/benchmark.h>

#include "common/threadpool.h"
#include "device/device.h"
#include "ringct/rctSigs.h"
#include "smoke.h"

namespace
{
// The real spend key of input i sits at index i % ring_size and every other ring member is a
// random key pair, so a ring needs at least one member. The input amounts add up exactly to the
// outputs, because the last input takes the remainder; with no inputs nothing would carry the
// total.
rct::rctSig make_sig(std::size_t n_in, std::size_t ring_size)
{
  const std::size_t n_out = 2;
  rct::keyV dests, keys;
  std::vector<rct::zqv_amount> outs, ins;
  rct::zqv_amount total = 0;
  for (std::size_t i = 0; i < n_out; ++i)
  {
    dests.push_back(rct::pkGen());
    keys.push_back(rct::skGen());
    outs.push_back(1000 * (i + 1));
    total += outs.back();
  }
  rct::ctkeyV inSk;
  rct::ctkeyM rings;
  std::vector<unsigned int> index;
  for (std::size_t i = 0; i < n_in; ++i)
  {
    // The total shrinks as shares are taken, so the shares fall. With 16 inputs and 3000 to spend,
    // the first is 3000 / 16 = 187, the second 2813 / 16 = 175, and the last takes what is left.
    const rct::zqv_amount share = i + 1 == n_in ? total : total / n_in;
    total -= share;
    ins.push_back(share);
    rct::ctkeyV ring(ring_size);
    for (rct::ctkey &m : ring)
      m = {rct::pkGen(), rct::pkGen()};
    rct::ctkey sk;
    // Replaces the random key in the real slot with the public half of sk.dest; the signer must
    // own exactly this member.
    rct::skpkGen(sk.dest, ring[i % ring_size].dest);
    sk.mask = rct::skGen();
    // The commitment must open to this input's share under sk.mask, or the ring proof for the slot
    // could not be made.
    ring[i % ring_size].mask = rct::commit(share, sk.mask);
    inSk.push_back(sk);
    rings.push_back(ring);
    index.push_back(static_cast<unsigned int>(i % ring_size));
  }
  rct::RCTConfig cfg;
  cfg.range_proof_type = rct::RangeProofType::padded_bulletproof;
  cfg.bp_version = 4;
  rct::ctkeyV outSk;
  // The fee argument is 0, so inputs and outputs have to balance without a remainder.
  return rct::genRctSimple(rct::skGen(), inSk, dests, ins, outs, 0, rings, keys, index, outSk, cfg,
                           hw::get_device("default"));
}

const rct::rctSig &sixteen_inputs()
{
  // Built on the first call. Both ring benchmarks fetch it before their loops, so signing is not
  // timed.
  static const rct::rctSig rv = make_sig(16, 16);
  return rv;
}

const std::vector<rct::rctSig> &sixty_four()
{
  static const std::vector<rct::rctSig> v = [] {
    std::vector<rct::rctSig> out;
    for (int i = 0; i < vorn_bench::real_or_smoke(64, 4); ++i)
      out.push_back(make_sig(1, 2));
    return out;
  }();
  return v;
}

void NonSemantics16_Pool(benchmark::State &state)
{
  const rct::rctSig &rv = sixteen_inputs();
  state.counters["threads"] = tools::threadpool::getInstanceForCompute().get_max_concurrency();
  // Wall-clock time is what counts here, since work done on pool threads does not show in the
  // calling thread's CPU time.
  for (auto _ : state)
    if (!rct::verRctNonSemanticsSimple(rv))
      state.SkipWithError("did not verify");
}
BENCHMARK(NonSemantics16_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the same message hash and the same 16 checks on the calling thread.
void NonSemantics16_OneThread(benchmark::State &state)
{
  const rct::rctSig &rv = sixteen_inputs();
  for (auto _ : state)
  {
    // Hashed inside the loop, so each iteration pays for the message as well as for the ring
    // checks.
    const rct::key message = rct::get_pre_mlsag_hash(rv, hw::get_device("default"));
    for (std::size_t i = 0; i < rv.mixRing.size(); ++i)
      if (!rct::verRctCLSAGSimple(message, rv.p.CLSAGs[i], rv.mixRing[i], rv.p.pseudoOuts[i]))
        state.SkipWithError("did not verify");
  }
}
BENCHMARK(NonSemantics16_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void Semantics64_Batch(benchmark::State &state)
{
  // The pointers refer to elements of a static const vector, so they stay valid for the whole run.
  std::vector<const rct::rctSig *> batch;
  for (const rct::rctSig &rv : sixty_four())
    batch.push_back(&rv);
  for (auto _ : state)
    if (!rct::verRctSemanticsSimple(batch))
      state.SkipWithError("did not verify");
}
BENCHMARK(Semantics64_Batch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the same 64 signatures, one call each.
void Semantics64_OneByOne(benchmark::State &state)
{
  for (auto _ : state)
    for (const rct::rctSig &rv : sixty_four())
      if (!rct::verRctSemanticsSimple(rv))
        state.SkipWithError("did not verify");
}
BENCHMARK(Semantics64_OneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
