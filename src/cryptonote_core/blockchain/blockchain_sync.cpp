/*
 * Answers reads of stored blocks, transactions and hash lists, chiefly for peers that are catching
 * up. A short history lists hashes from the tip down to genesis; the find_blockchain_supplement
 * overloads take such a list, find the first block also stored here, and give back hashes, weights
 * or blocks from that point on. handle_get_objects turns requested hashes into complete entries,
 * and reads of transaction blobs by id go through read_transactions, which splits the ids into
 * found and missed. The Blockchain methods defined here first take the recursive
 * m_blockchain_lock, so one overload can call another while holding it.
 */
#include <algorithm>
#include <mutex>

#include "common/pruning.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/blockchain/blockchain_sync_templates.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The newest blocks listed one by one at the head of a short history.
constexpr std::uint64_t dense_history_entries = 11;
// Ends the hash loop after this many entries. For answers made of whole blocks it bounds only the
// memory reserved up front.
constexpr std::size_t max_supplement_hashes = 10000;
// Handed to get_blocks_from together with the byte limit below, which is 100 * 1024 * 1024.
constexpr std::size_t min_supplement_blocks = 3;
constexpr std::size_t max_supplement_bytes = 104857600;

// A miss returns false and is logged at debug level only, because read_transactions turns it into
// an entry in the missed list. Database exceptions are not caught here; they pass up to the
// handler in read_transactions.
bool fill(BlockchainDB *db, const crypto::hash &tx_hash, blobdata &tx, bool pruned)
{
  if (pruned)
  {
    if (!db->get_pruned_tx_blob(tx_hash, tx))
    {
      MLOG_DEBUG(blockchain_log, "Pruned transaction blob not found for " << tx_hash);
      return false;
    }
  }
  else if (!db->get_tx_blob(tx_hash, tx))
  {
    MLOG_DEBUG(blockchain_log, "Transaction blob not found for " << tx_hash);
    return false;
  }
  return true;
}

// A pruned version-1 transaction travels whole: it has no prunable hash.
bool fill(BlockchainDB *db, const crypto::hash &tx_hash, tx_blob_entry &tx, bool pruned)
{
  // tx.blob is a blobdata, so this picks the overload above and does not recurse.
  if (!fill(db, tx_hash, tx.blob, pruned))
    return false;
  // An unpruned entry carries all its data in the blob, so prunable_hash keeps the
  // value-initialized state read_transactions gave it.
  if (!pruned)
    return true;
  // The pruned part followed by the prunable part makes up the full transaction, so the order of
  // the append matters. prunable_hash stays unset on this path.
  if (is_v1_tx(tx.blob))
  {
    blobdata prunable;
    if (!db->get_prunable_tx_blob(tx_hash, prunable))
    {
      MLOG_DEBUG(blockchain_log, "Prunable transaction blob not found for " << tx_hash);
      return false;
    }
    tx.blob.append(prunable);
    return true;
  }
  // For other versions the prunable data stays behind and only its hash goes along. Without that
  // hash the transaction counts as missed, even though its pruned blob was found.
  if (!db->get_prunable_tx_hash(tx_hash, tx.prunable_hash))
  {
    MLOG_DEBUG(blockchain_log, "Prunable transaction data hash not found for " << tx_hash);
    return false;
  }
  return true;
}

// The type of Entry selects the fill overload: plain blobs or tx_blob_entry. Results are appended
// behind whatever the caller's vectors already hold, in the order of the ids. A true return does
// not mean that everything was found; the caller must also look at missed_txs. Once an id is
// missed, positions in txs no longer line up with positions in txs_ids.
template <class Entry>
bool read_transactions(BlockchainDB *db, const std::vector<crypto::hash> &txs_ids, std::vector<Entry> &txs,
                       std::vector<crypto::hash> &missed_txs, bool pruned)
{
  txs.reserve(txs.size() + txs_ids.size());
  try
  {
    for (const crypto::hash &id : txs_ids)
    {
      Entry tx{};
      if (fill(db, id, tx, pruned))
        txs.push_back(std::move(tx));
      else
        missed_txs.push_back(id);
    }
  }
  catch (const std::exception &)
  {
    // What was gathered before the exception stays in both vectors, and the remaining ids appear
    // in neither. This is why callers have to test the result as well as the missed list.
    return false;
  }
  return true;
}
} // namespace

// The bodies are in blockchain_sync_templates.h, whose extern template lines keep including files
// from compiling these vector forms themselves. Each such line needs its counterpart here, or
// users of that form fail to link.
template bool Blockchain::get_blocks(const std::vector<crypto::hash> &, std::vector<std::pair<blobdata, block>> &,
                                     std::vector<crypto::hash> &) const;
