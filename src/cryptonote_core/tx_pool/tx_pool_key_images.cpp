/*
 * Tracks which pool transactions spend what, so that conflicts are found without parsing stored
 * blobs. Ordinary transactions are filed by key image, with a set of ids for each image, because
 * block transactions may conflict with ones already held; version-3 stake claims are filed by
 * outpoint, with a single id for each. Insertion and removal mirror each other and must be given
 * the same transaction and id. The queries combine these maps with the relay category stored in
 * the database, and two helpers do the same conflict test on a set owned by the caller.
 */
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The key input of an input, or null after logging the input's kind.
const txin_to_key *key_input(const txin_v &in)
{
  if (const auto *key = std::get_if<txin_to_key>(&in))
    return key;
  const char *kind = std::visit([](const auto &alternative) { return typeid(alternative).name(); }, in);
  MLOG_ERROR(txpool_log, "wrong variant type: " << kind << ", expected " << typeid(txin_to_key).name());
  return nullptr;
}

// A version-3 transaction holds stake claims only; anything else here is a
// broken admission invariant.
const txin_from_stake &claim_input(const txin_v &in)
{
  const auto *claim = std::get_if<txin_from_stake>(&in);
  if (!claim)
    throw std::logic_error("stake claim transaction with a non-claim input");
  return *claim;
}
} // namespace

// Takes no lock itself, so the caller must hold the pool lock that guards both maps.
bool tx_memory_pool::insert_key_images(const transaction_prefix &tx, const crypto::hash &id, relay_method tx_relay)
{
  if (tx.version == 3)
  {
    // Collects every outpoint first and stores them only after all have passed, so a refused claim
    // leaves m_stake_claims unchanged. The set also catches a transaction that claims one outpoint
    // twice.
    std::set<std::array<std::uint8_t, 40>> outpoints;
    for (const txin_v &in : tx.vin)
    {
      const auto *claim = std::get_if<txin_from_stake>(&in);
      if (!claim)
        return false;
      const auto outpoint = twem_staking::outpoint(claim->transaction_id, claim->output_index);
      if (!outpoints.insert(outpoint).second)
        return false;
      const auto held = m_stake_claims.find(outpoint);
      // An outpoint already held under the same id is accepted, and the emplace below then changes
      // nothing.
      if (held != m_stake_claims.end() && held->second != id)
        return false;
    }
    for (const auto &outpoint : outpoints)
      m_stake_claims.emplace(outpoint, id);
    return true;
  }

  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    if (!key)
      return false;
    std::unordered_set<crypto::hash> &ids = m_spent_key_images[key->k_image];
    // Outside a block, a transaction may join only an empty set or one that holds just itself. If
    // the set is {A}, a broadcast B is refused, while B coming from a block is added and gives {A,
    // B}.
    if (tx_relay != relay_method::block && !ids.empty() && !(ids.size() == 1 && ids.count(id)))
    {
      MLOG_ERROR(txpool_log, "internal error: tx_relay=" << static_cast<unsigned>(tx_relay)
                                                         << ", kei_image_set.size()=" << ids.size()
                                                         << "\ntxin.k_image=" << key->k_image << "\ntx_id=" << id);
      return false;
    }
    // Inserting the same id again is allowed while its stored copy is outside this category, as
    // when a stem transaction is later received publicly. The database is asked only when the id
    // was already there.
    if (!ids.insert(id).second && m_blockchain.txpool_tx_matches_category(id, relay_category::broadcasted_or_unrelayed))
    {
      MLOG_ERROR(txpool_log, "internal error: try to insert duplicate iterator in key_image set");
      return false;
    }
  }
  return true;
}

bool tx_memory_pool::remove_transaction_keyimages(const transaction_prefix &tx, const crypto::hash &id)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  if (tx.version == 3)
  {
    for (const txin_v &in : tx.vin)
    {
      const txin_from_stake &claim = claim_input(in);
      const auto held = m_stake_claims.find(twem_staking::outpoint(claim.transaction_id, claim.output_index));
      // Erases the claim only when this id holds it, so removing one transaction cannot free an
      // outpoint that belongs to another.
      if (held != m_stake_claims.end() && held->second == id)
        m_stake_claims.erase(held);
    }
    return true;
  }

  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    if (!key)
      return false;
    const auto entry = m_spent_key_images.find(key->k_image);
    if (entry == m_spent_key_images.end())
    {
      MLOG_ERROR(txpool_log,
                 "failed to find transaction input in key images. img=" << key->k_image << "\ntransaction id = " << id);
      return false;
    }
    // Empty sets are erased as soon as their last id goes, so finding one here means the map is
    // inconsistent.
    if (entry->second.empty())
    {
      MLOG_ERROR(txpool_log, "empty key_image set, img=" << key->k_image << "\ntransaction id = " << id);
      return false;
    }
    if (entry->second.erase(id) == 0)
    {
      MLOG_ERROR(txpool_log,
                 "transaction id not found in key_image set, img=" << key->k_image << "\ntransaction id = " << id);
      return false;
    }
    // Keeps the rule that an image in the map has at least one spender.
    if (entry->second.empty())
      m_spent_key_images.erase(entry);
  }
  return true;
}

