/*
 * Admits transactions to the pool and later tells whether a stored one is ready for a block.
 * Admission runs cheap rule checks first, then the chain's input check, then writes the database
 * row and the in-memory spend records under the pool lock followed by the chain lock. The database
 * batch does not cover those in-memory records, so a failed write has to undo them by hand. Input
 * verdicts and parsed transactions are cached by id, which lets readiness queries skip work
 * already done. Putting back a taken transaction goes through the same admission and then restores
 * its former row.
 */
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "common/perf_timer.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "cryptonote_core/node/tx_verification_utils.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
namespace
{
// The limit is inclusive: 1060 bytes of extra still pass and 1061 are refused, unless the
// transaction comes from a block.
constexpr std::size_t max_tx_extra_size = 1060;
constexpr double forward_embargo_mean = 22.0;

double fee_per_byte(std::uint64_t fee, std::uint64_t weight)
{
  // The zero case avoids a division by zero: a fee of 3000 at weight 1500 gives 2.0, while at
  // weight 0 the bare fee of 3000.0 is returned.
  return weight ? static_cast<double>(fee) / static_cast<double>(weight) : static_cast<double>(fee);
}

// The shape a staking transaction must have to enter the pool; its
// non-input rules are not run.
bool staking_shape_ok(const Blockchain &chain, const transaction &tx, std::size_t blob_size, std::size_t weight,
                      std::uint8_t version)
{
  if (!chain.allows_twem_staking_pool(version))
    return false;
  if (tx.version != 3 && tx.version != 2)
    return false;
  if (tx.pruned)
    return false;
  if (blob_size > get_max_tx_size())
    return false;
  if (weight > get_transaction_weight_limit(version))
    return false;
  for (const txin_v &in : tx.vin)
  {
    // Input kinds may not be mixed: version 3 accepts stake inputs alone and version 2 key inputs
    // alone, so a single input of the other kind refuses the whole transaction.
    const bool fits = tx.version == 3 ? std::holds_alternative<txin_from_stake>(in)
                                      : std::holds_alternative<txin_to_key>(in);
    if (!fits)
      return false;
  }
  return true;
}

// Whole seconds at which a forwarded transaction's embargo ends.
std::uint64_t forward_embargo_end()
{
  crypto::random_device rd;
  std::poisson_distribution<std::uint64_t> delay(forward_embargo_mean);
  // The delay is random with a mean of 22 seconds. A draw of 25 at clock time 1000 ends the
  // embargo at 1025.
  return delay(rd) + static_cast<std::uint64_t>(chain_core_now());
}

// A batch the store would not commit is a storing error like any other.
void commit_or_throw(LockedTXN &txn)
{
  // Throwing sends a failed commit into the same catch block as any other store error, where the
  // in-memory claims are rolled back.
  if (!txn.commit())
    throw DB_ERROR("the pool's write batch could not be committed");
}
} // namespace

// Lists the spends of this transaction that the pool does not yet hold for this id. It has to run
// before insert_key_images, because afterwards the spends would look already claimed and a
// rollback would release nothing.
tx_memory_pool::claimed_spends tx_memory_pool::unclaimed_spends(const transaction_prefix &tx,
                                                                const crypto::hash &id) const
{
  claimed_spends fresh;
  for (const txin_v &in : tx.vin)
  {
    if (const auto *key = std::get_if<txin_to_key>(&in))
    {
      // A key image maps to a set of ids, so one held by another transaction still counts as fresh
      // here. If A holds it and B arrives, B's claim is fresh, and undoing B leaves A in place.
      const auto entry = m_spent_key_images.find(key->k_image);
      if (entry == m_spent_key_images.end() || !entry->second.count(id))
        fresh.key_images.push_back(key->k_image);
    }
    else if (const auto *claim = std::get_if<txin_from_stake>(&in))
    {
      const auto outpoint = twem_staking::outpoint(claim->transaction_id, claim->output_index);
      // A stake outpoint has a single holder, so a claim by anyone, this id included, means it is
      // not fresh.
      if (!m_stake_claims.count(outpoint))
        fresh.outpoints.push_back(outpoint);
    }
  }
  return fresh;
}

