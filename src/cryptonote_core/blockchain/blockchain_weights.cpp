/*
 * Derives the block weight median and the limit, twice that median, from the weights of stored
 * blocks. Below version 10 a median over the last 100 blocks decides; from then on a long-term
 * median bounds it from above and, from version 15, from below too. The update and the clamping of
 * a new block's long-term weight both go through one rolling median cache, keyed by the hash of
 * the window's top block and guarded by the chain lock. The update publishes its results in
 * atomics, which the getters read without that lock.
 */
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "common/perf_timer.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::size_t short_term_window = 100;
constexpr std::uint64_t min_long_term_median = 300000;
constexpr std::uint64_t surge_factor = 50;
constexpr std::uint8_t long_term_weights_version = 10;
constexpr std::uint8_t scaling_2021_version = 15;

// Takes the weights by value, so whatever median() does to the order stays in this copy.
std::uint64_t median_of(std::vector<std::uint64_t> weights)
{
  return hoxa::misc_utils::median(weights);
}
} // namespace

bool Blockchain::update_next_cumulative_weight_limit(std::uint64_t *long_term_effective_median_block_weight)
{
  MLOG_TRACE(blockchain_log, "Blockchain::update_next_cumulative_weight_limit");
  tools::LoggingPerformanceTimer timer("update_next_cumulative_weight_limit", perf_blockchain_log, 1000000);

  const std::uint64_t height = m_db->height();
  const std::uint8_t version = m_hardfork->get_current_version();
  const std::uint64_t min_block_weight = get_min_block_weight(version);

  std::vector<std::uint64_t> weights;
  std::uint64_t median = 0;
  if (version < long_term_weights_version)
  {
    get_last_n_blocks_weights(weights, short_term_window);
    // This path leaves m_long_term_effective_median_block_weight alone, so the out parameter below
    // reports its earlier value.
    median = median_of(weights);
  }
  else
  {
    // The window shrinks to the chain while that is shorter. An empty chain would give a count of
    // 0, for which the median call throws, so at least one block must be stored.
    const std::uint64_t blocks = std::min(m_long_term_block_weights_window, height);
    const std::uint64_t long_term = get_long_term_block_weight_median(height - blocks, blocks);
    m_long_term_effective_median_block_weight = std::max(min_long_term_median, long_term);
    get_last_n_blocks_weights(weights, short_term_window);
    const std::uint64_t short_term = median_of(weights);
    // With a long-term median of 400000 and a short-term one of 350000, versions 10 to 14 keep
    // 350000, while version 15 raises it to 400000.
    const std::uint64_t floor =
        version < scaling_2021_version ? min_long_term_median : m_long_term_effective_median_block_weight;
    // The cap is applied last: at a long-term median of 300000 a short-term surge to 20000000 is
    // cut to 50 * 300000 = 15000000.
    median = std::min(std::max(short_term, floor), surge_factor * m_long_term_effective_median_block_weight);
  }
  if (min_block_weight >= median)
    median = min_block_weight;

  // These are two separate relaxed stores, so a concurrent reader may pair the new median with the
  // old limit.
  m_current_block_weight_median.store(median, std::memory_order_relaxed);
  m_current_block_weight_limit.store(2 * median, std::memory_order_relaxed);
  if (long_term_effective_median_block_weight)
    *long_term_effective_median_block_weight = m_long_term_effective_median_block_weight;
  if (!m_db->is_read_only())
    m_db->add_max_block_size(2 * median);
  return true;
}