bool tx_memory_pool::have_tx_keyimg_as_spent(const crypto::key_image &key_im, const crypto::hash &txid) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const auto entry = m_spent_key_images.find(key_im);
  if (entry == m_spent_key_images.end() || entry->second.empty())
    return false;
  // More than one id, or one that is not `txid`, means some other transaction spends the image. If
  // the set is {A}, the answer for B is true at once, while for A it depends on the category
  // checked below.
  if (entry->second.size() > 1 || !entry->second.count(txid))
    return true;
  // Its own key image counts once its stored copy is public.
  return m_blockchain.txpool_tx_matches_category(txid, relay_category::broadcasted_or_unrelayed);
}

bool tx_memory_pool::have_tx_keyimges_as_spent(const transaction &tx, const crypto::hash &txid) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  if (tx.version == 3)
  {
    for (const txin_v &in : tx.vin)
    {
      const txin_from_stake &claim = claim_input(in);
      const auto held = m_stake_claims.find(twem_staking::outpoint(claim.transaction_id, claim.output_index));
      // A claim held by the transaction itself is no conflict; unlike key images, its relay state
      // is not considered.
      if (held != m_stake_claims.end() && held->second != txid)
        return true;
    }
    return false;
  }
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    // An input of the wrong kind is answered as spent, so the caller does not take the transaction
    // for free of conflicts.
    if (!key || have_tx_keyimg_as_spent(key->k_image, txid))
      return true;
  }
  return false;
}

bool tx_memory_pool::check_for_key_images(const std::vector<crypto::key_image> &key_images,
                                          std::vector<bool> &spent) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  // `spent` gets one entry for each requested image, in the same order; unknown images give false.
  spent.clear();
  for (const crypto::key_image &image : key_images)
  {
    bool is_spent = false;
    const auto entry = m_spent_key_images.find(image);
    if (entry != m_spent_key_images.end())
    {
      // Only broadcasted spenders count. An image used solely by transactions that are not public
      // yet is reported as unspent, which keeps their presence private.
      for (const crypto::hash &id : entry->second)
        is_spent |= m_blockchain.txpool_tx_matches_category(id, relay_category::broadcasted);
    }
    spent.push_back(is_spent);
  }
  return true;
}

bool tx_memory_pool::have_key_images(const std::unordered_set<crypto::key_image> &kic, const transaction_prefix &tx)
{
  // Stake claims carry no key images. Two claims on one outpoint are already kept apart by
  // insert_key_images.
  if (tx.version == 3)
    return false;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    if (!key)
      return false;
    if (kic.count(key->k_image))
      return true;
  }
  return false;
}

bool tx_memory_pool::append_key_images(std::unordered_set<crypto::key_image> &kic, const transaction_prefix &tx)
{
  if (tx.version == 3)
    return true;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    if (!key)
      return false;
    // Block filling calls have_key_images first, so a duplicate met there can only come from an
    // image repeated within the transaction itself.
    if (!kic.insert(key->k_image).second)
    {
      MLOG_ERROR(txpool_log,
                 "internal error: key images pool cache - inserted duplicate image in set: " << key->k_image);
      return false;
    }
  }
  return true;
}

// Flags the stored transactions that share a key image with `tx`; `tx` itself need not be in the
// pool, and images without an entry are passed over.
void tx_memory_pool::mark_double_spend(const transaction &tx)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  LockedTXN txn(m_blockchain.get_db());
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = key_input(in);
    if (!key)
      return;
    const auto entry = m_spent_key_images.find(key->k_image);
    if (entry == m_spent_key_images.end())
      continue;
    for (const crypto::hash &id : entry->second)
    {
      txpool_tx_meta_t meta;
      if (!m_blockchain.get_txpool_tx_meta(id, meta))
      {
        MLOG_ERROR(txpool_log, "Failed to find tx meta in txpool");
        continue;
      }
      // The flag is never cleared here, so a row that already has it needs no further write.
      if (meta.double_spend_seen)
        continue;
      MLOG_DEBUG(txpool_log, "Marking " << id << " as double spending " << key->k_image);
      meta.double_spend_seen = 1;
      try
      {
        // A failed write is logged and the remaining ids are still tried.
        m_blockchain.update_txpool_tx(id, meta);
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(txpool_log, "Failed to update tx meta: " << e.what());
      }
    }
  }
  txn.commit();
}
} // namespace cryptonote