// Undoes the claims listed by unclaimed_spends. Entries that are already gone are skipped, so it
// can run whether insert_key_images got through all, some or none of the inputs.
void tx_memory_pool::release_spends(const claimed_spends &spends, const crypto::hash &id)
{
  for (const crypto::key_image &k : spends.key_images)
  {
    const auto entry = m_spent_key_images.find(k);
    if (entry == m_spent_key_images.end())
      continue;
    entry->second.erase(id);
    // An entry with no spender left is removed, so a key image present in the map keeps meaning
    // that some pool transaction uses it.
    if (entry->second.empty())
      m_spent_key_images.erase(entry);
  }
  for (const auto &outpoint : spends.outpoints)
  {
    const auto held = m_stake_claims.find(outpoint);
    // The holder is compared first, because the insert may have failed precisely when another
    // transaction owns this outpoint, and that claim must survive.
    if (held != m_stake_claims.end() && held->second == id)
      m_stake_claims.erase(held);
  }
}

// Checks run from cheap to costly, and a transaction brought by a block skips those that are only
// pool policy: timeout, minimum fee, extra size and unlock time. The result is split between the
// return value and tvc. True does not mean a new row: a repeat that changes nothing also returns
// true, with m_added_to_pool left unset by this method.
bool tx_memory_pool::add_tx(transaction &tx, const crypto::hash &id, const blobdata &blob, std::size_t tx_weight,
                            tx_verification_context &tvc, relay_method tx_relay, bool relayed, std::uint8_t version,
                            std::uint8_t nic_verified_hf_version)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const tools::LoggingPerformanceTimer timer("add_tx", "perf.txpool", 1000000);
  const bool kept_by_block = tx_relay == relay_method::block;

  if (!kept_by_block && m_timed_out_transactions.count(id))
  {
    tvc.m_verification_failed = true;
    return false;
  }

  bool nic_verified = false;
  if (twem_staking::has_native_features(tx))
  {
    // The shape rules hold for blocks too. nic_verified stays false on this path, so a staking
    // transaction whose inputs fail later is rejected even when a block carries it.
    if (!staking_shape_ok(m_blockchain, tx, blob.size(), tx_weight, version))
    {
      tvc.m_verification_failed = true;
      tvc.m_invalid_input = true;
      return false;
    }
  }
  else if (version == nic_verified_hf_version)
  {
    // Passing an equal nic_verified_hf_version is the caller's statement that the non-input rules
    // were already checked for this version, so they are not run a second time.
    nic_verified = true;
  }
  else if (!ver_non_input_consensus(tx, tvc, version))
  {
    MLOG_INFO(txpool_log, "transaction " << id << " failed non-input consensus rule checks");
    tvc.m_verification_failed = true;
    return false;
  }
  else
  {
    nic_verified = true;
  }

  std::uint64_t fee = 0;
  bool fee_ok = false;
  try
  {
    fee = get_tx_fee(tx);
    // A block's transaction skips the minimum fee but not the fee computation above. If that
    // throws, it is refused as well, and reported as a fee too low.
    fee_ok = kept_by_block || m_blockchain.check_fee(tx_weight, fee);
  }
  catch (...)
  {
    fee_ok = false;
  }
  if (!fee_ok)
  {
    tvc.m_fee_too_low = true;
    tvc.m_verification_failed = true;
    tvc.m_pool_rule_rejected = true;
    return false;
  }

  if (!kept_by_block && tx.extra.size() > max_tx_extra_size)
  {
    MLOG_INFO(txpool_log,
              "transaction tx-extra is too big: " << tx.extra.size() << " bytes, the limit is: " << max_tx_extra_size);
    tvc.m_tx_extra_too_big = true;
    tvc.m_verification_failed = true;
    tvc.m_pool_rule_rejected = true;
    return false;
  }

  if (!kept_by_block && tx.unlock_time != 0)
  {
    MLOG_INFO(txpool_log, "transaction unlock time is not zero: " << tx.unlock_time);
    tvc.m_nonzero_unlock_time = true;
    tvc.m_verification_failed = true;
    tvc.m_pool_rule_rejected = true;
    return false;
  }

  // Version 3 is tested even when it comes from a block. Other block transactions pass here and
  // may enter beside a pool transaction that spends the same key image.
  if ((!kept_by_block || tx.version == 3) && have_tx_keyimges_as_spent(tx, id))
  {
    if (tx.version != 3)
      mark_double_spend(tx);
    MLOG_INFO(txpool_log, "Transaction with id= " << id << " used already spent key images");
    tvc.m_double_spend = true;
    tvc.m_verification_failed = true;
    tvc.m_pool_rule_rejected = true;
    return false;
  }

  // Failure is assumed from here on, and each branch that succeeds clears the flag once its work
  // on the store is done.
  tvc.m_verification_failed = true;
  const std::time_t receive_time = chain_core_now();
  std::uint64_t max_used_block_height = 0;
  crypto::hash max_used_block_id{};
  txpool_tx_meta_t meta{};
  const bool inputs_ok = check_tx_inputs([&tx]() -> transaction & { return tx; }, id, max_used_block_height,
                                         max_used_block_id, tvc, kept_by_block);

  bool added = false;
  relay_method final_relay = tx_relay;
  std::uint64_t stored_fee = fee;
  if (!inputs_ok)
  {
    // Only a block's transaction that passed the non-input rules may stay with failing inputs.
    if (!(kept_by_block && nic_verified))
    {
      MLOG_INFO(txpool_log, "tx used wrong inputs, rejected");
      tvc.m_verification_failed = true;
      tvc.m_invalid_input = true;
      return false;
    }

    // A block holds it, so it stays although its inputs do not check
    // against this chain.
    meta.weight = tx_weight;
    meta.fee = fee;
    meta.received_time = static_cast<std::uint64_t>(receive_time);
    meta.relay_time = static_cast<std::uint64_t>(chain_core_now());
    meta.set_relay_method(relay_method::block);
    meta.relayed = relayed;
    meta.double_spend_seen = have_tx_keyimges_as_spent(tx, id);
    meta.pruned = tx.pruned;
    // Records whether this call created the cache entry, so that a rollback erases only its own
    // and leaves one that was there before.
    const bool cached_here = m_parsed_tx_cache.emplace(id, tx).second;

    const chain_lock_scope chain_lock(m_blockchain);
    // Taken under both locks and ahead of the insert, so the list matches exactly what this call
    // may add.
    const claimed_spends fresh = unclaimed_spends(tx, id);
    try
    {
      LockedTXN txn(m_blockchain.get_db());
      if (!insert_key_images(tx, id, relay_method::block))
      {
        release_spends(fresh, id);
        if (cached_here)
          m_parsed_tx_cache.erase(id);
        return false;
      }
      m_blockchain.add_txpool_tx(id, blob, meta);
      commit_or_throw(txn);
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "Error adding transaction to txpool: " << e.what());
      release_spends(fresh, id);
      if (cached_here)
        m_parsed_tx_cache.erase(id);
      return false;
    }
    add_tx_to_transient_lists(id, fee_per_byte(fee, tx_weight), receive_time);
    tvc.m_verification_failed = false;
    tvc.m_verification_impossible = true;
    tvc.m_added_to_pool = true;
    added = true;
    final_relay = relay_method::block;
    bump_cookie();
  }
  else
  {
    bool cached_here = false;
    if (kept_by_block)
      cached_here = m_parsed_tx_cache.emplace(id, tx).second;

    const chain_lock_scope chain_lock(m_blockchain);
    const claimed_spends fresh = unclaimed_spends(tx, id);
    bool stored_now = false;
    try
    {
      LockedTXN txn(m_blockchain.get_db());
      txpool_tx_meta_t stored{};
      const bool existing = m_blockchain.get_txpool_tx_meta(id, stored);
      bool changed = true;
      if (existing)
      {
        meta = stored;
        // A transaction that arrives by embargo while its row is already embargoed is treated as a
        // broadcast. The changed tx_relay also drives the upgrade, the relay time and the key
        // image insert below.
        if (tx_relay == relay_method::embargo && stored.embargoed)
          tx_relay = relay_method::broadcast;
        changed = meta.upgrade_relay_method(tx_relay);
        final_relay = tx_relay;
        // When the row is kept as it is, the relay decision at the end rests on the fee stored
        // with it.
        stored_fee = stored.fee;
      }
      else
      {
        meta.set_relay_method(relay_method::none);
        meta.upgrade_relay_method(tx_relay);
      }

      if (!changed)
      {
        // The stored relay method already covers this request, so the row, the spends and the
        // transient lists stay untouched and the call still succeeds.
        commit_or_throw(txn);
      }
      else
      {
        if (tx_relay == relay_method::forward)
        {
          const std::uint64_t until = forward_embargo_end();
          meta.relay_time = until;
          std::time_t next = m_next_check.load();
          // Lowers m_next_check to the embargo end but never raises it. With next at 2000 and
          // until at 1025 it becomes 1025; with next at 900 the loop does not run. If another
          // thread changes the value first, the exchange reloads next and the comparison is made
          // again.
          while (static_cast<std::time_t>(until) < next &&
                 !m_next_check.compare_exchange_weak(next, static_cast<std::time_t>(until)))
          {
          }
        }
        else
        {
          meta.relay_time = std::numeric_limits<std::uint64_t>::max();
        }
        meta.max_used_block_id = max_used_block_id;
        meta.last_failed_id = crypto::hash{};
        meta.weight = tx_weight;
        meta.fee = fee;
        meta.max_used_block_height = max_used_block_height;
        meta.last_failed_height = 0;
        meta.received_time = static_cast<std::uint64_t>(receive_time);
        meta.relayed = relayed;
        meta.double_spend_seen = 0;
        meta.pruned = tx.pruned;
        meta.bf_padding = 0;
        std::memset(meta.padding, 0, sizeof(meta.padding));
        stored_fee = fee;

        if (!insert_key_images(tx, id, tx_relay))
        {
          release_spends(fresh, id);
          if (cached_here)
            m_parsed_tx_cache.erase(id);
          return false;
        }
        // An upgrade replaces the row under the same id, hence the removal before the insert
        // within one batch.
        m_blockchain.remove_txpool_tx(id);
        m_blockchain.add_txpool_tx(id, blob, meta);
        commit_or_throw(txn);
        stored_now = true;
        // Replacing a row is not an addition. Without this distinction the pool weight would count
        // the same transaction again at each upgrade.
        added = !existing;
        tvc.m_added_to_pool = added;
      }
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "internal error: error adding transaction to txpool: " << e.what());
      release_spends(fresh, id);
      if (cached_here)
        m_parsed_tx_cache.erase(id);
      return false;
    }
    if (stored_now)
    {
      // Done only after the commit, so the lists and the cookie do not announce a row that failed
      // to reach the database.
      add_tx_to_transient_lists(id, fee_per_byte(fee, tx_weight), receive_time);
      bump_cookie();
    }
    tvc.m_verification_failed = false;
  }

  if (added)
    m_txpool_weight += tx_weight;
  // Peers are offered nothing for a zero fee, nor for a transaction still being forwarded, whose
  // embargo has yet to end.
  if (stored_fee != 0 && final_relay != relay_method::forward)
    tvc.m_relay = static_cast<std::uint8_t>(final_relay);
  MLOG_INFO(txpool_log, "Transaction added to pool: txid " << id << " weight: " << tx_weight
                                                           << " fee/byte: " << fee_per_byte(fee, tx_weight)
                                                           << ", count: " << m_added_txs_by_id.size());
  // This may evict the transaction just stored if the pool is over its limit, and the result is
  // true all the same.
  prune(m_txpool_max_weight);
  return true;
}

