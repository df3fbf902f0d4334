/*
 * Works out the base reward of a block and refuses blocks heavier than twice the effective median
 * weight. The schedule is driven by the amount already mined, and the height-based functions first
 * turn a height into that amount. The main entry takes its base from a fixed reward, from the
 * generated coins or from a copy of the staking counters, then applies the weight check to all
 * three. Running totals belong to the callers; a final function copies out the hashing counters.
 */
#include "cryptonote_basic/block_reward.h"

#include <algorithm>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Each era halves the reward by a shift that drops fractions: era 1 pays 10000000000, and era 34,
// the last, still pays 1.
constexpr std::uint64_t era_reward(unsigned era) { return first_era_reward >> era; }

// The reward after `mined` was paid: eras end by amount, not by height.
std::uint64_t era_schedule(std::uint64_t mined)
{
  std::uint64_t left = mined;
  for (unsigned era = 0; era < era_count; ++era)
  {
    const std::uint64_t era_total = blocks_per_era * era_reward(era);
    // An exactly used-up era falls through to the next: with 42500000000000000 mined, nothing is
    // left over for era 1 and the reward is 10000000000. The amount mined must not exceed the
    // supply, or the subtraction would wrap.
    if (left < era_total)
      return std::min(era_reward(era), mined_schedule_supply - mined);
    left -= era_total;
  }
  // Halving with dropped fractions makes the eras add up to less than the supply; one block pays
  // this remainder.
  return mined_schedule_supply - mined;
}

// What the mined schedule paid through `height`, one full reward a block.
std::uint64_t mined_through(std::uint64_t height)
{
  // Height 74375001 pays that remainder, so from there on the sum is the whole supply.
  if (height > last_era_height)
    return mined_schedule_supply;
  std::uint64_t sum = 0;
  for (unsigned era = 0; height > 0; ++era)
  {
    // Height 2125001 adds a full first era and one block of the second, 42500010000000000 in all.
    const std::uint64_t n = std::min(height, blocks_per_era);
    sum += n * era_reward(era);
    height -= n;
  }
  return sum;
}

std::size_t full_reward_zone(std::uint8_t version)
{
  if (version <= 1)
    return 20000;
  if (version <= 4)
    return 60000;
  return 300000;
}

}  // namespace

namespace twem_policy
{
bool counters_within_bounds(const counters &c)
{
  // The second test keeps the subtraction in the third from wrapping, and subtracting avoids a sum
  // that could overflow.
  return c.original_mined <= mined_schedule_supply && c.staking_issued <= staking_cap &&
         staking_cap - c.staking_issued >= c.staking_reserved;
}

std::uint64_t stake_rate(std::uint32_t term_days)
{
  switch (term_days)
  {
  case 10:
    return 33;
  case 30:
    return 100;
  case 90:
    return 300;
  case 180:
    return 500;
  case 365:
    return 1000;
  default:
    return 0;
  }
}

// A principal of 12345 at rate 1000 gives 1000 from the whole part and 234 from the remainder
// 2345, together 1234.
std::uint64_t reward_at_rate(std::uint64_t principal, std::uint64_t rate)
{
  // Split so that principal * rate never overflows.
  return rate * (principal / 10000) + (rate * (principal % 10000)) / 10000;
}

bool lock_reward(std::uint64_t principal, std::uint32_t term_days, std::uint64_t &reward)
{
  const std::uint64_t rate = stake_rate(term_days);
  if (rate == 0 || principal == 0)
    return false;
  const std::uint64_t r = reward_at_rate(principal, rate);
  // Rounding down can leave nothing: for the 10-day term a principal of 303 earns 0 and is
  // refused, while 304 earns 1.
  if (r == 0 || principal + r < principal)
    return false;
  reward = r;
  return true;
}

bool mint_subsidy(counters &c, std::uint64_t &subsidy)
{
  if (!counters_within_bounds(c))
    return false;
  if (c.original_mined == mined_schedule_supply)
  {
    if (hoxa::add_overflows(c.safety_issued, tail_reward))
      return false;
    subsidy = tail_reward;
    c.safety_issued += tail_reward;
    return true;
  }
  // The schedule never returns more than is left, so the mined counter stops exactly at the
  // supply.
  subsidy = era_schedule(c.original_mined);
  c.original_mined += subsidy;
  return true;
}
}  // namespace twem_policy

namespace vorn_htp
{
std::uint64_t subsidy(std::uint64_t height)
{
  if (height == 0)
    return 0;
  const std::uint64_t mined = mined_through(height - 1);
  return mined < mined_schedule_supply ? era_schedule(mined) : tail_reward;
}

bool counters_through(std::uint64_t height, twem_policy::counters &c)
{
  // The first tail block is at last_era_height + 2, after the remainder block; height 74375003
  // therefore counts two.
  const std::uint64_t tail_blocks = height > last_era_height + 1 ? height - last_era_height - 1 : 0;
  std::uint64_t tail;
  if (hoxa::mul_overflows(tail_blocks, tail_reward, tail))
    return false;
  c = {mined_through(height), 0, 0, tail};
  return true;
}
}  // namespace vorn_htp

bool get_block_reward(std::size_t median_weight, std::size_t current_block_weight,
                      std::uint64_t already_generated_coins, std::uint64_t &reward, std::uint8_t version,
                      const twem_policy::counters *counters, std::uint64_t fixed_reward)
{
  std::uint64_t base;
  std::size_t zone = full_reward_zone(version);
  // A fixed reward bypasses the version and counter checks but not the weight limit below.
  if (fixed_reward != 0)
  {
    base = fixed_reward;
  }
  else if (counters == nullptr)
  {
    if (already_generated_coins == 0)
    {
      base = genesis_amount;
    }
    else
    {
      // A total below the genesis amount wraps to a huge number and is caught by the next test.
      const std::uint64_t mined = already_generated_coins - genesis_amount;
      if (mined > mined_schedule_supply)
      {
        MLOG_ERROR("cn", "Invalid generated coin amount: " << already_generated_coins);
        return false;
      }
      // Without counters there is no tail: once the supply is mined the base is 0.
      base = mined == mined_schedule_supply ? 0 : era_schedule(mined);
    }
  }
  else
  {
    if (version != staking_policy_version)
      return false;
    zone = full_reward_zone(staking_policy_version);
    // Minting works on a copy, so the caller's counters stay unchanged; only the subsidy is used.
    twem_policy::counters after = *counters;
    if (!twem_policy::mint_subsidy(after, base))
      return false;
  }

  const std::size_t effective_median = std::max(median_weight, zone);
  // Exactly twice the median still passes: in version 1 with a small median, 40000 is accepted and
  // 40001 refused. Weight above the median does not reduce the reward.
  if (2 * effective_median < current_block_weight)
  {
    MLOG_ERROR("cn", "Block cumulative weight is too big: " << current_block_weight << ", expected less than "
                                                             << 2 * effective_median);
    return false;
  }
  reward = base;
  return true;
}
void get_hash_stats(std::uint64_t &tx_hashes_calculated, std::uint64_t &tx_hashes_cached,
                    std::uint64_t &block_hashes_calculated, std::uint64_t &block_hashes_cached)
{
  tx_hashes_calculated = tx_hashes_calculated_count;
  tx_hashes_cached = tx_hashes_cached_count;
  block_hashes_calculated = block_hashes_calculated_count;
  block_hashes_cached = block_hashes_cached_count;
}
}  // namespace cryptonote
