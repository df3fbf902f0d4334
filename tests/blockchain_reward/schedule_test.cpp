// The emission schedule's two forms, by height and by mined amount, against
// the Python reference at every era edge, at the remainder block and at the
// tail's 64-bit limit.
#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blockchain_reward/reward_fixture.h"
#include "cryptonote_basic/block_reward.h"

namespace
{
using namespace cryptonote;

constexpr std::uint64_t highest_height = std::numeric_limits<std::uint64_t>::max();
// The last height whose tail still fits in 64 bits: floor((2^64 - 1) / 750,000,000) tail blocks.
constexpr std::uint64_t last_tail_height = 74375001ull + 24595658764ull;

std::vector<std::uint64_t> edge_heights()
{
  std::vector<std::uint64_t> heights = {0, 1, 2};
  for (std::uint64_t era = 1; era <= 35; ++era)
    for (const std::uint64_t h : {era * 2125000 - 1, era * 2125000, era * 2125000 + 1, era * 2125000 + 2})
      heights.push_back(h);
  const std::uint64_t beyond[] = {74375003, std::uint64_t{1} << 40, last_tail_height - 1, last_tail_height,
                                  last_tail_height + 1, highest_height - 1, highest_height};
  heights.insert(heights.end(), std::begin(beyond), std::end(beyond));
  return heights;
}

std::vector<std::string> ask(const std::string &command, const std::vector<std::uint64_t> &args)
{
  std::vector<std::string> commands;
  for (const std::uint64_t a : args)
    commands.push_back(command + " " + std::to_string(a));
  return rewardtest::reference(commands);
}
}  // namespace

TEST(emission_schedule, subsidy_by_height_at_every_edge)
{
  const std::vector<std::uint64_t> heights = edge_heights();
  const std::vector<std::string> expected = ask("subsidy", heights);
  ASSERT_EQ(expected.size(), heights.size());
  for (std::size_t i = 0; i < heights.size(); ++i)
    EXPECT_EQ(std::to_string(vorn_htp::subsidy(heights[i])), expected[i]) << heights[i];
}

TEST(emission_schedule, counters_through_a_height_at_every_edge)
{
  const std::vector<std::uint64_t> heights = edge_heights();
  const std::vector<std::string> expected = ask("through", heights);
  ASSERT_EQ(expected.size(), heights.size());
  for (std::size_t i = 0; i < heights.size(); ++i)
  {
    SCOPED_TRACE(heights[i]);
    twem_policy::counters c{1, 2, 3, 4};
    const bool ok = vorn_htp::counters_through(heights[i], c);
    if (expected[i] == "refused")
    {
      EXPECT_FALSE(ok);
      EXPECT_EQ(c, (twem_policy::counters{1, 2, 3, 4}));
      continue;
    }
    ASSERT_TRUE(ok);
    std::istringstream in(expected[i]);
    std::uint64_t mined = 0, tail = 0;
    ASSERT_TRUE(in >> mined >> tail);
    EXPECT_EQ(c, (twem_policy::counters{mined, 0, 0, tail}));
  }
  // The refusal starts right past the last height the tail fits.
  twem_policy::counters c;
  EXPECT_TRUE(vorn_htp::counters_through(last_tail_height, c));
  EXPECT_FALSE(vorn_htp::counters_through(last_tail_height + 1, c));
}

// A chain that paid every block in full: minting from the counters before a
// height pays that height's subsidy, and leaves the counters through it.
TEST(emission_schedule, both_forms_agree_along_a_full_chain)
{
  for (const std::uint64_t h : edge_heights())
  {
    if (h == 0 || h > last_tail_height)
      continue;
    SCOPED_TRACE(h);
    twem_policy::counters before, after;
    ASSERT_TRUE(vorn_htp::counters_through(h - 1, before));
    ASSERT_TRUE(vorn_htp::counters_through(h, after));
    std::uint64_t minted = 0;
    ASSERT_TRUE(twem_policy::mint_subsidy(before, minted));
    EXPECT_EQ(minted, vorn_htp::subsidy(h));
    EXPECT_EQ(before, after);
  }
}

// The mined form at each era's first amount and one below it, against the
// reference, on both the policy and the legacy path.
TEST(emission_schedule, mined_form_at_every_era_edge)
{
  std::vector<std::uint64_t> mined = {0, 1};
  std::uint64_t start = 0;
  for (unsigned era = 0; era < 35; ++era)
  {
    start += 2125000 * (20000000000ull >> era);
    for (const std::uint64_t m : {start - 1, start, start + 1})
      mined.push_back(m);
  }
  for (const std::uint64_t m : {84999999999999999ull, 85000000000000000ull, 85000000000000001ull})
    mined.push_back(m);
  const std::vector<std::string> native = ask("native", mined);
  std::vector<std::uint64_t> generated;
  for (const std::uint64_t m : mined)
    generated.push_back(m + 15000000000000000ull);
  const std::vector<std::string> legacy = ask("legacy", generated);
  for (std::size_t i = 0; i < mined.size(); ++i)
  {
    SCOPED_TRACE(mined[i]);
    twem_policy::counters c{mined[i], 0, 0, 0};
    std::uint64_t reward = 0;
    const bool ok = twem_policy::mint_subsidy(c, reward);
    EXPECT_EQ(ok ? std::to_string(reward) : "refused", native[i]);
    reward = 0;
    const bool legacy_ok = get_block_reward(0, 1, generated[i], reward, 16, nullptr, 0);
    EXPECT_EQ(legacy_ok ? std::to_string(reward) : "refused", legacy[i]);
  }
}
