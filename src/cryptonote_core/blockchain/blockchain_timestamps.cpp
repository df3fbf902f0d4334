/*
 * Judges block times against the local clock and the median of recent blocks, and decides whether
 * an unlock time has passed. The stored-chain check applies the future limit first, then hands the
 * last 60 timestamps to the vector overload, which can also take a list gathered elsewhere. A
 * short list can be topped up from stored blocks. Unlock times are compared with the chain height
 * or with a time, and above version 12 that time is projected from stored blocks rather than read
 * from the clock.
 */
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t timestamp_check_window = 60;
constexpr std::uint64_t future_time_limit = 7200;
constexpr std::uint64_t target_seconds = 60;
} // namespace

// median_ts is written only when the median is reached: a block too far ahead, or a chain of under
// 60 blocks, leaves it untouched.
bool Blockchain::check_block_timestamp(const block &b, std::uint64_t &median_ts) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::check_block_timestamp");
  const std::uint64_t now = static_cast<std::uint64_t>(chain_core_now());
  // The limit itself passes: with the clock at 1000000, a timestamp of 1007200 is accepted and
  // 1007201 refused.
  if (b.timestamp > now + future_time_limit)
  {
    MLOG_ERROR("verify", "Timestamp of block with id: " << get_block_hash(b) << ", " << b.timestamp
                                                        << ", bigger than local time + 2 hours");
    return false;
  }
  const std::uint64_t h = m_db->height();
  if (h < timestamp_check_window)
    return true;
  std::vector<std::uint64_t> timestamps;
  timestamps.reserve(timestamp_check_window);
  for (std::uint64_t height = h - timestamp_check_window; height < h; ++height)
    timestamps.push_back(m_db->get_block_timestamp(height));
  return check_block_timestamp(timestamps, b, median_ts);
}

bool Blockchain::check_block_timestamp(std::vector<std::uint64_t> &timestamps, const block &b,
                                       std::uint64_t &median_ts) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::check_block_timestamp");
  median_ts = hoxa::misc_utils::median(timestamps);
  // A timestamp equal to the median is accepted.
  if (b.timestamp < median_ts)
  {
    MLOG_ERROR("verify", "Timestamp of block with id: " << get_block_hash(b) << ", " << b.timestamp
                                                        << ", less than median of last " << timestamp_check_window
                                                        << " blocks, " << median_ts);
    return false;
  }
  return true;
}

bool Blockchain::complete_timestamps_vector(std::uint64_t start_top_height,
                                            std::vector<std::uint64_t> &timestamps) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::complete_timestamps_vector");
  if (timestamps.size() >= timestamp_check_window)
    return true;
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t store_height = m_db->height();
  // The start must be a stored block, and heights run from 0 to store_height - 1.
  if (start_top_height >= store_height)
  {
    MLOG_ERROR(blockchain_log, "internal error: passed start_height not < "
                                   << " m_db->height() -- " << start_top_height << " >= " << store_height);
    return false;
  }
  const std::uint64_t need = timestamp_check_window - timestamps.size();
  // Walks down from the start, appending newest first. With 10 timestamps and start 1000, need is
  // 50 and stop is 950, so heights 1000 to 951 are read. Near genesis stop is 0: block 0 is not
  // read, and the list may stay short although the result is true.
  const std::uint64_t stop = start_top_height > need ? start_top_height - need : 0;
  for (std::uint64_t height = start_top_height; height > stop; --height)
    timestamps.push_back(m_db->get_block_timestamp(height));
  return true;
}

std::uint64_t Blockchain::get_adjusted_time(std::uint64_t height) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_adjusted_time");
  if (height < timestamp_check_window)
    return static_cast<std::uint64_t>(chain_core_now());
  std::vector<std::uint64_t> timestamps;
  timestamps.reserve(timestamp_check_window);
  for (std::uint64_t h = height - timestamp_check_window; h < height; ++h)
    timestamps.push_back(m_db->get_block_timestamp(h));
  const std::uint64_t median_ts = hoxa::misc_utils::median(timestamps);
  // Keep this after the median() call: should that call reorder the vector, back() would change
  // with it.
  const std::uint64_t projected_current = timestamps.back() + target_seconds;
  // Adds 61 * 60 / 2 = 1830 seconds. For blocks spaced 60 seconds apart with the last at t, the
  // median is t - 1770, so both projections give t + 60.
  const std::uint64_t projected_median = median_ts + (timestamp_check_window + 1) * target_seconds / 2;
  // The lower projection wins, so one late timestamp alone cannot push the time forward.
  return std::min(projected_current, projected_median);
}

std::vector<std::uint64_t> Blockchain::get_last_block_timestamps(std::uint32_t blocks) const
{
  // Keeps the height and the reads below on the same chain. The result runs newest first and is
  // empty for an empty chain.
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t h = m_db->height();
  const std::uint64_t count = std::min<std::uint64_t>(blocks, h);
  std::vector<std::uint64_t> timestamps;
  timestamps.reserve(count);
  for (std::uint64_t n = 1; n <= count; ++n)
    timestamps.push_back(m_db->get_block_timestamp(h - n));
  return timestamps;
}

bool Blockchain::is_tx_spendtime_unlocked(std::uint64_t unlock_time, std::uint8_t hf_version) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::is_tx_spendtime_unlocked");
  const std::uint64_t chain_height = m_db->height();
  // Below this an unlock time is a block height.
  if (unlock_time < 500000000)
    return chain_height >= unlock_time;
  // Clocks differ between nodes; a time derived from stored blocks is the same for nodes on the
  // same chain, once it has 60 blocks.
  const std::uint64_t now =
      hf_version <= 12 ? static_cast<std::uint64_t>(chain_core_now()) : get_adjusted_time(chain_height);
  // Allows 60 seconds of slack: at 1700000000 an unlock time of 1700000060 already passes.
  return now + 60 >= unlock_time;
}
} // namespace cryptonote
