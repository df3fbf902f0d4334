/*
 * Runs every ordered pair from a table of edge values through the overflow-reporting and
 * saturating 64-bit operations and compares the results with the exact 128-bit sum or product. A
 * further test pins the boundary cases by hand. The assertions at the end make the compiler
 * evaluate some of the same functions, so those must stay usable in constant expressions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "hoxa/checked_math.h"

namespace
{
constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
// Operands have to be widened before the operation, since two uint64_t values would wrap at 2^64
// first. The largest product, (2^64 - 1)^2, stays below 2^128, so the reference is exact.
constexpr unsigned __int128 wide(std::uint64_t v) { return v; }

// Pairs around the edges of both operations, with the exact 128-bit answer
// as the reference.
const std::uint64_t edges[] = {0, 1, 2, 3, 0xffffffffull, 0x100000000ull, 0x100000001ull, max / 2, max / 2 + 1,
                               max / 3, max / 3 + 1, max - 1, max};
}  // namespace

TEST(checked_math, add_against_the_wide_sum)
{
  for (const std::uint64_t a : edges)
    for (const std::uint64_t b : edges)
    {
      const unsigned __int128 exact = wide(a) + wide(b);
      const bool fits = exact <= max;
      // The starting value shows that the output is written on overflow too: max + 1 has to leave
      // 0, the low 64 bits, not 12345.
      std::uint64_t sum = 12345;
      EXPECT_EQ(hoxa::add_overflows(a, b, sum), !fits) << a << " + " << b;
      EXPECT_EQ(sum, static_cast<std::uint64_t>(exact)) << a << " + " << b;
      EXPECT_EQ(hoxa::add_overflows(a, b), !fits) << a << " + " << b;
      EXPECT_EQ(hoxa::saturating_add(a, b), fits ? static_cast<std::uint64_t>(exact) : max) << a << " + " << b;
    }
}

TEST(checked_math, mul_against_the_wide_product)
{
  for (const std::uint64_t a : edges)
    for (const std::uint64_t b : edges)
    {
      const unsigned __int128 exact = wide(a) * wide(b);
      const bool fits = exact <= max;
      std::uint64_t product = 12345;
      EXPECT_EQ(hoxa::mul_overflows(a, b, product), !fits) << a << " * " << b;
      EXPECT_EQ(product, static_cast<std::uint64_t>(exact)) << a << " * " << b;
      EXPECT_EQ(hoxa::saturating_mul(a, b), fits ? static_cast<std::uint64_t>(exact) : max) << a << " * " << b;
    }
}

TEST(checked_math, the_last_sums_and_products_that_fit)
{
  EXPECT_FALSE(hoxa::add_overflows(max - 5, 5));
  EXPECT_TRUE(hoxa::add_overflows(max - 5, 6));
  EXPECT_EQ(hoxa::saturating_add(max - 5, 5), max);
  EXPECT_EQ(hoxa::saturating_add(max - 5, 6), max);
  EXPECT_EQ(hoxa::saturating_add(max, max), max);

  // 2^32 * (2^32 - 1) fits, 2^32 * 2^32 does not.
  std::uint64_t p = 0;
  EXPECT_FALSE(hoxa::mul_overflows(0x100000000ull, 0xffffffffull, p));
  EXPECT_EQ(p, 0xffffffff00000000ull);
  // p still holds the previous product, so reading 0 afterwards proves that the low half of 2^64
  // was stored despite the overflow.
  EXPECT_TRUE(hoxa::mul_overflows(0x100000000ull, 0x100000000ull, p));
  EXPECT_EQ(p, 0u);
  EXPECT_EQ(hoxa::saturating_mul(0x100000000ull, 0x100000000ull), max);
  EXPECT_EQ(hoxa::saturating_mul(max, 0), 0u);
  EXPECT_EQ(hoxa::saturating_mul(max, 1), max);
}

// Usable where a constant is needed.
static_assert(hoxa::saturating_add(max, 1) == max);
static_assert(hoxa::saturating_mul(3, 4) == 12);
static_assert(!hoxa::add_overflows(1, 2));
