/*
 * Holds the pool's basic state: the in-memory indexes over the stored rows, the total weight and
 * the change counter. init rebuilds the indexes and the weight from the store; the transient-list
 * methods then keep the fee order, the id lookup into it and the recent additions and removals in
 * step. LockedTXN ties a write batch to a scope, so that changes not committed are dropped when
 * the scope ends. Methods that need both locks take the pool lock first and the chain lock second.
 */
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "hoxa/debug.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t default_txpool_max_weight = 648000000;
constexpr std::size_t removed_list_limit = 20000;
constexpr std::size_t removed_list_trim = 5001;
constexpr std::time_t removed_list_age = 1800;
} // namespace

// Highest fee per byte first, then the earlier time, then the id bytes. Without the id, two
// transactions with equal fee and time would count as one entry and the second would not be
// inserted. prune starts from the back, so the lowest fee goes first and, among equals, the latest
// arrival.
bool txCompare::operator()(const tx_by_fee_and_receive_time_entry &a,
                           const tx_by_fee_and_receive_time_entry &b) const
{
  if (a.first.first > b.first.first)
    return true;
  if (a.first.first < b.first.first)
    return false;
  if (a.first.second < b.first.second)
    return true;
  if (a.first.second > b.first.second)
    return false;
  return std::memcmp(a.second.data, b.second.data, sizeof(a.second.data)) < 0;
}

// When batch_start returns false this object owns no batch, and commit and abort leave the store
// alone.
LockedTXN::LockedTXN(BlockchainDB &db) : m_db(db), m_batch(db.batch_start(0, 0)), m_active(true)
{
}

// Drops whatever was not committed, which covers early returns and exceptions in the code that
// holds the batch.
LockedTXN::~LockedTXN()
{
  abort();
}

// True also covers the case of no batch to close. After an exception the batch stays marked
// active, so a later abort or the destructor still acts on it.
bool LockedTXN::commit()
{
  if (!m_batch || !m_active)
    return true;
  try
  {
    m_db.batch_stop();
    m_active = false;
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING("serialization", "LockedTXN::commit filtering exception: " << e.what());
  }
  return false;
}

void LockedTXN::abort()
{
  if (!m_batch || !m_active)
    return;
  // Exceptions stop here because the destructor calls this, and one that left a destructor would
  // end the program.
  try
  {
    m_db.batch_abort();
    m_active = false;
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING("serialization", "LockedTXN::abort filtering exception: " << e.what());
  }
}

tx_memory_pool::tx_memory_pool(Blockchain &bchs) : m_blockchain(bchs)
{
  const std::time_t now = chain_core_now();
  if (now < 0)
    throw std::runtime_error("Unexpected time_t (system clock) value");
  // Starting at now lets the first relay check run at once.
  m_next_check.store(now);
}

tx_memory_pool::~tx_memory_pool() = default;

// The mutex is recursive, so a thread that holds it can still call methods that lock it again;
// each lock needs its own unlock.
void tx_memory_pool::lock() const
{
  m_transactions_lock.lock();
}

void tx_memory_pool::unlock() const
{
  m_transactions_lock.unlock();
}

void tx_memory_pool::bump_cookie()
{
  m_cookie.fetch_add(1);
}

std::uint64_t tx_memory_pool::cookie() const
{
  // The lock makes a reader wait until a change in progress is finished.
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  return m_cookie.load();
}

