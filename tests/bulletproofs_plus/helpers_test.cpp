// The module's constants, generators and vector helpers.
#include <gtest/gtest.h>

#include <vector>

#include "bpp_test_helpers.h"
#include "common/log_capture.h"
#include "common/varint_data.h"
#include "ringct/bulletproofs_plus_internal.h"

using namespace bpp_test;
using namespace rct::bulletproof_plus_detail;
using rct::key;
using rct::keyV;

// First in the program, so a fresh process sees the tables before any
// proof or verification has built them.
TEST(bulletproof_plus_helpers, tables_are_built_by_the_first_use)
{
  // The empty-cache checks hold only while nothing has used the module. If an earlier test in the
  // same process built the tables, they are skipped and just the state after init_exponents() is
  // checked.
  if (!tables.init_done)
  {
    EXPECT_FALSE(tables.straus_HiGi_cache);
    EXPECT_FALSE(tables.pippenger_HiGi_cache);
  }
  init_exponents();
  EXPECT_TRUE(tables.init_done);
  EXPECT_TRUE(tables.straus_HiGi_cache);
  EXPECT_TRUE(tables.pippenger_HiGi_cache);
}

TEST(bulletproof_plus_helpers, varint_data)
{
  // Seven bits go into each byte, lowest group first, with the top bit set on every byte but the
  // last. 128 has seven zero low bits and then a 1, hence 80 01; UINT64_MAX fills nine groups and
  // leaves one bit, hence nine ff and 01.
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "00"}, {1, "01"}, {127, "7f"}, {128, "8001"}, {2047, "ff0f"}, {16383, "ff7f"}, {16384, "808001"},
      {UINT64_MAX, "ffffffffffffffffff01"}};
  for (const auto &c : cases)
  {
    const std::string bytes = tools::get_varint_data(c.first);
    EXPECT_EQ(c.second, testref::hex(bytes.data(), bytes.size())) << c.first;
  }
}

TEST(bulletproof_plus_helpers, constants)
{
  init_exponents();
  // Scalars are little-endian, so 2^64 - 1 shows as eight ff bytes followed by 24 zero bytes,
  // which are the 48 digits.
  EXPECT_EQ("ffffffffffffffff" + std::string(48, '0'), hex(TWO_SIXTY_FOUR_MINUS_ONE));
  // l - 1 and l - 1/8 are the negatives of 1 and 1/8.
  EXPECT_EQ(ZERO, add(MINUS_ONE, ONE));
  EXPECT_EQ(ZERO, add(MINUS_INV_EIGHT, rct::INV_EIGHT));
  EXPECT_EQ(ONE, mul(rct::INV_EIGHT, rct::EIGHT));
  EXPECT_EQ("ecd3f55c1a631258d69cf7a2def9de14" + std::string(30, '0') + "10", hex(MINUS_ONE));
  EXPECT_EQ("74a4197af07d0bf705c2da252b5c0b0d" + std::string(30, '0') + "0a", hex(MINUS_INV_EIGHT));
}

TEST(bulletproof_plus_helpers, generators_and_transcript_match_outside_reference)
{
  init_exponents();
  // Indices 0 and 1023 are the ends of the 1024 pairs. Pair i takes generator 2i for Hi and 2i + 1
  // for Gi, so pair 64 asks the reference for 128 and 129.
  const size_t pairs[] = {0, 1, 63, 64, 1023};
  std::string args = "generators";
  for (size_t i : pairs)
    args += " " + std::to_string(2 * i) + " " + std::to_string(2 * i + 1);
  const std::vector<std::string> want = testref::run(args);
  ASSERT_EQ(2 * std::size(pairs), want.size());
  for (size_t n = 0; n < std::size(pairs); ++n)
  {
    EXPECT_EQ(want[2 * n], hex(encode(tables.Hi_p3[pairs[n]]))) << "Hi " << pairs[n];
    EXPECT_EQ(want[2 * n + 1], hex(encode(tables.Gi_p3[pairs[n]]))) << "Gi " << pairs[n];
  }
  EXPECT_EQ(testref::run("transcript").at(0), hex(initial_transcript));
  EXPECT_EQ(232u, tables.straus_HiGi_cache->size);
  // 1024 pairs of two points each make 2048.
  EXPECT_EQ(2048u, tables.pippenger_HiGi_cache->size);
}

