/*
 * Answers read-only questions about the pool: whether it holds a transaction, and its blobs,
 * hashes, parsed transactions or a text dump. Each query holds the pool lock and then the chain
 * lock, so its result reflects one state of the pool. The listing methods walk the stored rows
 * with a callback that returns true to go on, even after a row that fails, and ask for blobs only
 * when they need them. A relay category decides which rows a caller gets to see.
 */
#include <algorithm>
#include <cstring>
#include <sstream>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "cryptonote_core/tx_pool/tx_pool_records.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
namespace
{
// Sorting and binary search in get_complement must use this same order, or the search would miss
// hashes that are present.
bool hash_before(const crypto::hash &a, const crypto::hash &b)
{
  return std::memcmp(a.data, b.data, sizeof(a.data)) < 0;
}

char flag_char(bool flag)
{
  return flag ? 'T' : 'F';
}
} // namespace

bool parse_pool_blob(const blobdata_ref &blob, const txpool_tx_meta_t &meta, const crypto::hash &id,
                     transaction &tx)
{
  const bool parsed =
      meta.pruned ? parse_and_validate_tx_base_from_blob(blob, tx) : parse_and_validate_tx_from_blob(blob, tx);
  if (!parsed)
    return false;
  // The id is taken from the caller and not computed from the blob, so the two must belong
  // together. Later users of the cached hash will rely on it.
  tx.hash = id;
  tx.hash_valid = true;
  return true;
}

// The category is part of the question: a transaction that is stored but falls outside
// `tx_category` is reported as absent.
bool tx_memory_pool::have_tx(const crypto::hash &id, relay_category tx_category) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  return m_blockchain.get_db().txpool_has_tx(id, tx_category);
}

bool tx_memory_pool::get_transaction(const crypto::hash &h, blobdata &txblob, relay_category tx_category) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  return m_blockchain.get_txpool_tx_blob(h, txblob, tx_category);
}

void tx_memory_pool::get_transaction_backlog(std::vector<tx_backlog_entry> &backlog, bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  // Read once so that all entries are measured against the same moment. A transaction received at
  // 100 when the clock shows 160 gets 2^64 - 60.
  const std::uint64_t now = static_cast<std::uint64_t>(chain_core_now());
  // Results are appended to what the caller already has, so its present size is part of the
  // reservation.
  backlog.reserve(backlog.size() + m_blockchain.get_txpool_tx_count(include_sensitive));
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        // Received before this second: the delta wraps, as node clients expect.
        backlog.push_back({meta.weight, meta.fee, meta.received_time - now});
        return true;
      },
      false, visible_category(include_sensitive));
}

void tx_memory_pool::get_transaction_hashes(std::vector<crypto::hash> &txs, bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  txs.reserve(txs.size() + m_blockchain.get_txpool_tx_count(include_sensitive));
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &, const blobdata_ref *) {
        txs.push_back(txid);
        return true;
      },
      false, visible_category(include_sensitive));
}

void tx_memory_pool::get_transactions(std::vector<transaction> &txs, bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  txs.reserve(txs.size() + m_blockchain.get_txpool_tx_count(include_sensitive));
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *bd) {
        transaction tx;
        // Reading `*bd` relies on the walk being asked for blobs, by the `true` passed after the
        // callback. A row that does not parse is logged and left out, so the result can be shorter
        // than the pool.
        if (!parse_pool_blob(*bd, meta, txid, tx))
        {
          MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
          return true;
        }
        txs.push_back(std::move(tx));
        return true;
      },
      true, visible_category(include_sensitive));
}

// Collects the blobs of public transactions that are not among `hashes`. The list is taken by
// value because it is sorted here.
bool tx_memory_pool::get_complement(std::vector<crypto::hash> hashes, std::vector<blobdata> &txes) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  std::sort(hashes.begin(), hashes.end(), hash_before);
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        const relay_method method = meta.get_relay_method();
        // Narrows the category used for the walk to these two relay methods, so a row with another
        // method is left out even if the category lets it through.
        if (method != relay_method::broadcast && method != relay_method::block)
          return true;
        if (std::binary_search(hashes.begin(), hashes.end(), txid, hash_before))
          return true;
        try
        {
          // The walk itself carries no blobs; loading them here limits the reading to transactions
          // the caller lacks.
          blobdata blob;
          if (m_blockchain.get_txpool_tx_blob(txid, blob, relay_category::broadcasted))
            txes.push_back(std::move(blob));
          else
            MLOG_ERROR(txpool_log, "Failed to get blob for txpool transaction " << txid);
        }
        catch (const std::exception &e)
        {
          // One unreadable blob does not spoil the answer: it is logged, the walk goes on and the
          // method still returns true.
          MLOG_ERROR(txpool_log, "Failed to get blob for txpool transaction " << txid << ": " << e.what());
        }
        return true;
      },
      false, relay_category::broadcasted);
  return true;
}

// Dumps rows of every relay category, including those not yet public, so the text is not filtered
// for outside readers.
std::string tx_memory_pool::print_pool(bool short_format) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  std::ostringstream ss;
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *bd) {
        // Written before parsing, so in the long format a row that fails to parse still shows its
        // id, with nothing after it.
        ss << "id: " << txid << "\n";
        if (!short_format)
        {
          transaction tx;
          if (!parse_pool_blob(*bd, meta, txid, tx))
          {
            MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
            return true;
          }
          ss << obj_to_json_str(tx) << "\n";
        }
        // The short format walks without blobs, so `bd` must not be read there and the size is
        // shown as "-".
        ss << "blob_size: " << (short_format ? std::string("-") : std::to_string(bd->size())) << "\n"
           << "weight: " << meta.weight << "\n"
           << "fee: " << print_money(meta.fee) << "\n"
           << "kept_by_block: " << flag_char(meta.kept_by_block) << "\n"
           << "is_local: " << flag_char(meta.is_local) << "\n"
           << "double_spend_seen: " << flag_char(meta.double_spend_seen) << "\n"
           << "max_used_block_height: " << meta.max_used_block_height << "\n"
           << "max_used_block_id: " << meta.max_used_block_id << "\n"
           << "last_failed_height: " << meta.last_failed_height << "\n"
           << "last_failed_id: " << meta.last_failed_id << "\n";
        return true;
      },
      !short_format, relay_category::all);
  return ss.str();
}
} // namespace cryptonote
