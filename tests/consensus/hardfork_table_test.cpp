/*
 * Pins the built-in hard-fork tables to exact values, so that an accidental edit of a row fails a
 * test. One test compares the rows field by field, the other walks them to find the version in
 * force on both sides of each switch height. Testnet and stagenet must match the first two mainnet
 * rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hardforks/hardforks.h"

namespace
{
// Version in force at a height when every row switches by height alone.
unsigned version_at(const hardfork_t *rows, std::size_t count, std::uint64_t height)
{
  // Stays 0 if no row has been reached. The last match wins, so rows must be in rising height: at
  // 9999 the rows for 0 and 1 match and the result is 16.
  unsigned version = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].height <= height)
      version = rows[i].version;
  return version;
}
}  // namespace

TEST(HardForkTable, Rows)
{
  // Fatal checks, because the loops below index by these counts.
  ASSERT_EQ(num_mainnet_hard_forks, 3u);
  ASSERT_EQ(num_testnet_hard_forks, 2u);
  ASSERT_EQ(num_stagenet_hard_forks, 2u);
  EXPECT_EQ(mainnet_hard_fork_version_1_till, 0u);
  EXPECT_EQ(testnet_hard_fork_version_1_till, 0u);

  // Columns are version, height, threshold and time. The second time is one second after the first
  // because add_fork refuses equal times.
  const std::vector<std::vector<std::int64_t>> mainnet = {
      {1, 0, 0, 1789516800}, {16, 1, 0, 1789516801}, {17, 10000, 0, 1794931200}};
  for (std::size_t i = 0; i < num_mainnet_hard_forks; ++i)
  {
    const hardfork_t &r = mainnet_hard_forks[i];
    EXPECT_EQ((std::vector<std::int64_t>{r.version, std::int64_t(r.height), r.threshold, r.time}), mainnet[i]) << i;
  }
  for (const hardfork_t *rows : {testnet_hard_forks, stagenet_hard_forks})
    for (std::size_t i = 0; i < 2; ++i)
    {
      EXPECT_EQ(rows[i].version, mainnet_hard_forks[i].version);
      EXPECT_EQ(rows[i].height, mainnet_hard_forks[i].height);
      EXPECT_EQ(rows[i].threshold, 0);
      EXPECT_EQ(rows[i].time, mainnet_hard_forks[i].time);
    }
}

TEST(HardForkTable, VersionByHeight)
{
  // Height 10000 is where mainnet parts from the other two, which have no third row.
  const struct
  {
    std::uint64_t height;
    unsigned mainnet, other;
  } cases[] = {{0, 1, 1}, {1, 16, 16}, {9999, 16, 16}, {10000, 17, 16}, {UINT64_MAX, 17, 16}};
  for (const auto &c : cases)
  {
    EXPECT_EQ(version_at(mainnet_hard_forks, num_mainnet_hard_forks, c.height), c.mainnet) << c.height;
    EXPECT_EQ(version_at(testnet_hard_forks, num_testnet_hard_forks, c.height), c.other) << c.height;
    EXPECT_EQ(version_at(stagenet_hard_forks, num_stagenet_hard_forks, c.height), c.other) << c.height;
  }
}
