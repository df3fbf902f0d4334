/*
 * Decides whether a transaction pays enough and estimates what one should pay, choosing the
 * formula by the current fork version. Each path takes the tip's base reward and a median of block
 * weights from the chain state and hands them to the pure formulas. Estimates fill part of the
 * weight window with light blocks that are yet to come, so that the fee still suffices if the
 * median falls. Rates are per started kilobyte up to version 7 and per byte from version 8. The
 * chain lock is recursive, which lets one estimate call the other while holding it.
 */
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t fixed_fee_per_kb = 200000;
constexpr std::uint64_t estimate_window = 100;
constexpr std::uint64_t max_grace_blocks = 99;
constexpr std::uint64_t max_grace_blocks_2021 = 100;
constexpr std::uint64_t placeholder_reward = 20000000000;
constexpr std::uint64_t full_reward_zone_v5 = 300000;

// Rounds up: 1 and 1024 bytes both count as one kilobyte, 1025 as two.
std::uint64_t kilobytes_started(std::size_t weight)
{
  return (static_cast<std::uint64_t>(weight) + 1023) / 1024;
}

// The tip's base reward at half the current limit; a high bound when the
// chain cannot say, so that an estimate errs towards paying enough.
std::uint64_t tip_reward_or_placeholder(const Blockchain &chain, std::uint8_t version)
{
  std::uint64_t reward = 0;
  if (chain.get_tip_base_reward(chain.get_current_cumulative_block_weight_limit() / 2, version, reward))
    return reward;
  MLOG_ERROR(blockchain_log, "Failed to determine block reward, using placeholder " << print_money(placeholder_reward)
                                                                                    << " as a high bound");
  return placeholder_reward;
}
} // namespace

bool Blockchain::check_fee(std::size_t tx_weight, std::uint64_t fee) const
{
  std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint8_t version = m_hardfork->get_current_version();

  std::uint64_t needed = 0;
  if (version <= 3)
  {
    MLOG_DEBUG(blockchain_log, "Using " << print_money(fixed_fee_per_kb) << "/kB fee");
    needed = kilobytes_started(tx_weight) * fixed_fee_per_kb;
  }
  else
  {
    // Half the weight limit serves as the median. If no reward can be worked out for it, the
    // transaction is refused; the estimates fall back to a placeholder instead.
    std::uint64_t median = m_current_block_weight_limit.load(std::memory_order_relaxed) / 2;
    std::uint64_t reward = 0;
    if (!get_tip_base_reward(median, version, reward))
      return false;
    if (version <= 7)
    {
      const std::uint64_t fee_per_kb = get_dynamic_base_fee(reward, median, version);
      MLOG_DEBUG(blockchain_log, "Using " << print_money(fee_per_kb) << "/kB fee");
      needed = kilobytes_started(tx_weight) * fee_per_kb;
    }
    else
    {
      // Must come after the reward is read, which uses the uncapped median. The formula divides by
      // the median, so the cap can only keep or raise the fee.
      if (version >= 10)
        median = std::min(median, m_long_term_effective_median_block_weight);
      const std::uint64_t fee_per_byte = get_dynamic_base_fee(reward, median, version);
      MLOG_DEBUG(blockchain_log, "Using " << print_money(fee_per_byte) << "/byte fee");
      needed = tx_weight * fee_per_byte;
    }
  }

  // Up to 2% below the computed fee is tolerated: with 1000000 needed, 980000 passes and 979999
  // fails. Below 50 the division gives 0 and there is no slack.
  if (fee < needed - needed / 50)
  {
    MLOG_ERROR("verify", "transaction fee is not enough: " << print_money(fee)
                                                           << ", minimum fee: " << print_money(needed));
    return false;
  }
  return true;
}

std::uint64_t Blockchain::get_dynamic_base_fee_estimate(std::uint64_t grace_blocks) const
{
  std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint8_t version = m_hardfork->get_current_version();
  if (version <= 3)
    return fixed_fee_per_kb;
  // At most 99, which leaves at least one real block in the window of 100.
  grace_blocks = std::min(grace_blocks, max_grace_blocks);
  if (version >= 15)
  {
    std::vector<std::uint64_t> fees;
    get_dynamic_base_fee_estimate_2021_scaling(grace_blocks, fees);
    return fees[0];
  }

  const std::uint64_t min_block_weight = get_min_block_weight(version);
  std::vector<std::uint64_t> weights;
  // Ten grace blocks mean 90 stored weights plus ten at the minimum weight.
  get_last_n_blocks_weights(weights, estimate_window - grace_blocks);
  weights.insert(weights.end(), grace_blocks, min_block_weight);
  const std::uint64_t short_term = hoxa::misc_utils::median(weights);

  const std::uint64_t reward = tip_reward_or_placeholder(*this, version);

  std::uint64_t median = std::max(min_block_weight, short_term);
  if (version >= 10)
    median = std::min(median, m_long_term_effective_median_block_weight);
  const std::uint64_t fee = get_dynamic_base_fee(reward, median, version);
  MLOG_DEBUG(blockchain_log,
             "Estimating " << grace_blocks << "-block fee at " << print_money(fee) << (version >= 8 ? "/byte" : "/kB"));
  return fee;
}

// Fills four fee levels, lowest first. More than 100 grace blocks throw here rather than being cut
// down; exactly 100 leaves no stored weight in the short window.
void Blockchain::get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t grace_blocks,
                                                            std::vector<std::uint64_t> &fees) const
{
  std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (grace_blocks > max_grace_blocks_2021)
  {
    MLOG_ERROR(blockchain_log, "Grace blocks invalid In 2021 fee scaling estimate.");
    throw std::runtime_error("Grace blocks invalid In 2021 fee scaling estimate.");
  }
  const std::uint8_t version = m_hardfork->get_current_version();

  // A copy, so that the estimate leaves the chain's own median as it was.
  hoxa::misc_utils::rolling_median_t<std::uint64_t> long_term = m_long_term_block_weights_cache_rolling_median;
  // Zero weights pull the long-term median down as empty blocks would; the floor of 300000 below
  // limits how far that counts.
  for (std::uint64_t i = 0; i < grace_blocks; ++i)
    long_term.insert(0);
  const std::uint64_t long_term_median = long_term.size() == 0 ? 0 : long_term.median();
  const std::uint64_t Mlw = std::max(full_reward_zone_v5, long_term_median);

  std::vector<std::uint64_t> weights;
  get_last_n_blocks_weights(weights, estimate_window - grace_blocks);
  weights.insert(weights.end(), grace_blocks, 0);
  const std::uint64_t short_term = hoxa::misc_utils::median(weights);

  const std::uint64_t reward = tip_reward_or_placeholder(*this, version);

  // Keeps the short-term median between one and fifty times the long-term one. With Mlw at 300000,
  // a median of 0 becomes 300000 and one of 20000000 becomes 15000000.
  const std::uint64_t Mnw = std::min(std::max(short_term, Mlw), 50 * Mlw);
  get_dynamic_base_fee_estimate_2021_scaling(grace_blocks, reward, Mnw, Mlw, fees);
}
} // namespace cryptonote
