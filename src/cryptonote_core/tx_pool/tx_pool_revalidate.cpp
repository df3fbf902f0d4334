/*
 * Clears out pool transactions that no longer belong: those that fail under a given version, stake
 * claims whose inputs no longer hold, the cheapest ones when the pool is too heavy, and those that
 * have waited too long. Pruning and the removal of stuck transactions delete rows in a write batch
 * first and touch the in-memory indexes after the commit, so a failed commit leaves the indexes as
 * they were. Validation changes both as it goes and rebuilds the indexes through init if the
 * commit fails. The pool lock is taken before the chain lock throughout.
 */
#include <atomic>
#include <iterator>
#include <unordered_set>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// In seconds: three days for an ordinary transaction, seven for one kept by a block.
constexpr std::uint64_t stuck_age = 259200;
constexpr std::uint64_t stuck_age_kept_by_block = 604800;

bool is_sensitive(const txpool_tx_meta_t &meta)
{
  return !matches_category(meta.get_relay_method(), relay_category::broadcasted);
}
} // namespace

// Drops a transaction from the key-image and stake-claim indexes by its id alone, for when its
// blob cannot be parsed and so gives no inputs to look up. The price is a full walk over both
// indexes.
void tx_memory_pool::forget_spends_of(const crypto::hash &id)
{
  for (auto entry = m_spent_key_images.begin(); entry != m_spent_key_images.end();)
  {
    entry->second.erase(id);
    // A key image whose last spender is gone is erased too, so no empty set stays behind. The
    // erase returns the next entry, which is why the loop header does not advance.
    entry = entry->second.empty() ? m_spent_key_images.erase(entry) : std::next(entry);
  }
  for (auto held = m_stake_claims.begin(); held != m_stake_claims.end();)
    held = held->second == id ? m_stake_claims.erase(held) : std::next(held);
}

// Takes each unpruned transaction out and adds it again under the given version. Returns how many
// did not make it back, counting those that could not be taken out or threw: 10 collected and 7
// kept gives 3. Returns 0 if the commit fails, as the earlier rows then stay.
std::size_t tx_memory_pool::validate(std::uint8_t version)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  // Both change histories start over, since the pass below takes out and adds back the contents
  // they describe.
  m_added_txs_by_id.clear();
  m_added_txs_start_time = 0;
  m_removed_txs_by_time.clear();
  m_removed_txs_start_time = 0;

  MLOG_INFO(txpool_log, "Validating txpool contents for v" << static_cast<unsigned>(version));

  LockedTXN txn(m_blockchain.get_db());
  // Gathered up front, because the loop below deletes and inserts rows and must not do so during
  // the walk.
  std::vector<std::pair<crypto::hash, txpool_tx_meta_t>> collected;
  m_blockchain.for_all_txpool_txes(
      [&collected](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        if (!meta.pruned)
          collected.emplace_back(txid, meta);
        return true;
      },
      false, relay_category::all);

  std::size_t kept = 0;
  for (const auto &[id, meta] : collected)
  {
    try
    {
      transaction tx;
      blobdata blob;
      std::size_t weight = 0;
      std::uint64_t fee = 0;
      bool relayed = false, do_not_relay = false, double_spend_seen = false, pruned = false;
      if (!take_tx(id, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned, false))
      {
        MLOG_ERROR(txpool_log, "Failed to get tx " << id << " from txpool for re-validation");
        continue;
      }
      tx_verification_context tvc{};
      if (!add_tx(tx, id, blob, meta.weight, tvc, meta.get_relay_method(), relayed, version, 0))
      {
        MLOG_INFO(txpool_log,
                  "Failed to re-validate tx " << id << " for v" << static_cast<unsigned>(version) << ", dropped");
        continue;
      }
      // Writing back the record saved before the pass keeps the earlier receive time, relay state
      // and failure marks.
      m_blockchain.update_txpool_tx(id, meta);
      ++kept;
    }
    catch (const std::exception &)
    {
      MLOG_ERROR(txpool_log, "Failed to re-validate tx from pool");
    }
  }
  if (!txn.commit())
  {
    // The store kept its rows from before the pass; the indexes follow them.
    MLOG_ERROR(txpool_log, "Failed to re-validate tx from pool");
    // The abort comes before init, since init reads the rows and may open a batch of its own.
    txn.abort();
    init(m_txpool_max_weight, m_mine_stem_txes);
    return 0;
  }
  bump_cookie();
  return collected.size() - kept;
}