template bool Blockchain::get_transactions(const std::vector<crypto::hash> &, std::vector<transaction> &,
                                           std::vector<crypto::hash> &, bool) const;
template bool Blockchain::get_split_transactions_blobs(const std::vector<crypto::hash> &,
                                                       std::vector<split_tx_entry> &,
                                                       std::vector<crypto::hash> &) const;

// Builds the list a peer needs to find the last block it shares with us: dense near the tip,
// sparse further down, genesis last. At height 20 the offsets 1 to 11 give blocks 19 to 9, offsets
// 13 and 17 give 7 and 3, and 25 ends the loop before genesis is added, 14 hashes in all. An empty
// chain adds nothing to ids and still returns true.
bool Blockchain::get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t &chain_height) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_short_chain_history");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t height = m_db->height();
  chain_height = height;
  if (height == 0)
    return true;

  const db_rtxn_guard rtxn(*m_db);
  // Back-offsets 1 to 11, then steps doubling: 13, 17, 25, 41, ...
  std::uint64_t back = 1;
  std::uint64_t step = 1;
  // back stays below height, so the loop never reaches block 0, and genesis is added exactly once
  // after it. With height 1 the loop does not run and the list is genesis alone.
  for (std::uint64_t i = 0; back < height; ++i)
  {
    ids.push_back(m_db->get_block_hash_from_height(height - back));
    if (i + 1 < dense_history_entries)
    {
      ++back;
    }
    else
    {
      step *= 2;
      back += step;
    }
  }
  // The receiving side rejects a list whose last hash is not its own genesis, so this entry has to
  // be the final one.
  ids.push_back(m_db->get_block_hash_from_height(0));
  return true;
}

// Finds the split point, the first listed hash that is stored here. The list must run from newest
// to oldest, since the first match wins and an older one would make the peer fetch blocks it
// already has. starter_offset is written only on success.
bool Blockchain::find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids,
                                            std::uint64_t &starter_offset) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::find_blockchain_supplement");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (qblock_ids.empty())
  {
    MLOG_ERROR(p2p_log, "Client sent wrong NOTIFY_REQUEST_CHAIN: m_block_ids.size()=" << qblock_ids.size()
                                                                                      << ", dropping connection");
    return false;
  }

  const db_rtxn_guard rtxn(*m_db);
  const crypto::hash genesis = m_db->get_block_hash_from_height(0);
  // Checking the last hash first rejects peers of another chain before any search, and it means a
  // valid list has at least one block in common with ours.
  if (qblock_ids.back() != genesis)
  {
    MLOG_ERROR(p2p_log, "Client sent wrong NOTIFY_REQUEST_CHAIN: genesis block mismatch: "
                            << "\n"
                            << "id: " << qblock_ids.back() << ", "
                            << "\n"
                            << "expected: " << genesis << ","
                            << "\n"
                            << " dropping connection");
    return false;
  }

  for (const crypto::hash &id : qblock_ids)
  {
    try
    {
      std::uint64_t height = 0;
      // The height goes into a local first, so a failed lookup leaves starter_offset untouched.
      if (m_db->block_exists(id, &height))
      {
        starter_offset = height;
        return true;
      }
    }
    catch (const std::exception &)
    {
      MLOG_WARNING(blockchain_log, "Non-critical error trying to find block by hash in BlockchainDB, hash: " << id);
      return false;
    }
  }
  // Genesis matched above, so this point is reached only if the database does not report its own
  // block 0 as existing.
  MLOG_ERROR(blockchain_log, "Internal error handling connection, can't find split point");
  return false;
}

