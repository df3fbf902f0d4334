// The fee formulas that depend on nothing but their arguments; the chain
// state they are fed from is read in blockchain_fees.cpp.
#include <algorithm>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t per_kb_fee_factor_v1 = 200000;
constexpr std::uint64_t per_kb_fee_factor_v5 = 40000;
constexpr std::uint64_t per_kb_reward_divisor = 1000000000;
constexpr std::uint64_t reference_tx_weight = 3000;
constexpr std::uint64_t min_fee = 30;
constexpr std::uint64_t full_reward_zone_v5 = 300000;
constexpr unsigned fee_significant_digits = 2;
// The largest value that still fits in 64 bits once rounded up to two
// significant digits.
constexpr std::uint64_t largest_roundable_fee = 18000000000000000000ull;

// A caller may hand in medians of 0 (or so small that a scaled product
// reaches 0): such a divisor counts as 1 instead of trapping the process.
std::uint64_t divisor(std::uint64_t d)
{
  return d == 0 ? 1 : d;
}

std::uint64_t fee_level(std::uint64_t level)
{
  return std::max(min_fee, round_money_up(std::min(level, largest_roundable_fee), fee_significant_digits));
}
} // namespace

std::uint64_t Blockchain::get_dynamic_base_fee(std::uint64_t block_reward, std::size_t median_block_weight,
                                               std::uint8_t version)
{
  using u128 = unsigned __int128;
  const std::uint64_t min_block_weight = get_min_block_weight(version);
  const std::uint64_t median = std::max<std::uint64_t>(median_block_weight, min_block_weight);

  if (version <= 7)
  {
    const std::uint64_t factor = version < 5 ? per_kb_fee_factor_v1 : per_kb_fee_factor_v5;
    const std::uint64_t unscaled = factor * min_block_weight / median;
    const std::uint64_t fee = static_cast<std::uint64_t>(u128(unscaled) * block_reward / per_kb_reward_divisor);
    MLOG_DEBUG(blockchain_log, "lo " << print_money(fee) << ", qlo " << print_money(fee) << ", mask 1");
    return fee;
  }
  const u128 per_median = u128(block_reward) * reference_tx_weight / median;
  if (version < 15)
    return static_cast<std::uint64_t>(per_median / min_block_weight / 5);
  const std::uint64_t q = static_cast<std::uint64_t>(per_median / median);
  return std::max(min_fee, q - q / 20);
}

void Blockchain::get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t, std::uint64_t base_reward,
                                                            std::uint64_t Mnw, std::uint64_t Mlw,
                                                            std::vector<std::uint64_t> &fees)
{
  const std::uint64_t Mfw = std::min(Mnw, Mlw);
  const std::uint64_t low = base_reward * 3000 / divisor(Mfw * Mfw);
  const std::uint64_t normal = base_reward * 12000 / divisor(Mfw * Mfw);
  const std::uint64_t elevated = base_reward * 48000 / divisor(Mfw * full_reward_zone_v5);
  const std::uint64_t priority =
      std::max(4 * elevated, (Mfw * elevated * 4) / divisor(Mnw * 96000 / full_reward_zone_v5));
  fees.resize(4);
  fees[0] = fee_level(low);
  fees[1] = fee_level(normal);
  fees[2] = fee_level(elevated);
  fees[3] = fee_level(priority);
}
} // namespace cryptonote
