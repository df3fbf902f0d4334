// Borromean range proofs: proofs of the extreme amounts, every tamper, the
// texts of undecodable points, and the nonces wiped however signing ends.
#include <algorithm>
#include <limits>

#include "common/log_capture.h"
#include "device/wipe_seam.h"
#include "legacy_test.h"

using namespace legacytest;

namespace
{
constexpr rct::zqv_amount max_amount = std::numeric_limits<rct::zqv_amount>::max();

struct proved
{
  rct::key C, mask;
  rct::rangeSig sig;
};

proved prove(rct::zqv_amount amount)
{
  proved p;
  p.sig = rct::proveRange(p.C, p.mask, amount);
  return p;
}

// Keys with known secrets for a bare Borromean signature: ring i opens at
// member indices[i].
struct rings
{
  rct::key64 x, P1, P2;
  rct::bits64 indices;
};

rings make_rings()
{
  rings r;
  for (std::size_t i = 0; i < 64; ++i)
  {
    r.indices[i] = (i * 7 + 3) % 5 < 2 ? 1 : 0;
    r.x[i] = rct::skGen();
    if (r.indices[i])
    {
      r.P1[i] = rct::pkGen();
      r.P2[i] = rct::scalarmultBase(r.x[i]);
    }
    else
    {
      r.P1[i] = rct::scalarmultBase(r.x[i]);
      r.P2[i] = rct::pkGen();
    }
  }
  return r;
}

void to_points(const rct::key64 keys, ge_p3 points[64])
{
  for (std::size_t i = 0; i < 64; ++i)
    ASSERT_EQ(0, ge_frombytes_vartime(&points[i], keys[i].bytes));
}
}  // namespace

TEST(borromean, proofs_of_zero_and_the_largest_amount_verify)
{
  for (const rct::zqv_amount amount : {rct::zqv_amount(0), rct::zqv_amount(1), rct::zqv_amount(123456789), max_amount})
  {
    const proved p = prove(amount);
    EXPECT_TRUE(rct::verRange(p.C, p.sig)) << amount;
    EXPECT_EQ(rct::commit(amount, p.mask), p.C) << amount;
    rct::key sum = rct::I;
    for (const rct::key &Ci : p.sig.Ci)
      sum = rct::addKeys(sum, Ci);
    EXPECT_EQ(p.C, sum);
  }
}

// Bit i of the amount decides which member of ring i opens: Ci for 0,
// Ci - 2^i H for 1.
TEST(borromean, bit_commitments_open_at_the_amount_bits)
{
  for (const rct::zqv_amount amount : {rct::zqv_amount(0), max_amount})
  {
    const proved p = prove(amount);
    rct::key64 CiH;
    for (std::size_t i = 0; i < 64; ++i)
      rct::subKeys(CiH[i], p.sig.Ci[i], rct::H2[i]);
    EXPECT_TRUE(rct::verifyBorromean(p.sig.asig, p.sig.Ci, CiH));
    // The same signature over the members the other way round fails.
    EXPECT_FALSE(rct::verifyBorromean(p.sig.asig, CiH, p.sig.Ci));
  }
}

TEST(borromean, a_different_commitment_fails_silently)
{
  const proved p = prove(1000);
  test::log_capture log("*:DEBUG");
  EXPECT_FALSE(rct::verRange(rct::commit(1001, p.mask), p.sig));
  EXPECT_EQ(0u, log.count(el::Level::Error, "verify", "point conv failed"));
}

TEST(borromean, an_undecodable_bit_commitment_fails_with_a_line_on_verify)
{
  proved p = prove(1000);
  p.sig.Ci[17] = no_point();
  test::log_capture log("*:ERROR");
  EXPECT_FALSE(rct::verRange(p.C, p.sig));
  EXPECT_EQ(1u, log.count(el::Level::Error, "verify", "point conv failed"));
  EXPECT_EQ(0u, log.count(el::Level::Error, "ringct", "point conv failed"));
}

