// Refresh core: the spend side of one transaction: stake withdrawals are in
// the receive side; here the wallet's spent inputs, ring-member uses, its
// outgoing records, incoming payment records and the transaction notice.
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "common/notify.h"
#include "common/perf_timer.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Gives what left the inputs less the fee, change included. Version 1 outputs show their amounts
// and can be summed. Later versions hide them, so the fee is subtracted: 10 spent with a fee of 1
// gives 9.
std::uint64_t sent_amount(const cryptonote::transaction &tx, std::uint64_t spent)
{
  return tx.version == 1 ? cryptonote::get_outs_money_amount(tx) : spent - tx.rct_signatures.txnFee;
}

[[noreturn]] void consistency_failure(const crypto::hash &txid)
{
  const std::string stars(70, '*');
  MLOG_COLOR(el::Level::Warning, "global", el::Color::Red, stars);
  MLOG_COLOR(el::Level::Warning, "global", el::Color::Red, "Consistency failure in amounts received");
  MLOG_COLOR(el::Level::Warning, "global", el::Color::Red, "Check transaction " << txid);
  MLOG_COLOR(el::Level::Warning, "global", el::Color::Red, stars);
  // Ending here keeps a half-processed wallet from ever being stored.
  std::exit(1);
}
} // namespace

// One payment id can hold many entries, for instance all payments without an id, so an entry is
// identified by transaction hash and subaddress together. Returns true if it replaced an entry and
// false if it added one; the caller uses this to tell a repeated pool transaction from a new one.
bool emplace_or_replace(pool_payment_container &pool_payments, const crypto::hash &payment_id,
                        const wallet2::pool_payment_details &pd)
{
  const auto range = pool_payments.equal_range(payment_id);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second.m_pd.m_tx_hash == pd.m_pd.m_tx_hash && it->second.m_pd.m_subaddr_index == pd.m_pd.m_subaddr_index)
    {
      // Overwriting the whole entry also brings its double-spend flag up to date.
      it->second = pd;
      return true;
    }
  pool_payments.emplace(payment_id, pd);
  return false;
}

// Looks for this wallet's outputs among the ring members of one input. A hit doesn't prove a
// spend, since ring members include decoys. Depending on the mode, a hit is noted in the
// transfer's use list, the transaction is kept for background sync, or both.
void wallet2::track_uses(const cryptonote::txin_to_key &in, const crypto::hash &txid,
                         const cryptonote::transaction &tx, const std::vector<std::uint64_t> &o_indices,
                         std::uint64_t height, std::uint64_t block_timestamp, bool double_spend_seen,
                         output_tracker_cache_t *output_tracker_cache)
{
  LoggingPerformanceTimer timer("track_uses", "perf.wallet.wallet2", 1000000);
  // Offsets after the first are stored as distances from the one before: {10, 5, 3} becomes {10,
  // 15, 18}.
  const std::vector<std::uint64_t> offsets = cryptonote::relative_output_offsets_to_absolute(in.key_offsets);
  const auto use = [&](std::size_t idx) {
    transfer_details &td = m_transfers[idx];
    if (m_track_uses)
      td.m_uses.push_back({height, txid});
    // Without a key image the wallet can't tell a real spend from a decoy, so the transaction is
    // kept for later. With a known image, a real spend is found through m_key_images instead.
    if (m_background_syncing && !td.m_key_image_known && !m_background_sync_data.synced_txs.count(txid))
      add_background_synced_tx(txid, tx, o_indices, height, block_timestamp, double_spend_seen, "plausible spent");
  };
  if (output_tracker_cache)
  {
    for (const std::uint64_t offset : offsets)
    {
      // The input's amount is 0 for RingCT, matching the zero under which such transfers are
      // cached.
      const auto found = output_tracker_cache->find({in.amount, offset});
      if (found == output_tracker_cache->end())
        continue;
      THROW_WALLET_EXCEPTION_IF(found->second >= m_transfers.size(), error::wallet_internal_error,
                                "Output tracker cache index out of range");
      use(found->second);
    }
    // There is no fallback to the full search, so a transfer absent from the cache isn't noticed
    // here. That is why the receive side adds an entry for each transfer it stores or replaces.
    return;
  }
  for (std::size_t idx = 0; idx < m_transfers.size(); ++idx)
  {
    const transfer_details &td = m_transfers[idx];
    // Global indices are counted separately for each amount, with RingCT outputs together under 0.
    // Index 7 of amount 0 and index 7 of amount 5 are different outputs, so the amounts must agree
    // before the indices are compared.
    const std::uint64_t amount_class = td.is_rct() ? 0 : td.amount();
    if (amount_class != in.amount)
      continue;
    for (const std::uint64_t offset : offsets)
      if (offset == td.m_global_output_index)
        use(idx);
  }
}

