/*
 * Picks the pool transactions that are due to be sent out and records that they were sent.
 * get_relayable_transactions walks the stored rows and hands out blobs; set_relayed then stamps
 * the send on each row and moves newly public transactions into the fee order. The two share
 * m_next_check, the earliest time the next walk may run: the walk sets it, and a fresh embargo can
 * bring it forward. Both take the pool lock before the chain lock and change rows inside a write
 * batch.
 */
#include <algorithm>
#include <limits>
#include <random>

#include "crypto/crypto.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::time_t relay_check_interval = 120;
constexpr std::int64_t relay_delay_step = 300;
constexpr std::int64_t relay_delay_cap = 14400;
constexpr std::uint64_t max_relay_age = 129600;
constexpr std::uint64_t max_block_relay_age = 302400;
constexpr double stem_embargo_mean = 39.0;

// How long a transaction waits after its last relay: one step for each step
// it had already waited, at most four hours. Negative while it was never
// relayed (L all ones), which no unsigned age exceeds.
std::int64_t relay_delay(std::uint64_t last_relayed, std::uint64_t received)
{
  // The step added before the division makes 300 seconds the shortest wait after a relay. Received
  // at 1000 and last relayed at 1700 gives 1000, rounded down to a wait of 900.
  const auto since = static_cast<std::int64_t>(last_relayed - received + relay_delay_step);
  return std::min(since / relay_delay_step * relay_delay_step, relay_delay_cap);
}

std::uint64_t stem_embargo()
{
  // The draw is a whole number of seconds around the mean, so the length of an embargo varies from
  // one draw to the next.
  std::poisson_distribution<std::uint64_t> draw(stem_embargo_mean);
  crypto::random_device source;
  return draw(source);
}
} // namespace

// Appends the due transactions to txs. False means it is too early or the clock is negative, and
// txs is untouched; true can still come with nothing added.
bool tx_memory_pool::get_relayable_transactions(std::vector<std::tuple<crypto::hash, blobdata, relay_method>> &txs)
{
  const std::time_t now = chain_core_now();
  // Tested before the locks are taken, so a call that comes too early does not wait on the pool or
  // the chain.
  if (now < 0 || now < m_next_check.load())
    return false;
  const auto unow = static_cast<std::uint64_t>(now);
  std::uint64_t next_check = unow + relay_check_interval;

  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  LockedTXN txn(m_blockchain.get_db());

  txs.reserve(txs.size() + m_blockchain.get_txpool_tx_count(false));
  std::vector<std::pair<crypto::hash, txpool_tx_meta_t>> embargo_passed;
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &id, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        if (meta.pruned || meta.fee == 0 || meta.do_not_relay)
          return true;
        const relay_method method = meta.get_relay_method();
        switch (method)
        {
        // For these two methods relay_time is the moment the embargo ends, not the last send. An
        // embargo with 20 seconds left brings the next check forward from 120 seconds to 20.
        case relay_method::embargo:
        case relay_method::forward:
          if (unow < meta.relay_time)
          {
            next_check = std::min(next_check, meta.relay_time);
            return true;
          }
          embargo_passed.emplace_back(id, meta);
          break;
        // Here relay_time is the last send. Received at 1000 and last relayed at 1700, the wait is
        // 900, so the transaction is due from 2601 on.
        case relay_method::local:
        case relay_method::broadcast:
        case relay_method::block:
          if (unow - meta.relay_time <= static_cast<std::uint64_t>(relay_delay(meta.relay_time, meta.received_time)))
            return true;
          break;
        default:
          return true;
        }
        // A transaction is no longer handed out after 36 hours in the pool, or after 84 hours if
        // its method is block.
        const std::uint64_t max_age = method == relay_method::block ? max_block_relay_age : max_relay_age;
        if (unow - meta.received_time > max_age)
          return true;
        try
        {
          txs.emplace_back(id, m_blockchain.get_txpool_tx_blob(id, relay_category::all), method);
        }
        catch (const std::exception &)
        {
          MLOG_ERROR(txpool_log, "Failed to get transaction blob from db");
        }
        return true;
      },
      false, relay_category::relayable);

  // Written after the walk, so that no row changes under the iteration. The embargo end moves
  // ahead by the relay delay; a transaction that was handed out but not reported through
  // set_relayed then comes up again later, not at the very next check.
  for (auto &[id, meta] : embargo_passed)
  {
    meta.relay_time = unow + static_cast<std::uint64_t>(relay_delay(meta.relay_time, meta.received_time));
    try
    {
      m_blockchain.update_txpool_tx(id, meta);
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "Failed to update txpool transaction metadata: " << e.what());
    }
  }
  if (!txn.commit())
    MLOG_ERROR(txpool_log,
               "Failed to update txpool transaction metadata: the pool's write batch could not be committed");
  m_next_check.store(static_cast<std::time_t>(
      std::min<std::uint64_t>(next_check, static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max()))));
  return true;
}