// Although const, this rewrites the cache, so even callers that only want a value need the lock.
std::uint64_t Blockchain::get_long_term_block_weight_median(std::uint64_t start_height, std::size_t count) const
{
  tools::LoggingPerformanceTimer timer("get_long_term_block_weights", perf_blockchain_log, 1000000);
  MLOG_TRACE(blockchain_log, "Blockchain::get_long_term_block_weight_median");
  std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (count == 0)
  {
    MLOG_ERROR(blockchain_log, "count == 0");
    throw std::runtime_error("count == 0");
  }

  auto &rolling = m_long_term_block_weights_cache_rolling_median;
  const std::uint64_t height = m_db->height();
  const std::uint64_t top = start_height + count - 1;
  crypto::hash top_hash = crypto::null_hash;

  // A block hash fixes the blocks beneath it, so the same top hash with the same count means the
  // same window.
  if (top < height && count == rolling.size())
  {
    top_hash = m_db->get_block_hash_from_height(top);
    if (top_hash == m_long_term_block_weights_cache_tip_hash)
    {
      MLOG_TRACE(blockchain_log, "requesting " << count << " from " << start_height << ", cached");
      return rolling.median();
    }
  }

  // The window moved up by one block: after 1 to 100 is cached, a request for 2 to 101 finds block
  // 100 as the cached tip and adds only the weight of 101. This relies on insert() pushing out the
  // oldest weight of a full window.
  if (top > 0 && count == rolling.size() && top < height &&
      m_db->get_block_hash_from_height(top - 1) == m_long_term_block_weights_cache_tip_hash)
  {
    MLOG_TRACE(blockchain_log, "requesting " << count << " from " << start_height << ", incremental");
    m_long_term_block_weights_cache_tip_hash = top_hash;
    rolling.insert(m_db->get_block_long_term_weight(top));
    return rolling.median();
  }

  MLOG_TRACE(blockchain_log, "requesting " << count << " from " << start_height << ", uncached");
  const std::vector<std::uint64_t> weights = m_db->get_long_term_block_weights(start_height, count);
  m_long_term_block_weights_cache_tip_hash = top_hash;
  rolling.clear();
  for (const std::uint64_t w : weights)
    rolling.insert(w);
  return rolling.median();
}

std::uint64_t Blockchain::get_next_long_term_block_weight(std::uint64_t block_weight) const
{
  tools::LoggingPerformanceTimer timer("get_next_long_term_block_weight", perf_blockchain_log, 1000000);
  const std::uint64_t height = m_db->height();
  const std::uint8_t version = m_hardfork->get_current_version();
  if (version < long_term_weights_version)
    return block_weight;

  const std::uint64_t blocks = std::min(m_long_term_block_weights_window, height);
  const std::uint64_t median =
      std::max(min_long_term_median, get_long_term_block_weight_median(height - blocks, blocks));
  // Caps the weight at 1.4 times the median: 420000 for a median of 300000.
  if (version < scaling_2021_version)
    return std::min(block_weight, median + median * 2 / 5);
  // Clamps on both sides: for a median of 300000 a weight of 100000 counts as 176470, and one of
  // 900000 as 510000.
  return std::min(std::max(block_weight, median * 10 / 17), median + median * 7 / 10);
}

void Blockchain::get_last_n_blocks_weights(std::vector<std::uint64_t> &weights, std::size_t count) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_last_n_blocks_weights");
  std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t height = m_db->height();
  // An empty chain leaves the caller's vector as it was, whereas a count of 0 clears it.
  if (height == 0)
    return;
  if (count == 0)
  {
    weights.clear();
    return;
  }
  // A count above the height starts at block 0: height 40 and count 100 give start 0.
  const std::uint64_t start = height - std::min<std::uint64_t>(count, height);
  weights = m_db->get_block_weights(start, count);
}

bool Blockchain::has_block_weights(std::uint64_t, std::uint64_t nblocks) const
{
  if (nblocks == 0)
  {
    MLOG_ERROR(blockchain_log, "nblocks is 0");
    return false;
  }
  // Only validated blocks carry weights here.
  return false;
}

// Returns what the last update stored; nothing is recomputed here.
std::uint64_t Blockchain::get_current_cumulative_block_weight_limit() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_current_cumulative_block_weight_limit");
  return m_current_block_weight_limit.load(std::memory_order_relaxed);
}

std::uint64_t Blockchain::get_current_cumulative_block_weight_median() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_current_cumulative_block_weight_median");
  return m_current_block_weight_median.load(std::memory_order_relaxed);
}
} // namespace cryptonote
