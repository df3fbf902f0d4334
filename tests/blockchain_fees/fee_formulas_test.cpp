/*
 * Checks the static fee formulas of Blockchain on plain numbers, with no chain or store behind
 * them. Two tests send all their cases to the Python reference in a single run and compare its
 * answers by position, then pin a few results as constants. The other two need no reference: they
 * take zero, tiny and huge inputs and check only the properties that must hold for each result,
 * the floor of 30 and the two significant digits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "blockchain_fees/fees_env.h"
#include "crypto/pyref.h"
#include "cryptonote_core/blockchain/blockchain.h"

namespace
{
using cryptonote::Blockchain;

// Strips trailing zeros until at most two digits are left. 140000 shrinks to 14 and passes; 10500
// shrinks to 105, whose last digit is not zero, and fails. Anything below 100 passes at once, 0
// included.
bool two_significant_digits(std::uint64_t x)
{
  while (x >= 100)
  {
    if (x % 10 != 0)
      return false;
    x /= 10;
  }
  return true;
}

// The base fee per version family against ref.py, around the minimum block
// weight (a median below it is raised), at large rewards (128-bit products)
// and where the 2021 rule's floor of 30 holds.
TEST(fee_formulas, base_fee_matches_the_python_reference)
{
  // Each case is reward, median, version. The version is kept as unsigned so that a failure prints
  // it as a number; a std::uint8_t would print as a character.
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, unsigned>> cases = {
      {20000000000, 300000, 16}, {20000000000, 300000, 10}, {20000000000, 300000, 6},
      {20000000000, 300000, 15}, {20000000000, 300000, 8},  {20000000000, 300000, 14},
      {20000000000, 1000, 1},    {20000000000, 1000, 3},    {20000000000, 1000, 4},
      {20000000000, 59999, 4},   {20000000000, 60001, 4},   {20000000000, 299999, 7},
      {20000000000, 300001, 5},  {20000000000, 10000000, 7}, {20000000000, 10000000, 9},
      {20000000000, 10000000, 16}, {10000000000000000000ull, 300000, 16},
      {10000000000000000000ull, 300000, 12}, {10000000000000000000ull, 300000, 6},
      {600000000, 300000, 16},   {1, 300000, 16},           {0, 300000, 10},
      {750000000, 123456789, 17}};
  // All cases go out as one flat list, three numbers each, and the answers come back one per case
  // in the same order.
  std::ostringstream args;
  for (const auto &c : cases)
    args << std::get<0>(c) << ' ' << std::get<1>(c) << ' ' << std::get<2>(c) << ' ';
  const std::vector<std::string> expected = testref::run("base_fee " + args.str());
  // Fatal, because the loop below indexes expected by case.
  ASSERT_EQ(cases.size(), expected.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
  {
    const auto &[reward, median, version] = cases[i];
    EXPECT_EQ(std::stoull(expected[i]),
              Blockchain::get_dynamic_base_fee(reward, median, static_cast<std::uint8_t>(version)))
        << reward << " " << median << " v" << version;
  }
  // Constants that hold without the reference. Reward and median are the same in all three, so
  // only the version rule differs; the version 6 fee is per kilobyte, the other two per byte.
  EXPECT_EQ(633u, Blockchain::get_dynamic_base_fee(20000000000, 300000, 16));
  EXPECT_EQ(133u, Blockchain::get_dynamic_base_fee(20000000000, 300000, 10));
  EXPECT_EQ(800000u, Blockchain::get_dynamic_base_fee(20000000000, 300000, 6));
}

TEST(fee_formulas, four_levels_match_the_python_reference)
{
  // Each case is reward, short-term median, long-term median, with the short-term one below, equal
  // to and above the other. 15000000 over 300000 is a ratio of exactly fifty.
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> cases = {
      {20000000000, 300000, 300000},    {20000000000, 600000, 300000},   {20000000000, 300000, 600000},
      {20000000000, 15000000, 300000},  {600000000, 300000, 300000},     {750000000, 12345678, 1234567},
      {1, 300000, 300000},              {99999999999, 999999, 333333},   {20000000000, 300000, 15000000}};
  std::ostringstream args;
  for (const auto &c : cases)
    args << std::get<0>(c) << ' ' << std::get<1>(c) << ' ' << std::get<2>(c) << ' ';
  const std::vector<std::string> expected = testref::run("levels " + args.str());
  ASSERT_EQ(cases.size(), expected.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
  {
    const auto &[reward, short_term, long_term] = cases[i];
    // Six stale entries go in, so the comparison also fails if the call appends to the vector or
    // leaves old entries at its end.
    std::vector<std::uint64_t> fees{1, 2, 3, 4, 5, 6};
    Blockchain::get_dynamic_base_fee_estimate_2021_scaling(0, reward, short_term, long_term, fees);
    EXPECT_EQ(feestest::numbers(expected[i]), fees) << reward << " " << short_term << " " << long_term;
  }
  std::vector<std::uint64_t> fees;
  Blockchain::get_dynamic_base_fee_estimate_2021_scaling(0, 20000000000, 300000, 300000, fees);
  // The lowest level is 670, although get_dynamic_base_fee gives 633 for the same reward and
  // median at version 16: the two formulas are not interchangeable.
  EXPECT_EQ((std::vector<std::uint64_t>{670, 2700, 11000, 140000}), fees);
}

// Medians of 0, or so small that the priority level's scaled median is 0, and
// one whose square wraps to 0 in 64 bits, once divided by zero: now each
// divisor counts as at least 1 and every level stays a two-digit value of at
// least 30.
TEST(fee_formulas, four_levels_survive_zero_divisors)
{
  // 1ull << 32 squared is 2^64, which is 0 in 64 bits. The largest reward over medians of 1 covers
  // the opposite end, the biggest quotient.
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> cases = {
      {20000000000, 0, 300000}, {20000000000, 300000, 0}, {20000000000, 0, 0},
      {20000000000, 3, 300000}, {20000000000, 1, 1},      {20000000000, 1ull << 32, 1ull << 32},
      {~0ull, 1, 1},            {0, 0, 0}};
  for (const auto &[reward, short_term, long_term] : cases)
  {
    std::vector<std::uint64_t> fees;
    Blockchain::get_dynamic_base_fee_estimate_2021_scaling(0, reward, short_term, long_term, fees);
    // Without the exact count an empty vector would pass the loop below unchecked.
    ASSERT_EQ(4u, fees.size());
    for (const std::uint64_t fee : fees)
    {
      EXPECT_GE(fee, 30u);
      EXPECT_TRUE(two_significant_digits(fee)) << fee;
    }
  }
}

// From version 15 the base fee never falls under 30; every level holds at
// most two significant digits.
TEST(fee_formulas, floors_and_digits)
{
  // Rewards of 0 and 1 are where the floor, not the formula, has to supply the fee.
  for (std::uint64_t reward : {0ull, 1ull, 600000000ull, 20000000000ull, 123456789012ull})
    for (std::uint64_t median : {300000ull, 1000000ull, 100000000ull})
    {
      EXPECT_GE(Blockchain::get_dynamic_base_fee(reward, median, 15), 30u);
      EXPECT_GE(Blockchain::get_dynamic_base_fee(reward, median, 17), 30u);
      std::vector<std::uint64_t> fees;
      // The long-term median stays at 300000 while the short-term one runs from equal to it up to
      // far above it.
      Blockchain::get_dynamic_base_fee_estimate_2021_scaling(0, reward, median, 300000, fees);
      for (const std::uint64_t fee : fees)
      {
        EXPECT_GE(fee, 30u);
        EXPECT_TRUE(two_significant_digits(fee)) << fee;
      }
    }
}
} // namespace
