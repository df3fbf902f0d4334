// One block's subsidy from the policy counters, against fixed points, the
// round consensus's subsidy by height and a Python model of the schedule.
#include <gtest/gtest.h>

#include <sstream>

#include "cryptonote_basic/block_reward.h"
#include "policy_env.h"

namespace
{
namespace tp = cryptonote::twem_policy;

TEST(Mint, FixedPoints)
{
  struct
  {
    tp::counters before;
    std::uint64_t subsidy;
    tp::counters after;
  } cases[] = {
    {{0, 0, 0, 0}, 20000000000ull, {20000000000ull, 0, 0, 0}},
    {{42500000000000000ull, 5, 6, 7}, 10000000000ull, {42500010000000000ull, 5, 6, 7}},
    {{84999999976625000ull, 0, 0, 0}, 23375000, {85000000000000000ull, 0, 0, 0}},
    {{85000000000000000ull, 0, 0, 0}, 750000000, {85000000000000000ull, 0, 0, 750000000}},
    {{85000000000000000ull, 0, 0, UINT64_MAX - 750000000}, 750000000, {85000000000000000ull, 0, 0, UINT64_MAX}},
    // The last coins of an era that does not divide evenly.
    {{84999999999999999ull, 0, 0, 0}, 1, {85000000000000000ull, 0, 0, 0}},
  };
  for (const auto &c : cases)
  {
    tp::counters x = c.before;
    std::uint64_t subsidy = 0;
    ASSERT_TRUE(tp::mint_subsidy(x, subsidy)) << c.before.original_mined;
    EXPECT_EQ(subsidy, c.subsidy) << c.before.original_mined;
    EXPECT_EQ(x, c.after) << c.before.original_mined;
  }

  const tp::counters refused[] = {
    {85000000000000001ull, 0, 0, 0},
    {0, 200000000000000000ull, 1, 0},
    {85000000000000000ull, 0, 0, UINT64_MAX - 749999999},
  };
  for (const auto &r : refused)
  {
    tp::counters x = r;
    std::uint64_t subsidy = 99;
    EXPECT_FALSE(tp::mint_subsidy(x, subsidy));
    EXPECT_EQ(x, r);
    EXPECT_EQ(subsidy, 99u);
  }
}

TEST(Mint, AgreesWithTheModelAndTheHeightScheduleAtEveryEraEdge)
{
  std::istringstream model(policytest::run(std::string(VORN_PYTHON) + " " + VORN_EMISSION_MODEL));
  std::uint64_t height, mined, subsidy;
  int rows = 0;
  while (model >> height >> mined >> subsidy)
  {
    ++rows;
    tp::counters c{mined, 0, 0, 0};
    std::uint64_t minted = 0;
    ASSERT_TRUE(tp::mint_subsidy(c, minted)) << height;
    EXPECT_EQ(minted, subsidy) << "height " << height;
    EXPECT_EQ(cryptonote::vorn_htp::subsidy(height), subsidy) << "height " << height;
    // The reward of the existing schedule agrees until the supply is mined.
    std::uint64_t reward = 0;
    if (mined < 85000000000000000ull)
    {
      ASSERT_TRUE(cryptonote::get_block_reward(0, 0, mined + cryptonote::genesis_amount, reward, 17));
      EXPECT_EQ(reward, subsidy) << "height " << height;
    }
  }
  EXPECT_EQ(rows, 144);  // every edge of the model was checked
}
}  // namespace