// Lists hashes from the split point upward, beginning with the shared block itself. With the split
// at 100 and a chain height of 250, blocks 100 to 249 give 150 hashes; a longer stretch stops at
// 10000. weights may be null; otherwise it gets one entry per hash, in the same order.
// start_height can already be set when the result is false.
bool Blockchain::find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids,
                                            std::vector<crypto::hash> &hashes, std::vector<std::uint64_t> *weights,
                                            std::uint64_t &start_height, std::uint64_t &current_height,
                                            bool clip_pruned) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::find_blockchain_supplement");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (!find_blockchain_supplement(qblock_ids, start_height))
    return false;

  const db_rtxn_guard rtxn(*m_db);
  current_height = get_current_blockchain_height();
  std::uint64_t stop_height = current_height;
  if (clip_pruned)
  {
    const std::uint32_t pruning_seed = m_db->get_blockchain_pruning_seed();
    // A next unpruned height above start_height means the shared block itself is held only in
    // pruned form here, so there is no full block to start from.
    if (start_height < tools::get_next_unpruned_block_height(start_height, current_height, pruning_seed))
    {
      MLOG_DEBUG(blockchain_log, "We only have a pruned version of the common ancestor");
      return false;
    }
    // Ends the list at the next pruned height, so a clipped answer does not name blocks whose full
    // data this node has dropped.
    stop_height = tools::get_next_pruned_block_height(start_height, current_height, pruning_seed);
  }

  const std::size_t room =
      static_cast<std::size_t>(std::min<std::uint64_t>(stop_height - start_height, max_supplement_hashes));
  hashes.reserve(hashes.size() + room);
  if (weights)
    weights->reserve(weights->size() + room);
  std::size_t appended = 0;
  for (std::uint64_t height = start_height; height < stop_height && appended < max_supplement_hashes;
       ++height, ++appended)
  {
    hashes.push_back(m_db->get_block_hash_from_height(height));
    if (weights)
      weights->push_back(m_db->get_block_weight(height));
  }
  return true;
}

// Fills the network answer through the overload above. The difficulty fields are written only on
// success, while the height and hash fields may have changed on failure as well.
bool Blockchain::find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, bool clip_pruned,
                                            NOTIFY_RESPONSE_CHAIN_ENTRY::request &resp) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::find_blockchain_supplement");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const bool result = find_blockchain_supplement(qblock_ids, resp.m_block_ids, &resp.m_block_weights,
                                                 resp.start_height, resp.total_height, clip_pruned);
  if (result)
  {
    // total_height is a count, so the top block sits one below it; a found split point means the
    // count is at least 1. The difficulty may exceed 64 bits, and the second field takes what lies
    // above them: it is 0 for totals below 2^64.
    const difficulty_type cumulative = m_db->get_block_cumulative_difficulty(resp.total_height - 1);
    resp.cumulative_difficulty = static_cast<std::uint64_t>(cumulative);
    resp.cumulative_difficulty_top64 = static_cast<std::uint64_t>(cumulative >> 64);
  }
  return result;
}

// Returns whole blocks, from one of two starting points. A positive req_start_block is used as it
// is and qblock_ids is ignored; zero means the start is worked out from the peer's history.
bool Blockchain::find_blockchain_supplement(std::uint64_t req_start_block, const std::list<crypto::hash> &qblock_ids,
                                            std::vector<block_supplement_entry> &blocks, std::uint64_t &total_height,
                                            std::uint64_t &start_height, bool pruned, bool get_miner_tx_hash,
                                            std::size_t max_block_count, std::size_t max_tx_count) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::find_blockchain_supplement");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (req_start_block > 0)
  {
    // Heights count from 0, so a start equal to the chain height is already one past the top
    // block. The check also keeps the subtraction below from wrapping.
    if (req_start_block >= m_db->height())
      return false;
    start_height = req_start_block;
  }
  else if (!find_blockchain_supplement(qblock_ids, start_height))
  {
    return false;
  }

  const db_rtxn_guard rtxn(*m_db);
  total_height = get_current_blockchain_height();
  // Sizes the reservation only. The caller's max_block_count goes to the database unreduced, but a
  // huge value must not lead to a huge allocation.
  const std::uint64_t room = std::min<std::uint64_t>(std::min<std::uint64_t>(max_block_count, max_supplement_hashes),
                                                     total_height - start_height);
  blocks.reserve(blocks.size() + static_cast<std::size_t>(room));
  if (!m_db->get_blocks_from(start_height, min_supplement_blocks, max_block_count, max_tx_count,
                             max_supplement_bytes, blocks, pruned, true, get_miner_tx_hash))
  {
    MLOG_ERROR(blockchain_log, "Error getting blocks");
    return false;
  }
  return true;
}

// Appends up to count consecutive blocks as raw blob and parsed form. At height 100, offset 95 and
// count 20 give the 5 blocks 95 to 99. A start at or past the height is an error, whereas a count
// of 0 succeeds with nothing added.
bool Blockchain::get_blocks(std::uint64_t start_offset, std::size_t count,
                            std::vector<std::pair<blobdata, block>> &blocks) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_blocks");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t height = m_db->height();
  if (start_offset >= height)
    return false;

  // Room for what the range can give, not for the rest of the chain.
  const std::uint64_t available = std::min<std::uint64_t>(height - start_offset, count);
  blocks.reserve(blocks.size() + static_cast<std::size_t>(available));
  for (std::uint64_t i = 0; i < available; ++i)
  {
    blocks.push_back(std::make_pair(m_db->get_block_blob_from_height(start_offset + i), block()));
    // Parsing writes into the pair already stored in the vector, which avoids copying the blob and
    // the block.
    if (!parse_and_validate_block_from_blob(blocks.back().first, blocks.back().second))
    {
      MLOG_ERROR(blockchain_log, "Invalid block");
      return false;
    }
  }
  return true;
}

