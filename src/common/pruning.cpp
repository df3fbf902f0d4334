/*
 * Maps block heights to pruning stripes and packs a stripe choice into a 32-bit seed. The chain is
 * cut into runs of 4096 blocks that take the stripe numbers in rotation, so a seed keeps one run
 * per cycle, plus the newest blocks whatever their stripe. Stripes count from 1 in the interface,
 * where 0 means no stripe applies, but from 0 inside the seed and the search arithmetic. Both
 * searches look forward from a height, and the one for pruned blocks ends in the one for unpruned
 * blocks.
 */
#include "common/pruning.h"

#include <stdexcept>

#include "crypto/random.h"
#include "logging/log.h"

namespace tools
{
namespace
{
constexpr const char *log_category = "default";
constexpr std::uint64_t max_height = 500000001;

[[noreturn]] void fail(const char *condition)
{
  MLOG_ERROR(log_category, condition);
  throw std::runtime_error(condition);
}

bool in_tip_window(std::uint64_t block_height, std::uint64_t blockchain_height)
{
  // Adding on the left avoids subtracting from the chain height, which would wrap on a chain
  // shorter than 5500 blocks.
  return block_height + PRUNING_TIP_BLOCKS >= blockchain_height;
}

std::uint64_t stripe_mask(std::uint32_t log_stripes)
{
  // Shifting a 64-bit value by 64 or more is undefined, hence the separate case; 3 gives the mask
  // 7.
  return log_stripes >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << log_stripes) - 1;
}

std::uint32_t effective_log_stripes(std::uint32_t pruning_seed)
{
  const std::uint32_t log_stripes = get_pruning_log_stripes(pruning_seed);
  // A non-zero seed may still have zero log bits; it is then read as having 8 stripes.
  return log_stripes ? log_stripes : PRUNING_LOG_STRIPES;
}
}  // namespace

std::uint32_t make_pruning_seed(std::uint32_t stripe, std::uint32_t log_stripes)
{
  if (log_stripes > PRUNING_SEED_LOG_STRIPES_MASK)
    fail("log_stripes out of range");
  if (stripe == 0 || stripe > (1u << log_stripes))
    fail("stripe out of range");
  // The stripe is stored less one: stripe 3 with log_stripes 3 gives (3 << 7) | 2 = 386.
  return (log_stripes << PRUNING_SEED_LOG_STRIPES_SHIFT) | ((stripe - 1) << PRUNING_SEED_STRIPE_SHIFT);
}

std::uint32_t get_pruning_stripe(std::uint64_t block_height, std::uint64_t blockchain_height,
                                 std::uint32_t log_stripes)
{
  if (in_tip_window(block_height, blockchain_height))
    return 0;
  // With 8 stripes, block 10000 is in run 2, so stripe 3; block 32768 begins the next cycle at
  // stripe 1.
  return static_cast<std::uint32_t>(((block_height / PRUNING_STRIPE_SIZE) & stripe_mask(log_stripes)) + 1);
}

std::uint32_t get_pruning_seed(std::uint64_t block_height, std::uint64_t blockchain_height,
                               std::uint32_t log_stripes)
{
  const std::uint32_t stripe = get_pruning_stripe(block_height, blockchain_height, log_stripes);
  // Tip blocks have no stripe, and make_pruning_seed would throw on 0.
  if (stripe == 0)
    return 0;
  return make_pruning_seed(stripe, log_stripes);
}

bool has_unpruned_block(std::uint64_t block_height, std::uint64_t blockchain_height, std::uint32_t pruning_seed)
{
  const std::uint32_t stripe = get_pruning_stripe(pruning_seed);
  if (stripe == 0)
    return true;
  const std::uint32_t block_stripe =
      get_pruning_stripe(block_height, blockchain_height, get_pruning_log_stripes(pruning_seed));
  return block_stripe == 0 || block_stripe == stripe;
}

std::uint64_t get_next_unpruned_block_height(std::uint64_t block_height, std::uint64_t blockchain_height,
                                             std::uint32_t pruning_seed)
{
  if (block_height > max_height)
  {
    MLOG_ERROR(log_category, "block_height too large");
    return block_height;
  }
  if (blockchain_height > max_height)
  {
    MLOG_ERROR(log_category, "blockchain_height too large");
    return block_height;
  }
  // Past this check the chain height exceeds block_height + 5500, so the subtraction further down
  // cannot wrap.
  if (pruning_seed == 0 || in_tip_window(block_height, blockchain_height))
    return block_height;

  const std::uint32_t log_stripes = effective_log_stripes(pruning_seed);
  const std::uint64_t seed_stripe = pruning_seed & PRUNING_SEED_STRIPE_MASK;
  const std::uint64_t block_stripe = (block_height / PRUNING_STRIPE_SIZE) & stripe_mask(log_stripes);
  if (block_stripe == seed_stripe)
    return block_height;

  const std::uint64_t cycle_size = std::uint64_t(PRUNING_STRIPE_SIZE) << log_stripes;
  // If the kept run of this cycle is already behind, take the next cycle's. For seed 384 (stripe 1
  // of 8) and block 10000, run 2 is past run 0, so cycle is 1 and the candidate 32768.
  const std::uint64_t cycle = block_height / cycle_size + (block_stripe > seed_stripe ? 1 : 0);
  const std::uint64_t candidate = cycle * cycle_size + seed_stripe * PRUNING_STRIPE_SIZE;
  // The tip may begin before the kept run does: with a chain height of 30000 the answer in that
  // example is 24500.
  if (blockchain_height < candidate + PRUNING_TIP_BLOCKS)
    return blockchain_height - PRUNING_TIP_BLOCKS;
  if (candidate < block_height)
  {
    MLOG_ERROR(log_category, "h < block_height, unexpected");
    return block_height;
  }
  return candidate;
}

std::uint64_t get_next_pruned_block_height(std::uint64_t block_height, std::uint64_t blockchain_height,
                                           std::uint32_t pruning_seed)
{
  if (pruning_seed == 0 || in_tip_window(block_height, blockchain_height))
    return blockchain_height;
  const std::uint32_t log_stripes = effective_log_stripes(pruning_seed);
  const std::uint64_t mask = stripe_mask(log_stripes);
  const std::uint64_t seed_stripe = pruning_seed & PRUNING_SEED_STRIPE_MASK;
  // Outside the seed's own stripe the block is itself pruned, so the search ends where it began.
  if (((block_height / PRUNING_STRIPE_SIZE) & mask) != seed_stripe)
    return block_height;
  // The first pruned block after a kept run opens the following stripe, so search as if that one
  // were kept. The mask wraps the last stripe to the first: 7 becomes 0, giving stripe 1.
  const std::uint32_t next_stripe = static_cast<std::uint32_t>(((seed_stripe + 1) & mask) + 1);
  return get_next_unpruned_block_height(block_height, blockchain_height,
                                        make_pruning_seed(next_stripe, log_stripes));
}

std::uint32_t get_random_stripe()
{
  std::uint8_t byte = 0;
  crypto::generate_random_bytes_thread_safe(1, &byte);
  return 1 + (byte & 7);
}
}  // namespace tools
