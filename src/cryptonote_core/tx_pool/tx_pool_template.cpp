/*
 * Takes one transaction out of the pool and hands its parsed form, raw blob and metadata to the
 * caller. One overload does the work under the pool lock and then the chain lock; the other
 * unpacks the metadata into separate outputs. The database row goes first, and the in-memory
 * weight and key images follow once the batch has committed.
 */
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "logging/log.h"

namespace cryptonote
{
bool tx_memory_pool::take_tx(const crypto::hash &id, transaction &tx, blobdata &txblob, std::size_t &tx_weight,
                             std::uint64_t &fee, bool &relayed, bool &do_not_relay, bool &double_spend_seen,
                             bool &pruned, bool suppress_missing_msgs)
{
  txpool_tx_meta_t meta;
  // On false the separate outputs stay untouched, but tx and txblob may already have been written.
  if (!take_tx(id, tx, txblob, meta, suppress_missing_msgs))
    return false;
  tx_weight = meta.weight;
  fee = meta.fee;
  relayed = meta.relayed;
  do_not_relay = meta.do_not_relay;
  double_spend_seen = meta.double_spend_seen;
  pruned = meta.pruned;
  return true;
}

bool tx_memory_pool::take_tx(const crypto::hash &id, transaction &tx, blobdata &txblob, txpool_tx_meta_t &meta,
                             bool suppress_missing_msgs)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  bool sensitive = false;
  try
  {
    LockedTXN txn(m_blockchain.get_db());
    if (!m_blockchain.get_txpool_tx_meta(id, meta))
    {
      if (!suppress_missing_msgs)
        MLOG_ERROR(txpool_log, "Failed to find tx_meta in txpool");
      return false;
    }
    // The blob has to be read before the row is removed below.
    txblob = m_blockchain.get_txpool_tx_blob(id, relay_category::all);
    const auto cached = m_parsed_tx_cache.find(id);
    if (cached != m_parsed_tx_cache.end())
    {
      tx = cached->second;
    }
    else
    {
      // A pruned blob lacks the prunable data, so only its base can be parsed.
      const bool parsed = meta.pruned ? parse_and_validate_tx_base_from_blob(txblob, tx)
                                      : parse_and_validate_tx_from_blob(txblob, tx);
      if (!parsed)
      {
        MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
        return false;
      }
      // The id is already known, so it is stored as the hash instead of being computed again.
      tx.hash = id;
      tx.hash_valid = true;
    }
    sensitive = !matches_category(meta.get_relay_method(), relay_category::broadcasted);

    m_blockchain.remove_txpool_tx(id);
    // The indexes follow the rows: they change only once the removal is
    // committed, so a discarded batch leaves both as they were.
    if (!txn.commit())
      throw DB_ERROR("the pool's write batch could not be committed");
    reduce_txpool_weight(meta.weight);
    remove_transaction_keyimages(tx, id);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(txpool_log, "Failed to remove tx from txpool: " << e.what());
    return false;
  }
  // Reached only after a successful commit, so a failed removal leaves the transient lists and the
  // cookie alone.
  remove_tx_from_transient_lists(find_tx_in_sorted_container(id), id, sensitive);
  bump_cookie();
  return true;
}
} // namespace cryptonote