// Checks the inputs of transactions that hold a stake claim again and flushes those that fail or
// cannot be parsed. A claimant with no blob in the store is skipped.
void tx_memory_pool::remove_invalid_staking_claims()
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  std::vector<crypto::hash> claimants;
  // One transaction can hold several claims; the set keeps it from being checked more than once.
  std::unordered_set<crypto::hash> seen;
  for (const auto &claim : m_stake_claims)
    if (seen.insert(claim.second).second)
      claimants.push_back(claim.second);

  std::vector<crypto::hash> invalid;
  for (const crypto::hash &id : claimants)
  {
    blobdata blob;
    if (!m_blockchain.get_txpool_tx_blob(id, blob, relay_category::all))
      continue;
    transaction tx;
    if (!parse_and_validate_tx_from_blob(blob, tx))
    {
      invalid.push_back(id);
      continue;
    }
    std::uint64_t max_used_block_height = 0;
    crypto::hash max_used_block_id{};
    tx_verification_context tvc{};
    // Only pass or fail counts here; the height, the block id and the verification details are
    // dropped.
    if (!m_blockchain.check_tx_inputs(tx, max_used_block_height, max_used_block_id, tvc, false))
      invalid.push_back(id);
  }
  if (!invalid.empty())
    m_blockchain.flush_txes_from_pool(invalid);
}

// Removes transactions from the low end of the fee order until the pool weighs no more than bytes,
// where 0 stands for the configured limit. With 1000 in the pool, a limit of 900 and weights of 60
// and 70 at the tail, both go: 940, then 870. The pool can stay above the limit, since
// transactions kept by a block are passed over and the first entry of the order is not removed.
void tx_memory_pool::prune(std::size_t bytes)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  if (m_txs_by_fee_and_receive_time.empty())
    return;
  if (bytes == 0)
    bytes = m_txpool_max_weight;

  const chain_lock_scope chain_lock(m_blockchain);
  LockedTXN txn(m_blockchain.get_db());

  // Rows go first; the indexes follow once the removals are committed.
  struct pruned_tx
  {
    // Stays valid through the loop, as nothing is erased from the fee order until after the
    // commit.
    sorted_tx_container::iterator entry;
    std::uint64_t weight;
    transaction_prefix prefix;
    bool sensitive;
  };
  std::vector<pruned_tx> pruned;
  // A running count for the loop; m_txpool_weight itself must not change before the commit.
  std::uint64_t weight_left = m_txpool_weight;
  static std::atomic<bool> missing_meta_logged{false};

  auto it = std::prev(m_txs_by_fee_and_receive_time.end());
  while (it != m_txs_by_fee_and_receive_time.begin() && weight_left > bytes)
  {
    const crypto::hash &id = it->second;
    try
    {
      txpool_tx_meta_t meta;
      if (!m_blockchain.get_txpool_tx_meta(id, meta))
      {
        if (!missing_meta_logged.exchange(true))
          MLOG_ERROR(txpool_log, "Failed to find tx_meta in txpool (will only print once)");
        --it;
        continue;
      }
      if (meta.kept_by_block)
      {
        --it;
        continue;
      }
      const blobdata blob = m_blockchain.get_txpool_tx_blob(id, relay_category::all);
      transaction_prefix prefix;
      if (!parse_and_validate_tx_prefix_from_blob(blob, prefix))
      {
        MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
        // Stopping here still lets the removals made so far be committed below.
        break;
      }
      const double fee_per_byte = it->first.first;
      MLOG_INFO(txpool_log,
                "Pruning tx " << id << " from txpool: weight: " << meta.weight << ", fee/byte: " << fee_per_byte);
      m_blockchain.remove_txpool_tx(id);
      weight_left = weight_left > meta.weight ? weight_left - meta.weight : 0;
      pruned.push_back({it, meta.weight, std::move(prefix), is_sensitive(meta)});
      MLOG_INFO(txpool_log,
                "Pruned tx " << id << " from txpool: weight: " << meta.weight << ", fee/byte: " << fee_per_byte);
      --it;
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "Error while pruning txpool: " << e.what());
      break;
    }
  }

  if (!pruned.empty())
  {
    if (!txn.commit())
    {
      MLOG_ERROR(txpool_log, "Error while pruning txpool: the pool's write batch could not be committed");
      return;
    }
    for (const pruned_tx &p : pruned)
    {
      // A copy, because remove_tx_from_transient_lists erases the entry that holds the id and goes
      // on using the id afterwards.
      const crypto::hash id = p.entry->second;
      reduce_txpool_weight(p.weight);
      remove_transaction_keyimages(p.prefix, id);
      remove_tx_from_transient_lists(p.entry, id, p.sensitive);
    }
    bump_cookie();
  }
  if (m_txpool_weight > bytes)
    MLOG_INFO(txpool_log, "Pool weight after pruning is larger than limit: " << m_txpool_weight << "/" << bytes);
}

