/*
 * Compares Straus, Pippenger and Bos-Coster sums of scalar times point by their 32-byte encodings,
 * with and without caches. Most tests build seeded terms, take an uncached Straus result or
 * plain_sum as the expected value, and require the other algorithms, widths, steps and cached
 * prefixes to reproduce it. Refused arguments go through expect_refusal, which matches the
 * exception text exactly. Two tests also capture the log, and the capture has to exist before the
 * refused call is made.
 */
#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "multiexp_helpers.h"

using namespace multiexp_test;
using rct::MultiexpData;

namespace
{
// Straus without and with a cache, Pippenger at its own width.
std::vector<rct::key> straus_and_pippenger(const std::vector<MultiexpData> &data)
{
  // Each cache is built from the very terms it then serves, so all the results in the list must be
  // equal.
  return {rct::straus(data), rct::straus(data, rct::straus_init_cache(data)), rct::pippenger(data),
          rct::pippenger(data, rct::pippenger_init_cache(data))};
}

// Adds one ge_scalarmult result at a time, so the expected value depends on none of the
// multi-exponentiation code.
rct::key plain_sum(const std::vector<MultiexpData> &data)
{
  ge_p3 sum;
  ge_p3_0(&sum);
  for (const MultiexpData &t : data)
  {
    ge_p2 m;
    // The product comes out as ge_p2, which lacks the coordinate the addition needs. Encoding it
    // and decoding the bytes again yields a full ge_p3.
    ge_scalarmult(&m, t.scalar.bytes, &t.point);
    rct::key mk;
    ge_tobytes(mk.bytes, &m);
    ge_p3 m3;
    EXPECT_EQ(0, ge_frombytes_vartime(&m3, mk.bytes));
    ge_cached c;
    ge_p3_to_cached(&c, &m3);
    ge_p1p1 r;
    ge_add(&r, &sum, &c);
    ge_p1p1_to_p3(&sum, &r);
  }
  return encode(sum);
}
}  // namespace

TEST(multiexp, pippenger_window_width_boundaries)
{
  // Pairs of term count and expected width, with both sides of each change: 13 terms still give 2,
  // 14 give 3. The count of 100000 shows that the width stays at 9.
  const std::pair<size_t, size_t> cases[] = {{0, 2},    {13, 2},   {14, 3},   {29, 3},   {30, 4},
                                             {83, 4},   {84, 5},   {185, 5},  {186, 6},  {465, 6},
                                             {466, 7},  {1180, 7}, {1181, 8}, {2295, 8}, {2296, 9},
                                             {100000, 9}};
  for (const auto &c : cases)
    EXPECT_EQ(c.second, rct::get_pippenger_c(c.first)) << c.first;
}

TEST(multiexp, empty_terms_give_the_identity)
{
  const std::vector<MultiexpData> none;
  for (const rct::key &k : straus_and_pippenger(none))
    EXPECT_EQ(identity(), k);
  // Caches over other terms serve an empty call as well.
  const auto some = random_terms(3, 1);
  // A cache may hold more points than there are terms, here three against none.
  EXPECT_EQ(identity(), rct::straus(none, rct::straus_init_cache(some)));
  EXPECT_EQ(identity(), rct::pippenger(none, rct::pippenger_init_cache(some)));
}

TEST(multiexp, zero_scalars_give_the_identity_everywhere)
{
  // The smallest size is 2 because bos_coster_heap_conv refuses a single term.
  for (size_t n : {2u, 5u, 40u})
  {
    auto data = random_terms(n, 2);
    for (auto &t : data)
      t.scalar = rct::key{};
    for (const rct::key &k : straus_and_pippenger(data))
      EXPECT_EQ(identity(), k) << n;
    for (size_t c = 1; c <= 9; ++c)
      EXPECT_EQ(identity(), rct::pippenger(data, nullptr, 0, c)) << c;
    EXPECT_EQ(identity(), rct::bos_coster_heap_conv(data));
    EXPECT_EQ(identity(), rct::bos_coster_heap_conv_robust(data));
  }
}