TEST(borromean, every_tamper_fails)
{
  const proved good = prove(0xdeadbeefcafe);
  const struct
  {
    const char *what;
    std::function<void(rct::rangeSig &)> spoil;
  } cases[] = {
      {"s0[0]", [](rct::rangeSig &s) { s.asig.s0[0].bytes[0] ^= 1; }},
      {"s0[63]", [](rct::rangeSig &s) { s.asig.s0[63].bytes[5] ^= 0x10; }},
      {"s1[0]", [](rct::rangeSig &s) { s.asig.s1[0].bytes[0] ^= 1; }},
      {"s1[40]", [](rct::rangeSig &s) { s.asig.s1[40].bytes[31] ^= 1; }},
      {"ee", [](rct::rangeSig &s) { s.asig.ee.bytes[3] ^= 4; }},
      {"swap Ci", [](rct::rangeSig &s) { std::swap(s.Ci[2], s.Ci[9]); }},
  };
  for (const auto &c : cases)
  {
    rct::rangeSig sig = good.sig;
    c.spoil(sig);
    EXPECT_FALSE(rct::verRange(good.C, sig)) << c.what;
  }
  EXPECT_TRUE(rct::verRange(good.C, good.sig));
}

TEST(borromean, points_and_key_forms_agree)
{
  const rings r = make_rings();
  const rct::boroSig bb = rct::genBorromean(r.x, r.P1, r.P2, r.indices);
  ge_p3 P1[64], P2[64];
  to_points(r.P1, P1);
  to_points(r.P2, P2);
  EXPECT_TRUE(rct::verifyBorromean(bb, P1, P2));
  EXPECT_TRUE(rct::verifyBorromean(bb, r.P1, r.P2));

  rct::key64 P2_bad;
  std::copy(std::begin(r.P2), std::end(r.P2), std::begin(P2_bad));
  P2_bad[30] = no_point();
  test::log_capture log("*:ERROR");
  EXPECT_FALSE(rct::verifyBorromean(bb, r.P1, P2_bad));
  EXPECT_EQ(1u, log.count(el::Level::Error, "verify", "point conv failed"));
}

// For a ring opened at member 0, s0 = alpha - x ee, so alpha is known after
// the fact and the wiped block can be recognised.
TEST(borromean, nonces_wiped_on_return)
{
  rings r = make_rings();
  std::fill(std::begin(r.indices), std::end(r.indices), 0);
  for (std::size_t i = 0; i < 64; ++i)
    r.P1[i] = rct::scalarmultBase(r.x[i]);
  wipe_seam::start();
  const rct::boroSig bb = rct::genBorromean(r.x, r.P1, r.P2, r.indices);
  const std::vector<std::string> seen = wipe_seam::stop();
  rct::key64 alpha;
  for (std::size_t i = 0; i < 64; ++i)
    sc_muladd(alpha[i].bytes, r.x[i].bytes, bb.ee.bytes, bb.s0[i].bytes);
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), bytes_of(alpha, 64)));
}

TEST(borromean, nonces_wiped_when_signing_throws)
{
  rings r = make_rings();
  std::fill(std::begin(r.indices), std::end(r.indices), 0);
  r.P2[10] = no_point();
  wipe_seam::start();
  EXPECT_THROW(rct::genBorromean(r.x, r.P1, r.P2, r.indices), std::runtime_error);
  const std::vector<std::string> seen = wipe_seam::stop();
  const auto nonces = std::find_if(seen.begin(), seen.end(),
                                   [](const std::string &block) { return block.size() == 64 * sizeof(rct::key); });
  ASSERT_NE(seen.end(), nonces);
  // The nonces drawn before the failure were there to wipe.
  for (std::size_t i = 0; i <= 10; ++i)
    EXPECT_NE(std::string(32, '\0'), nonces->substr(32 * i, 32)) << i;
}

// Any non-zero index opens the second member, in both passes alike.
TEST(borromean, any_nonzero_index_means_the_second_member)
{
  rings r = make_rings();
  for (std::size_t i = 0; i < 64; ++i)
    if (r.indices[i])
      r.indices[i] = 7;
  const rct::boroSig bb = rct::genBorromean(r.x, r.P1, r.P2, r.indices);
  EXPECT_TRUE(rct::verifyBorromean(bb, r.P1, r.P2));
}