// Rebuilds the indexes and the weight from the stored rows; a limit of 0 picks the default. Rows
// already in the chain, unreadable ones and staking transactions the current version does not
// allow are deleted. If a row's key images cannot be entered it returns false, with the indexes
// partly filled.
bool tx_memory_pool::init(std::size_t max_txpool_weight, bool mine_stem_txes)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  m_txpool_max_weight = max_txpool_weight ? max_txpool_weight : default_txpool_max_weight;
  m_txs_by_fee_and_receive_time.clear();
  m_fee_entry_by_id.clear();
  m_added_txs_by_id.clear();
  m_added_txs_start_time = 0;
  m_removed_txs_by_time.clear();
  m_removed_txs_start_time = 0;
  m_spent_key_images.clear();
  m_stake_claims.clear();
  m_txpool_weight = 0;

  std::vector<crypto::hash> remove;
  const std::uint8_t version = m_blockchain.get_hard_fork()->get_current_version();
  // Rows not kept by a block first: a block's transactions join the key-image
  // sets of the others, not the other way round.
  for (const bool kept_pass : {false, true})
  {
    const bool scanned = m_blockchain.for_all_txpool_txes(
        [&](const crypto::hash &txid, const txpool_tx_meta_t &meta, const blobdata_ref *bd) {
          if (static_cast<bool>(meta.kept_by_block) != kept_pass)
            return true;
          if (m_blockchain.have_tx(txid))
          {
            // Noted here and deleted after both passes, as the walk over the rows is still
            // running.
            remove.push_back(txid);
            return true;
          }
          transaction_prefix tx;
          if (!bd || !parse_and_validate_tx_prefix_from_blob(*bd, tx))
          {
            MLOG_WARNING(txpool_log, "Failed to parse tx from txpool, removing");
            remove.push_back(txid);
            return true;
          }
          if (twem_staking::has_native_features(tx) && !m_blockchain.allows_twem_staking_pool(version))
          {
            remove.push_back(txid);
            return true;
          }
          if (!insert_key_images(tx, txid, meta.get_relay_method()))
          {
            MLOG_FATAL(txpool_log, "Failed to insert spent inputs from txpool tx");
            return false;
          }
          add_tx_to_transient_lists(txid, static_cast<double>(meta.fee) / static_cast<double>(meta.weight),
                                    static_cast<std::time_t>(meta.received_time));
          m_txpool_weight += meta.weight;
          return true;
        },
        true, relay_category::all);
    if (!scanned)
      return false;
  }

  if (!remove.empty())
  {
    LockedTXN txn(m_blockchain.get_db());
    // A row that cannot be removed is logged and the rest still go. None of these rows has entered
    // the indexes or the weight.
    for (const crypto::hash &txid : remove)
    {
      try
      {
        m_blockchain.remove_txpool_tx(txid);
      }
      catch (const std::exception &)
      {
        MLOG_WARNING(txpool_log, "Failed to remove corrupt transaction: " << txid);
      }
    }
    txn.commit();
  }

  m_mine_stem_txes = mine_stem_txes;
  bump_cookie();
  return true;
}

bool tx_memory_pool::deinit()
{
  return true;
}

std::uint64_t tx_memory_pool::get_txpool_weight() const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  return m_txpool_weight;
}

// Stores the limit without pruning anything; unlike in init, 0 is kept as it is.
void tx_memory_pool::set_txpool_max_weight(std::size_t bytes)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  m_txpool_max_weight = bytes;
}

std::uint64_t tx_memory_pool::get_transactions_count(bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  return m_blockchain.get_txpool_tx_count(include_sensitive);
}

bool tx_memory_pool::on_blockchain_inc(std::uint64_t, const crypto::hash &)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  // Entries made under the earlier chain must not be used once a block has been added.
  m_input_cache.clear();
  m_parsed_tx_cache.clear();
  return true;
}

bool tx_memory_pool::on_blockchain_dec(std::uint64_t, const crypto::hash &)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  // Taking a block off changes the chain just as adding one does, so both caches are emptied here
  // too.
  m_input_cache.clear();
  m_parsed_tx_cache.clear();
  return true;
}

// Goes through the id lookup, since the fee order itself is not sorted by id. An id with no entry
// gives the end iterator, which a caller must test for before reading it.
sorted_tx_container::iterator tx_memory_pool::find_tx_in_sorted_container(const crypto::hash &id) const
{
  const auto found = m_fee_entry_by_id.find(id);
  return found == m_fee_entry_by_id.end() ? m_txs_by_fee_and_receive_time.end() : found->second;
}

