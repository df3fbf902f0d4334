/*
 * Drives the block reward rules through a table of edge cases, then checks the era schedule by
 * addition and the subsidy by height. Each table row is one call: the test presets the output,
 * captures the log and compares result, output and log with the row. The amounts fit together:
 * 2125000 blocks at 20000000000 make the 42500000000000000 of era 0, and each later era pays half,
 * rounded down.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cryptonote_basic/block_reward.h"
#include "dns/log_capture.h"

using cryptonote::twem_policy::counters;

namespace
{
constexpr std::uint64_t genesis = 15000000000000000ull;
constexpr std::uint64_t supply = 85000000000000000ull;
// Preset of the output value: a refused call must leave it as it was.
constexpr std::uint64_t untouched = 0xdeadbeef;

struct reward_case
{
  const char *what;
  std::size_t median;
  std::size_t weight;
  // Without a policy this total includes the genesis amount, so genesis + 42500000000000000 is the
  // first block of era 1. 0 means no block yet and pays genesis itself.
  std::uint64_t generated;
  std::uint8_t version;
  // Empty is passed as a null pointer, which differs from counters{}: zeroed counters still count
  // as a policy and are refused with version 16.
  std::optional<counters> policy;
  // 0 leaves the amount to the schedule; the rows with another value get it unchanged once the
  // weight has passed.
  std::uint64_t fixed;
  std::optional<std::uint64_t> expected;  // none: refused
  const char *logged;                     // empty: nothing logged
};

// With median 0 the limit is twice the version's zone: 40000 for version 1, 120000 for version 4,
// 600000 for version 5. The first policy counter holds mined coins without genesis; the second and
// third together may reach 200000000000000000 but not one more.
const reward_case cases[] = {
    {"nothing generated yet", 0, 1, 0, 1, {}, 0, genesis, ""},
    {"nothing generated yet, later version", 0, 1, 0, 16, {}, 0, genesis, ""},
    {"first mined block", 0, 1, genesis, 16, {}, 0, 20000000000ull, ""},
    {"last block of era 0", 0, 1, genesis + 42500000000000000ull - 1, 16, {}, 0, 20000000000ull, ""},
    {"era boundary belongs to the next era", 0, 1, genesis + 42500000000000000ull, 16, {}, 0, 10000000000ull, ""},
    {"last era pays 1", 0, 1, genesis + 84999999976625000ull - 1, 16, {}, 0, 1, ""},
    {"remainder block", 0, 1, genesis + 84999999976625000ull, 16, {}, 0, 23375000, ""},
    {"remainder capped by what is left", 0, 1, genesis + supply - 5, 16, {}, 0, 5, ""},
    {"schedule done, legacy has no tail", 0, 1, genesis + supply, 16, {}, 0, 0, ""},
    {"beyond the supply", 0, 1, genesis + supply + 1, 16, {}, 0, {},
     "Invalid generated coin amount: 100000000000000001"},
    {"below the genesis amount wraps", 0, 1, 1, 16, {}, 0, {}, "Invalid generated coin amount: 1"},
    {"policy at schedule end pays the tail", 0, 1, 0, 17, counters{supply, 0, 0, 0}, 0, 750000000, ""},
    {"policy tail overflow", 0, 1, 0, 17, counters{supply, 0, 0, UINT64_MAX - 750000000 + 1}, 0, {}, ""},
    {"policy tail at the overflow edge", 0, 1, 0, 17, counters{supply, 0, 0, UINT64_MAX - 750000000}, 0,
     750000000, ""},
    {"policy era schedule on original_mined", 0, 1, 123, 17, counters{42500000000000000ull, 0, 0, 0}, 0,
     10000000000ull, ""},
    {"policy mined beyond supply", 0, 1, 0, 17, counters{supply + 1, 0, 0, 0}, 0, {}, ""},
    {"staking issued beyond cap", 0, 1, 0, 17, counters{0, 200000000000000001ull, 0, 0}, 0, {}, ""},
    {"staking issued plus reserved beyond cap", 0, 1, 0, 17,
     counters{0, 150000000000000000ull, 50000000000000001ull, 0}, 0, {}, ""},
    {"staking issued plus reserved at cap", 0, 1, 0, 17, counters{0, 150000000000000000ull, 50000000000000000ull, 0},
     0, 20000000000ull, ""},
    {"counters with version 16", 0, 1, 0, 16, counters{}, 0, {}, ""},
    {"fixed reward wins over invalid counters", 0, 1, 1, 16, counters{supply + 1, 0, 0, 0}, 5, 5, ""},
    {"fixed reward ignores generated coins", 0, 1, 1, 16, {}, 7, 7, ""},
    {"version 1 at twice the zone", 0, 40000, 0, 1, {}, 0, genesis, ""},
    {"version 1 above twice the zone", 0, 40001, 0, 1, {}, 0, {},
     "Block cumulative weight is too big: 40001, expected less than 40000"},
    {"version 4 zone", 0, 120001, 0, 4, {}, 0, {}, "expected less than 120000"},
    {"version 5 zone", 0, 600000, 0, 5, {}, 0, genesis, ""},
    {"median above the zone", 1000000, 1999999, 0, 17, counters{}, 0, 20000000000ull, ""},
    {"policy path uses the large zone", 0, 600000, 0, 17, counters{}, 0, 20000000000ull, ""},
    {"fixed reward still checks the weight", 0, 40001, 0, 1, {}, 9, {}, "Block cumulative weight is too big"},
};
}  // namespace

TEST(BlockReward, Table)
{
  for (const reward_case &c : cases)
  {
    std::uint64_t reward = untouched;
    dnstest::log_capture log;
    const bool ok = cryptonote::get_block_reward(c.median, c.weight, c.generated, reward, c.version,
                                                 c.policy ? &*c.policy : nullptr, c.fixed);
    const std::string lines = log.text();
    EXPECT_EQ(ok, c.expected.has_value()) << c.what;
    EXPECT_EQ(reward, c.expected.value_or(untouched)) << c.what;
    if (*c.logged)
      EXPECT_NE(lines.find(c.logged), std::string::npos) << c.what << ": " << lines;
    else
      EXPECT_EQ(lines, "") << c.what;
  }
}

// Following the schedule block by block pays exactly the mined supply.
TEST(BlockReward, ScheduleSumsToTheSupply)
{
  std::uint64_t mined = 0;
  // 35 eras, because 20000000000 >> 34 is 1 and one more shift gives 0. The reward is asked once
  // per era and multiplied by the era's length.
  for (unsigned era = 0; era < 35; ++era)
  {
    std::uint64_t reward = 0;
    ASSERT_TRUE(cryptonote::get_block_reward(0, 1, genesis + mined, reward, 16));
    EXPECT_EQ(reward, 20000000000ull >> era);
    mined += 2125000 * reward;
  }
  // Halving rounds down, so 23375000 is still missing here; one extra block pays it.
  std::uint64_t reward = 0;
  ASSERT_TRUE(cryptonote::get_block_reward(0, 1, genesis + mined, reward, 16));
  EXPECT_EQ(mined + reward, supply);
}

// Paid heights start at 1, so era 0 ends at 2125000 itself. The 35 eras end at 74375000, the next
// height pays the remainder, and the tail of 750000000 follows.
TEST(BlockReward, Subsidy)
{
  const struct
  {
    std::uint64_t height;
    std::uint64_t subsidy;
  } cases[] = {
      {0, 0},
      {1, 20000000000ull},
      {2125000, 20000000000ull},
      {2125001, 10000000000ull},
      {74375000, 1},
      {74375001, 23375000},
      {74375002, 750000000},
      {UINT64_MAX, 750000000},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cryptonote::vorn_htp::subsidy(c.height), c.subsidy) << c.height;
}