// Derives the blob, id and weight from the transaction and passes them on. When serializing or
// hashing fails it returns false without touching tvc, so callers have to look at the return
// value.
bool tx_memory_pool::add_tx(transaction &tx, tx_verification_context &tvc, relay_method tx_relay, bool relayed,
                            std::uint8_t version, std::uint8_t nic_verified_hf_version)
{
  const blobdata blob = t_serializable_object_to_blob(tx);
  if (blob.empty())
    return false;
  crypto::hash id{};
  if (!get_transaction_hash(tx, id))
    return false;
  const std::uint64_t weight = get_transaction_weight(tx, blob.size());
  return add_tx(tx, id, blob, weight, tvc, tx_relay, relayed, version, nic_verified_hf_version);
}

bool tx_memory_pool::return_taken_tx(transaction &tx, const crypto::hash &id, const blobdata &blob,
                                     const txpool_tx_meta_t &taken, std::uint8_t version)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  tx_verification_context tvc{};
  // Admission as a block's transaction skips the policy checks, and giving version twice skips the
  // non-input rules, so a transaction the pool once held is not turned away for those.
  if (!add_tx(tx, id, blob, taken.weight, tvc, relay_method::block, true, version, version))
    return false;
  // Admission wrote the row afresh, received now and relayed by a block:
  // without the old one a private transaction would go out to peers and a
  // stale one would never age out.
  const chain_lock_scope chain_lock(m_blockchain);
  try
  {
    LockedTXN txn(m_blockchain.get_db());
    txpool_tx_meta_t now;
    // The pool's size limit may have let it go again at once.
    if (!m_blockchain.get_txpool_tx_meta(id, now))
      return true;
    m_blockchain.update_txpool_tx(id, taken);
    commit_or_throw(txn);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(txpool_log, "Failed to restore the pool row of transaction " << id << ": " << e.what());
    // Still true, because the transaction itself is back in the pool; only its former row is lost.
    return true;
  }
  // Admission listed it with the current time, so it is listed again with the old fee rate and
  // receive time.
  add_tx_to_transient_lists(id, fee_per_byte(taken.fee, taken.weight), static_cast<std::time_t>(taken.received_time));
  bump_cookie();
  return true;
}