void tx_memory_pool::add_tx_to_transient_lists(const crypto::hash &txid, double fee, std::time_t receive_time)
{
  const std::time_t now = chain_core_now();
  const auto added = m_added_txs_by_id.find(txid);
  if (added != m_added_txs_by_id.end())
  {
    // The id is already listed, and its old entry may carry another time. One loaded with receive
    // time 1000 and made public at 1500 would otherwise stand in the fee order twice.
    added->second = now;
    const sorted_tx_container::iterator entry = find_tx_in_sorted_container(txid);
    if (entry != m_txs_by_fee_and_receive_time.end())
    {
      m_txs_by_fee_and_receive_time.erase(entry);
      m_fee_entry_by_id.erase(txid);
    }
    else
    {
      MLOG_DEBUG(txpool_log,
                 "Re-adding tx " << txid << " to tx pool, but it was not found in the sorted txs container");
    }
  }
  else
  {
    m_added_txs_by_id.emplace(txid, now);
  }
  const auto inserted = m_txs_by_fee_and_receive_time.emplace(std::make_pair(fee, receive_time), txid);
  // Kept for removal by id. It must be dropped whenever the entry in the fee order is erased, or
  // the iterator would dangle.
  m_fee_entry_by_id[txid] = inserted.first;
  if (m_added_txs_start_time == 0)
    m_added_txs_start_time = now;
}

// txid must not refer to the id inside the entry, because it is still used after the entry is
// erased. An end iterator is accepted and logged.
void tx_memory_pool::remove_tx_from_transient_lists(const sorted_tx_container::iterator &remove_it,
                                                    const crypto::hash &txid, bool sensitive)
{
  if (remove_it != m_txs_by_fee_and_receive_time.end())
  {
    // The lookup goes first, as its key is read out of the entry that the next line destroys.
    m_fee_entry_by_id.erase(remove_it->second);
    m_txs_by_fee_and_receive_time.erase(remove_it);
  }
  else
  {
    MLOG_INFO(txpool_log, "Removing tx " << txid << " from tx pool, but it was not found in the sorted txs container!");
  }
  if (m_added_txs_by_id.erase(txid) == 0)
    MLOG_DEBUG(txpool_log, "Removing tx " << txid << " from tx pool, but it was not found in the map of added txs");
  track_removed_tx(txid, sensitive);
}

void tx_memory_pool::track_removed_tx(const crypto::hash &txid, bool sensitive)
{
  const std::time_t now = chain_core_now();
  m_removed_txs_by_time.emplace(now, removed_tx_info{txid, sensitive});
  MLOG_DEBUG(txpool_log, "Transaction removed from pool: txid " << txid << ", total entries in removed list now "
                                                                << m_removed_txs_by_time.size());
  if (m_removed_txs_start_time == 0)
    m_removed_txs_start_time = now;

  // At 20001 entries the oldest 5001 go and 15000 stay, so the next removals do not each trigger a
  // trim. The start time moves to the oldest entry left.
  if (m_removed_txs_by_time.size() > removed_list_limit)
  {
    auto end = m_removed_txs_by_time.begin();
    std::advance(end, removed_list_trim);
    m_removed_txs_by_time.erase(m_removed_txs_by_time.begin(), end);
    m_removed_txs_start_time = m_removed_txs_by_time.begin()->first;
    MLOG_DEBUG(txpool_log, "Erased old transactions from big removed list, leaving " << m_removed_txs_by_time.size());
    return;
  }
  // With now at 10000 the cutoff is 8200: earlier entries go and one at exactly 8200 stays. The
  // start time moves only if something was erased.
  const std::time_t cutoff = now - removed_list_age;
  const auto end = m_removed_txs_by_time.lower_bound(cutoff);
  const std::size_t erased = static_cast<std::size_t>(std::distance(m_removed_txs_by_time.begin(), end));
  if (erased > 0)
  {
    m_removed_txs_by_time.erase(m_removed_txs_by_time.begin(), end);
    m_removed_txs_start_time = cutoff;
    MLOG_DEBUG(txpool_log,
               "Erased " << erased << " old transactions from removed list, leaving " << m_removed_txs_by_time.size());
  }
}

// The weight is unsigned, so taking 700 from 500 would wrap to a huge total; it is logged and set
// to 0 instead.
void tx_memory_pool::reduce_txpool_weight(std::uint64_t weight)
{
  if (m_txpool_weight < weight)
  {
    MLOG_ERROR(txpool_log, "Underflow in txpool weight");
    m_txpool_weight = 0;
    return;
  }
  m_txpool_weight -= weight;
}
} // namespace cryptonote
