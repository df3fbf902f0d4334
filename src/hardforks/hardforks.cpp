/*
 * Defines the block version schedules of three networks, in ascending height and with threshold 0
 * throughout, so votes play no part in a switch.
 */
#include "hardforks/hardforks.h"

namespace
{
constexpr std::int64_t chain_start = 1789516800;   // 2026-09-16 00:00:00 UTC
constexpr std::int64_t staking_start = 1794931200;  // 2026-11-17 16:00:00 UTC
}  // namespace

// Version 16 starts at height 1, so version 1 covers height 0 alone; the extra second keeps the
// times increasing too.
const hardfork_t mainnet_hard_forks[] = {
    {1, 0, 0, chain_start},
    {16, 1, 0, chain_start + 1},
    {17, 10000, 0, staking_start},
};
const std::size_t num_mainnet_hard_forks = sizeof(mainnet_hard_forks) / sizeof(mainnet_hard_forks[0]);
const std::uint64_t mainnet_hard_fork_version_1_till = 0;

const hardfork_t testnet_hard_forks[] = {
    {1, 0, 0, chain_start},
    {16, 1, 0, chain_start + 1},
};
const std::size_t num_testnet_hard_forks = sizeof(testnet_hard_forks) / sizeof(testnet_hard_forks[0]);
const std::uint64_t testnet_hard_fork_version_1_till = 0;

const hardfork_t stagenet_hard_forks[] = {
    {1, 0, 0, chain_start},
    {16, 1, 0, chain_start + 1},
};
const std::size_t num_stagenet_hard_forks = sizeof(stagenet_hard_forks) / sizeof(stagenet_hard_forks[0]);
