/*
 * Computes the difficulty the next block has to meet, and repairs stored cumulative difficulties
 * that differ from what the rules give. Both jobs feed a window of timestamps and cumulative
 * difficulties to one of two rules, picked by height, fork version and network. The next-block
 * path keeps two caches: the finished value, tied to the tip's hash under m_difficulty_lock, and
 * the window itself, tied to a height under m_blockchain_lock. The repair replays the rule block
 * by block, by default from the last difficulty checkpoint that matches, and drops both caches
 * once it has found drift.
 */
#include <algorithm>
#include <stdexcept>

#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::size_t difficulty_window = 735;
constexpr std::size_t difficulty_target = 60;
constexpr std::uint64_t fast_difficulty_height = 10000;

std::string hash_text(const crypto::hash &h)
{
  std::ostringstream out;
  hoxa::to_hex::formatted(out, hoxa::as_byte_span(h));
  return out.str();
}
} // namespace

// Digits come out lowest first and are reversed at the end: 120 is collected as 0, 2, 1. Zero is
// answered apart, since the loop would leave the text empty.
std::string difficulty_text(difficulty_type d)
{
  if (d == 0)
    return "0";
  std::string digits;
  while (d != 0)
  {
    digits.push_back(static_cast<char>('0' + static_cast<int>(d % 10)));
    d /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// Asks for the fork version at the given height, not the current one, so that a replay of older
// blocks picks the rule by their own height.
bool Blockchain::twem_fast_difficulty_active(std::uint64_t height) const
{
  if (height < fast_difficulty_height || m_hardfork->get_ideal_version(height) <= 16)
    return false;
  return m_nettype == MAINNET || (m_nettype == FAKECHAIN && m_twem_staking_enabled);
}

difficulty_type Blockchain::get_difficulty_for_next_block()
{
  if (m_fixed_difficulty)
    return m_db->height() ? m_fixed_difficulty : 1;

  {
    // The scope drops the difficulty lock before the chain lock is taken. Further down the order
    // is chain lock, then difficulty lock; holding them the other way round here could deadlock
    // two callers.
    const crypto::hash tip = get_tail_id();
    const std::lock_guard<std::recursive_mutex> diff_lock(m_difficulty_lock);
    if (tip == m_difficulty_for_next_block_top_hash)
      return m_difficulty_for_next_block;
  }

  const std::lock_guard<std::recursive_mutex> chain_lock(m_blockchain_lock);
  // The tip is read again now that the chain lock is held, because it may have moved since the
  // check above.
  std::uint64_t top_height = 0;
  const crypto::hash top_hash = get_tail_id(top_height);
  const std::uint64_t height = top_height + 1;
  if (m_reset_timestamps_and_difficulties_height)
    m_timestamps_and_difficulties_height = 0;

  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> difficulties;
  // A window built for the previous height only slides by one block. Built for height 5000 it
  // covers blocks 4265 to 4999; at 5001 block 5000 is appended and 4265 dropped. A short window,
  // or any other height, takes the full read.
  if (m_timestamps_and_difficulties_height != 0 && m_timestamps_and_difficulties_height == height - 1 &&
      m_timestamps.size() >= difficulty_window)
  {
    m_timestamps.push_back(m_db->get_block_timestamp(height - 1));
    m_difficulties.push_back(m_db->get_block_cumulative_difficulty(height - 1));
    while (m_timestamps.size() > difficulty_window)
      m_timestamps.erase(m_timestamps.begin());
    while (m_difficulties.size() > difficulty_window)
      m_difficulties.erase(m_difficulties.begin());
    m_timestamps_and_difficulties_height = height;
    timestamps = m_timestamps;
    difficulties = m_difficulties;
  }
  else
  {
    // Capping by the height keeps the subtraction from wrapping. At height 10 the start comes out
    // as 0, is raised to 1, and blocks 1 to 9 are read.
    std::uint64_t start = height - std::min<std::uint64_t>(height, difficulty_window);
    // The genesis block never enters the window.
    if (start == 0)
      start = 1;
    timestamps.reserve(height - start);
    difficulties.reserve(height - start);
    {
      // One read transaction for the whole window rather than one per read.
      db_rtxn_guard rtxn(*m_db);
      for (std::uint64_t h = start; h < height; ++h)
      {
        timestamps.push_back(m_db->get_block_timestamp(h));
        difficulties.push_back(m_db->get_block_cumulative_difficulty(h));
      }
    }
    // Copied now because the local vectors are moved into the rule below.
    m_timestamps = timestamps;
    m_difficulties = difficulties;
    m_timestamps_and_difficulties_height = height;
  }

  const difficulty_type next =
      twem_fast_difficulty_active(height)
          ? next_difficulty_fast_experimental(std::move(timestamps), std::move(difficulties), difficulty_target)
          : next_difficulty(std::move(timestamps), std::move(difficulties), difficulty_target);

  // Hash and value change under one lock, so the quick check at the top cannot pair a new hash
  // with an old value.
  const std::lock_guard<std::recursive_mutex> diff_lock(m_difficulty_lock);
  m_difficulty_for_next_block_top_hash = top_hash;
  m_difficulty_for_next_block = next;
  return next;
}

// A height the store does not have gives 0 instead of an exception; other store errors pass
// through.
difficulty_type Blockchain::block_difficulty(std::uint64_t height) const
{
  try
  {
    return m_db->get_block_difficulty(height);
  }
  catch (const BLOCK_DNE &)
  {
    MLOG_ERROR(blockchain_log, "Attempted to get block difficulty for height above blockchain height");
  }
  return 0;
}

// The pair tells whether every point reached so far matches, and the height of the last match, 0
// if there was none. With points at 100, 200 and 300 and a mismatch at 200 it is false and 100.
// Points above the chain are not judged.
std::pair<bool, std::uint64_t> Blockchain::check_difficulty_checkpoints() const
{
  const std::uint64_t store_height = m_db->height();
  std::uint64_t last_match = 0;
  for (const auto &point : m_checkpoints.get_difficulty_points())
  {
    if (point.first >= store_height)
      break;
    if (m_db->get_block_cumulative_difficulty(point.first) != point.second)
      return {false, last_match};
    last_match = point.first;
  }
  return {true, last_match};
}

std::uint64_t Blockchain::recalculate_difficulties(std::optional<std::uint64_t> start_height)
{
  // Above the genesis block these networks store each round's work as the
  // block's difficulty: the classic rule would rewrite them on another scale.
  if (m_fixed_difficulty || m_nettype == MAINNET || m_nettype == FAKECHAIN)
    return 0;
  // A repair writes the store: the pool lock first, as on every writing path,
  // so that it waits out an incoming batch instead of being refused beside it.
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);

  const std::uint64_t start = start_height ? *start_height : check_difficulty_checkpoints().second;
  const std::uint64_t top = m_db->height() - 1;
  MLOG_INFO("global", "Recalculating difficulties from height " << start << " to height " << top);

  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> difficulties;
  // With nothing before the start the sum begins at 0, or at 1 when only the genesis block
  // precedes it. Otherwise the stored sum of the block below the start replaces this value.
  difficulty_type last = start;
  if (start > 1)
  {
    // Walks down but inserts at the front, which leaves the window in ascending order. A start of
    // 1000 loads blocks 265 to 999, 735 entries.
    for (std::uint64_t h = start - 1; h > 0 && start - h <= difficulty_window; --h)
    {
      timestamps.insert(timestamps.begin(), m_db->get_block_timestamp(h));
      difficulties.insert(difficulties.begin(), m_db->get_block_cumulative_difficulty(h));
    }
    if (!difficulties.empty())
      last = difficulties.back();
  }

  std::uint64_t drift_start = 0;
  std::vector<difficulty_type> corrections;
  for (std::uint64_t h = start; h <= top; ++h)
  {
    const difficulty_type d = twem_fast_difficulty_active(h)
                                  ? next_difficulty_fast_experimental(timestamps, difficulties, difficulty_target)
                                  : next_difficulty(timestamps, difficulties, difficulty_target);
    // Unsigned addition wraps, so a sum below one of its terms means overflow.
    const difficulty_type c = d + last;
    if (c < last)
    {
      MLOG_ERROR(blockchain_log, "Difficulty overflow!");
      throw std::runtime_error("Difficulty overflow!");
    }
    // Comparison ends at the first mismatch: each later sum builds on that one, so all from there
    // on are rewritten. Zero can stand for no drift because height 0 is exempt.
    if (drift_start == 0)
    {
      const difficulty_type stored = m_db->get_block_cumulative_difficulty(h);
      if (stored != c && h != 0)
      {
        drift_start = h;
        corrections.reserve(top + 1 - h);
        MLOG_ERROR(blockchain_log, "Difficulty drift found at height:" << h << ", hash:"
                                                                       << hash_text(m_db->get_block_hash_from_height(h))
                                                                       << ", existing:" << difficulty_text(stored)
                                                                       << ", recalculated:" << difficulty_text(c));
      }
    }
    if (drift_start != 0)
    {
      corrections.push_back(c);
      if (h % 100000 == 0)
      {
        char progress[64];
        std::snprintf(progress, sizeof(progress), "%llu / %llu (%.1f%%)", static_cast<unsigned long long>(h),
                      static_cast<unsigned long long>(top),
                      static_cast<double>(100.0f * static_cast<float>(h - drift_start) /
                                          static_cast<float>(top - drift_start)));
        MLOG_ERROR(blockchain_log, progress);
      }
    }
    if (h != 0)
    {
      timestamps.push_back(m_db->get_block_timestamp(h));
      // The recalculated sum enters the window, not the stored one, so that later heights do not
      // inherit the drift.
      difficulties.push_back(c);
    }
    if (timestamps.size() > difficulty_window)
    {
      if (timestamps.size() != difficulty_window + 1)
      {
        MLOG_ERROR(blockchain_log, "Wrong timestamps size: " << timestamps.size());
        throw std::runtime_error("Wrong timestamps size: " + std::to_string(timestamps.size()));
      }
      timestamps.erase(timestamps.begin());
      difficulties.erase(difficulties.begin());
    }
    last = c;
  }

  if (drift_start != 0)
  {
    MLOG_ERROR(blockchain_log, "Writing to the DB...");
    try
    {
      m_db->correct_block_cumulative_difficulties(drift_start, corrections);
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(blockchain_log,
                 "Error correcting cumulative difficulties from height " << drift_start << ", what = " << e.what());
    }
    MLOG_ERROR(blockchain_log, "Corrected difficulties for " << corrections.size() << " blocks");
    // Both caches were derived from the old sums. Height 0 forces a full window read, and the null
    // hash matches no tip.
    m_timestamps_and_difficulties_height = 0;
    const std::lock_guard<std::recursive_mutex> diff_lock(m_difficulty_lock);
    m_difficulty_for_next_block_top_hash = crypto::null_hash;
  }
  return corrections.size();
}
} // namespace cryptonote