TEST(bulletproof_plus_helpers, weighted_inner_product)
{
  const key y = rct::skGen();
  const keyV none;
  // An empty input gives zero. The weights start at y and not at 1: term i is a[i] * b[i] *
  // y^(i+1), so a single 1 * 1 gives y and the second term carries y * y.
  EXPECT_EQ(ZERO, weighted_inner_product(none, hoxa::span<const key>(), y));
  const keyV one{ONE};
  EXPECT_EQ(y, weighted_inner_product(one, hoxa::span<const key>(one.data(), 1), y));
  const keyV a{rct::skGen(), rct::skGen()}, b{rct::skGen(), rct::skGen()};
  const key want = add(mul(mul(a[0], b[0]), y), mul(mul(a[1], b[1]), mul(y, y)));
  EXPECT_EQ(want, weighted_inner_product(a, hoxa::span<const key>(b.data(), 2), y));
  expect_refusal([&] { weighted_inner_product(a, hoxa::span<const key>(b.data(), 1), y); },
                 "Incompatible sizes of a and b");
}

TEST(bulletproof_plus_helpers, inversion)
{
  EXPECT_EQ(ONE, invert(ONE));
  for (int i = 0; i < 8; ++i)
  {
    const key x = rct::skGen();
    EXPECT_EQ(ONE, mul(invert(x), x));
  }
  // l - 1 is the largest reduced scalar and its own inverse, because (-1) * (-1) = 1.
  EXPECT_EQ(ONE, mul(invert(MINUS_ONE), MINUS_ONE));
  expect_refusal([] { invert(ZERO); }, "Cannot invert zero!");

  const keyV x{TWO, rct::d2h(3), rct::d2h(4)};
  const keyV inv = invert(x);
  ASSERT_EQ(3u, inv.size());
  // The batch form must agree with the single form element by element and in the same order.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(invert(x[i]), inv[i]);
  EXPECT_TRUE(invert(keyV()).empty());
  // One zero anywhere refuses the whole batch; the good neighbours get no partial result.
  expect_refusal([] { invert(keyV{TWO, ZERO, ONE}); }, "Cannot invert zero!");
}

TEST(bulletproof_plus_helpers, slices)
{
  const keyV a{ONE, TWO, MINUS_ONE};
  // The range is half-open: start must lie below the size, stop may equal it, and start must be
  // below stop. {3, 3} breaks two of these rules and gets the start text, so the start check comes
  // first.
  const struct
  {
    size_t start, stop;
    const char *text;
  } refusals[] = {{3, 3, "Invalid start index"},
                  {0, 4, "Invalid stop index"},
                  {0, 0, "Invalid start/stop indices"},
                  {2, 1, "Invalid start/stop indices"}};
  for (const auto &r : refusals)
    expect_refusal([&] { slice(a, r.start, r.stop); }, r.text);
  // In an empty vector no start index is valid, so even 0, 0 is refused for its start.
  expect_refusal([] { slice(keyV(), 0, 0); }, "Invalid start index");
  const auto all = slice(a, 0, 3);
  EXPECT_EQ(3u, all.size());
  // The same address shows that a slice is a view and not a copy, so the vector must outlive it.
  EXPECT_EQ(&a[0], all.data());
  const auto tail = slice(a, 1, 3);
  EXPECT_EQ(2u, tail.size());
  EXPECT_EQ(TWO, tail[0]);
}

TEST(bulletproof_plus_helpers, vector_operations)
{
  const keyV a{ONE, TWO}, b{TWO, MINUS_ONE};
  const keyV sum = vector_add(a, b);
  EXPECT_EQ(rct::d2h(3), sum[0]);
  // 2 + (l - 1) is l + 1, which reduces to 1.
  EXPECT_EQ(ONE, sum[1]);
  expect_refusal([&] { vector_add(a, keyV{ONE}); }, "Incompatible sizes of a and b");
  const keyV scaled = vector_scalar(slice(a, 0, 2), rct::d2h(5));
  EXPECT_EQ(rct::d2h(5), scaled[0]);
  EXPECT_EQ(rct::d2h(10), scaled[1]);
}