// Takes a function instead of a transaction so that a cached verdict can be returned without
// parsing anything. Failures are cached like successes.
bool tx_memory_pool::check_tx_inputs(const std::function<transaction &()> &get_tx, const crypto::hash &txid,
                                     std::uint64_t &max_used_block_height, crypto::hash &max_used_block_id,
                                     tx_verification_context &tvc, bool kept_by_block) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  // The cache is bypassed in both directions, since a check made with the kept_by_block flag set
  // must not answer for an ordinary one.
  if (kept_by_block)
    return m_blockchain.check_tx_inputs(get_tx(), max_used_block_height, max_used_block_id, tvc, true);

  const auto cached = m_input_cache.find(txid);
  if (cached != m_input_cache.end())
  {
    max_used_block_height = std::get<2>(cached->second);
    max_used_block_id = std::get<3>(cached->second);
    // Replaces the caller's whole context with the cached one, including flags set before the
    // call.
    tvc = std::get<1>(cached->second);
    return std::get<0>(cached->second);
  }
  const bool ok = m_blockchain.check_tx_inputs(get_tx(), max_used_block_height, max_used_block_id, tvc, false);
  m_input_cache.emplace(txid, std::make_tuple(ok, tvc, max_used_block_height, max_used_block_id));
  return ok;
}

