// The chain object's reads by hash over caller-chosen containers. The vector
// forms are compiled once in blockchain_sync.cpp; a caller with other
// containers includes this header.
#pragma once

#include <exception>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "logging/log.h"

namespace cryptonote
{
// Looks blocks up by hash and appends those found, so results may be fewer than block_ids and
// cannot be matched by position. False means an exception cut the loop short; missing or
// unparsable blocks leave the result true. The output container needs reserve, back and pop_back.
template <class t_ids_container, class t_blocks_container, class t_missed_container>
bool Blockchain::get_blocks(const t_ids_container &block_ids, t_blocks_container &blocks,
                            t_missed_container &missed_bs) const
{
  MLOG_TRACE("blockchain", "Blockchain::get_blocks");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  blocks.reserve(blocks.size() + block_ids.size());
  try
  {
    for (const crypto::hash &id : block_ids)
    {
      std::uint64_t height = 0;
      if (!m_db->block_exists(id, &height))
      {
        missed_bs.push_back(id);
        continue;
      }
      blocks.push_back(std::make_pair(m_db->get_block_blob_from_height(height), block()));
      if (!parse_and_validate_block_from_blob(blocks.back().first, blocks.back().second))
      {
        MLOG_ERROR("blockchain", "Invalid block: " << id);
        // The pair was stored before parsing, so it is taken out again and the hash reported as
        // missed. Callers thus see only parsed blocks.
        blocks.pop_back();
        missed_bs.push_back(id);
      }
    }
  }
  catch (const std::exception &)
  {
    return false;
  }
  return true;
}

// Unlike get_blocks, a blob that does not parse ends the call with false instead of counting as
// missed; only ids without a stored blob go to missed_txs.
template <class t_ids_container, class t_tx_container, class t_missed_container>
bool Blockchain::get_transactions(const t_ids_container &txs_ids, t_tx_container &txs,
                                  t_missed_container &missed_txs, bool pruned) const
{
  MLOG_TRACE("blockchain", "Blockchain::get_transactions");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  txs.reserve(txs.size() + txs_ids.size());
  try
  {
    for (const crypto::hash &id : txs_ids)
    {
      blobdata blob;
      if (!(pruned ? m_db->get_pruned_tx_blob(id, blob) : m_db->get_tx_blob(id, blob)))
      {
        missed_txs.push_back(id);
        continue;
      }
      txs.push_back(transaction());
      // A pruned blob lacks the prunable part, so the full parser cannot read it and the base
      // parser is used instead.
      const bool parsed = pruned ? parse_and_validate_tx_base_from_blob(blob, txs.back())
                                 : parse_and_validate_tx_from_blob(blob, txs.back());
      if (!parsed)
      {
        MLOG_ERROR("blockchain", "Invalid transaction");
        return false;
      }
    }
  }
  catch (const std::exception &)
  {
    return false;
  }
  return true;
}

// Each tuple holds the id, the pruned blob, the prunable hash and the prunable blob. An id without
// a pruned blob is missed, while a missing prunable hash fails the whole call.
template <class t_ids_container, class t_tx_container, class t_missed_container>
bool Blockchain::get_split_transactions_blobs(const t_ids_container &txs_ids, t_tx_container &txs,
                                              t_missed_container &missed_txs) const
{
  MLOG_TRACE("blockchain", "Blockchain::get_split_transactions_blobs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  txs.reserve(txs.size() + txs_ids.size());
  try
  {
    for (const crypto::hash &id : txs_ids)
    {
      blobdata pruned;
      if (!m_db->get_pruned_tx_blob(id, pruned))
      {
        missed_txs.push_back(id);
        continue;
      }
      txs.push_back(std::make_tuple(id, std::move(pruned), crypto::null_hash, blobdata()));
      auto &entry = txs.back();
      // The version is read from the tuple because pruned has just been moved from. Version-1
      // transactions have no prunable hash, so theirs stays null_hash.
      if (!is_v1_tx(std::get<1>(entry)) && !m_db->get_prunable_tx_hash(id, std::get<2>(entry)))
      {
        MLOG_ERROR("blockchain", "Prunable data hash not found for " << id);
        return false;
      }
      // A missing prunable blob is no error, since a pruning node may have dropped it. An empty
      // fourth field tells the caller so, and clear makes sure no partial data remains.
      if (!m_db->get_prunable_tx_blob(id, std::get<3>(entry)))
        std::get<3>(entry).clear();
    }
  }
  catch (const std::exception &)
  {
    return false;
  }
  return true;
}

using split_tx_entry = std::tuple<crypto::hash, blobdata, crypto::hash, blobdata>;

// Including files use the copies compiled in blockchain_sync.cpp for these exact types; other
// containers are instantiated from the bodies above. A change to a signature must be repeated here
// and there.
extern template bool Blockchain::get_blocks(const std::vector<crypto::hash> &,
                                            std::vector<std::pair<blobdata, block>> &,
                                            std::vector<crypto::hash> &) const;
extern template bool Blockchain::get_transactions(const std::vector<crypto::hash> &, std::vector<transaction> &,
                                                  std::vector<crypto::hash> &, bool) const;
extern template bool Blockchain::get_split_transactions_blobs(const std::vector<crypto::hash> &,
                                                              std::vector<split_tx_entry> &,
                                                              std::vector<crypto::hash> &) const;
} // namespace cryptonote
