// Branches off the main chain as the store keeps them: the chain behind an
// alternative block, the difficulty its next block must meet, and listings.
#include <algorithm>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::size_t difficulty_window = 735;
constexpr std::size_t target_seconds = 60;

Blockchain::block_extended_info extended_info(block &&b, const alt_block_data_t &data)
{
  Blockchain::block_extended_info bei;
  bei.bl = std::move(b);
  bei.height = data.height;
  bei.block_weight = data.cumulative_weight;
  bei.cumulative_difficulty =
      (static_cast<difficulty_type>(data.cumulative_difficulty_high) << 64) | data.cumulative_difficulty_low;
  bei.already_generated_coins = data.already_generated_coins;
  return bei;
}
} // namespace

bool Blockchain::build_alt_chain(const crypto::hash &prev_id, std::list<block_extended_info> &alt_chain,
                                 std::vector<std::uint64_t> &timestamps, block_verification_context &) const
{
  timestamps.clear();
  alt_block_data_t data{};
  blobdata blob;
  bool found = m_db->get_alt_block(prev_id, &data, &blob);
  while (found)
  {
    block b;
    if (!parse_and_validate_block_from_blob(blob, b))
    {
      MLOG_ERROR(blockchain_log, "Failed to parse alt block");
      return false;
    }
    const crypto::hash parent = b.prev_id;
    timestamps.push_back(b.timestamp);
    alt_chain.push_front(extended_info(std::move(b), data));
    found = m_db->get_alt_block(parent, &data, &blob);
  }

  if (!alt_chain.empty())
  {
    const block_extended_info &first = alt_chain.front();
    if (first.height >= m_db->height())
    {
      MLOG_ERROR(blockchain_log, "main blockchain wrong height");
      return false;
    }
    std::uint64_t parent_height = 0;
    if (!m_db->block_exists(first.bl.prev_id, &parent_height))
    {
      MLOG_ERROR(blockchain_log, "alternate chain does not appear to connect to main chain...");
      return false;
    }
    if (first.height == 0 || m_db->get_block_hash_from_height(first.height - 1) != first.bl.prev_id)
    {
      MLOG_ERROR(blockchain_log, "alternative chain has wrong connection to main chain");
      return false;
    }
    complete_timestamps_vector(parent_height, timestamps);
  }
  else
  {
    std::uint64_t parent_height = 0;
    if (!m_db->block_exists(prev_id, &parent_height))
    {
      MLOG_ERROR(blockchain_log, "internal error: broken imperative condition: parent_in_main");
      return false;
    }
    complete_timestamps_vector(parent_height, timestamps);
  }
  return true;
}

difficulty_type Blockchain::get_next_difficulty_for_alternative_chain(const std::list<block_extended_info> &alt_chain,
                                                                      block_extended_info &bei) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_next_difficulty_for_alternative_chain");
  if (m_fixed_difficulty)
    return m_db->height() ? m_fixed_difficulty : 1;

  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> cumulative_difficulties;
  if (alt_chain.size() < difficulty_window)
  {
    const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
    const std::uint64_t stop = alt_chain.empty() ? bei.height : alt_chain.front().height;
    const std::uint64_t count = std::min<std::uint64_t>(difficulty_window - alt_chain.size(), stop);
    // The genesis block never enters the window.
    const std::uint64_t start = std::max<std::uint64_t>(stop - count, 1);
    const std::size_t reserve = (stop > start ? stop - start : 0) + alt_chain.size();
    timestamps.reserve(reserve);
    cumulative_difficulties.reserve(reserve);
    for (std::uint64_t h = start; h < stop; ++h)
    {
      timestamps.push_back(m_db->get_block_timestamp(h));
      cumulative_difficulties.push_back(m_db->get_block_cumulative_difficulty(h));
    }
    for (const block_extended_info &e : alt_chain)
    {
      timestamps.push_back(e.bl.timestamp);
      cumulative_difficulties.push_back(e.cumulative_difficulty);
    }
  }
  else
  {
    timestamps.reserve(difficulty_window);
    cumulative_difficulties.reserve(difficulty_window);
    auto it = alt_chain.end();
    std::advance(it, -static_cast<std::ptrdiff_t>(difficulty_window));
    for (; it != alt_chain.end(); ++it)
    {
      timestamps.push_back(it->bl.timestamp);
      cumulative_difficulties.push_back(it->cumulative_difficulty);
    }
  }

  if (twem_fast_difficulty_active(bei.height))
    return next_difficulty_fast_experimental(std::move(timestamps), std::move(cumulative_difficulties), target_seconds);
  return next_difficulty(std::move(timestamps), std::move(cumulative_difficulties), target_seconds);
}

std::vector<std::pair<Blockchain::block_extended_info, std::vector<crypto::hash>>>
Blockchain::get_alternative_chains() const
{
  blocks_ext_by_hash alt_blocks;
  alt_blocks.reserve(m_db->get_alt_block_count());
  m_db->for_all_alt_blocks(
      [&alt_blocks](const crypto::hash &, const alt_block_data_t &data, const blobdata_ref *blob) {
        if (!blob)
        {
          MLOG_ERROR(blockchain_log, "No blob, but blobs were requested");
          return false;
        }
        block b;
        crypto::hash id;
        if (!parse_and_validate_block_from_blob(*blob, b, id))
        {
          MLOG_ERROR(blockchain_log, "Failed to parse block from blob");
          return true;
        }
        alt_blocks.emplace(id, extended_info(std::move(b), data));
        return true;
      },
      true);

  std::unordered_set<crypto::hash> parents;
  parents.reserve(alt_blocks.size());
  for (const auto &entry : alt_blocks)
    parents.insert(entry.second.bl.prev_id);

  std::vector<std::pair<block_extended_info, std::vector<crypto::hash>>> chains;
  for (const auto &entry : alt_blocks)
  {
    if (parents.count(entry.first))
      continue;
    std::vector<crypto::hash> ids{entry.first};
    auto it = alt_blocks.find(entry.second.bl.prev_id);
    while (it != alt_blocks.end())
    {
      ids.push_back(it->first);
      it = alt_blocks.find(it->second.bl.prev_id);
    }
    chains.emplace_back(entry.second, std::move(ids));
  }
  return chains;
}

bool Blockchain::get_alternative_blocks(std::vector<block> &blocks) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_alternative_blocks");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  blocks.reserve(blocks.size() + m_db->get_alt_block_count());
  m_db->for_all_alt_blocks(
      [&blocks](const crypto::hash &, const alt_block_data_t &, const blobdata_ref *blob) {
        if (!blob)
        {
          MLOG_ERROR(blockchain_log, "No blob, but blobs were requested");
          return false;
        }
        block b;
        if (!parse_and_validate_block_from_blob(*blob, b))
        {
          MLOG_ERROR(blockchain_log, "Failed to parse block from blob");
          return true;
        }
        blocks.push_back(std::move(b));
        return true;
      },
      true);
  return true;
}

std::size_t Blockchain::get_alternative_blocks_count() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_alternative_blocks_count");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  return m_db->get_alt_block_count();
}
} // namespace cryptonote