TEST(multiexp, algorithms_agree_with_single_multiplications)
{
  // Twenty terms lie between the boundaries 14 and 29, so Pippenger's own width is 3 here.
  const auto data = random_terms(20, 3);
  const rct::key expected = plain_sum(data);
  for (const rct::key &k : straus_and_pippenger(data))
    EXPECT_EQ(hex(expected), hex(k));
  EXPECT_EQ(hex(expected), hex(rct::bos_coster_heap_conv(data)));
  EXPECT_EQ(hex(expected), hex(rct::bos_coster_heap_conv_robust(data)));
}

TEST(multiexp, scalars_are_used_as_whole_integers)
{
  // On a prime-order point l gives the identity either way; on the point
  // (0, -1) of order 2 only the parity of the whole integer counts, while
  // a reduction modulo l would change it.
  const ge_p3 p = point_of(7);
  rct::key l{};
  // The group order l in little-endian order: the lowest byte 0xed makes it odd, and 0x10 in byte
  // 31 is the 2^252 part.
  const unsigned char order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                   0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  std::copy(order, order + 32, l.bytes);
  for (const rct::key &k : straus_and_pippenger({MultiexpData(l, p)}))
    EXPECT_EQ(identity(), k);

  // l is odd, but l mod l = 0 would give the identity.
  rct::key minus_one_y{};
  // The encoding of y = -1, that is 2^255 - 20 in little-endian bytes. The top bit holds the sign
  // of x and stays clear because x is 0.
  minus_one_y.bytes[0] = 0xec;
  for (int i = 1; i < 31; ++i)
    minus_one_y.bytes[i] = 0xff;
  minus_one_y.bytes[31] = 0x7f;
  const MultiexpData t2(l, minus_one_y);
  for (const rct::key &k : straus_and_pippenger({t2}))
    EXPECT_EQ(hex(minus_one_y), hex(k));
  // 2^256 - 1 is odd, so (0, -1) must survive. It also sets the top three bits, which a scalar
  // reduced modulo l leaves clear.
  rct::key all_ones;
  std::fill(all_ones.bytes, all_ones.bytes + 32, 0xff);
  for (const rct::key &k : straus_and_pippenger({MultiexpData(all_ones, minus_one_y)}))
    EXPECT_EQ(hex(minus_one_y), hex(k));
  rct::key even_high{};
  even_high.bytes[31] = 0x90;  // 2^255 + 2^252: even, so (0, -1) vanishes
  for (const rct::key &k : straus_and_pippenger({MultiexpData(even_high, minus_one_y)}))
    EXPECT_EQ(identity(), k);
}

TEST(multiexp, straus_steps_agree)
{
  // The step must not affect the sum. With 200 terms, step 192 leaves a remainder of 8 and step 5
  // divides evenly; with 1 or 7 terms, step 192 exceeds the whole input.
  for (size_t n : {1u, 7u, 200u})
  {
    const auto data = random_terms(n, 4);
    const rct::key base = rct::straus(data);
    EXPECT_EQ(hex(base), hex(rct::straus(data, nullptr, 1))) << n;
    EXPECT_EQ(hex(base), hex(rct::straus(data, nullptr, n))) << n;
    EXPECT_EQ(hex(base), hex(rct::straus(data, nullptr, 192))) << n;
    EXPECT_EQ(hex(base), hex(rct::straus(data, nullptr, 5))) << n;
  }
}

TEST(multiexp, straus_cache_larger_than_the_terms)
{
  auto data = random_terms(30, 5);
  const auto cache = rct::straus_init_cache(data);
  // Cache entries are matched to terms by index, so a shorter list must begin at the term the
  // cache began with.
  const std::vector<MultiexpData> prefix(data.begin(), data.begin() + 11);
  EXPECT_EQ(hex(rct::straus(prefix)), hex(rct::straus(prefix, cache)));
  // Only the cache stands for the points: other points at the front change nothing.
  std::vector<MultiexpData> other = prefix;
  other[0].point = point_of(999);
  EXPECT_EQ(hex(rct::straus(prefix)), hex(rct::straus(other, cache)));
}

