// The module's vector helpers, constants and inversion.
#include "bp_test.h"
#include "common/log_capture.h"

using namespace bptest;
namespace bp = rct::bulletproof_detail;

namespace
{
const rct::key one = scalar(1);

// Product modulo the group order, the reference for powers, inverses and scaled exponents below.
rct::key mul(const rct::key &a, const rct::key &b)
{
  rct::key r;
  sc_mul(r.bytes, a.bytes, b.bytes);
  return r;
}

// Computes 0 - a modulo the group order, so the result is again a reduced scalar.
rct::key neg(const rct::key &a)
{
  rct::key r;
  sc_sub(r.bytes, rct::Z.bytes, a.bytes);
  return r;
}

rct::key encode(const ge_p3 &p)
{
  rct::key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}

// EXPECT_EQ cannot stop a function that returns a value, so a failed decoding is only recorded and
// p is still returned. The callers here pass encodings made by pkGen.
ge_p3 decode(const rct::key &k)
{
  ge_p3 p;
  EXPECT_EQ(0, ge_frombytes_vartime(&p, k.bytes));
  return p;
}
}  // namespace

TEST(bulletproof_helpers, vector_powers)
{
  const rct::key x = rct::skGen();
  // Zero powers give an empty vector, and the first entry is x to the power 0, so three powers are
  // 1, x and x * x.
  EXPECT_TRUE(bp::vector_powers(x, 0).empty());
  EXPECT_EQ(rct::keyV{one}, bp::vector_powers(x, 1));
  EXPECT_EQ((rct::keyV{one, x, mul(x, x)}), bp::vector_powers(x, 3));
}

TEST(bulletproof_helpers, inner_product)
{
  const rct::keyV none;
  EXPECT_EQ(rct::Z, bp::inner_product(none, none));
  // 1 * 3 + 2 * 4 = 11.
  EXPECT_EQ(scalar(11), bp::inner_product(rct::keyV{scalar(1), scalar(2)}, rct::keyV{scalar(3), scalar(4)}));

  test::log_capture log("*:ERROR");
  const rct::keyV a{one}, b{one, one};
  // Both spans view b, with lengths 1 and 2, so the mismatch is between the spans and not the
  // vectors behind them.
  EXPECT_EQ("Incompatible sizes of a and b", thrown_text([&] {
              bp::inner_product(bp::slice(b, 0, 1), bp::slice(b, 0, 2));
            }));
  // Counted before the hadamard and vector_add refusals below, which throw the same text.
  EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproofs", "Incompatible sizes of a and b"));
  EXPECT_EQ("Incompatible sizes of a and b", thrown_text([&] { bp::hadamard(a, b); }));
  EXPECT_EQ("Incompatible sizes of a and b", thrown_text([&] { bp::vector_add(a, b); }));
}

TEST(bulletproof_helpers, element_wise_products_and_sums)
{
  const rct::keyV a{scalar(2), scalar(3)}, b{scalar(5), scalar(7)};
  EXPECT_EQ((rct::keyV{scalar(10), scalar(21)}), bp::hadamard(a, b));
  EXPECT_EQ((rct::keyV{scalar(7), scalar(10)}), bp::vector_add(a, b));
  EXPECT_EQ((rct::keyV{scalar(8), scalar(12)}), bp::vector_scalar(a, scalar(4)));
  // The slice from 1 to 2 holds only the 3, so the result is the single product 12.
  EXPECT_EQ(rct::keyV{scalar(12)}, bp::vector_scalar(bp::slice(a, 1, 2), scalar(4)));
}

