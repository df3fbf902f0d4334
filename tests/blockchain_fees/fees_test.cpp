#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain_fees/fees_env.h"
#include "common/log_capture.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/misc_utils.h"

namespace
{
using cryptonote::Blockchain;
using feestest::weighted_chain;

std::vector<std::uint64_t> repeated(std::uint64_t w, std::size_t n)
{
  return std::vector<std::uint64_t>(n, w);
}

std::uint64_t tip_reward(const Blockchain &bc, std::uint64_t median, std::uint8_t version)
{
  std::uint64_t reward = 0;
  EXPECT_TRUE(bc.get_tip_base_reward(median, version, reward));
  return reward;
}

std::uint64_t long_term_effective_median(Blockchain &bc)
{
  std::uint64_t long_term = 0;
  // The chain lock before the store's writer, the chain object's order.
  const std::lock_guard<Blockchain> chain_lock(bc);
  cryptonote::db_wtxn_guard txn(bc.get_db());
  bc.update_next_cumulative_weight_limit(&long_term);
  return long_term;
}

// needed - needed/50 passes, one unit less fails with the shortfall line.
void expect_tolerance(const Blockchain &bc, std::size_t weight, std::uint64_t needed)
{
  const std::uint64_t least = needed - needed / 50;
  EXPECT_TRUE(bc.check_fee(weight, least)) << weight << " " << needed;
  test::log_capture log("verify:ERROR");
  EXPECT_FALSE(bc.check_fee(weight, least - 1)) << weight << " " << needed;
  EXPECT_EQ(1u, log.count(el::Level::Error, "verify",
                          "transaction fee is not enough: " + cryptonote::print_money(least - 1) +
                              ", minimum fee: " + cryptonote::print_money(needed)));
}

// Per started kilobyte to version 7 (fixed before version 4), per byte from
// version 8, from version 10 against the smaller of the block median and the
// long-term median.
TEST(fees, check_fee_needs_what_the_version_asks_less_two_percent)
{
  {
    weighted_chain chain(3, repeated(1000, 20), repeated(1000, 20), 50);
    expect_tolerance(chain.node->chain, 1024, 200000);
    expect_tolerance(chain.node->chain, 1025, 400000);
  }
  for (const std::uint8_t version : {4, 6, 7})
  {
    weighted_chain chain(version, repeated(100000, 20), repeated(100000, 20), 50);
    Blockchain &bc = chain.node->chain;
    const std::uint64_t median = bc.get_current_cumulative_block_weight_limit() / 2;
    const std::uint64_t per_kb =
        Blockchain::get_dynamic_base_fee(tip_reward(bc, median, version), median, version);
    ASSERT_GT(per_kb, 0u);
    expect_tolerance(bc, 1024, per_kb);
    expect_tolerance(bc, 1025, 2 * per_kb);
    expect_tolerance(bc, 1, per_kb);
  }
  for (const std::uint8_t version : {8, 10, 14, 16})
  {
    // A short-term median above the long-term one: from version 10 the fee
    // is measured against the long-term one.
    weighted_chain chain(version, repeated(900000, 30), repeated(400000, 30), 50);
    Blockchain &bc = chain.node->chain;
    const std::uint64_t block_median = bc.get_current_cumulative_block_weight_limit() / 2;
    const std::uint64_t long_term = long_term_effective_median(bc);
    const std::uint64_t median = version >= 10 ? std::min(block_median, long_term) : block_median;
    if (version >= 10)
    {
      EXPECT_EQ(400000u, median);
    }
    const std::uint64_t per_byte =
        Blockchain::get_dynamic_base_fee(tip_reward(bc, block_median, version), median, version);
    ASSERT_GT(per_byte, 0u);
    expect_tolerance(bc, 1, per_byte);
    expect_tolerance(bc, 2500, 2500 * per_byte);
    expect_tolerance(bc, 149400, 149400 * per_byte);
  }
}

// Before version 15 one fee from the last 100 weights padded with the
// minimum block weight for the grace blocks (at most 99); version 3 and
// below the fixed 200000.
TEST(fees, single_estimate_clamps_grace_blocks_to_99)
{
  {
    weighted_chain chain(3, repeated(1000, 20), repeated(1000, 20), 50);
    EXPECT_EQ(200000u, chain.node->chain.get_dynamic_base_fee_estimate(10));
  }
  for (const std::uint8_t version : {6, 9, 14})
  {
    weighted_chain chain(version, repeated(2000000, 120), repeated(400000, 120), 50);
    Blockchain &bc = chain.node->chain;
    const std::uint64_t limit_median = bc.get_current_cumulative_block_weight_limit() / 2;
    const std::uint64_t reward = tip_reward(bc, limit_median, version);
    const std::uint64_t long_term = version >= 10 ? long_term_effective_median(bc) : ~0ull;
    for (const std::uint64_t grace : {0ull, 10ull, 50ull, 99ull})
    {
      std::vector<std::uint64_t> window = repeated(2000000, 100 - grace);
      window.insert(window.end(), grace, cryptonote::get_min_block_weight(version));
      const std::uint64_t median =
          std::min(std::max(cryptonote::get_min_block_weight(version), hoxa::misc_utils::median(window)), long_term);
      EXPECT_EQ(Blockchain::get_dynamic_base_fee(reward, median, version), bc.get_dynamic_base_fee_estimate(grace))
          << "v" << unsigned(version) << " grace " << grace;
    }
    EXPECT_EQ(bc.get_dynamic_base_fee_estimate(99), bc.get_dynamic_base_fee_estimate(150));
    EXPECT_EQ(bc.get_dynamic_base_fee_estimate(99), bc.get_dynamic_base_fee_estimate(~0ull));
  }
}

// From version 15 four levels from the long-term median padded with zeros
// (on a copy: the chain's own median stays cached) and the short-term median
// padded alike, against ref.py; more than 100 grace blocks throw.
TEST(fees, four_level_estimate_against_the_python_reference)
{
  const std::uint64_t window = 40;
  weighted_chain chain(16, repeated(700000, 120), repeated(500000, 120), window);
  Blockchain &bc = chain.node->chain;
  const std::uint64_t reward = tip_reward(bc, bc.get_current_cumulative_block_weight_limit() / 2, 16);
  for (const std::uint64_t grace : {0ull, 10ull, 30ull, 60ull, 99ull, 100ull})
  {
    std::vector<std::uint64_t> long_term = repeated(500000, window);
    long_term.erase(long_term.begin(), long_term.begin() + std::min(grace, window));
    long_term.insert(long_term.end(), std::min(grace, window), 0);
    const std::uint64_t Mlw = std::max<std::uint64_t>(300000, hoxa::misc_utils::median(long_term));
    std::vector<std::uint64_t> short_term = repeated(700000, 100 - grace);
    short_term.insert(short_term.end(), grace, 0);
    const std::uint64_t Mnw = std::min(std::max(hoxa::misc_utils::median(short_term), Mlw), 50 * Mlw);
    const std::vector<std::string> expected = testref::run("levels " + std::to_string(reward) + " " +
                                                           std::to_string(Mnw) + " " + std::to_string(Mlw));
    std::vector<std::uint64_t> fees;
    bc.get_dynamic_base_fee_estimate_2021_scaling(grace, fees);
    EXPECT_EQ(feestest::numbers(expected.at(0)), fees) << "grace " << grace;
    if (grace <= 99)
    {
      EXPECT_EQ(fees[0], bc.get_dynamic_base_fee_estimate(grace));
    }
  }

  // The estimates worked on copies: the chain's median is still cached.
  const std::uint64_t height = bc.get_current_blockchain_height();
  {
    test::log_capture log("blockchain:TRACE");
    EXPECT_EQ(500000u, bc.get_long_term_block_weight_median(height - window, window));
    bc.get_long_term_block_weight_median(height - window, window);
    EXPECT_EQ(1u, log.count(el::Level::Trace, "blockchain",
                            "requesting " + std::to_string(window) + " from " + std::to_string(height - window) +
                                ", cached"));
  }

  test::log_capture log("blockchain:ERROR");
  std::vector<std::uint64_t> fees;
  try
  {
    bc.get_dynamic_base_fee_estimate_2021_scaling(101, fees);
    ADD_FAILURE() << "101 grace blocks accepted";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("Grace blocks invalid In 2021 fee scaling estimate.", e.what());
  }
  EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain", "Grace blocks invalid In 2021 fee scaling estimate."));
  // The single estimate clamps first and never gets there.
  EXPECT_EQ(bc.get_dynamic_base_fee_estimate(99), bc.get_dynamic_base_fee_estimate(101));
}
} // namespace
