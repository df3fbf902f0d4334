// Transactions into the node core: size and parse checks, the pool's
// admission, pool events for the chain's listener, and the relay of due pool
// transactions to the peer protocol.
#include <boost/uuid/nil_generator.hpp>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
// A return of true does not mean the transaction entered the pool: one that was already known also
// gives true, and m_added_to_pool tells the two apart. An exception is logged and ends in false,
// with tvc holding just the flags set up to that point.
bool core::handle_incoming_tx(const blobdata &tx_blob, tx_verification_context &tvc, relay_method tx_relay,
                              bool relayed)
{
  tvc = tx_verification_context{};
  try
  {
    // Held to the end of the try block, so the lookups in add_new_tx and the admission that
    // follows them are one step for other holders of this lock, such as on_transactions_relayed.
    std::lock_guard<std::recursive_mutex> lock(m_incoming_tx_lock);

    // Tested before the parse, so an oversized blob costs no parsing. A blob of exactly the
    // maximum size passes.
    if (tx_blob.size() > get_max_tx_size())
    {
      MLOG_INFO("cn", "WRONG TRANSACTION BLOB, too big size " << tx_blob.size() << ", rejected");
      tvc.m_verification_failed = true;
      tvc.m_too_big = true;
      return false;
    }

    transaction tx;
    crypto::hash tx_hash{};
    if (!parse_and_validate_tx_from_blob(tx_blob, tx, tx_hash))
    {
      MLOG_INFO("cn", "Incoming transactions failed to parse, rejected");
      tvc.m_verification_failed = true;
      return false;
    }

    const std::size_t weight = get_transaction_weight(tx, tx_blob.size());
    if (!add_new_tx(tx, tx_hash, tx_blob, weight, tvc, tx_relay, relayed))
      return false;

    // A true from add_new_tx does not settle the matter, since the flags in tvc can still turn it
    // into a failure.
    if (tvc.m_verification_failed)
    {
      MLOG_ERROR("verify", "Transaction verification failed: " << tx_hash);
      return false;
    }
    if (tvc.m_verification_impossible)
    {
      MLOG_ERROR("verify", "Transaction verification impossible: " << tx_hash);
      return false;
    }
    if (tvc.m_added_to_pool)
    {
      MLOG_DEBUG("cn", "tx added to pool: " << tx_hash);
      return true;
    }
    MLOG_DEBUG("cn", "Transaction " << tx_hash << " not added to pool");
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Exception at [" << "core::handle_incoming_tx()" << "], what=" << e.what());
  }
  catch (...)
  {
    MLOG_ERROR("cn", "Exception at [" << "core::handle_incoming_tx()" << "], generic exception \"...\"");
  }
  return false;
}

// A transaction already in the pool or the chain ends in true with tvc untouched. The first lookup
// covers one category only, so a transaction the pool holds privately goes on to add_tx.
bool core::add_new_tx(transaction &tx, const crypto::hash &tx_hash, const blobdata &blob, std::size_t tx_weight,
                      tx_verification_context &tvc, relay_method tx_relay, bool relayed)
{
  if (m_mempool.have_tx(tx_hash, relay_category::broadcasted_or_unrelayed))
  {
    MLOG_DEBUG("cn", "tx " << tx_hash << " " << "already have transaction in tx_pool");
    return true;
  }
  if (m_blockchain_storage.have_tx(tx_hash))
  {
    MLOG_DEBUG("cn", "tx " << tx_hash << " already have transaction in blockchain");
    return true;
  }

  const std::uint8_t version = m_blockchain_storage.get_hard_fork()->get_current_version();
  const bool admitted = m_mempool.add_tx(tx, tx_hash, blob, tx_weight, tvc, tx_relay, relayed, version, 0);

  // The admission leaves m_relay alone for a forward or fee-less
  // transaction, so the method the pool recorded decides: a private one is
  // never announced.
  if (admitted && !tvc.m_verification_failed && m_mempool.have_tx(tx_hash, relay_category::broadcasted_or_unrelayed))
  {
    std::vector<txpool_event> events;
    // The last field is the one notify_txpool_event fills from just_broadcasted.
    events.push_back(txpool_event{tx, tx_hash, blob.size(), tx_weight, true});
    m_blockchain_storage.notify_txpool_event(std::move(events));
  }
  return admitted;
}

// For callers that hold only the transaction: hash, blob and weight are derived from it, then the
// overload above does the rest.
bool core::add_new_tx(transaction &tx, tx_verification_context &tvc, relay_method tx_relay, bool relayed)
{
  crypto::hash tx_hash = get_transaction_hash(tx);
  blobdata blob = t_serializable_object_to_blob(tx);
  const std::size_t weight = get_transaction_weight(tx, blob.size());
  return add_new_tx(tx, tx_hash, blob, weight, tvc, tx_relay, relayed);
}

