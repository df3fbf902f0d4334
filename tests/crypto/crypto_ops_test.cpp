/*
 * Checks the scalar, group and field routines against two references: libsodium, called in the
 * same process, and a model reached through testref::run. Points and scalars travel as 32-byte
 * little-endian strings; the small helpers decode them, call one routine and encode the result, so
 * that different internal forms can be compared. The model tests write one text line per case and
 * match the answers by index, so inputs and results must be collected in the same order. The
 * random tests seed their own generator with a fixed number, so a failing case comes back on the
 * next run. The static sodium_ready object must exist before a test calls libsodium.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <string>
#include <vector>

#include "ops_helpers.h"
#include "pyref.h"

using namespace testops;

namespace
{
// Set up during static initialisation, before main starts the tests. An exception thrown here
// cannot be caught by a test and ends the program, so no comparison runs on an uninitialised
// library.
struct SodiumInit
{
  SodiumInit()
  {
    if (sodium_init() < 0)
      throw std::runtime_error("sodium_init failed");
  }
} sodium_ready;

std::string hexs(const bytes32 &b) { return testref::hex(b.data(), b.size()); }

// Adds two encoded points. ge_add wants its second operand in cached form, hence the conversion of
// b; the p1p1 result is encoded directly.
bytes32 add_points(const bytes32 &a, const bytes32 &b)
{
  ge_p3 pa = decode(a), pb = decode(b);
  ge_cached cb;
  ge_p3_to_cached(&cb, &pb);
  ge_p1p1 t;
  ge_add(&t, &pa, &cb);
  return encode(t);
}

// Multiplies by the scalar bytes as given. Callers pass l itself to strip the prime-order part of
// a point; reducing mod l first would turn that into 0 times the point and lose any torsion.
bytes32 ct_mult(const bytes32 &s, const bytes32 &pt)
{
  ge_p3 p = decode(pt);
  ge_p2 r;
  ge_scalarmult(&r, s.data(), &p);
  return encode(r);
}

// Edge scalars: 0, 1, l - 1, l, l + 1, 2^255 - 1 and 2^256 - 1.
std::vector<bytes32> edge_scalars()
{
  // The lowest byte of l is 0xed, so changing byte 0 alone gives l - 1 (0xec) and l + 1 (0xee)
  // with no borrow or carry into byte 1.
  bytes32 l = group_order(), lm1 = l, lp1 = l, top{}, all;
  lm1[0] -= 1;
  lp1[0] += 1;
  top.fill(0xff);
  // Byte 31 is the most significant one; 0x7f there clears bit 255 and makes the value 2^255 - 1.
  top[31] = 0x7f;
  all.fill(0xff);
  bytes32 one{};
  one[0] = 1;
  // The order matters: CanonicalCheckAndZeroTest picks its values and expected results by
  // position.
  return {bytes32{}, one, lm1, l, lp1, top, all};
}
} // namespace

TEST(Scalar, ArithmeticMatchesSodiumOnReducedInputs)
{
  // The outside library's add and sub wrap at 2^256 before reducing, so it is
  // the reference only for reduced inputs; the integer model covers the rest.
  std::mt19937_64 rng(1);
  std::vector<bytes32> values = {bytes32{}, bytes32{1}};
  bytes32 lm1 = group_order();
  lm1[0] -= 1;
  values.push_back(lm1);
  // With 0, 1 and l - 1 this makes 33 values, and the loops below take all 33 * 33 = 1089 ordered
  // pairs. Among them are the wraps (l - 1) + 1 = 0 and 0 - 1 = l - 1, and each value paired with
  // itself.
  for (int i = 0; i < 30; ++i)
    values.push_back(random_scalar(rng));
  for (const auto &a : values)
    for (const auto &b : values)
    {
      unsigned char ours[32], want[32];
      sc_add(ours, a.data(), b.data());
      crypto_core_ed25519_scalar_add(want, a.data(), b.data());
      EXPECT_EQ(testref::hex(ours, 32), testref::hex(want, 32)) << "add";
      sc_sub(ours, a.data(), b.data());
      crypto_core_ed25519_scalar_sub(want, a.data(), b.data());
      EXPECT_EQ(testref::hex(ours, 32), testref::hex(want, 32)) << "sub";
      sc_mul(ours, a.data(), b.data());
      crypto_core_ed25519_scalar_mul(want, a.data(), b.data());
      EXPECT_EQ(testref::hex(ours, 32), testref::hex(want, 32)) << "mul";
    }
}

TEST(Scalar, AnyThirtyTwoByteInputsMatchTheIntegerModel)
{
  std::mt19937_64 rng(11);
  std::vector<bytes32> values = edge_scalars();
  for (int i = 0; i < 25; ++i)
    values.push_back(random32(rng));
  std::string input;
  struct op
  {
    const char *name;
    // One signature for all operations lets the table hold plain function pointers, to which
    // lambdas without captures convert. Operations with fewer operands leave the others unnamed.
    void (*fn)(unsigned char *, const bytes32 &, const bytes32 &, const bytes32 &);
  };
  const op ops[] = {
      {"add", [](unsigned char *s, const bytes32 &a, const bytes32 &b, const bytes32 &) { sc_add(s, a.data(), b.data()); }},
      {"sub", [](unsigned char *s, const bytes32 &a, const bytes32 &b, const bytes32 &) { sc_sub(s, a.data(), b.data()); }},
      {"mul", [](unsigned char *s, const bytes32 &a, const bytes32 &b, const bytes32 &) { sc_mul(s, a.data(), b.data()); }},
      {"muladd", [](unsigned char *s, const bytes32 &a, const bytes32 &b, const bytes32 &c) { sc_muladd(s, a.data(), b.data(), c.data()); }},
      {"mulsub", [](unsigned char *s, const bytes32 &a, const bytes32 &b, const bytes32 &c) { sc_mulsub(s, a.data(), b.data(), c.data()); }},
      {"reduce", [](unsigned char *s, const bytes32 &a, const bytes32 &, const bytes32 &) { memcpy(s, a.data(), 32); sc_reduce32(s); }},
  };
  std::vector<std::string> ours;
  // There are 7 + 25 = 32 values. The index j takes 11 of them (0, 3, ... 30), which gives 352
  // triples and, with six operations, 2112 lines for the model. The third operand wraps around: i
  // = 30 and j = 6 give index 36 % 32 = 4, which is l + 1.
  for (size_t i = 0; i < values.size(); ++i)
    for (size_t j = 0; j < values.size(); j += 3)
    {
      const bytes32 &a = values[i], &b = values[j], &c = values[(i + j) % values.size()];
      for (const auto &o : ops)
      {
        unsigned char s[32];
        o.fn(s, a, b, c);
        ours.push_back(testref::hex(s, 32));
        // All three operands are written even for operations that ignore some, so each line has
        // the same four fields. Adding the line right after the result keeps both lists in step.
        input += std::string(o.name) + " " + hexs(a) + " " + hexs(b) + " " + hexs(c) + "\n";
      }
    }
  const auto ref = testref::run("scalar", input);
  // Must stop the test on a mismatch: the loop below indexes ref by the positions of ours.
  ASSERT_EQ(ref.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], ref[i]) << i;
}

TEST(Scalar, WideReductionAndFusedFormsMatchSodium)
{
  std::mt19937_64 rng(2);
  for (int i = 0; i < 200; ++i)
  {
    unsigned char wide[64], ours[64], want[32];
    // The first three rounds use fixed patterns, all 0xff, all 0 and all 0x80; from the fourth on
    // each byte is the low byte of a fresh random number.
    for (auto &x : wide)
      x = static_cast<unsigned char>(i < 3 ? (i == 0 ? 0xff : i == 1 ? 0 : 0x80) : rng());
    // sc_reduce works in place on 64 bytes and leaves its result in the first 32, so it gets a
    // copy and libsodium still sees the untouched input.
    memcpy(ours, wide, 64);
    sc_reduce(ours);
    crypto_core_ed25519_scalar_reduce(want, wide);
    EXPECT_EQ(testref::hex(ours, 32), testref::hex(want, 32));

    const bytes32 a = random32(rng), b = random32(rng), c = random32(rng);
    unsigned char ab[32], fused[32], expect[32];
    crypto_core_ed25519_scalar_mul(ab, a.data(), b.data());
    sc_muladd(fused, a.data(), b.data(), c.data());
    crypto_core_ed25519_scalar_add(expect, ab, c.data());
    EXPECT_EQ(testref::hex(fused, 32), testref::hex(expect, 32)) << "muladd";
    // The product is the part taken away: sc_mulsub gives c - a b, which is why c comes first in
    // the subtraction below.
    sc_mulsub(fused, a.data(), b.data(), c.data());
    crypto_core_ed25519_scalar_sub(expect, c.data(), ab);
    EXPECT_EQ(testref::hex(fused, 32), testref::hex(expect, 32)) << "mulsub";
  }
}

TEST(Scalar, OutputMayAliasAnInput)
{
  std::mt19937_64 rng(3);
  const bytes32 a = random32(rng), b = random32(rng), c = random32(rng);
  unsigned char want[32], s[32];
  // The reference result is written to a buffer of its own; the calls below repeat it with the
  // output placed over c and then over a. They match only if an input is fully read before the
  // output overwrites it.
  sc_muladd(want, a.data(), b.data(), c.data());
  memcpy(s, c.data(), 32);
  sc_muladd(s, a.data(), b.data(), s);
  EXPECT_EQ(0, memcmp(s, want, 32));
  memcpy(s, a.data(), 32);
  sc_muladd(s, s, b.data(), c.data());
  EXPECT_EQ(0, memcmp(s, want, 32));
}

TEST(Scalar, CanonicalCheckAndZeroTest)
{
  const auto e = edge_scalars(); // 0, 1, l-1, l, l+1, 2^255-1, 2^256-1
  // 0 means the value is below l, -1 that it is not; l itself already counts as too large.
  const int expected[] = {0, 0, 0, -1, -1, -1, -1};
  for (size_t i = 0; i < e.size(); ++i)
    EXPECT_EQ(sc_check(e[i].data()), expected[i]) << i;
  // Only the most significant differing word decides.
  bytes32 below = group_order();
  // The top byte of l is 0x10, so 0x0f makes the number smaller than l although its byte 0, 0xff,
  // is above the 0xed of l. A comparison led by the low word would refuse it.
  below[31] = 0x0f;
  below[0] = 0xff;
  EXPECT_EQ(sc_check(below.data()), 0);

  EXPECT_EQ(sc_isnonzero(e[0].data()), 0);
  EXPECT_EQ(sc_isnonzero(e[3].data()), 1); // l itself, although it reduces to 0
  bytes32 l = group_order();
  sc_reduce32(l.data());
  EXPECT_EQ(sc_isnonzero(l.data()), 0);

  unsigned char r[32];
  // (l - 1) + 1 is l, which must come out as 0 and not as the bytes of l.
  sc_add(r, e[2].data(), e[1].data());
  EXPECT_EQ(sc_isnonzero(r), 0);
  // 0 - 1 must wrap to l - 1, the entry at index 2.
  sc_sub(r, e[0].data(), e[1].data());
  EXPECT_EQ(testref::hex(r, 32), hexs(e[2]));
  // r still holds l - 1 here, so the check below fails unless sc_0 really clears it.
  sc_0(r);
  EXPECT_EQ(sc_isnonzero(r), 0);
}

TEST(Group, BaseMultMatchesSodium)
{
  std::mt19937_64 rng(4);
  for (int i = 0; i < 60; ++i)
  {
    bytes32 s = random_scalar(rng);
    // The scalar 1 gives the base point itself, the simplest product.
    if (i == 0)
      s = bytes32{1};
    unsigned char want[32];
    // The noclamp variant is needed because the ordinary one changes bits of the scalar first and
    // would compute another product.
    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(want, s.data()), 0);
    EXPECT_EQ(hexs(base_mult(s)), testref::hex(want, 32));
  }
  // Scalars with bit 254 set but below 2^255 use the top digit fully.
  bytes32 big;
  big.fill(0xff);
  big[31] = 0x7f;
  unsigned char reduced[32];
  memcpy(reduced, big.data(), 32);
  sc_reduce32(reduced);
  bytes32 red;
  memcpy(red.data(), reduced, 32);
  // The base point has order l, so 2^255 - 1 and its remainder mod l must give the same point.
  EXPECT_EQ(hexs(base_mult(big)), hexs(base_mult(red)));
}

TEST(Group, VariableMultAndAdditionMatchSodium)
{
  std::mt19937_64 rng(5);
  for (int i = 0; i < 30; ++i)
  {
    // Multiples of the base point lie in the prime-order subgroup; libsodium's variable-base
    // product refuses points outside it.
    const bytes32 P = base_mult(random_scalar(rng)), Q = base_mult(random_scalar(rng));
    const bytes32 s = random_scalar(rng);
    unsigned char want[32];
    ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(want, s.data(), P.data()), 0);
    EXPECT_EQ(hexs(ct_mult(s, P)), testref::hex(want, 32));

    // The same product through the variant that returns full p3 coordinates. The decoded pp is
    // used again for the subtraction below.
    ge_p3 pp = decode(P), r3;
    ge_scalarmult_p3(&r3, s.data(), &pp);
    EXPECT_EQ(hexs(encode(r3)), testref::hex(want, 32));

    ASSERT_EQ(crypto_core_ed25519_add(want, P.data(), Q.data()), 0);
    EXPECT_EQ(hexs(add_points(P, Q)), testref::hex(want, 32));
    ASSERT_EQ(crypto_core_ed25519_sub(want, P.data(), Q.data()), 0);
    ge_p3 pq = decode(Q);
    ge_cached cq;
    ge_p3_to_cached(&cq, &pq);
    ge_p1p1 t;
    ge_sub(&t, &pp, &cq);
    EXPECT_EQ(hexs(encode(t)), testref::hex(want, 32));
  }
}

TEST(Group, MultiScalarFormsAgreeWithSeparateProducts)
{
  std::mt19937_64 rng(6);
  for (int i = 0; i < 12; ++i)
  {
    const bytes32 a = random_scalar(rng), b = random_scalar(rng), c = random_scalar(rng);
    const bytes32 A = base_mult(random_scalar(rng)), B = base_mult(random_scalar(rng)),
                  C = base_mult(random_scalar(rng));
    ge_p3 pa = decode(A), pb = decode(B), pc = decode(C);
    ge_dsmp ta, tb, tc;
    // Each table belongs to one point and is filled once; the forms below take either the table or
    // the plain point, and both must lead to the same sum.
    ge_dsm_precomp(ta, &pa);
    ge_dsm_precomp(tb, &pb);
    ge_dsm_precomp(tc, &pc);

    // The expected sums are put together from single products and plain additions, so they do not
    // depend on the combined routines under test.
    const bytes32 aA = ct_mult(a, A), bB = ct_mult(b, B), cC = ct_mult(c, C), bG = base_mult(b), aG = base_mult(a);
    ge_p2 r2;
    ge_p3 r3;
    // Here the first scalar goes with the point and the second with the base point: a A + b G.
    ge_double_scalarmult_base_vartime(&r2, a.data(), &pa, b.data());
    EXPECT_EQ(encode(r2), add_points(aA, bG));
    ge_double_scalarmult_base_vartime_p3(&r3, a.data(), &pa, b.data());
    EXPECT_EQ(encode(r3), add_points(aA, bG));
    ge_double_scalarmult_precomp_vartime(&r2, a.data(), &pa, b.data(), tb);
    EXPECT_EQ(encode(r2), add_points(aA, bB));
    ge_double_scalarmult_precomp_vartime2(&r2, a.data(), ta, b.data(), tb);
    EXPECT_EQ(encode(r2), add_points(aA, bB));
    ge_double_scalarmult_precomp_vartime2_p3(&r3, a.data(), ta, b.data(), tb);
    EXPECT_EQ(encode(r3), add_points(aA, bB));
    // The order differs from the double form: the first scalar now belongs to the base point,
    // giving a G + b B + c C, and no table is passed for G.
    ge_triple_scalarmult_base_vartime(&r2, a.data(), b.data(), tb, c.data(), tc);
    EXPECT_EQ(encode(r2), add_points(add_points(aG, bB), cC));
    ge_triple_scalarmult_precomp_vartime(&r2, a.data(), ta, b.data(), tb, c.data(), tc);
    EXPECT_EQ(encode(r2), add_points(add_points(aA, bB), cC));
  }
}

TEST(Group, ZeroScalarsGiveTheIdentityInEveryForm)
{
  const bytes32 zero{}, A = base_mult(bytes32{7});
  ge_p3 pa = decode(A), r3;
  ge_dsmp ta;
  ge_dsm_precomp(ta, &pa);
  ge_p2 r2;
  ge_double_scalarmult_base_vartime(&r2, zero.data(), &pa, zero.data());
  EXPECT_EQ(encode(r2), identity());
  ge_double_scalarmult_base_vartime_p3(&r3, zero.data(), &pa, zero.data());
  // Tests the p3 result in its own coordinates, without encoding it first.
  EXPECT_EQ(ge_p3_is_point_at_infinity_vartime(&r3), 1);
  ge_double_scalarmult_precomp_vartime(&r2, zero.data(), &pa, zero.data(), ta);
  EXPECT_EQ(encode(r2), identity());
  ge_double_scalarmult_precomp_vartime2(&r2, zero.data(), ta, zero.data(), ta);
  EXPECT_EQ(encode(r2), identity());
  ge_double_scalarmult_precomp_vartime2_p3(&r3, zero.data(), ta, zero.data(), ta);
  EXPECT_EQ(encode(r3), identity());
  ge_triple_scalarmult_base_vartime(&r2, zero.data(), zero.data(), ta, zero.data(), ta);
  EXPECT_EQ(encode(r2), identity());
  ge_triple_scalarmult_precomp_vartime(&r2, zero.data(), ta, zero.data(), ta, zero.data(), ta);
  EXPECT_EQ(encode(r2), identity());

  EXPECT_EQ(ct_mult(zero, A), identity());
  EXPECT_EQ(ct_mult(group_order(), base_mult(bytes32{1})), identity());
  // The low byte of p is 0xed, so these bytes are p - 1, that is y = -1. The point (0, -1) has
  // order 2: eight times it is the identity, once is not.
  bytes32 minus_one_y = from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  EXPECT_EQ(ct_mult(bytes32{8}, minus_one_y), identity());
  EXPECT_NE(ct_mult(bytes32{1}, minus_one_y), identity());
}

TEST(Group, IdentityTest)
{
  ge_p3 p;
  ge_p3_0(&p);
  EXPECT_EQ(ge_p3_is_point_at_infinity_vartime(&p), 1);
  // Any non-zero common Z.
  fe seven = {7};
  fe_copy(p.Y, seven);
  fe_copy(p.Z, seven);
  EXPECT_EQ(ge_p3_is_point_at_infinity_vartime(&p), 1);
  // X is still 0 and Y equals Z, so a test for just those two conditions would wrongly report the
  // identity. Y and Z must also be non-zero.
  fe_0(p.Y);
  fe_0(p.Z);
  EXPECT_EQ(ge_p3_is_point_at_infinity_vartime(&p), 0); // 0/0
  const bytes32 minus_one_y = from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // X is 0 here too, but Y is -Z, so X = 0 alone is not enough.
  p = decode(minus_one_y);
  EXPECT_EQ(ge_p3_is_point_at_infinity_vartime(&p), 0);
}

TEST(Group, DecodingAgreesWithTheRfcModel)
{
  std::mt19937_64 rng(7);
  std::vector<bytes32> encs;
  encs.push_back(identity());
  bytes32 id_neg = identity();
  // Bit 255 of an encoding holds the sign of x, and the lower 255 bits hold y.
  id_neg[31] |= 0x80;
  encs.push_back(id_neg);                                                                   // x = 0 with sign bit
  encs.push_back(from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")); // (0, -1)
  encs.push_back(from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"));
  encs.push_back(bytes32{});                                                                 // y = 0, order 4
  // The 19 values from p (low byte 0xed) to 2^255 - 1 (0xff) are the non-canonical forms of y = 0
  // to 18; with both signs they make 38 encodings.
  for (int v = 0xed; v <= 0xff; ++v)                                                         // y from p up
    for (int sign : {0, 0x80})
    {
      bytes32 b;
      b.fill(0xff);
      b[0] = static_cast<unsigned char>(v);
      b[31] = static_cast<unsigned char>(0x7f | sign);
      encs.push_back(b);
    }
  bytes32 pm1 = from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  pm1[0] = 0xec;
  encs.push_back(pm1);
  // Small-order points: l times a hash point leaves its torsion part.
  for (int i = 0; i < 16; ++i)
  {
    ge_p2 h;
    ge_fromfe_frombytes_vartime(&h, random32(rng).data());
    // The order of the full group is 8 l, so what remains after multiplying by l has an order
    // dividing 8.
    const bytes32 torsion = ct_mult(group_order(), encode(h));
    encs.push_back(torsion);
    bytes32 flipped = torsion;
    // Changing the sign bit gives the negative of the point, or, where x is 0, an encoding with a
    // sign that zero cannot have.
    flipped[31] ^= 0x80;
    encs.push_back(flipped);
  }
  for (int i = 0; i < 200; ++i)
    encs.push_back(random32(rng));
  for (int i = 0; i < 20; ++i)
    encs.push_back(base_mult(random_scalar(rng)));

  std::string input;
  for (const auto &e : encs)
    input += hexs(e) + "\n";
  const auto ref = testref::run("decode", input);
  ASSERT_EQ(ref.size(), encs.size());
  int accepted = 0;
  for (size_t i = 0; i < encs.size(); ++i)
  {
    ge_p3 p;
    const int rc = ge_frombytes_vartime(&p, encs[i].data());
    if (ref[i] == "refused")
      EXPECT_EQ(rc, -1) << hexs(encs[i]);
    else
    {
      ++accepted;
      // Stops here on a refusal, since p is read below and would hold no decoded point.
      ASSERT_EQ(rc, 0) << hexs(encs[i]);
      EXPECT_EQ(hexs(encode(p)), ref[i]);
      unsigned char t[32];
      fe x_times_y;
      // T is compared with X Y without regard to Z, so this also relies on the decoder leaving Z =
      // 1.
      fe_mul(x_times_y, p.X, p.Y);
      fe_tobytes(t, p.T);
      unsigned char t2[32];
      fe_tobytes(t2, x_times_y);
      EXPECT_EQ(0, memcmp(t, t2, 32));
    }
  }
  // Keeps the accepting branch from going untested: the 20 multiples of the base point are not
  // enough by themselves to pass.
  EXPECT_GT(accepted, 20);
}

TEST(Group, HashToPointMatchesModelAndLandsInTheSubgroupTimesEight)
{
  std::mt19937_64 rng(8);
  // The checks at the end read the answers at index 0 and 2, so the zero input must stay first and
  // p third.
  std::vector<bytes32> inputs = {bytes32{}};
  bytes32 all;
  all.fill(0xff);
  inputs.push_back(all);
  bytes32 p = from_hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  inputs.push_back(p);
  bytes32 top{};
  // Only bit 255 is set. 2^255 is 19 mod p, so this input tells apart a reading that counts the
  // bit from one that drops it; the model's answer decides.
  top[31] = 0x80;
  inputs.push_back(top);
  for (int i = 0; i < 120; ++i)
    inputs.push_back(random32(rng));
  std::string text;
  for (const auto &in : inputs)
    text += hexs(in) + "\n";
  const auto ref = testref::run("hash_to_point", text);
  ASSERT_EQ(ref.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i)
  {
    ge_p2 r;
    ge_fromfe_frombytes_vartime(&r, inputs[i].data());
    const bytes32 enc = encode(r);
    EXPECT_EQ(hexs(enc), ref[i]) << hexs(inputs[i]);
    ge_p3 back;
    EXPECT_EQ(ge_frombytes_vartime(&back, enc.data()), 0);

    ge_p1p1 t;
    ge_mul8(&t, &r);
    const bytes32 eight = encode(t);
    // l times the point being the identity shows that the factor 8 removed the whole torsion part.
    EXPECT_EQ(ct_mult(group_order(), eight), identity());
    // Beyond the inputs equal to 0 mod p, eight times the point is a valid
    // prime-order point for the outside library too.
    if (eight != identity())
    {
      EXPECT_EQ(crypto_core_ed25519_is_valid_point(eight.data()), 1) << hexs(inputs[i]);
    }
  }
  // 32 zero bytes give (0, -1), which times eight is the identity.
  EXPECT_EQ(ref[0], "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // Inputs equal mod p give the same point.
  EXPECT_EQ(ref[2], ref[0]);
  ge_p2 z;
  ge_fromfe_frombytes_vartime(&z, bytes32{}.data());
  ge_p1p1 t;
  ge_mul8(&t, &z);
  EXPECT_EQ(encode(t), identity());
}

TEST(Field, InvertAndEncodingAreCanonical)
{
  std::mt19937_64 rng(9);
  for (int i = 0; i < 50; ++i)
  {
    bytes32 b = random32(rng);
    b[31] &= 0x7f;
    fe f, inv, prod;
    fe_frombytes(f, b.data());
    // Zero has no inverse, so the product below could not be 1.
    if (!fe_isnonzero(f))
      continue;
    fe_invert(inv, f);
    fe_mul(prod, f, inv);
    unsigned char s[32];
    fe_tobytes(s, prod);
    EXPECT_EQ(testref::hex(s, 32), hexs(bytes32{1}));
  }
  // p itself encodes as zero; p + 1 as one.
  bytes32 p = from_hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  fe f;
  fe_frombytes(f, p.data());
  EXPECT_EQ(fe_isnonzero(f), 0);
  // Byte 0 goes from 0xed to 0xee, which makes p + 1 without a carry. The two loads at the end
  // read the same bytes in little-endian order: ee ff ff becomes 0xffffee.
  p[0] = 0xee;
  fe_frombytes(f, p.data());
  unsigned char s[32];
  fe_tobytes(s, f);
  EXPECT_EQ(testref::hex(s, 32), hexs(bytes32{1}));
  EXPECT_EQ(load_3(p.data()), 0xffffeeu);
  EXPECT_EQ(load_4(p.data()), 0xffffffeeu);
}