TEST(multiexp, pippenger_every_width_agrees)
{
  const auto data = random_terms(50, 6);
  // Straus has no window width argument, so its result is an independent reference for all nine
  // widths.
  const rct::key base = rct::straus(data);
  for (size_t c = 1; c <= 9; ++c)
    EXPECT_EQ(hex(base), hex(rct::pippenger(data, nullptr, 0, c))) << c;
  expect_refusal([&] { rct::pippenger(data, nullptr, 0, 10); }, "c is too large");
}

TEST(multiexp, pippenger_cached_prefix)
{
  const auto data = random_terms(40, 7);
  const rct::key base = rct::straus(data);
  const auto whole = rct::pippenger_init_cache(data);
  // Covers only the first 17 of 40 points; Pippenger takes the other 23 from the terms. The last
  // argument of the calls below limits how many terms use the cache, so 5 is fine with the whole
  // cache while 18 exceeds these 17.
  const auto first = rct::pippenger_init_cache(data, 0, 17);
  EXPECT_EQ(hex(base), hex(rct::pippenger(data, first)));
  EXPECT_EQ(hex(base), hex(rct::pippenger(data, first, 17)));
  EXPECT_EQ(hex(base), hex(rct::pippenger(data, whole, 5)));
  EXPECT_EQ(hex(base), hex(rct::pippenger(data, whole)));
  const std::vector<MultiexpData> shorter(data.begin(), data.begin() + 9);
  EXPECT_EQ(hex(rct::straus(shorter)), hex(rct::pippenger(shorter, whole)));
  expect_refusal([&] { rct::pippenger(data, first, 18); }, "Cache is too small");
}

TEST(multiexp, cache_bounds)
{
  const auto data = random_terms(6, 8);
  // With six terms, a count of 7, an offset of 7 and an offset of 2 plus a count of 5 all reach
  // past the end.
  expect_refusal([&] { rct::straus_init_cache(data, 7); }, "Bad cache base data");
  expect_refusal([&] { rct::pippenger_init_cache(data, 7); }, "Bad cache base data");
  expect_refusal([&] { rct::pippenger_init_cache(data, 2, 5); }, "Bad cache base data");
  // An offset equal to the number of terms is still valid and gives an empty cache. Without a
  // count the cache runs to the end, so offset 2 leaves 4 points.
  EXPECT_EQ(0u, rct::pippenger_init_cache(data, 6)->size);
  EXPECT_EQ(4u, rct::pippenger_init_cache(data, 2)->size);
  EXPECT_EQ(6u, rct::straus_init_cache(data)->size);

  const auto small = rct::straus_init_cache(data, 5);
  // Unlike Pippenger, Straus doesn't fall back on the terms for points beyond its cache: five
  // entries can't serve six terms.
  expect_refusal([&] { rct::straus(data, small); }, "Cache is too small");
  const std::vector<MultiexpData> five(data.begin(), data.begin() + 5);
  EXPECT_EQ(hex(rct::straus(five)), hex(rct::straus(five, small)));
}

TEST(multiexp, cache_sizes_are_counted_per_point)
{
  std::vector<MultiexpData> data;
  for (unsigned i = 0; i < 2048; ++i)
    data.emplace_back(rct::key{}, point_of(i));
  // 232 points at 2400 bytes each. The next line has 2048 points at 160 bytes each, where a count
  // of 0 means all of them.
  EXPECT_EQ(556800u, rct::straus_get_cache_size(rct::straus_init_cache(data, 232)));
  EXPECT_EQ(327680u, rct::pippenger_get_cache_size(rct::pippenger_init_cache(data, 0, 0)));
}

TEST(multiexp, tables_are_page_aligned)
{
  const auto data = random_terms(3, 9);
  // The cache is a temporary that lives until its address has become a number, and nothing reads
  // the table afterwards.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(rct::straus_init_cache(data)->multiples) % 4096);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(rct::pippenger_init_cache(data)->points) % 4096);
}

