// Pruning stripes: which blocks a pruned copy of the chain keeps.
#pragma once

#include <cstdint>

namespace tools
{
// One full cycle is 4096 * 8 = 32768 blocks with the default 8 stripes.
constexpr std::uint32_t PRUNING_STRIPE_SIZE = 4096;
constexpr std::uint32_t PRUNING_LOG_STRIPES = 3;
constexpr std::uint32_t PRUNING_TIP_BLOCKS = 5500;
// Seed layout: bits 0 to 6 hold the stripe less one, bits 7 to 9 hold log_stripes.
constexpr std::uint32_t PRUNING_SEED_LOG_STRIPES_SHIFT = 7;
constexpr std::uint32_t PRUNING_SEED_LOG_STRIPES_MASK = 0x7;
constexpr std::uint32_t PRUNING_SEED_STRIPE_SHIFT = 0;
constexpr std::uint32_t PRUNING_SEED_STRIPE_MASK = 0x7F;

inline std::uint32_t get_pruning_log_stripes(std::uint32_t pruning_seed)
{
  return (pruning_seed >> PRUNING_SEED_LOG_STRIPES_SHIFT) & PRUNING_SEED_LOG_STRIPES_MASK;
}

// Seed 0 means nothing is pruned and gives 0; other seeds give the stripe counted from 1, so 386
// gives 3.
inline std::uint32_t get_pruning_stripe(std::uint32_t pruning_seed)
{
  if (pruning_seed == 0)
    return 0;
  return 1 + ((pruning_seed >> PRUNING_SEED_STRIPE_SHIFT) & PRUNING_SEED_STRIPE_MASK);
}

// Throws when log_stripes is above 7 or the stripe is outside 1 to 2^log_stripes.
std::uint32_t make_pruning_seed(std::uint32_t stripe, std::uint32_t log_stripes);

// Also true for seed 0 and for blocks in the tip window.
bool has_unpruned_block(std::uint64_t block_height, std::uint64_t blockchain_height, std::uint32_t pruning_seed);
std::uint32_t get_pruning_stripe(std::uint64_t block_height, std::uint64_t blockchain_height,
                                 std::uint32_t log_stripes);
std::uint32_t get_pruning_seed(std::uint64_t block_height, std::uint64_t blockchain_height,
                               std::uint32_t log_stripes);
// Returns block_height itself when that block is kept, or when either height is above the accepted
// maximum.
std::uint64_t get_next_unpruned_block_height(std::uint64_t block_height, std::uint64_t blockchain_height,
                                             std::uint32_t pruning_seed);
// Returns blockchain_height when the seed is 0 or the block is in the tip window.
std::uint64_t get_next_pruned_block_height(std::uint64_t block_height, std::uint64_t blockchain_height,
                                           std::uint32_t pruning_seed);
// Gives 1 to 8, which fits PRUNING_LOG_STRIPES of 3; the two must change together.
std::uint32_t get_random_stripe();
}  // namespace tools
