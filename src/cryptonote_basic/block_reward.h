// Base reward of a block from the era schedule, and the block weight limit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cryptonote_basic/cryptonote_config.h"

namespace cryptonote
{
namespace twem_policy
{
// Per-block staking-policy counters as the chain store keeps them.
struct counters
{
  std::uint64_t original_mined = 0;  // mined schedule paid so far, genesis amount excluded
  std::uint64_t staking_issued = 0;
  std::uint64_t staking_reserved = 0;
  std::uint64_t safety_issued = 0;  // tail emission paid so far
};

inline bool operator==(const counters &a, const counters &b)
{
  return a.original_mined == b.original_mined && a.staking_issued == b.staking_issued &&
         a.staking_reserved == b.staking_reserved && a.safety_issued == b.safety_issued;
}
inline bool operator!=(const counters &a, const counters &b) { return !(a == b); }

// Issued never exceeds the staking budget, and reserved never exceeds what is
// left of it.
bool counters_within_bounds(const counters &c);

// Reward per 10,000 of the principal for the whole term; 0 for a term not offered.
std::uint64_t stake_rate(std::uint32_t term_days);
// floor(principal * rate / 10000) without overflow.
std::uint64_t reward_at_rate(std::uint64_t principal, std::uint64_t rate);
// The reward a stake is promised: false unless the term is offered, the
// principal and the reward are non-zero and their sum fits in 64 bits.
bool lock_reward(std::uint64_t principal, std::uint32_t term_days, std::uint64_t &reward);

// Mints one block's subsidy into `c`: the era schedule of `original_mined`
// until the mined supply is reached, then the tail reward into
// `safety_issued`. False, with `c` unchanged, when the counters are out of
// bounds or the tail would overflow.
bool mint_subsidy(counters &c, std::uint64_t &subsidy);
}  // namespace twem_policy

namespace vorn_htp
{
// Height-based form of the mined schedule; the callers pass it as the fixed
// reward on the main network and the test chain.
std::uint64_t subsidy(std::uint64_t height);

// The counters after `height` blocks that each paid `subsidy` of their
// height: the mined schedule in `original_mined`, the tail in
// `safety_issued`. False when the tail would pass 64 bits.
bool counters_through(std::uint64_t height, twem_policy::counters &c);
}  // namespace vorn_htp

constexpr std::uint64_t genesis_amount = config::GENESIS_AMOUNT;
constexpr std::uint64_t mined_schedule_supply = 85000000000000000ull;
// The most the legacy path ever generates: genesis and the whole schedule.
constexpr std::uint64_t generated_coins_cap = genesis_amount + mined_schedule_supply;
constexpr std::uint64_t first_era_reward = 20000000000ull;
constexpr std::uint64_t blocks_per_era = 2125000;
constexpr unsigned era_count = 35;
// The last height of the eras; the next block pays what the eras left of the supply.
constexpr std::uint64_t last_era_height = blocks_per_era * era_count;
constexpr std::uint64_t tail_reward = 750000000;
constexpr std::uint64_t staking_cap = 200000000000000000ull;
constexpr std::uint8_t staking_policy_version = 17;

// On true `reward` holds the base reward (fees are not included); on false it
// is left unchanged. A non-zero fixed reward takes precedence over all else.
bool get_block_reward(std::size_t median_weight, std::size_t current_block_weight,
                      std::uint64_t already_generated_coins, std::uint64_t &reward, std::uint8_t version,
                      const twem_policy::counters *counters = nullptr, std::uint64_t fixed_reward = 0);

// The hashing counters of the transaction hash and block id functions, each
// read atomically on its own (not one consistent snapshot).
void get_hash_stats(std::uint64_t &tx_hashes_calculated, std::uint64_t &tx_hashes_cached,
                    std::uint64_t &block_hashes_calculated, std::uint64_t &block_hashes_cached);
}  // namespace cryptonote
