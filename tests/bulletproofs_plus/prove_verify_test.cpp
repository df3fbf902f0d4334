/*
 * Runs the Bulletproof+ prover and verifier against each other: untouched proofs must verify alone
 * and in batches, and altered ones must not. Small builders supply masks, amounts, proofs and
 * random points, and expect_rejected ties a false verdict to one error line in the log. Bad prover
 * input is refused with an exception, while the verifier mostly answers false and throws for a
 * point it cannot decode. The last tests compare the bytes both sides hash and start proofs from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "bpp_test_helpers.h"
#include "common/log_capture.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/bulletproofs_plus_internal.h"
#include "transcript_recorder.h"

using namespace bpp_test;
using rct::BulletproofPlus;
using rct::key;
using rct::keyV;

namespace
{
rct::keyV masks(size_t n)
{
  keyV g(n);
  for (key &k : g)
    k = rct::skGen();
  return g;
}

// The values cycle through 0, the 64-bit maximum and a mixed pattern, so two or more amounts
// already cover both ends of the range.
std::vector<uint64_t> amounts(size_t n)
{
  std::vector<uint64_t> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = (i % 3 == 0) ? 0 : (i % 3 == 1) ? UINT64_MAX : 0x123456789abcdefull * (i + 1);
  return v;
}

BulletproofPlus prove(size_t n) { return rct::bulletproof_plus_PROVE(amounts(n), masks(n)); }

// Another valid point: a random multiple of G.
key other_point() { return rct::scalarmultBase(rct::skGen()); }

// The first call fails with this error line on "bulletproof_plus".
void expect_rejected(const BulletproofPlus &proof, const std::string &text)
{
  test::log_capture log("*:ERROR");
  EXPECT_FALSE(rct::bulletproof_plus_VERIFY(proof)) << text;
  EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproof_plus", text)) << text;
}
}  // namespace

TEST(bulletproof_plus, sizes_and_commitments)
{
  // Each amount takes 64 = 2^6 bits and the count is rounded up to a power of two. Three amounts
  // are treated as four, 4 * 64 = 256 = 2^8, hence 8 rounds; sixteen give 1024 = 2^10.
  const std::pair<size_t, size_t> cases[] = {{1, 6}, {2, 7}, {3, 8}, {16, 10}};
  for (const auto &c : cases)
  {
    const std::vector<uint64_t> v = amounts(c.first);
    const keyV gamma = masks(c.first);
    const BulletproofPlus proof = rct::bulletproof_plus_PROVE(v, gamma);
    ASSERT_EQ(c.first, proof.V.size());
    EXPECT_EQ(c.second, proof.L.size());
    EXPECT_EQ(c.second, proof.R.size());
    // The proof stores each commitment multiplied by 1/8, so it must be multiplied by 8 before it
    // equals the plain commitment.
    for (size_t j = 0; j < c.first; ++j)
      EXPECT_EQ(hex(rct::commit(v[j], gamma[j])), hex(rct::scalarmult8(proof.V[j]))) << j;
    EXPECT_TRUE(rct::bulletproof_plus_VERIFY(proof)) << c.first;
  }
}

TEST(bulletproof_plus, single_amount_overloads)
{
  const key gamma = rct::skGen();
  for (uint64_t v : {uint64_t(0), uint64_t(1), UINT64_MAX})
  {
    const BulletproofPlus a = rct::bulletproof_plus_PROVE(v, gamma);
    const BulletproofPlus b = rct::bulletproof_plus_PROVE(rct::d2h(v), gamma);
    // V depends on the amount and the mask alone, so both overloads must agree on it; the rest of
    // the two proofs is not compared.
    EXPECT_EQ(a.V, b.V);
    EXPECT_TRUE(rct::bulletproof_plus_VERIFY(a));
    EXPECT_TRUE(rct::bulletproof_plus_VERIFY(b));
  }
}

TEST(bulletproof_plus, batches_in_any_order)
{
  // The proofs have 6, 7, 8, 10 and 6 rounds, so one batch mixes different lengths.
  std::vector<BulletproofPlus> proofs{prove(1), prove(2), prove(3), prove(16), prove(1)};
  EXPECT_TRUE(rct::bulletproof_plus_VERIFY(proofs));
  // The fixed seed makes the shuffles repeat from run to run.
  std::mt19937 order(7);
  for (int i = 0; i < 3; ++i)
  {
    std::shuffle(proofs.begin(), proofs.end(), order);
    EXPECT_TRUE(rct::bulletproof_plus_VERIFY(proofs));
  }
  // An empty batch counts as verified.
  EXPECT_TRUE(rct::bulletproof_plus_VERIFY(std::vector<BulletproofPlus>()));

  // One bad proof spoils the batch wherever it stands.
  BulletproofPlus bad = prove(2);
  // The new scalar is reduced, so it passes the range check and the proof fails in the
  // verification equation itself.
  bad.r1 = rct::skGen();
  // With five proofs the bad one goes in at 0, 2 and 4: in front, in the middle and before the
  // last.
  for (size_t at = 0; at <= proofs.size(); at += 2)
  {
    std::vector<BulletproofPlus> mixed = proofs;
    mixed.insert(mixed.begin() + at, bad);
    EXPECT_FALSE(rct::bulletproof_plus_VERIFY(mixed)) << at;
  }
}

TEST(bulletproof_plus, every_changed_field_fails)
{
  // Three amounts give 8 rounds, so L[7] is the last round and V[2] the last commitment.
  const BulletproofPlus good = prove(3);
  ASSERT_TRUE(rct::bulletproof_plus_VERIFY(good));
  // Every replacement is a valid point or a reduced scalar. That gets it past decoding and the
  // range check, so the expected text is the one of the final equation.
  const std::vector<std::pair<const char *, std::function<void(BulletproofPlus &)>>> changes = {
      {"A", [](BulletproofPlus &p) { p.A = other_point(); }},
      {"A1", [](BulletproofPlus &p) { p.A1 = other_point(); }},
      {"B", [](BulletproofPlus &p) { p.B = other_point(); }},
      {"r1", [](BulletproofPlus &p) { p.r1 = rct::skGen(); }},
      {"s1", [](BulletproofPlus &p) { p.s1 = rct::skGen(); }},
      {"d1", [](BulletproofPlus &p) { p.d1 = rct::skGen(); }},
      {"L[0]", [](BulletproofPlus &p) { p.L[0] = other_point(); }},
      {"L[7]", [](BulletproofPlus &p) { p.L[7] = other_point(); }},
      {"R[0]", [](BulletproofPlus &p) { p.R[0] = other_point(); }},
      {"R[4]", [](BulletproofPlus &p) { p.R[4] = other_point(); }},
      {"V[2]", [](BulletproofPlus &p) { p.V[2] = other_point(); }},
  };
  for (const auto &change : changes)
  {
    BulletproofPlus p = good;
    change.second(p);
    // Names the changed field in failures reported inside expect_rejected.
    SCOPED_TRACE(change.first);
    expect_rejected(p, "Verification failure");
  }
}

TEST(bulletproof_plus, prover_refusals)
{
  const keyV one = masks(1);
  // The group order itself is the smallest scalar that is not reduced.
  key l = rct::curveOrder;
  // Two copies of l with one mask are refused for their sizes although l is out of range too, so
  // the size check comes first. 17 amounts are one more than the 16 that fill the 1024 generator
  // pairs.
  const struct
  {
    const char *text;
    std::function<void()> call;
  } cases[] = {
      {"Incompatible sizes of v and gamma", [&] { rct::bulletproof_plus_PROVE(std::vector<uint64_t>{1, 2}, one); }},
      {"Incompatible sizes of sv and gamma", [&] { rct::bulletproof_plus_PROVE(keyV{l, l}, one); }},
      {"sv is empty", [&] { rct::bulletproof_plus_PROVE(keyV(), keyV()); }},
      {"Invalid sv input", [&] { rct::bulletproof_plus_PROVE(l, one[0]); }},
      {"Invalid gamma input", [&] { rct::bulletproof_plus_PROVE(rct::d2h(5), l); }},
      {"sv/gamma are too large", [&] { rct::bulletproof_plus_PROVE(amounts(17), masks(17)); }},
  };
  for (const auto &c : cases)
  {
    test::log_capture log("*:ERROR");
    expect_refusal(c.call, c.text);
    EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproof_plus", c.text)) << c.text;
  }
  // Only the low 64 bits are proven: a reduced scalar above them gives a
  // proof that does not verify.
  key big = rct::d2h(9);
  // Byte 8 starts at bit 64, so the value is 2^64 + 9, still far below l and therefore accepted as
  // input.
  big.bytes[8] = 1;
  EXPECT_FALSE(rct::bulletproof_plus_VERIFY(rct::bulletproof_plus_PROVE(big, one[0])));
}

TEST(bulletproof_plus, verifier_refusals)
{
  const BulletproofPlus good = prove(3);
  const struct
  {
    const char *text;
    std::function<void(BulletproofPlus &)> change;
  } cases[] = {
      {"Input scalar not in range", [](BulletproofPlus &p) { p.r1 = rct::curveOrder; }},
      {"Input scalar not in range", [](BulletproofPlus &p) { p.d1 = rct::curveOrder; }},
      {"V does not have at least one element", [](BulletproofPlus &p) { p.V.clear(); }},
      {"Mismatched L and R sizes", [](BulletproofPlus &p) {
         // The two lengths must differ here; in the rows below both lists change together, so this
         // check lets them through to the next one.
         p.L.resize(6);
         p.R.resize(5);
       }},
      {"Empty proof", [](BulletproofPlus &p) {
         p.L.clear();
         p.R.clear();
       }},
      {"Proof is not the expected size", [](BulletproofPlus &p) {
         // Three commitments need exactly 8 rounds. This row leaves 7 and the next one makes 9, so
         // a proof may be neither short nor long.
         p.L.pop_back();
         p.R.pop_back();
       }},
      {"Proof is not the expected size", [](BulletproofPlus &p) {
         p.L.push_back(p.L[0]);
         p.R.push_back(p.R[0]);
       }},
  };
  for (const auto &c : cases)
  {
    BulletproofPlus p = good;
    c.change(p);
    expect_rejected(p, c.text);
  }
}

TEST(bulletproof_plus, undecodable_point_throws)
{
  BulletproofPlus p = prove(1);
  key bad{};
  // Looks for a y coordinate with no point on the curve. About half of all values have none, so
  // the loop ends after a few steps.
  for (unsigned y = 2;; ++y)
  {
    bad.bytes[0] = static_cast<unsigned char>(y);
    ge_p3 q;
    if (ge_frombytes_vartime(&q, bad.bytes) != 0)
      break;
  }
  p.L[2] = bad;
  // Unlike the refusals above, which return false, a point that does not decode makes the verifier
  // throw.
  EXPECT_THROW(rct::bulletproof_plus_VERIFY(p), std::runtime_error);
}

// 17 to 32 commitments pass the size rule with 11 rounds, which would need
// generators past the 1024 pairs the tables hold: refused before any of
// them is read.
TEST(bulletproof_plus, too_many_commitments_are_refused_within_the_tables)
{
  // These are the first and last counts that round up to 32, and 32 * 64 = 2048 = 2^11.
  for (size_t n : {17u, 32u})
  {
    BulletproofPlus p = prove(16);
    while (p.V.size() < n)
      p.V.push_back(other_point());
    // prove(16) has 10 rounds; one more entry in each list makes the 11 the size rule asks for, so
    // the refusal comes from the limit on the proof size.
    p.L.push_back(other_point());
    p.R.push_back(other_point());
    expect_rejected(p, "At least one proof is too large");
    // Alone or beside valid proofs.
    test::log_capture log("*:ERROR");
    EXPECT_FALSE(rct::bulletproof_plus_VERIFY(std::vector<BulletproofPlus>{prove(1), p}));
  }
}

TEST(bulletproof_plus, transcript_bytes)
{
  using rct::bulletproof_plus_detail::initial_transcript;
  const keyV gamma = masks(2);
  transcript_recorder::start();
  const BulletproofPlus proof = rct::bulletproof_plus_PROVE(amounts(2), gamma);
  const auto proved = transcript_recorder::stop();

  auto bytes = [](std::initializer_list<key> keys) {
    std::string s;
    for (const key &k : keys)
      s.append(reinterpret_cast<const char *>(k.bytes), 32);
    return s;
  };
  // V, then t || H(V), t || A, y alone, t || L || R per round, t || A1 || B.
  ASSERT_EQ(4u + 7u + 1u, proved.size());
  EXPECT_EQ(bytes({proof.V[0], proof.V[1]}), proved[0].input);
  EXPECT_EQ(bytes({initial_transcript, proved[0].output}), proved[1].input);
  EXPECT_EQ(bytes({proved[1].output, proof.A}), proved[2].input);
  // The challenge y is the hash output over A. It is then hashed alone, and that output becomes
  // the running value t for the rounds.
  const key y = proved[2].output;
  EXPECT_EQ(bytes({y}), proved[3].input);
  key t = proved[3].output;
  // Two amounts give 128 = 2^7, so seven rounds fill records 4 to 10 and record 11 is the last.
  // Each output feeds the next input, which binds every challenge to all that came before it.
  for (size_t j = 0; j < 7; ++j)
  {
    EXPECT_EQ(bytes({t, proof.L[j], proof.R[j]}), proved[4 + j].input) << j;
    t = proved[4 + j].output;
  }
  EXPECT_EQ(bytes({t, proof.A1, proof.B}), proved[11].input);
  // Each challenge is Keccak-256 of those bytes reduced modulo l.
  std::string lines;
  // One input per line, so the answers come back in the order of the records.
  for (const auto &r : proved)
    lines += testref::hex(r.input.data(), r.input.size()) + "\n";
  const std::vector<std::string> want = testref::run("hashes", lines);
  ASSERT_EQ(proved.size(), want.size());
  for (size_t i = 0; i < proved.size(); ++i)
    EXPECT_EQ(want[i], hex(proved[i].output)) << i;

  // The verifier walks the very same transcript.
  transcript_recorder::start();
  EXPECT_TRUE(rct::bulletproof_plus_VERIFY(proof));
  const auto verified = transcript_recorder::stop();
  // Equal counts are asserted first because the loop indexes both lists.
  ASSERT_EQ(proved.size(), verified.size());
  for (size_t i = 0; i < proved.size(); ++i)
    EXPECT_EQ(proved[i].input, verified[i].input) << i;
}

TEST(bulletproof_plus, first_calls_from_many_threads_build_the_tables_once)
{
  using rct::bulletproof_plus_detail::tables;
  std::vector<const void *> caches(8);
  // Each thread writes its own element, so no lock is needed. The flags are int because
  // vector<bool> packs several into one word, and writes to neighbours would then race.
  std::vector<int> ok(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      const BulletproofPlus p = rct::bulletproof_plus_PROVE(uint64_t(i), rct::skGen());
      caches[i] = tables.pippenger_HiGi_cache.get();
      ok[i] = rct::bulletproof_plus_VERIFY(p);
    });
  for (auto &t : threads)
    t.join();
  for (size_t i = 0; i < 8; ++i)
  {
    // One shared address means that all threads saw the same cache and none replaced it.
    EXPECT_EQ(caches[0], caches[i]);
    EXPECT_TRUE(ok[i]);
  }
  EXPECT_TRUE(tables.init_done);
}
