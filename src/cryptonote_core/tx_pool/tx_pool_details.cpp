/*
 * Reports the pool's contents to callers, as full listings, single lookups or changes since a
 * given time. Each query holds the pool lock and then the chain lock, so the database rows and the
 * in-memory maps it combines belong to the same moment. Every query takes a flag for sensitive
 * data, which masks times and in most of them also hides transactions not yet broadcast. Batch
 * lookups are built on the single lookup, and the incremental query on the batch one.
 */
#include <algorithm>

#include "common/perf_timer.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "cryptonote_core/tx_pool/tx_pool_records.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
namespace
{
// The row's fields both report records share, the times masked as the
// caller's view asks.
template <class Record>
void copy_shared_fields(Record &info, std::size_t blob_size, const txpool_tx_meta_t &meta, bool include_sensitive_data)
{
  // The size is passed in because the row does not carry it; callers take it from the stored blob.
  info.blob_size = blob_size;
  info.weight = meta.weight;
  info.fee = meta.fee;
  info.kept_by_block = meta.kept_by_block;
  info.max_used_block_height = meta.max_used_block_height;
  info.last_failed_height = meta.last_failed_height;
  info.receive_time = visible_receive_time(meta, include_sensitive_data);
  info.last_relayed_time = visible_relay_time(meta, include_sensitive_data);
  info.relayed = meta.relayed;
  info.do_not_relay = meta.do_not_relay;
  info.double_spend_seen = meta.double_spend_seen;
}
} // namespace

// Appends to both vectors without clearing them. Transactions come from the database and key
// images from memory, and one category filters both, so a hidden transaction does not show up
// through the key images it spends.
bool tx_memory_pool::get_transactions_and_spent_keys_info(std::vector<tx_info> &tx_infos,
                                                          std::vector<spent_key_image_info> &key_image_infos,
                                                          bool include_sensitive_data) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  const relay_category visible = visible_category(include_sensitive_data);
  const std::uint64_t count = m_blockchain.get_txpool_tx_count(include_sensitive_data);
  tx_infos.reserve(tx_infos.size() + count);
  key_image_infos.reserve(key_image_infos.size() + count);
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *bd) {
        transaction tx;
        if (!parse_pool_blob(*bd, meta, txid, tx))
        {
          MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
          // Returning true, as for a good row, lets the walk go on, so one unreadable transaction
          // is missing from the list instead of cutting it short.
          return true;
        }
        tx_info info;
        info.id_hex = hoxa::to_hex::pod(txid);
        info.blob = std::string(*bd);
        info.json = obj_to_json_str(tx);
        copy_shared_fields(info, bd->size(), meta, include_sensitive_data);
        info.max_used_block_id_hex = hoxa::to_hex::pod(meta.max_used_block_id);
        info.last_failed_id_hex = hoxa::to_hex::pod(meta.last_failed_id);
        tx_infos.push_back(std::move(info));
        return true;
      },
      true, visible);

  for (const auto &spent : m_spent_key_images)
  {
    spent_key_image_info entry;
    entry.key_image_hex = hoxa::to_hex::pod(spent.first);
    for (const crypto::hash &txid : spent.second)
      if (m_blockchain.txpool_tx_matches_category(txid, visible))
        entry.tx_ids_hex.push_back(hoxa::to_hex::pod(txid));
    // A key image whose spenders are all hidden is left out entirely, since even an empty entry
    // would reveal that something private spends it.
    if (!entry.tx_ids_hex.empty())
      key_image_infos.push_back(std::move(entry));
  }
  return true;
}

// Differs from the listing above in handing out parsed transactions and binary ids instead of hex
// and JSON. With the sensitive flag set it still shows only broadcast transactions.
bool tx_memory_pool::get_pool_for_rpc(std::vector<rpc::tx_in_pool> &tx_infos,
                                      rpc::key_images_with_tx_hashes &key_image_infos,
                                      bool include_sensitive_data) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  // Always the public view: the flag only unmasks the times.
  const std::uint64_t count = m_blockchain.get_txpool_tx_count(false);
  tx_infos.reserve(tx_infos.size() + count);
  key_image_infos.reserve(key_image_infos.size() + count);
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *bd) {
        rpc::tx_in_pool info;
        // Parses straight into the record, which is dropped if that fails, so no half-filled entry
        // reaches the caller.
        if (!parse_pool_blob(*bd, meta, txid, info.parsed_tx))
        {
          MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
          return true;
        }
        info.tx_hash = txid;
        copy_shared_fields(info, bd->size(), meta, include_sensitive_data);
        info.max_used_block_id = meta.max_used_block_id;
        info.last_failed_id = meta.last_failed_id;
        tx_infos.push_back(std::move(info));
        return true;
      },
      true, relay_category::broadcasted);

  for (const auto &spent : m_spent_key_images)
  {
    std::vector<crypto::hash> public_spenders;
    for (const crypto::hash &txid : spent.second)
      if (m_blockchain.txpool_tx_matches_category(txid, relay_category::broadcasted))
        public_spenders.push_back(txid);
    // Assigning by key replaces an entry the caller's map already had for this image, whereas the
    // transaction vector is appended to.
    if (!public_spenders.empty())
      key_image_infos[spent.first] = std::move(public_spenders);
  }
  return true;
}