void core::notify_txpool_event(hoxa::span<const blobdata> tx_blobs, hoxa::span<const crypto::hash> tx_hashes,
                               hoxa::span<const transaction> txs, const std::vector<bool> &just_broadcasted) const
{
  // The four lists are parallel by index, so with unequal lengths no event is sent at all.
  if (tx_blobs.size() != tx_hashes.size() || tx_blobs.size() != txs.size() ||
      tx_blobs.size() != just_broadcasted.size())
    return;
  // Building the events copies every transaction, so it is skipped when no flag is set. One set
  // flag is enough to send them all: for false, true, false the listener gets three events, each
  // with its own flag.
  bool any = false;
  for (const bool b : just_broadcasted)
    any = any || b;
  if (!any)
    return;

  std::vector<txpool_event> events;
  events.reserve(txs.size());
  for (std::size_t i = 0; i < txs.size(); ++i)
  {
    const std::uint64_t blob_size = tx_blobs[i].size();
    // A pruned transaction lacks part of its data, so its weight cannot be based on the size of
    // its blob.
    const std::uint64_t weight =
        txs[i].pruned ? get_pruned_transaction_weight(txs[i]) : get_transaction_weight(txs[i], blob_size);
    events.push_back(txpool_event{txs[i], tx_hashes[i], blob_size, weight, bool(just_broadcasted[i])});
  }
  m_blockchain_storage.notify_txpool_event(std::move(events));
}

// Sorts the due transactions by their recorded method into at most three requests and sends the
// ones that are not empty. Nothing is marked as relayed here; on_transactions_relayed does that.
// The result is true even when the pool call fails or nothing is due.
bool core::relay_txpool_transactions()
{
  std::vector<std::tuple<crypto::hash, blobdata, relay_method>> txs;
  if (!m_mempool.get_relayable_transactions(txs) || txs.empty())
    return true;

  NOTIFY_NEW_TRANSACTIONS::request public_req;
  NOTIFY_NEW_TRANSACTIONS::request private_req;
  NOTIFY_NEW_TRANSACTIONS::request stem_req;
  for (auto &tx : txs)
  {
    switch (std::get<2>(tx))
    {
    case relay_method::local:
      private_req.txs.push_back(std::move(std::get<1>(tx)));
      break;
    case relay_method::forward:
      stem_req.txs.push_back(std::move(std::get<1>(tx)));
      break;
    case relay_method::embargo:
    case relay_method::broadcast:
    case relay_method::block:
      public_req.txs.push_back(std::move(std::get<1>(tx)));
      break;
    // A transaction with any other method goes into no request and is not sent in this round.
    default:
      break;
    }
  }

  // The nil id stands for no connection, as these transactions come from the node's own pool and
  // not from a peer.
  const boost::uuids::uuid source = boost::uuids::nil_uuid();
  i_cryptonote_protocol *protocol = m_pprotocol.load();
  if (!public_req.txs.empty())
    protocol->relay_transactions(public_req, source, hoxa::net_utils::zone::public_, relay_method::broadcast);
  if (!private_req.txs.empty())
    protocol->relay_transactions(private_req, source, hoxa::net_utils::zone::invalid, relay_method::local);
  // The method passed on need not be the recorded one: forward goes out as embargo, and the whole
  // public group goes out as broadcast.
  if (!stem_req.txs.empty())
    protocol->relay_transactions(stem_req, source, hoxa::net_utils::zone::public_, relay_method::embargo);
  return true;
}

// All blobs are parsed before the pool is touched, so one that fails to parse leaves the whole
// batch unmarked.
void core::on_transactions_relayed(hoxa::span<const blobdata> tx_blobs, relay_method tx_relay)
{
  std::lock_guard<std::recursive_mutex> lock(m_incoming_tx_lock);

  std::vector<crypto::hash> tx_hashes(tx_blobs.size());
  std::vector<transaction> txs(tx_blobs.size());
  for (std::size_t i = 0; i < tx_blobs.size(); ++i)
  {
    if (!parse_and_validate_tx_from_blob(tx_blobs[i], txs[i], tx_hashes[i]))
    {
      MLOG_ERROR("cn", "Failed to parse relayed transaction");
      return;
    }
  }

  std::vector<bool> just_broadcasted;
  m_mempool.set_relayed(hoxa::span<const crypto::hash>(tx_hashes.data(), tx_hashes.size()), tx_relay,
                        just_broadcasted);
  // A relay by a method outside this category is recorded in the pool but not announced to the
  // listener.
  if (matches_category(tx_relay, relay_category::broadcasted_or_unrelayed))
    notify_txpool_event(tx_blobs, hoxa::span<const crypto::hash>(tx_hashes.data(), tx_hashes.size()),
                        hoxa::span<const transaction>(txs.data(), txs.size()), just_broadcasted);
}
} // namespace cryptonote
