// Per-network schedule of block major versions and the heights they start at.
#pragma once

#include <cstddef>
#include <cstdint>

struct hardfork_t
{
  std::uint8_t version;
  std::uint64_t height;
  std::uint8_t threshold;  // percent of window votes needed; 0 switches by height alone
  std::int64_t time;       // expected time, seconds since the epoch
};

extern const hardfork_t mainnet_hard_forks[];
extern const std::size_t num_mainnet_hard_forks;
extern const std::uint64_t mainnet_hard_fork_version_1_till;

extern const hardfork_t testnet_hard_forks[];
extern const std::size_t num_testnet_hard_forks;
extern const std::uint64_t testnet_hard_fork_version_1_till;

extern const hardfork_t stagenet_hard_forks[];
extern const std::size_t num_stagenet_hard_forks;