TEST(multiexp, bos_coster_variants)
{
  const auto one = random_terms(1, 10);
  // The plain form needs two terms. The robust form accepts one and refuses only an empty list.
  expect_refusal([&] { rct::bos_coster_heap_conv(one); }, "Not enough points");
  expect_refusal([&] { rct::bos_coster_heap_conv_robust({}); }, "Not enough points");
  EXPECT_EQ(hex(rct::straus(one)), hex(rct::bos_coster_heap_conv_robust(one)));

  // Equal scalars: s * (P0 + P1).
  auto two = random_terms(2, 11);
  two[1].scalar = two[0].scalar;
  EXPECT_EQ(hex(rct::straus(two)), hex(rct::bos_coster_heap_conv(two)));
  EXPECT_EQ(hex(rct::straus(two)), hex(rct::bos_coster_heap_conv_robust(two)));

  // Zero scalars and the neutral point drop out of the robust sum.
  auto mixed = random_terms(4, 12);
  mixed[1].scalar = rct::key{};
  // This term keeps a nonzero scalar, so it vanishes through its point, while term 1 vanishes
  // through its scalar. Only terms 0 and 3 contribute.
  ge_p3_0(&mixed[2].point);
  EXPECT_EQ(hex(rct::straus(mixed)), hex(rct::bos_coster_heap_conv_robust(mixed)));
  // The plain form ends too when a zero scalar stays in its heap.
  EXPECT_EQ(hex(rct::straus(mixed)), hex(rct::bos_coster_heap_conv(mixed)));
  std::vector<MultiexpData> one_zero = random_terms(2, 15);
  one_zero[1].scalar = rct::key{};
  EXPECT_EQ(hex(rct::straus(one_zero)), hex(rct::bos_coster_heap_conv(one_zero)));
  // Every term drops out, yet the list isn't empty, so the result is the identity and not a
  // refusal.
  std::vector<MultiexpData> only_neutral(2, MultiexpData(scalar_of(5), mixed[2].point));
  EXPECT_EQ(identity(), rct::bos_coster_heap_conv_robust(only_neutral));

  // A scalar far above the others: the robust form halves instead of
  // subtracting the small one many times over.
  auto skew = random_terms(3, 13);
  // Beside a scalar near 2^252, repeated subtraction of 3 would take around 2^250 steps, so the
  // plain form isn't run on these terms.
  skew[1].scalar = scalar_of(3);
  skew[2].scalar = scalar_of(1);
  EXPECT_EQ(hex(rct::straus(skew)), hex(rct::bos_coster_heap_conv_robust(skew)));
  // The variants work on their own copy of the terms.
  const std::vector<MultiexpData> before = mixed;
  // The results are dropped on purpose; only the effect on the arguments matters here.
  rct::bos_coster_heap_conv(mixed);
  rct::bos_coster_heap_conv_robust(mixed);
  for (size_t i = 0; i < mixed.size(); ++i)
  {
    EXPECT_EQ(before[i].scalar, mixed[i].scalar);
    // One point has many projective forms, so points are compared by their encoding.
    EXPECT_EQ(hex(encode(before[i].point)), hex(encode(mixed[i].point)));
  }
}

TEST(multiexp, undecodable_point_is_refused_on_default)
{
  // Find an encoding that is no curve point (y with no matching x).
  rct::key bad{};
  // The loop has no upper bound. About half of all y values have no matching x, so it stops after
  // a few tries.
  for (unsigned y = 2;; ++y)
  {
    bad.bytes[0] = static_cast<unsigned char>(y);
    ge_p3 p;
    if (ge_frombytes_vartime(&p, bad.bytes) != 0)
      break;
  }
  test::log_capture log("*:ERROR");
  expect_refusal([&] { MultiexpData(scalar_of(1), bad); }, "ge_frombytes_vartime failed");
  // Decoding fails in the MultiexpData constructor and is logged under "default", whereas the
  // refusals in the next test are logged under "multiexp".
  EXPECT_EQ(1u, log.count(el::Level::Error, "default", "ge_frombytes_vartime failed"));
}

TEST(multiexp, refusals_are_logged_on_multiexp)
{
  test::log_capture log("*:ERROR");
  const auto data = random_terms(2, 14);
  expect_refusal([&] { rct::pippenger(data, nullptr, 0, 10); }, "c is too large");
  expect_refusal([&] { rct::straus_init_cache(data, 3); }, "Bad cache base data");
  EXPECT_EQ(1u, log.count(el::Level::Error, "multiexp", "c is too large"));
  EXPECT_EQ(1u, log.count(el::Level::Error, "multiexp", "Bad cache base data"));
}
