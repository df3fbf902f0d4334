// The sliding-window median against a sorted Python window, over small and
// large capacities and the extreme values.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "crypto/pyref.h"
#include "hoxa/rolling_median.h"

namespace
{
using median_t = hoxa::misc_utils::rolling_median_t<std::uint64_t>;
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// Values that stress ties and the extremes: full-range draws, a few small
// repeated ones, and 0 and 2^64 - 1 in runs.
std::vector<std::uint64_t> rolling_values(std::size_t n, std::uint64_t seed)
{
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> v;
  v.reserve(n);
  while (v.size() < n)
  {
    // Of eight kinds, three are full-range draws, two are values from 0 to 4, one is 0, one is the
    // maximum and one lies within 2 of the maximum.
    const std::uint64_t kind = rng() % 8;
    if (kind < 3)
      v.push_back(rng());
    else if (kind < 5)
      v.push_back(rng() % 5);
    else if (kind == 5)
      v.push_back(0);
    else if (kind == 6)
      v.push_back(u64_max);
    else
      v.push_back(u64_max - rng() % 3);
  }
  return v;
}

// The reference gets the capacity as its argument and one value per line, and must answer with one
// median per insertion. Comparing after each insert makes a failure name the first insertion that
// went wrong.
void check_against_python(std::size_t capacity, const std::vector<std::uint64_t> &values)
{
  std::string input;
  for (std::uint64_t v : values)
    input += std::to_string(v) + "\n";
  const std::vector<std::string> expected = testref::run(std::to_string(capacity), input);
  ASSERT_EQ(values.size(), expected.size());
  median_t m(capacity);
  for (std::size_t i = 0; i < values.size(); ++i)
  {
    m.insert(values[i]);
    // The size grows by one up to the capacity and then stays: 1, 2, 3, 3 for a capacity of 3.
    ASSERT_EQ(std::min(i + 1, capacity), m.size()) << i;
    ASSERT_EQ(expected[i], std::to_string(m.median())) << "capacity " << capacity << ", insertion " << i;
  }
}

TEST(RollingMedian, MatchesASortedWindow)
{
  for (std::size_t capacity : {1, 2, 3, 4, 5, 100})
  {
    SCOPED_TRACE(capacity);
    // Enough values to replace the whole window several times: capacity 100 gets 1500 insertions,
    // 1400 of which push an old value out.
    check_against_python(capacity, rolling_values(capacity * 5 + 1000, capacity));
  }
}

TEST(RollingMedian, MatchesASortedWindowAtTheLongTermWindow)
{
  check_against_python(100000, rolling_values(230000, 7));
}

TEST(RollingMedian, OnlyTheExtremes)
{
  std::vector<std::uint64_t> v;
  // The pattern repeats every five steps as 0, max, max, 0, max, so the median can jump between
  // both ends as the window slides.
  for (std::size_t i = 0; i < 400; ++i)
    v.push_back((i * 7 % 5 < 2) ? 0 : u64_max);
  for (std::size_t capacity : {1, 2, 3, 4, 5, 100})
  {
    SCOPED_TRACE(capacity);
    check_against_python(capacity, v);
  }
}

TEST(RollingMedian, EvenCountsRoundDownWithoutOverflow)
{
  median_t m(4);
  m.insert(3);
  m.insert(4);
  EXPECT_EQ(3u, m.median());
  median_t top(2);
  top.insert(u64_max);
  top.insert(u64_max);
  // Averaging through a plain 64-bit sum would wrap and give 2^63 - 1 here.
  EXPECT_EQ(u64_max, top.median());
  // One maximum leaves, and the mean of max and max - 1 rounds down to max - 1.
  top.insert(u64_max - 1);
  EXPECT_EQ(u64_max - 1, top.median());
}

TEST(RollingMedian, OldestValueLeavesAfterCapacityPlusOne)
{
  median_t m(3);
  for (std::uint64_t v : {1000, 1, 2})
    m.insert(v);
  EXPECT_EQ(2u, m.median());
  m.insert(3);  // 1000 leaves: {1, 2, 3}
  EXPECT_EQ(2u, m.median());
  m.insert(0);  // 1 leaves: {2, 3, 0}
  EXPECT_EQ(2u, m.median());
  m.insert(0);  // 2 leaves: {3, 0, 0}
  EXPECT_EQ(0u, m.median());
}

TEST(RollingMedian, CopiesAreIndependentAndClearEmpties)
{
  median_t a(5);
  for (std::uint64_t v : {5, 1, 9})
    a.insert(v);
  median_t b(a);
  b.insert(100);
  b.insert(100);
  EXPECT_EQ(5u, a.median());
  EXPECT_EQ(3u, a.size());
  // The copy holds 1, 5, 9, 100, 100, so its middle is 9, while the source keeps 1, 5, 9 and its
  // median of 5.
  EXPECT_EQ(9u, b.median());
  a = b;
  b.clear();
  EXPECT_EQ(0u, b.size());
  b.insert(42);
  EXPECT_EQ(42u, b.median());
  EXPECT_EQ(9u, a.median());
  median_t moved(std::move(a));
  EXPECT_EQ(9u, moved.median());
  EXPECT_EQ(5u, moved.size());
  EXPECT_THROW(median_t(0), std::invalid_argument);
}
}  // namespace
