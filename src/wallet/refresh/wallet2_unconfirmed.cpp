// Refresh core: the wallet's own sends from the moment they are sent until a
// block holds them.
#include <ctime>

#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"

namespace tools
{
namespace
{
// A send missing from the pool this long after it was made has failed.
constexpr std::chrono::seconds failed_after{500};
} // namespace

void wallet2::add_unconfirmed_tx(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t amount_in,
                                 const std::vector<cryptonote::tx_destination_entry> &dests,
                                 const crypto::hash &payment_id, std::uint64_t change_amount,
                                 std::uint32_t subaddr_account, const std::set<std::uint32_t> &subaddr_indices)
{
  // An existing record under the same txid is reused rather than refused, so its amounts, times
  // and state are overwritten and it starts again as pending.
  unconfirmed_transfer_details &utd = m_unconfirmed_txs[txid];
  utd.m_amount_in = amount_in;
  // The outgoing total covers the change as well as the payees: payments of 40 and 20 with a
  // change of 39 give 99.
  utd.m_amount_out = change_amount;
  for (const cryptonote::tx_destination_entry &d : dests)
    utd.m_amount_out += d.amount;
  utd.m_change = change_amount;
  utd.m_sent_time = static_cast<std::uint64_t>(std::time(nullptr));
  // The cast keeps the prefix alone, without the signatures. That is enough for set_spent_status,
  // which walks the inputs, and for process_unconfirmed, which reads the unlock time.
  utd.m_tx = static_cast<const cryptonote::transaction_prefix &>(tx);
  utd.m_dests = dests;
  utd.m_payment_id = payment_id;
  utd.m_state = unconfirmed_transfer_details::pending;
  utd.m_timestamp = static_cast<std::uint64_t>(std::time(nullptr));
  utd.m_subaddr_account = subaddr_account;
  utd.m_subaddr_indices = subaddr_indices;
  for (const cryptonote::txin_v &in : tx.vin)
    if (const auto *key_in = std::get_if<cryptonote::txin_to_key>(&in))
      utd.m_rings.push_back({key_in->k_image, key_in->key_offsets});
}

// Brings the spent flag of the wallet's outputs used by this send to the wanted value, in either
// direction. Inputs whose key image the wallet does not know are passed over.
void wallet2::set_spent_status(const unconfirmed_transfer_details &tx_details, bool spent)
{
  for (std::size_t i = 0; i < tx_details.m_tx.vin.size(); ++i)
  {
    const auto *in = std::get_if<cryptonote::txin_to_key>(&tx_details.m_tx.vin[i]);
    if (!in)
      continue;
    const auto found = m_key_images.find(in->k_image);
    if (found == m_key_images.end() || found->second >= m_transfers.size())
      continue;
    const std::size_t idx = found->second;
    // The transfer's own key image is compared again, so a map entry that points at another output
    // changes nothing. Skipping outputs already in the wanted state also protects a recorded block
    // height, which set_spent(idx, 0) would overwrite.
    if (m_transfers[idx].m_key_image != in->k_image || m_transfers[idx].m_spent == spent)
      continue;
    MLOG_INFO(category, "Resetting spent status for output " << i << ": " << in->k_image << " (spent=" << spent
                                                             << ")");
    // Height 0 marks a spend that no block holds yet; a strict is_spent does not count it.
    if (spent)
      set_spent(idx, 0);
    else
      set_unspent(idx);
  }
}

// Moves one send between pending, pending_in_pool and failed, and keeps the spent flags of its
// inputs in step. Being seen in the pool wins over any earlier state, so a send already marked
// failed comes back.
void wallet2::process_unconfirmed_transfer(bool incremental, const crypto::hash &txid,
                                           unconfirmed_transfer_details &tx_details, bool seen_in_pool,
                                           std::chrono::system_clock::time_point now, bool after_refresh)
{
  if (seen_in_pool)
  {
    if (tx_details.m_state != unconfirmed_transfer_details::pending_in_pool)
    {
      tx_details.m_state = unconfirmed_transfer_details::pending_in_pool;
      MLOG_INFO(category, "Pending txid " << txid << " seen in pool, marking as pending in pool");
    }
    // Runs even when the state was already right, because the flags may have been cleared since,
    // for instance by the failure branch below.
    set_spent_status(tx_details, true);
    return;
  }

  // Only a whole-pool view proves that a send left the pool.
  if (!incremental && tx_details.m_state == unconfirmed_transfer_details::pending_in_pool)
  {
    // There is no return here: a send older than the time limit can go from pending_in_pool
    // through pending to failed in one call.
    tx_details.m_state = unconfirmed_transfer_details::pending;
    MLOG_INFO(category, "Already seen txid " << txid << " vanished from pool, marking as pending");
  }

  const std::chrono::system_clock::time_point sent_at{std::chrono::seconds(tx_details.m_sent_time)};
  // The age is counted from the sending, not from when the send left the pool. With m_sent_time
  // 1000 it can fail once the clock is past 1500.
  if (tx_details.m_state == unconfirmed_transfer_details::pending && after_refresh && now > sent_at + failed_after)
  {
    MLOG_INFO(category, "Pending txid " << txid << " not in pool after 500 seconds, marking as failed");
    tx_details.m_state = unconfirmed_transfer_details::failed;
    // Frees the inputs again, since the send is no longer expected to use them.
    set_spent_status(tx_details, false);
  }
}

// Turns the pending record into a confirmed one once a block holds the transaction. A txid without
// a pending record is ignored, so this can be called for transactions the wallet did not send.
void wallet2::process_unconfirmed(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t height)
{
  (void)tx;
  const auto unconf_it = m_unconfirmed_txs.find(txid);
  if (unconf_it == m_unconfirmed_txs.end())
    return;
  if (m_store_tx_info)
  {
    // A failure while copying costs the history entry but does not stop the caller, and the
    // pending record is still removed afterwards.
    try
    {
      const unconfirmed_transfer_details &utd = unconf_it->second;
      confirmed_transfer_details ctd;
      ctd.m_tx = utd.m_tx;
      ctd.m_amount_in = utd.m_amount_in;
      ctd.m_amount_out = utd.m_amount_out;
      ctd.m_change = utd.m_change;
      ctd.m_block_height = height;
      ctd.m_dests = utd.m_dests;
      ctd.m_payment_id = utd.m_payment_id;
      ctd.m_timestamp = utd.m_timestamp;
      ctd.m_unlock_time = utd.m_tx.unlock_time;
      ctd.m_subaddr_account = utd.m_subaddr_account;
      ctd.m_subaddr_indices = utd.m_subaddr_indices;
      ctd.m_rings = utd.m_rings;
      m_confirmed_txs.insert({txid, std::move(ctd)});
    }
    catch (...)
    {
      MLOG_WARNING(category, "Failed to add outgoing transaction to confirmed transaction map");
    }
  }
  // The erase has to come last, because utd above refers into this very record.
  m_unconfirmed_txs.erase(unconf_it);
}
} // namespace tools