TEST(bulletproof_helpers, slice_bounds)
{
  const rct::keyV a{scalar(1), scalar(2), scalar(3)};
  const struct
  {
    // The range is half-open. With three elements, start 3 is refused for its start index although
    // start equals stop as well, which fixes the order of the checks. An empty range such as 0,0
    // is an error and not an empty span, and stop may reach 3 but not 4.
    std::size_t start, stop;
    const char *text;
  } cases[] = {
      {3, 3, "Invalid start index"},
      {0, 0, "Invalid start/stop indices"},
      {2, 1, "Invalid start/stop indices"},
      {1, 4, "Invalid stop index"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.text, thrown_text([&] { bp::slice(a, c.start, c.stop); })) << c.start << "," << c.stop;

  const hoxa::span<const rct::key> all = bp::slice(a, 0, a.size());
  // The same data pointer shows that slice returns a view without copying, so the vector must
  // outlive the span.
  EXPECT_EQ(a.data(), all.data());
  EXPECT_EQ(3u, all.size());
  EXPECT_EQ(scalar(2), bp::slice(a, 1, 2)[0]);
}

TEST(bulletproof_helpers, invert_matches_python)
{
  EXPECT_EQ(one, bp::invert(one));
  // Zero goes through the chain to zero, without a word.
  test::log_capture log("*:ERROR");
  EXPECT_EQ(rct::Z, bp::invert(rct::Z));

  // Fixed values sit beside six random ones. MINUS_ONE is its own inverse, and INV_EIGHT must lead
  // back to 8, which is checked again after the loop.
  rct::keyV xs{scalar(2), scalar(3), bp::MINUS_ONE, rct::INV_EIGHT};
  for (int i = 0; i < 6; ++i)
    xs.push_back(rct::skGen());
  std::string args;
  for (const rct::key &x : xs)
    args += " " + hex(x);
  const std::vector<std::string> expected = testref::run("invert" + args);
  ASSERT_EQ(xs.size(), expected.size());
  for (std::size_t i = 0; i < xs.size(); ++i)
  {
    const rct::key inv = bp::invert(xs[i]);
    EXPECT_EQ(expected[i], hex(inv));
    // A second check that does not rely on Python: the inverse times its input must be one.
    EXPECT_EQ(one, mul(inv, xs[i]));
  }
  EXPECT_EQ(rct::EIGHT, bp::invert(rct::INV_EIGHT));
}

TEST(bulletproof_helpers, module_constants)
{
  // The sum 1 + 2 + ... + 2^63 is 2^64 - 1, which in little-endian order is eight ff bytes
  // followed by zeros.
  EXPECT_EQ("ffffffffffffffff000000000000000000000000000000000000000000000000", hex(bp::ip12));
  ASSERT_EQ(64u, bp::twoN.size());
  EXPECT_EQ(one, bp::twoN[0]);
  // 2^63 has only the top bit of byte 7 set, hence the 80 in eighth place.
  EXPECT_EQ("0000000000000080000000000000000000000000000000000000000000000000", hex(bp::twoN[63]));
  for (std::size_t i = 0; i < 64; ++i)
    EXPECT_EQ(scalar(uint64_t(1) << i), bp::twoN[i]) << i;
  EXPECT_EQ(rct::keyV(64, one), bp::oneN);
  EXPECT_EQ(scalar(2), bp::TWO);
  EXPECT_EQ(neg(one), bp::MINUS_ONE);
  EXPECT_EQ(neg(rct::INV_EIGHT), bp::MINUS_INV_EIGHT);
  // Minus one is the group order less one. The fixed text guards against neg and the module
  // sharing the same mistake.
  EXPECT_EQ("ecd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", hex(bp::MINUS_ONE));
  EXPECT_EQ("74a4197af07d0bf705c2da252b5c0b0d0000000000000000000000000000000a", hex(bp::MINUS_INV_EIGHT));
}

TEST(bulletproof_helpers, hadamard_fold)
{
  const rct::key a = rct::skGen(), b = rct::skGen();
  const rct::key P = rct::pkGen(), Q = rct::pkGen();

  std::vector<ge_p3> v{decode(P), decode(Q)};
  // Folding works in place and halves the vector: two points P, Q become the single point a * P +
  // b * Q.
  bp::hadamard_fold(v, nullptr, a, b);
  ASSERT_EQ(1u, v.size());
  EXPECT_EQ(rct::addKeys(rct::scalarmultKey(P, a), rct::scalarmultKey(Q, b)), encode(v[0]));

  // With a scale, each point's factor is first multiplied by the scale entry at the same position,
  // giving a * scale[0] for P and b * scale[1] for Q.
  const rct::keyV scale{rct::skGen(), rct::skGen()};
  v = {decode(P), decode(Q)};
  bp::hadamard_fold(v, &scale, a, b);
  EXPECT_EQ(rct::addKeys(rct::scalarmultKey(P, mul(a, scale[0])), rct::scalarmultKey(Q, mul(b, scale[1]))),
            encode(v[0]));

  std::vector<ge_p3> odd{decode(P), decode(Q), decode(P)};
  EXPECT_EQ("Vector size should be even", thrown_text([&] { bp::hadamard_fold(odd, nullptr, a, b); }));
  // Zero is even, so an empty vector passes the size check and stays empty.
  std::vector<ge_p3> empty;
  bp::hadamard_fold(empty, nullptr, a, b);
  EXPECT_TRUE(empty.empty());
}

TEST(bulletproof_helpers, vector_exponent_sums_the_generators)
{
  bp::init_exponents();
  const rct::generator_tables &t = bp::tables();
  const rct::keyV a{rct::skGen(), rct::skGen(), rct::skGen()}, b{rct::skGen(), rct::skGen(), rct::skGen()};
  // Starts from the identity, the neutral element of point addition. The scalars of a go with
  // Gi_p3 and those of b with Hi_p3; swapping the two would give another sum.
  rct::key expected = rct::I;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    expected = rct::addKeys(expected, rct::scalarmultKey(encode(t.Gi_p3[i]), a[i]));
    expected = rct::addKeys(expected, rct::scalarmultKey(encode(t.Hi_p3[i]), b[i]));
  }
  EXPECT_EQ(expected, bp::vector_exponent(a, b));

  EXPECT_EQ("Incompatible sizes of a and b", thrown_text([&] { bp::vector_exponent(a, rct::keyV(2)); }));
  // 1025 is one more than maxN. The two vectors have equal lengths, so the first size check passes
  // and the limit is what refuses them.
  const rct::keyV big(1025, one);
  EXPECT_EQ("Incompatible sizes of a and maxN", thrown_text([&] { bp::vector_exponent(big, big); }));
}