// Returns false for an unknown id, a hidden transaction, an unreadable blob and a database error
// alike; only the log tells them apart. td is filled step by step, so it should be used only after
// a true result.
bool tx_memory_pool::get_transaction_info(const crypto::hash &txid, tx_details &td, bool include_sensitive_data,
                                          bool include_blob) const
{
  const tools::LoggingPerformanceTimer timer("get_transaction_info", "perf.txpool", 1000000);
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  // Never committed: the batch only keeps other writers out while the row
  // and its blob are read.
  LockedTXN txn(m_blockchain.get_db());
  try
  {
    txpool_tx_meta_t meta;
    if (!m_blockchain.get_txpool_tx_meta(txid, meta))
    {
      MLOG_DEBUG(txpool_log, "Failed to find tx in txpool: " << txid);
      return false;
    }
    // The private case gives the same answer as an unknown id, so a public caller cannot learn
    // that the pool holds the transaction.
    if (!include_sensitive_data && !matches_category(meta.get_relay_method(), relay_category::broadcasted))
      return false;
    // Visibility was settled just above, so the blob is fetched under any category.
    blobdata blob = m_blockchain.get_txpool_tx_blob(txid, relay_category::all);
    const auto cached = m_parsed_tx_cache.find(txid);
    if (cached != m_parsed_tx_cache.end())
    {
      // Saves a parse; the blob is still needed for its size and, on request, for its content.
      td.parsed_tx = cached->second;
    }
    else if (!parse_pool_blob(blob, meta, txid, td.parsed_tx))
    {
      MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
      return false;
    }
    td.blob_size = blob.size();
    td.weight = meta.weight;
    td.fee = meta.fee;
    td.max_used_block_id = meta.max_used_block_id;
    td.max_used_block_height = meta.max_used_block_height;
    td.kept_by_block = meta.kept_by_block;
    td.last_failed_height = meta.last_failed_height;
    td.last_failed_id = meta.last_failed_id;
    td.receive_time = static_cast<std::time_t>(visible_receive_time(meta, include_sensitive_data));
    td.last_relayed_time = static_cast<std::time_t>(visible_relay_time(meta, include_sensitive_data));
    td.relayed = meta.relayed;
    td.do_not_relay = meta.do_not_relay;
    td.double_spend_seen = meta.double_spend_seen;
    // The move comes last because it empties the local blob, whose size was read above.
    if (include_blob)
      td.blob = std::move(blob);
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(txpool_log, "Failed to get tx from txpool: " << e.what());
    return false;
  }
}

// Replaces the contents of txs and always returns true. Ids that cannot be found or shown are
// skipped, so the result may be shorter than txids; each entry carries its id, because positions
// need not match.
bool tx_memory_pool::get_transactions_info(const std::vector<crypto::hash> &txids,
                                           std::vector<std::pair<crypto::hash, tx_details>> &txs,
                                           bool include_sensitive_data) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  // One batch for all the lookups; each lookup's own guard joins it.
  LockedTXN txn(m_blockchain.get_db());
  txs.clear();
  for (const crypto::hash &txid : txids)
  {
    tx_details details;
    // This locks the pool mutex again on the same thread, which works because it is recursive.
    if (get_transaction_info(txid, details, include_sensitive_data, true))
      txs.emplace_back(txid, std::move(details));
  }
  return true;
}

// Gives either the whole pool or the changes since start_time, and incremental tells the caller
// which. A full answer replaces what the caller knew, so removed_txs stays empty then.
// Transactions beyond max_tx_count are returned as bare ids to be fetched later.
bool tx_memory_pool::get_pool_info(std::time_t start_time, bool include_sensitive, std::size_t max_tx_count,
                                   std::vector<std::pair<crypto::hash, tx_details>> &added_txs,
                                   std::vector<crypto::hash> &remaining_added_txids,
                                   std::vector<crypto::hash> &removed_txs, bool &incremental) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  // Changes can be trusted only if both histories began before start_time. With additions tracked
  // from 1000 and removals from 1200, a start of 1201 is incremental, while 1200 or 1100 gets the
  // whole pool. A zero on any side also means the whole pool.
  incremental = start_time != 0 && m_added_txs_start_time != 0 && m_removed_txs_start_time != 0 &&
                start_time > std::max(m_added_txs_start_time, m_removed_txs_start_time);
  added_txs.clear();
  remaining_added_txids.clear();
  removed_txs.clear();

  if (!incremental)
  {
    MLOG_DEBUG(txpool_log, "Giving back the whole pool");
    std::vector<crypto::hash> txids;
    get_transaction_hashes(txids, include_sensitive);
    // Here the ids are already filtered by visibility, so the cut can come before the costly
    // lookups: 5 ids with a limit of 3 give 3 full entries and 2 bare ids.
    if (txids.size() > max_tx_count)
    {
      remaining_added_txids.assign(txids.begin() + static_cast<std::ptrdiff_t>(max_tx_count), txids.end());
      txids.resize(max_tx_count);
    }
    get_transactions_info(txids, added_txs, include_sensitive);
    return true;
  }

  std::vector<crypto::hash> txids;
  for (const auto &added : m_added_txs_by_id)
    if (added.second >= start_time)
      txids.push_back(added.first);
  get_transactions_info(txids, added_txs, include_sensitive);
  // m_added_txs_by_id was not filtered by visibility, so the cut waits until the lookup has
  // dropped hidden transactions. Cutting the raw ids first would put private ones among the
  // remaining ids.
  if (added_txs.size() > max_tx_count)
  {
    const auto rest = added_txs.begin() + static_cast<std::ptrdiff_t>(max_tx_count);
    for (auto it = rest; it != added_txs.end(); ++it)
      remaining_added_txids.push_back(it->first);
    added_txs.erase(rest, added_txs.end());
  }
  // The map is ordered by removal time, so the walk starts at the first removal at or after
  // start_time. Sensitive removals are withheld from public callers, who were not shown those
  // transactions.
  for (auto it = m_removed_txs_by_time.lower_bound(start_time); it != m_removed_txs_by_time.end(); ++it)
    if (!it->second.sensitive || include_sensitive)
      removed_txs.push_back(it->second.txid);
  return true;
}
} // namespace cryptonote