// Leaves one flag in just_broadcasted for each hash, in the same order, true where this call made
// the transaction public. An unknown hash or a failed update gives false, and a failed commit
// turns all flags false.
void tx_memory_pool::set_relayed(hoxa::span<const crypto::hash> hashes, relay_method tx_relay,
                                 std::vector<bool> &just_broadcasted)
{
  just_broadcasted.clear();
  const std::time_t now = chain_core_now();

  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  LockedTXN txn(m_blockchain.get_db());

  // The fee order follows the rows: a transaction that became public joins
  // it only once its record is committed.
  struct now_public
  {
    crypto::hash id;
    double fee_per_byte;
  };
  std::vector<now_public> became_public;
  bool changed = false;
  std::time_t next_embargo = std::numeric_limits<std::time_t>::max();
  for (const crypto::hash &id : hashes)
  {
    bool public_now = false;
    try
    {
      txpool_tx_meta_t meta;
      if (m_blockchain.get_txpool_tx_meta(id, meta))
      {
        // Read before the upgrade; comparing it with the method afterwards shows the step from
        // hidden to public.
        const bool was_public = matches_category(meta.get_relay_method(), relay_category::broadcasted);
        meta.upgrade_relay_method(tx_relay);
        meta.relayed = true;
        if (meta.get_relay_method() == relay_method::embargo)
        {
          // The embargo end, not the send time: at time 1000 a draw of 35 stores 1035.
          meta.relay_time = static_cast<std::uint64_t>(now) + stem_embargo();
          next_embargo = std::min(next_embargo, static_cast<std::time_t>(meta.relay_time));
        }
        else
        {
          meta.relay_time = static_cast<std::uint64_t>(now);
        }
        m_blockchain.update_txpool_tx(id, meta);
        changed = true;
        if (!was_public && matches_category(meta.get_relay_method(), relay_category::broadcasted))
        {
          became_public.push_back({id, static_cast<double>(meta.fee) / static_cast<double>(meta.weight)});
          public_now = true;
        }
      }
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "Failed to update txpool transaction metadata: " << e.what());
    }
    just_broadcasted.push_back(public_now);
  }

  if (!txn.commit())
  {
    MLOG_ERROR(txpool_log,
               "Failed to update txpool transaction metadata: the pool's write batch could not be committed");
    just_broadcasted.assign(just_broadcasted.size(), false);
    return;
  }
  // The time passed is that of the relay, not the receive time, so among equal fees a transaction
  // ranks by when it became public.
  for (const now_public &p : became_public)
    add_tx_to_transient_lists(p.id, p.fee_per_byte, now);
  // The next check can only move earlier here; otherwise a short embargo could run out unnoticed
  // until the check already planned.
  if (next_embargo < m_next_check.load())
    m_next_check.store(next_embargo);
  if (changed)
    bump_cookie();
}
} // namespace cryptonote