TEST(bulletproof_plus_helpers, vector_exponent_matches_single_sums)
{
  init_exponents();
  // The sizes give 2, 128 and 256 points. The last is more than the 232 the Straus cache holds, so
  // both sides of that limit are covered.
  for (size_t n : {1u, 64u, 128u})
  {
    keyV a(n), b(n);
    key want = rct::identity();
    for (size_t i = 0; i < n; ++i)
    {
      a[i] = rct::skGen();
      b[i] = rct::skGen();
      // The first vector goes with Gi and the second with Hi. The reference sum uses one plain
      // multiplication per point, without the cached tables.
      want = rct::addKeys(want, rct::scalarmultKey(encode(tables.Gi_p3[i]), a[i]));
      want = rct::addKeys(want, rct::scalarmultKey(encode(tables.Hi_p3[i]), b[i]));
    }
    EXPECT_EQ(hex(want), hex(vector_exponent(a, b))) << n;
  }
  expect_refusal([] { vector_exponent(keyV(2), keyV(1)); }, "Incompatible sizes of a and b");
  // 1025 is one past the pairs the tables hold; the two sizes agree, so the size comparison cannot
  // be what refuses.
  expect_refusal([] { vector_exponent(keyV(1025), keyV(1025)); }, "Incompatible sizes of a and maxN");
}

TEST(bulletproof_plus_helpers, hadamard_fold)
{
  const key a = rct::skGen(), b = rct::skGen();
  ge_p3 p, q;
  ge_scalarmult_base(&p, rct::skGen().bytes);
  ge_scalarmult_base(&q, rct::skGen().bytes);
  std::vector<ge_p3> v{p, q};
  // The fold works in place: the vector shrinks to half, and here the one remaining point is a * p
  // + b * q.
  hadamard_fold(v, a, b);
  ASSERT_EQ(1u, v.size());
  const key want = rct::addKeys(rct::scalarmultKey(encode(p), a), rct::scalarmultKey(encode(q), b));
  EXPECT_EQ(hex(want), hex(encode(v[0])));
  std::vector<ge_p3> odd{p, q, p};
  expect_refusal([&] { hadamard_fold(odd, a, b); }, "Vector size should be even");
}

TEST(bulletproof_plus_helpers, sum_of_even_powers)
{
  const key x = rct::skGen();
  const key x2 = mul(x, x), x4 = mul(x2, x2);
  // The sum is x^2 + x^4 + ... up to x^n, so n = 2 leaves one term and n = 4 leaves two.
  EXPECT_EQ(x2, sum_of_even_powers(x, 2));
  EXPECT_EQ(add(x2, x4), sum_of_even_powers(x, 4));
  // The reference walks through all 32 powers and adds the 16 even ones.
  key want = ZERO, power = ONE;
  for (int i = 1; i <= 32; ++i)
  {
    power = mul(power, x);
    if (i % 2 == 0)
      want = add(want, power);
  }
  EXPECT_EQ(want, sum_of_even_powers(x, 32));
  // 6 is even but not a power of two, so evenness alone is not enough.
  expect_refusal([&] { sum_of_even_powers(x, 6); }, "Need n to be a power of 2");
  expect_refusal([&] { sum_of_even_powers(x, 0); }, "Need n > 0");
}

TEST(bulletproof_plus_helpers, compute_LR_checks_sizes)
{
  // Zero-filled points are enough here, because the calls are expected to throw on their sizes.
  const std::vector<ge_p3> four(4, ge_p3{});
  const keyV k4(4, ONE);
  const struct
  {
    // Three entries from offset 2 would end at 5, past the four given. Each row shifts one operand
    // and leaves the others at 0, where three entries fit, so the text must name the shifted one.
    size_t size, G0, H0, a0, b0;
    const char *text;
  } cases[] = {{3, 2, 0, 0, 0, "Incompatible size for G"},
               {3, 0, 2, 0, 0, "Incompatible size for H"},
               {3, 0, 0, 2, 0, "Incompatible size for a"},
               {3, 0, 0, 0, 2, "Incompatible size for b"}};
  for (const auto &c : cases)
    expect_refusal([&] { compute_LR(c.size, ONE, four, c.G0, four, c.H0, k4, c.a0, k4, c.b0, ONE, ONE); }, c.text);
  // The vectors really hold 1025 entries, so no offset check can refuse; what is left is the size
  // itself, one past 1024.
  const std::vector<ge_p3> big(1025, ge_p3{});
  const keyV kbig(1025, ONE);
  expect_refusal([&] { compute_LR(1025, ONE, big, 0, big, 0, kbig, 0, kbig, 0, ONE, ONE); }, "size is too large");
}

TEST(bulletproof_plus_helpers, failures_are_logged_on_the_module_category)
{
  test::log_capture log("*:ERROR");
  expect_refusal([] { invert(ZERO); }, "Cannot invert zero!");
  // The refusal is both thrown and logged, and logged exactly once.
  EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproof_plus", "Cannot invert zero!"));
}