// Works in a fixed order: find own inputs, write the outgoing record, take change out of the sums,
// then book what is left as incoming payments. It uses up the maps in state, so they no longer
// hold the full receipts afterwards.
void wallet2::process_spends_and_payments(const crypto::hash &txid, const cryptonote::transaction &tx,
                                          const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                                          std::uint8_t block_major_version, std::uint64_t block_timestamp,
                                          bool miner_tx, bool pool, bool double_spend_seen,
                                          output_tracker_cache_t *output_tracker_cache, bool suppress_callbacks,
                                          tx_scan_state &state)
{
  std::uint64_t total_spent = 0;
  // Stays empty until an own input is found. A total_spent above zero implies it is set, which the
  // dereferences below rely on.
  std::optional<std::uint32_t> subaddr_account;
  std::set<std::uint32_t> subaddr_indices;

  for (const cryptonote::txin_v &in_v : tx.vin)
  {
    const auto *in = std::get_if<cryptonote::txin_to_key>(&in_v);
    if (!in)
      continue;
    const auto found = m_key_images.find(in->k_image);
    if (found == m_key_images.end())
    {
      // The key image is not on record, so this is at most a possible use of our outputs. Pool
      // transactions are left out, having no place in the chain yet.
      if (!pool && (m_track_uses || m_background_syncing))
        track_uses(*in, txid, tx, o_indices, height, block_timestamp, double_spend_seen, output_tracker_cache);
      continue;
    }
    const std::size_t idx = found->second;
    transfer_details &td = m_transfers.at(idx);
    std::uint64_t amount = in->amount;
    // A visible input amount takes precedence and corrects the stored one if they differ. Zero
    // means hidden, and the stored amount is used.
    if (amount != 0)
    {
      if (amount != td.amount())
      {
        MLOG_ERROR(category, "Inconsistent amount in tx input: got " << cryptonote::print_money(amount)
                                                                     << ", expected "
                                                                     << cryptonote::print_money(td.amount()));
        td.m_amount = amount;
      }
    }
    else
      amount = td.amount();
    if (subaddr_account && *subaddr_account != td.m_subaddr_index.major)
      MLOG_ERROR(category,
                 "spent funds are from different subaddress accounts; count of incoming/outgoing payments will be "
                 "incorrect");
    // The last own input sets the account. With inputs from accounts 0 and 1, in that order, money
    // returning to account 0 is then booked as a payment rather than change.
    subaddr_account = td.m_subaddr_index.major;
    subaddr_indices.insert(td.m_subaddr_index.minor);
    MLOG_WARNING(category, "Spent money: " << cryptonote::print_money(amount) << ", with tx: " << txid);
    total_spent += amount;
    set_spent(idx, height);
    // A pool spend marks the output and counts towards the total, but reports no spend to the
    // callback and leaves no use or sync record.
    if (pool)
      continue;
    if (m_callback && !suppress_callbacks)
      m_callback->on_money_spent(height, txid, tx, amount, tx, td.m_subaddr_index);
    if (m_background_syncing)
      add_background_synced_tx(txid, tx, o_indices, height, block_timestamp, double_spend_seen, "spent");
    // A confirmed spend is tracked as well, because its ring may contain further outputs of this
    // wallet.
    if (m_track_uses)
      track_uses(*in, txid, tx, o_indices, height, block_timestamp, double_spend_seen, output_tracker_cache);
  }

  std::uint64_t fee = 0;
  if (!miner_tx)
    fee = tx.version == 1 ? total_spent - cryptonote::get_outs_money_amount(tx) : tx.rct_signatures.txnFee;

  if (total_spent > 0)
  {
    std::uint64_t self_received = 0;
    // Counts just what came back to the spending account. Money sent to another account of this
    // wallet is treated as a payment.
    for (const auto &got : state.tx_money_got_in_outs)
      if (got.first.major == *subaddr_account)
        self_received += got.second;
    if (!pool)
    {
      process_outgoing(txid, tx, height, block_timestamp, total_spent, self_received, *subaddr_account,
                       subaddr_indices);
      // A payment to the wallet itself: all that came back is change.
      if (total_spent == self_received + fee)
      {
        // With 10 spent, a fee of 1 and 9 received back, nothing left the account.
        // process_outgoing has just made sure that the record exists, but it leaves the change of
        // an earlier record alone, so it is set here.
        const auto ctd = m_confirmed_txs.find(txid);
        THROW_WALLET_EXCEPTION_IF(ctd == m_confirmed_txs.end(), error::wallet_internal_error,
                                  "confirmed tx wasn't found: " + hoxa::to_hex::string(hoxa::as_byte_span(txid)));
        ctd->second.m_change = self_received;
      }
    }
    else if (m_unconfirmed_txs.find(txid) == m_unconfirmed_txs.end())
    {
      // Reached when the pool shows a spend this wallet has no pending record of. Destinations and
      // payment id aren't known, so they are passed as empty.
      add_unconfirmed_tx(txid, tx, total_spent, {}, crypto::null_hash, self_received, *subaddr_account,
                         subaddr_indices);
      const auto utd = m_unconfirmed_txs.find(txid);
      THROW_WALLET_EXCEPTION_IF(utd == m_unconfirmed_txs.end(), error::wallet_internal_error,
                                "unconfirmed tx wasn't found: " + hoxa::to_hex::string(hoxa::as_byte_span(txid)));
      utd->second.m_amount_out = sent_amount(tx, total_spent);
    }
  }

  std::uint64_t total_change = 0;
  if (subaddr_account)
    for (auto it = state.tx_money_got_in_outs.begin(); it != state.tx_money_got_in_outs.end();)
    {
      if (it->first.major != *subaddr_account)
      {
        ++it;
        continue;
      }
      // Change is summed before its entries go. The amount list is erased first because its key is
      // read through the iterator, which the next erase invalidates.
      total_change += it->second;
      state.tx_amounts_individual_outs.erase(it->first);
      it = state.tx_money_got_in_outs.erase(it);
    }

  // If all receipts were change, there is no payment to book and the check of the sums is not
  // reached.
  if (!state.tx_money_got_in_outs.empty())
  {
    crypto::hash payment_id = crypto::null_hash;
    cryptonote::tx_extra_nonce extra_nonce;
    if (cryptonote::find_tx_extra_field_by_type(state.tx_extra_fields, extra_nonce))
    {
      crypto::hash8 payment_id8{};
      if (cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(extra_nonce.nonce, payment_id8))
      {
        MLOG_DEBUG(category, "Found encrypted payment ID: " << payment_id8);
        MLOG_INFO(category, "Consider using subaddresses instead of encrypted payment IDs");
        // Decrypting needs the transaction public key together with the view key. If this fails,
        // payment_id stays null and the payment is still recorded.
        if (state.tx_pub_key == crypto::null_pkey)
          MLOG_INFO(category, "No public key found in tx, unable to decrypt payment id");
        else if (!m_account.get_keys().get_device().encrypt_payment_id(payment_id8, state.tx_pub_key,
                                                            m_account.get_keys().m_view_secret_key))
          MLOG_WARNING(category, "Failed to decrypt payment ID: " << payment_id8);
        else
        {
          MLOG_DEBUG(category, "Decrypted payment ID: " << payment_id8);
          // Fills the first 8 bytes of the 32-byte hash; the other 24 keep the bytes of null_hash.
          std::memcpy(&payment_id, &payment_id8, sizeof(payment_id8));
        }
      }
      else if (cryptonote::get_payment_id_from_tx_extra_nonce(extra_nonce.nonce, payment_id))
      {
        if (block_major_version >= 12)
        {
          MLOG_DEBUG(category, "Found unencrypted payment ID in tx " << txid << " (ignored)");
          MLOG_WARNING(category, "Found OBSOLETE AND IGNORED unencrypted payment ID: these are bad for privacy, use "
                                 "subaddresses instead");
          // The call in the condition has already written the id, so it must be cleared to be
          // ignored.
          payment_id = crypto::null_hash;
        }
        else
        {
          MLOG_DEBUG(category, "Found unencrypted payment ID: " << payment_id);
          MLOG_WARNING(category,
                       "Found unencrypted payment ID: these are bad for privacy, consider using subaddresses instead");
        }
      }
    }

    std::uint64_t remaining = 0;
    for (const auto &got : state.tx_money_got_in_outs)
      remaining += got.second;
    // Every counted amount must end up as change or as payment. With 5 back to the spending
    // account and 3 to another, 5 + 3 must equal a total of 8. This is tested before any payment
    // is stored.
    if (total_change + remaining != state.total_received)
      consistency_failure(txid);

    // Turns false as soon as one payment is new, so a transaction paying two subaddresses stays
    // quiet just when both entries were already there.
    bool all_replaced = true;
    for (const auto &got : state.tx_money_got_in_outs)
    {
      payment_details payment;
      payment.m_tx_hash = txid;
      payment.m_amount = got.second;
      // Both maps lost the same keys when change was removed, so the list for this subaddress is
      // still present.
      payment.m_amounts = state.tx_amounts_individual_outs[got.first];
      payment.m_fee = fee;
      payment.m_block_height = height;
      payment.m_unlock_time = tx.unlock_time;
      payment.m_timestamp = block_timestamp;
      payment.m_coinbase = miner_tx;
      payment.m_subaddr_index = got.first;
      if (pool)
      {
        if (!emplace_or_replace(m_unconfirmed_payments, payment_id, pool_payment_details{payment, double_spend_seen}))
          all_replaced = false;
        if (m_callback)
          m_callback->on_unconfirmed_money_received(height, txid, tx, payment.m_amount, payment.m_subaddr_index);
      }
      else
        m_payments.emplace(payment_id, payment);
      MLOG_DEBUG(category, "Payment found in " << (pool ? "pool" : "block") << ": " << payment_id << " / " << txid
                                               << " / " << payment.m_amount);
    }
    // The same pool transaction seen again notifies once.
    if (pool && all_replaced)
      state.notify = false;
  }

  // The receive side raises notify when it counts an output, so receipts that are all change
  // notify too.
  if (state.notify && m_tx_notify)
  {
    const std::string txid_hex = hoxa::to_hex::string(hoxa::as_byte_span(txid));
    m_tx_notify->notify("%s", txid_hex.c_str(), nullptr);
  }
}

