/*
 * Tests the arithmetic that decides which blocks a pruned node keeps. A seed packs a stripe number
 * with the base-2 logarithm of the stripe count, and block heights are dealt to the stripes in
 * runs of 4096. The tests check the packing first, then the stripe of a height, and then the
 * searches for the next kept or dropped block, which are compared with the keep test itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/pruning.h"

namespace
{
// Returns the exception's text, or an empty string if the seed was accepted, so a missing
// exception also fails the comparison.
std::string failure_of(std::uint32_t stripe, std::uint32_t log_stripes)
{
  try
  {
    tools::make_pruning_seed(stripe, log_stripes);
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

// The chain height used in most cases. The last 5500 blocks are kept by everyone, so that zone
// starts at 994500.
const std::uint64_t H = 1000000;
}  // namespace

TEST(Pruning, Seeds)
{
  // The seed is the logarithm shifted left by 7, plus the stripe less one: 3 << 7 is 0x180, and
  // stripe 8 adds 7.
  EXPECT_EQ(tools::make_pruning_seed(1, 3), 0x180u);
  EXPECT_EQ(tools::make_pruning_seed(8, 3), 0x187u);
  EXPECT_EQ(tools::make_pruning_seed(1, 0), 0u);
  EXPECT_EQ(tools::make_pruning_seed(128, 7), (7u << 7) | 127u);
  EXPECT_EQ(failure_of(9, 3), "stripe out of range");
  EXPECT_EQ(failure_of(0, 3), "stripe out of range");
  EXPECT_EQ(failure_of(1, 8), "log_stripes out of range");
  for (std::uint32_t stripe = 1; stripe <= 8; ++stripe)
  {
    const std::uint32_t seed = tools::make_pruning_seed(stripe, 3);
    EXPECT_EQ(tools::get_pruning_stripe(seed), stripe);
    EXPECT_EQ(tools::get_pruning_log_stripes(seed), 3u);
  }
  // Seed 0 means no pruning, and stripe 0 stands for "no stripe".
  EXPECT_EQ(tools::get_pruning_stripe(0u), 0u);
}

TEST(Pruning, BlockStripes)
{
  // The stripe is height / 4096, modulo 8, plus one. For 994499 the division gives 242, the
  // remainder is 2 and the stripe 3. From 994500 the result is 0, as those blocks are not pruned.
  const std::pair<std::uint64_t, std::uint32_t> cases[] = {
      {0, 1}, {4095, 1}, {4096, 2}, {32767, 8}, {32768, 1}, {994499, 3}, {994500, 0}, {999999, 0}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(tools::get_pruning_stripe(c.first, H, 3), c.second);
    EXPECT_EQ(tools::get_pruning_seed(c.first, H, 3), c.second ? tools::make_pruning_seed(c.second, 3) : 0u);
  }
}

TEST(Pruning, KeptBlocks)
{
  EXPECT_TRUE(tools::has_unpruned_block(4096, H, tools::make_pruning_seed(2, 3)));
  EXPECT_FALSE(tools::has_unpruned_block(4096, H, tools::make_pruning_seed(1, 3)));
  EXPECT_TRUE(tools::has_unpruned_block(4096, H, 0));
  // Height 994500 is in the zone near the tip, so the seed's stripe does not matter.
  EXPECT_TRUE(tools::has_unpruned_block(994500, H, tools::make_pruning_seed(1, 3)));
}

TEST(Pruning, NextHeights)
{
  const std::uint32_t s1 = tools::make_pruning_seed(1, 3), s2 = tools::make_pruning_seed(2, 3);
  EXPECT_EQ(tools::get_next_unpruned_block_height(4096, H, s1), 32768u);
  EXPECT_EQ(tools::get_next_unpruned_block_height(0, H, s1), 0u);
  EXPECT_EQ(tools::get_next_unpruned_block_height(0, H, s2), 4096u);
  // Stripe 1 would next begin at 248 * 4096 = 1015808, beyond the zone near the tip, so the start
  // of that zone is the answer.
  EXPECT_EQ(tools::get_next_unpruned_block_height(990000, H, s1), 994500u);
  EXPECT_EQ(tools::get_next_unpruned_block_height(123, H, 0), 123u);
  // Above the supported range, for the block here or the chain height in the next call, the block
  // height comes back unchanged.
  EXPECT_EQ(tools::get_next_unpruned_block_height(500000002, H, s1), 500000002u);
  EXPECT_EQ(tools::get_next_unpruned_block_height(5, 500000002, s1), 5u);

  EXPECT_EQ(tools::get_next_pruned_block_height(0, H, s1), 4096u);
  EXPECT_EQ(tools::get_next_pruned_block_height(0, H, s2), 0u);
  // With nothing left to drop, the search returns the chain height.
  EXPECT_EQ(tools::get_next_pruned_block_height(0, H, 0), H);
  EXPECT_EQ(tools::get_next_pruned_block_height(994500, H, s1), H);
  // The last stripe of a cycle is followed by the first of the next.
  EXPECT_EQ(tools::get_next_pruned_block_height(7 * 4096, H, tools::make_pruning_seed(8, 3)), 32768u);

  // Every height from the next kept one is kept, and the next dropped one is not.
  for (std::uint64_t h = 0; h < 200000; h += 777)
  {
    const std::uint64_t kept = tools::get_next_unpruned_block_height(h, H, s2);
    EXPECT_GE(kept, h);
    EXPECT_TRUE(tools::has_unpruned_block(kept, H, s2));
    // Steps of 97 sample the gap, which can be up to 28672 blocks long, without testing each
    // height.
    for (std::uint64_t between = h; between < kept; between += 97)
      EXPECT_FALSE(tools::has_unpruned_block(between, H, s2));
    const std::uint64_t dropped = tools::get_next_pruned_block_height(h, H, s2);
    EXPECT_FALSE(tools::has_unpruned_block(dropped, H, s2));
  }
}

TEST(Pruning, RandomStripeInRange)
{
  // Nine entries let stripes 1 to 8 be used as indexes directly; the range assertions come before
  // the write to keep it inside the array.
  bool seen[9] = {};
  for (int i = 0; i < 2000; ++i)
  {
    const std::uint32_t stripe = tools::get_random_stripe();
    ASSERT_GE(stripe, 1u);
    ASSERT_LE(stripe, 8u);
    seen[stripe] = true;
  }
  // With even odds, 2000 draws would practically never miss one of eight stripes.
  for (int s = 1; s <= 8; ++s)
    EXPECT_TRUE(seen[s]);
}