// Adds the transactions of the range to one flat list, in block order. Nothing marks where one
// block's transactions end; a caller finds that from the number of tx_hashes in each block.
bool Blockchain::get_blocks(std::uint64_t start_offset, std::size_t count,
                            std::vector<std::pair<blobdata, block>> &blocks, std::vector<blobdata> &txs) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_blocks");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (start_offset >= m_db->height())
    return false;
  // blocks may already hold entries from the caller. Starting at the old size keeps their
  // transactions from being fetched again.
  const std::size_t first = blocks.size();
  if (!get_blocks(start_offset, count, blocks))
    return false;
  for (std::size_t i = first; i < blocks.size(); ++i)
  {
    std::vector<crypto::hash> missed_ids;
    // Blocks of our own chain should have all their transactions stored, so a single missed id
    // fails the whole call.
    if (!get_transactions_blobs(blocks[i].second.tx_hashes, txs, missed_ids) || !missed_ids.empty())
    {
      MLOG_ERROR(blockchain_log, "has missed transactions in own block in main blockchain");
      return false;
    }
  }
  return true;
}

// Unknown block hashes go to missed_ids and do not fail the request. A block whose transactions
// cannot all be read does: the method returns false at once, and later blocks are not looked at.
bool Blockchain::handle_get_objects(const NOTIFY_REQUEST_GET_OBJECTS::request &arg,
                                    NOTIFY_RESPONSE_GET_OBJECTS::request &rsp)
{
  MLOG_TRACE(blockchain_log, "Blockchain::handle_get_objects");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const db_rtxn_guard rtxn(*m_db);
  rsp.current_blockchain_height = get_current_blockchain_height();
  // After a store error the answer goes on with the blocks found so far.
  std::vector<std::pair<blobdata, block>> blocks;
  get_blocks(arg.blocks, blocks, rsp.missed_ids);

  for (std::pair<blobdata, block> &found : blocks)
  {
    rsp.blocks.push_back(block_complete_entry());
    block_complete_entry &entry = rsp.blocks.back();
    entry.pruned = arg.prune;
    std::vector<crypto::hash> missed_tx_ids;
    // A store error cuts the list short: that block is not delivered whole
    // either, though no hash is missed.
    const bool read = get_transactions_blobs(found.second.tx_hashes, entry.txs, missed_tx_ids, arg.prune);
    if (!read || !missed_tx_ids.empty())
    {
      // A pruning node lacks some blocks' transactions by design.
      if (tools::has_unpruned_block(get_block_height(found.second), rsp.current_blockchain_height,
                                    m_db->get_blockchain_pruning_seed()))
      {
        MLOG_ERROR(blockchain_log, "Error retrieving blocks, missed " << missed_tx_ids.size()
                                                                      << " transactions for block with hash: "
                                                                      << get_block_hash(found.second) << "\n");
      }
      // The peer's missed_ids can thus hold transaction hashes next to block hashes.
      rsp.missed_ids.insert(rsp.missed_ids.end(), missed_tx_ids.begin(), missed_tx_ids.end());
      return false;
    }
    // Only the blob is moved out; the parsed block in found.second is still needed for its height
    // on the next line.
    entry.block = std::move(found.first);
    // The weight goes along with pruned answers only; 0 marks it as not supplied.
    entry.block_weight = arg.prune ? m_db->get_block_weight(get_block_height(found.second)) : 0;
  }
  return true;
}

// Plain blob form: with pruned set, an entry holds just the pruned blob, with neither the prunable
// hash nor the version-1 completion.
bool Blockchain::get_transactions_blobs(const std::vector<crypto::hash> &txs_ids, std::vector<blobdata> &txs,
                                        std::vector<crypto::hash> &missed_txs, bool pruned) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_transactions_blobs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  return read_transactions(m_db, txs_ids, txs, missed_txs, pruned);
}

// Entry form used by handle_get_objects, which adds the prunable hash, or the whole blob for
// version 1, when pruned is set.
bool Blockchain::get_transactions_blobs(const std::vector<crypto::hash> &txs_ids, std::vector<tx_blob_entry> &txs,
                                        std::vector<crypto::hash> &missed_txs, bool pruned) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_transactions_blobs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  return read_transactions(m_db, txs_ids, txs, missed_txs, pruned);
}
} // namespace cryptonote