// Writes the record of a confirmed transaction that spent from this wallet. Amounts, account and
// payment id are filled in just for a new record, while rings, height and times are refreshed on
// each call.
void wallet2::process_outgoing(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t height,
                               std::uint64_t block_timestamp, std::uint64_t spent, std::uint64_t received,
                               std::uint32_t subaddr_account, const std::set<std::uint32_t> &subaddr_indices)
{
  // Emplace leaves an existing record untouched, and its second result tells the two cases apart.
  const auto inserted = m_confirmed_txs.emplace(txid, confirmed_transfer_details{});
  confirmed_transfer_details &ctd = inserted.first->second;
  // A send of this wallet keeps what it recorded when it was made.
  if (inserted.second)
  {
    ctd.m_amount_in = spent;
    ctd.m_amount_out = sent_amount(tx, spent);
    ctd.m_change = received;
    std::vector<cryptonote::tx_extra_field> tx_extra_fields;
    cryptonote::parse_tx_extra(tx.extra, tx_extra_fields);
    cryptonote::tx_extra_nonce extra_nonce;
    // The results of the parse and of this lookup are optional: without a readable id,
    // m_payment_id keeps its initial value.
    if (cryptonote::find_tx_extra_field_by_type(tx_extra_fields, extra_nonce))
      cryptonote::get_payment_id_from_tx_extra_nonce(extra_nonce.nonce, ctd.m_payment_id);
    ctd.m_subaddr_account = subaddr_account;
    ctd.m_subaddr_indices = subaddr_indices;
    // An own send mined again after a split keeps the destinations it had.
    const auto dests = m_reorg_detached_dests.find(txid);
    if (dests != m_reorg_detached_dests.end())
    {
      // The destinations are moved out before the entry is erased, so they are handed over once.
      ctd.m_dests = std::move(dests->second);
      m_reorg_detached_dests.erase(dests);
    }
  }
  // Cleared first, since the record may already hold rings and the loop would append the same ones
  // again. Offsets are stored in the relative form the transaction uses.
  ctd.m_rings.clear();
  for (const cryptonote::txin_v &in_v : tx.vin)
    if (const auto *in = std::get_if<cryptonote::txin_to_key>(&in_v))
      ctd.m_rings.push_back({in->k_image, in->key_offsets});
  ctd.m_block_height = height;
  ctd.m_timestamp = block_timestamp;
  ctd.m_unlock_time = tx.unlock_time;
  add_rings(tx);
}
} // namespace tools