// With the Straus table swapped for one over identity points, a sum that goes
// through Straus comes out as the identity; one through Pippenger is unchanged.
TEST(bulletproof_helpers, straus_up_to_116_pairs_then_pippenger)
{
  bp::init_exponents();
  // A non-const reference, because the test replaces the cache inside the shared tables.
  rct::generator_tables &t = bp::tables();
  std::vector<rct::MultiexpData> identities(rct::generator_tables::straus_terms);
  for (rct::MultiexpData &d : identities)
    ge_p3_0(&d.point);
  // Kept so that the real cache can be put back below. Without that, later sums through Straus in
  // this process would be wrong.
  const auto straus_cache = t.straus_HiGi_cache;

  const rct::keyV ones116(116, one), ones117(117, one);
  // Both honest sums are taken before the swap, so they come from the real tables.
  const rct::key honest116 = bp::vector_exponent(ones116, ones116);
  const rct::key honest117 = bp::vector_exponent(ones117, ones117);

  t.straus_HiGi_cache = rct::straus_init_cache(identities, 0);
  EXPECT_EQ(rct::I, bp::vector_exponent(ones116, ones116));
  EXPECT_EQ(honest117, bp::vector_exponent(ones117, ones117));
  t.straus_HiGi_cache = straus_cache;

  // If the honest sum were the identity itself, the check under the swapped table would prove
  // nothing.
  EXPECT_NE(rct::I, honest116);
  EXPECT_EQ(honest116, bp::vector_exponent(ones116, ones116));
}

TEST(bulletproof_helpers, cross_vector_exponent8_checks)
{
  const std::vector<ge_p3> P(4, decode(rct::pkGen()));
  const rct::keyV s(4, one), scale(6, one);
  const rct::key extra = one;
  const struct
  {
    // Each of the first four cases gives one offset of 2 with size 3, so the range would end at 5
    // in a vector of 4. In the last case the ranges fit and only the scale is wrong: six entries
    // for size 2, whereas the next test passes two entries for size 1.
    std::size_t size, Ao, Bo, ao, bo;
    const rct::keyV *scale;
    const char *text;
  } cases[] = {
      {3, 2, 0, 0, 0, nullptr, "Incompatible size for A"},
      {3, 0, 2, 0, 0, nullptr, "Incompatible size for B"},
      {3, 0, 0, 2, 0, nullptr, "Incompatible size for a"},
      {3, 0, 0, 0, 2, nullptr, "Incompatible size for b"},
      {2, 0, 0, 0, 0, &scale, "Incompatible size for scale"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.text, thrown_text([&] {
                bp::cross_vector_exponent8(c.size, P, c.Ao, P, c.Bo, s, c.ao, s, c.bo, c.scale, &extra);
              }));

  // The vectors really hold 1025 entries, so the range checks pass and the size limit is reached.
  const std::vector<ge_p3> big_points(1025, P[0]);
  const rct::keyV big(1025, one);
  EXPECT_EQ("size is too large", thrown_text([&] {
              bp::cross_vector_exponent8(1025, big_points, 0, big_points, 0, big, 0, big, 0, nullptr, &extra);
            }));
}

TEST(bulletproof_helpers, cross_vector_exponent8_is_an_eighth)
{
  const rct::key A0 = rct::pkGen(), B0 = rct::pkGen(), B1 = rct::pkGen();
  const std::vector<ge_p3> A{decode(A0)}, B{decode(B0), decode(B1)};
  const rct::keyV a{rct::skGen()}, b{rct::skGen(), rct::skGen()}, scale{rct::skGen(), rct::skGen()};
  const rct::key extra = rct::skGen();
  // Bo = 1, so the scale entry of B[1] applies.
  rct::key expected = rct::addKeys(rct::scalarmultKey(A0, a[0]), rct::scalarmultKey(B1, mul(b[1], scale[1])));
  expected = rct::addKeys(expected, rct::scalarmultH(extra));
  const rct::key got = bp::cross_vector_exponent8(1, A, 0, B, 1, a, 0, b, 1, &scale, &extra);
  // The function returns the sum already multiplied by 1/8. Multiplying by 8 brings it back to the
  // plain sum of the two scaled points and extra * H.
  EXPECT_EQ(expected, rct::scalarmult8(got));
}