// Removes transactions that are past their age limit. It returns true even when a removal or the
// commit fails, so a failure shows in the log alone.
bool tx_memory_pool::remove_stuck_transactions()
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  struct stuck_tx
  {
    crypto::hash id;
    std::uint64_t weight;
    bool sensitive;
    transaction_prefix prefix;
    bool parsed = false;
    bool removed = false;
  };
  std::vector<stuck_tx> stuck;
  const std::time_t now = chain_core_now();
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        // A receive time after now (the clock stepped back) is no age at all.
        const std::uint64_t received = meta.received_time;
        const std::uint64_t at = now > 0 ? static_cast<std::uint64_t>(now) : 0;
        const std::uint64_t age = at > received ? at - received : 0;
        // At an age of 300000 seconds an ordinary transaction goes, while one kept by a block
        // stays until it is past 604800.
        if (age > stuck_age && (!meta.kept_by_block || age > stuck_age_kept_by_block))
        {
          MLOG_INFO(txpool_log, "Tx " << txid << " removed from tx pool due to outdated, age: " << age);
          stuck.push_back({txid, meta.weight, is_sensitive(meta), {}});
        }
        return true;
      },
      false, relay_category::all);
  if (stuck.empty())
    return true;

  LockedTXN txn(m_blockchain.get_db());
  for (stuck_tx &s : stuck)
  {
    try
    {
      const blobdata blob = m_blockchain.get_txpool_tx_blob(s.id, relay_category::all);
      s.parsed = parse_and_validate_tx_prefix_from_blob(blob, s.prefix);
      if (!s.parsed)
        MLOG_ERROR(txpool_log, "Failed to parse tx from txpool");
      // An unreadable row goes as well: nothing could ever take it out.
      m_blockchain.remove_txpool_tx(s.id);
      // Set once the row is removed, so a transaction whose removal threw keeps its index entries.
      s.removed = true;
    }
    catch (const std::exception &)
    {
      MLOG_WARNING(txpool_log, "Failed to remove stuck transaction: " << s.id);
    }
  }
  if (!txn.commit())
  {
    MLOG_WARNING(txpool_log, "Failed to remove stuck transactions: the pool's write batch could not be committed");
    return true;
  }
  bool changed = false;
  for (const stuck_tx &s : stuck)
  {
    if (!s.removed)
      continue;
    // The lookup may give the end iterator, which the callee accepts; the id still enters the
    // removed list.
    remove_tx_from_transient_lists(find_tx_in_sorted_container(s.id), s.id, s.sensitive);
    m_timed_out_transactions.insert(s.id);
    reduce_txpool_weight(s.weight);
    // A parsed prefix names the inputs to release; without one the indexes are searched by id.
    if (s.parsed)
      remove_transaction_keyimages(s.prefix, s.id);
    else
      forget_spends_of(s.id);
    changed = true;
  }
  if (changed)
    bump_cookie();
  return true;
}
} // namespace cryptonote
