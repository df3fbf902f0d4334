/*
 * Tests the chain's rules about time: the limits on a block's timestamp, the adjusted chain time,
 * the windows of past timestamps and the unlocking of outputs by height or time. Expected values
 * are worked out from the builder's block timestamps. The clock is replaced through
 * chaintest::test_now, which a test must set before the call that reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "blockchain/chain_env.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

class timestamps : public chaintest::testnet_suite
{
protected:
  // The clock is a global shared with other tests, so a value set here must not outlive its test.
  void TearDown() override { chaintest::test_now = 0; }

  static std::uint64_t stamp(std::uint64_t h) { return chain_env::get().builder.block_at(h).blk.timestamp; }
  // The median of heights [from, to), the mean of the middle two rounded down.
  static std::uint64_t median(std::uint64_t from, std::uint64_t to)
  {
    std::vector<std::uint64_t> v;
    for (std::uint64_t h = from; h < to; ++h)
      v.push_back(stamp(h));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // Halving before adding keeps the sum from overflowing, and the last term restores what the
    // two halvings dropped. For 21 and 23 it is 10 + 11 + 1 = 22; for 21 and 24 it is 10 + 12 + 0
    // = 22.
    return n % 2 ? v[n / 2] : v[n / 2 - 1] / 2 + v[n / 2] / 2 + (v[n / 2 - 1] % 2 + v[n / 2] % 2) / 2;
  }

};

TEST_F(timestamps, future_limit_and_median)
{
  const std::uint64_t h = chain().get_current_blockchain_height();
  const std::uint64_t med = median(h - 60, h);
  // The clock stands at the top block's timestamp, so the limits below do not depend on when the
  // test runs.
  const std::time_t now = static_cast<std::time_t>(stamp(h - 1));
  chaintest::test_now = now;
  struct stamp_case
  {
    std::uint64_t timestamp;
    bool ok;
    const char *text;
  };
  // Each limit is tried on its last accepted value and one second beyond: 7200 seconds ahead
  // passes and 7201 does not; the median itself passes and one less does not.
  const stamp_case cases[] = {
      {static_cast<std::uint64_t>(now) + 7200, true, nullptr},
      {static_cast<std::uint64_t>(now) + 7201, false, ", bigger than local time + 2 hours"},
      {med, true, nullptr},
      {med - 1, false, ", less than median of last 60 blocks, "},
  };
  for (const stamp_case &c : cases)
  {
    SCOPED_TRACE(c.timestamp);
    block b;
    b.timestamp = c.timestamp;
    std::uint64_t median_out = 0;
    dnstest::log_capture log;
    EXPECT_EQ(c.ok, chain().check_block_timestamp(b, median_out));
    const std::string text = log.text();
    if (c.text)
    {
      EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    }
  }
}

TEST_F(timestamps, vector_form_keeps_the_median_rule_only)
{
  std::vector<std::uint64_t> v{30, 10, 20, 40};
  block b;
  b.timestamp = 25;
  std::uint64_t median_out = 0;
  EXPECT_TRUE(chain().check_block_timestamp(v, b, median_out));
  EXPECT_EQ(25u, median_out);
  // The caller's vector is left sorted, so its original order is lost after the call.
  EXPECT_EQ((std::vector<std::uint64_t>{10, 20, 30, 40}), v);
  b.timestamp = 24;
  EXPECT_FALSE(chain().check_block_timestamp(v, b, median_out));
}

TEST_F(timestamps, adjusted_time)
{
  chaintest::test_now = 1234567;
  // With fewer than 60 blocks there is no full window and the clock is returned as it is.
  EXPECT_EQ(1234567u, chain().get_adjusted_time(59));
  std::uint64_t largest = 0;
  for (std::uint64_t h = 0; h < 60; ++h)
    largest = std::max(largest, stamp(h));
  // From height 60 on the result depends on the stored timestamps alone: the smaller of the
  // largest one plus 60 and the median plus 1830. The clock set above plays no part.
  EXPECT_EQ(std::min(largest + 60, median(0, 60) + 1830), chain().get_adjusted_time(60));
}

TEST_F(timestamps, completing_a_window)
{
  std::vector<std::uint64_t> v;
  // The walk starts at height 10 and goes down to height 1; the genesis block is left out.
  ASSERT_TRUE(chain().complete_timestamps_vector(10, v));
  ASSERT_EQ(10u, v.size());
  for (std::uint64_t i = 0; i < 10; ++i)
    EXPECT_EQ(stamp(10 - i), v[i]);

  // Entries already present are kept and only the missing ones are appended: 60 - 55 = 5, from
  // heights 40 down to 36.
  std::vector<std::uint64_t> partial(55, 7);
  ASSERT_TRUE(chain().complete_timestamps_vector(40, partial));
  ASSERT_EQ(60u, partial.size());
  EXPECT_EQ(stamp(40), partial[55]);
  EXPECT_EQ(stamp(36), partial[59]);

  std::vector<std::uint64_t> beyond;
  dnstest::log_capture log;
  EXPECT_FALSE(chain().complete_timestamps_vector(chain().get_current_blockchain_height(), beyond));
  EXPECT_NE(std::string::npos, log.text().find("internal error: passed start_height not <  m_db->height() -- "));
  EXPECT_TRUE(beyond.empty());
}

TEST_F(timestamps, last_block_timestamps_newest_first)
{
  const std::uint64_t h = chain().get_current_blockchain_height();
  const std::vector<std::uint64_t> five = chain().get_last_block_timestamps(5);
  ASSERT_EQ(5u, five.size());
  for (std::uint64_t i = 0; i < 5; ++i)
    EXPECT_EQ(stamp(h - 1 - i), five[i]);
  // Asking for more than the chain holds returns one entry for each block.
  EXPECT_EQ(h, chain().get_last_block_timestamps(1000).size());
  EXPECT_TRUE(chain().get_last_block_timestamps(0).empty());
}

// Below 500000000 an unlock time is a height; above, a time with 60 s of
// grace, the clock up to version 12 and the adjusted chain time from 13.
TEST_F(timestamps, spend_time_unlock)
{
  const std::uint64_t h = chain().get_current_blockchain_height();
  chaintest::test_now = 1700000000;
  const std::uint64_t adjusted = chain().get_adjusted_time(h);
  // If the two clocks agreed, the rows for versions 12 and 13 could not tell which one was used.
  ASSERT_NE(1700000000u, adjusted);
  struct unlock_case
  {
    std::uint64_t unlock_time;
    std::uint8_t version;
    bool unlocked;
  };
  // A height lock is compared with the height of the next block: on a chain of h blocks, h is
  // unlocked and h + 1 is not.
  const unlock_case cases[] = {
      {h, 16, true},
      {h + 1, 16, false},
      {0, 16, true},
      {1700000000 + 60, 12, true},
      {1700000000 + 61, 12, false},
      {adjusted + 60, 13, true},
      {adjusted + 61, 13, false},
      {adjusted + 60, 16, true},
  };
  for (const unlock_case &c : cases)
    EXPECT_EQ(c.unlocked, chain().is_tx_spendtime_unlocked(c.unlock_time, c.version))
        << c.unlock_time << " at version " << unsigned(c.version);
}
} // namespace