// On failure it notes the current tip in txd, and nothing here writes that to the database; the
// caller has to store it for the shortcut to work next time. A blob that cannot be parsed throws
// instead of returning false.
bool tx_memory_pool::is_transaction_ready_to_go(txpool_tx_meta_t &txd, const crypto::hash &txid,
                                                const blobdata_ref &txblob, transaction &tx) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const std::uint64_t height = m_blockchain.get_current_blockchain_height();
  // Height counts blocks from zero, so with a height of 100 the top block is number 99.
  const crypto::hash top = m_blockchain.get_block_id_by_height(height - 1);
  // These inputs already failed on this very tip, so checking them again would give the same
  // answer.
  if (txd.last_failed_id == top)
    return false;

  bool parsed = false;
  const auto parse = [&]() -> transaction & {
    if (!parsed)
    {
      if (!parse_and_validate_tx_from_blob(txblob, tx))
        throw std::runtime_error("failed to parse transaction blob");
      // The id is known already, so setting it as the hash saves computing it again.
      tx.hash = txid;
      tx.hash_valid = true;
      parsed = true;
    }
    return tx;
  };
  tx_verification_context tvc{};
  if (!check_tx_inputs(parse, txid, txd.max_used_block_height, txd.max_used_block_id, tvc, false))
  {
    txd.last_failed_height = height - 1;
    txd.last_failed_id = top;
    return false;
  }
  // Reached when the verdict came from m_input_cache and parse was never called; tx would
  // otherwise be returned unfilled.
  if (!parsed)
  {
    // Every template asks again for the transactions ready on this tip:
    // keep each one's parsed form until the tip moves.
    const auto cached = m_parsed_tx_cache.find(txid);
    if (cached != m_parsed_tx_cache.end())
      tx = cached->second;
    else
      m_parsed_tx_cache.emplace(txid, parse());
  }
  return true;
}

bool tx_memory_pool::is_transaction_ready_to_go(txpool_tx_meta_t &txd, const crypto::hash &txid,
                                                const blobdata &txblob, transaction &tx) const
{
  return is_transaction_ready_to_go(txd, txid, blobdata_ref(txblob), tx);
}
} // namespace cryptonote
