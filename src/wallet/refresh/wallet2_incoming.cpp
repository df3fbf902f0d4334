// Refresh core: what one transaction pays the wallet. The receive side of
// process_new_transaction lives here; its spend side in wallet2_outgoing.cpp.
#include <algorithm>
#include <deque>

#include "common/perf_timer.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Stands for a derivation that could not be made: it matches no output.
crypto::key_derivation identity_derivation()
{
  // The identity stands in for a failed derivation so that the caller can carry on: one bad
  // transaction key then doesn't stop the additional keys from being tried, and the list of
  // additional derivations keeps its positions.
  crypto::key_derivation d{};
  reinterpret_cast<unsigned char *>(&d)[0] = 1;
  return d;
}

// Reverses what the scan lambda's pass booked for one output that is then ignored: the amount
// leaves the subaddress total and one equal entry leaves its amount list. With a total of 7 and
// amounts {5, 2}, ignoring 2 leaves 5 and {5}. Throws when the two books don't hold the amount.
void take_out_ignored(std::unordered_map<cryptonote::subaddress_index, std::uint64_t> &got,
                      std::unordered_map<cryptonote::subaddress_index, std::vector<std::uint64_t>> &individual,
                      const cryptonote::subaddress_index &index, std::uint64_t amount)
{
  THROW_WALLET_EXCEPTION_IF(got[index] < amount, error::wallet_internal_error,
                            "Unexpected values of new and old outputs");
  // The check above keeps this unsigned subtraction from wrapping. An index not yet in the map
  // reads as 0, so a nonzero amount throws there.
  got[index] -= amount;
  std::vector<std::uint64_t> &amounts = individual[index];
  const auto found = std::find(amounts.begin(), amounts.end(), amount);
  THROW_WALLET_EXCEPTION_IF(found == amounts.end(), error::wallet_internal_error,
                            "Unexpected values of new and old outputs");
  // Removes a single entry, so a second output of the same amount to the same subaddress stays
  // listed.
  amounts.erase(found);
}
} // namespace

// Files a transaction for later handling under its hash, with what is needed to process it again.
// The parameter what is used just for the log line.
void wallet2::add_background_synced_tx(const crypto::hash &txid, const cryptonote::transaction &tx,
                                       const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                                       std::uint64_t block_timestamp, bool double_spend_seen, const char *what)
{
  auto &synced = m_background_sync_data.synced_txs;
  // The same transaction can arrive here as received, as spent and as plausibly spent. The first
  // record stands and later calls change nothing, which keeps sync_index values stable.
  if (synced.count(txid))
    return;
  background_synced_tx_t record;
  // The size before insertion numbers records in order of arrival: the first gets 0, the second 1.
  record.sync_index = synced.size();
  record.tx = tx;
  record.output_indices = o_indices;
  record.height = height;
  record.block_timestamp = block_timestamp;
  record.double_spend_seen = double_spend_seen;
  // Copied out because the record is moved into the map before the log line needs the number.
  const std::uint64_t index = record.sync_index;
  synced.emplace(txid, std::move(record));
  MLOG_DEBUG(category, "Adding " << what << " tx " << txid << " to background sync data (idx=" << index << ")");
}

// Tries the transaction public keys from the extra field one after another, scans the outputs that
// match and turns them into m_transfers entries. Sums per subaddress gather in state, and
// process_spends_and_payments then sets them against the inputs. A pool transaction adds to the
// sums but makes no transfer entry, since it has no global output indices yet.
void wallet2::process_new_transaction(const crypto::hash &txid, const cryptonote::transaction &tx,
                                      const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                                      std::uint8_t block_major_version, std::uint64_t block_timestamp, bool miner_tx,
                                      bool pool, bool double_spend_seen, const tx_cache_data &tx_cache_data,
                                      output_tracker_cache_t *output_tracker_cache, bool suppress_callbacks)
{
  LoggingPerformanceTimer timer("process_new_transaction", "perf.wallet.wallet2", 1000000);

  const bool coinbase_rct_version = tx.version == 2 || tx.version == 3;
  // Tells whether an output with a visible amount still counts as RingCT. A coinbase of version 2
  // or 3 does, and so does any version 3 transaction; a visible amount in an ordinary version 2
  // transaction does not.
  const bool clear_amounts_are_rct = miner_tx ? coinbase_rct_version : tx.version == 3;

  if (!miner_tx && !pool)
  {
    if (tx.version == 3)
      for (const cryptonote::txin_v &in : tx.vin)
        if (const auto *stake_in = std::get_if<cryptonote::txin_from_stake>(&in))
        {
          // The input names its deposit by transaction and output index, the same key under which
          // the deposit was stored. Positions this wallet doesn't hold are passed over, so a
          // deposit has to be processed before its withdrawal.
          const auto found = m_stake_positions.find(
              twem_stake_position::key_of(stake_in->transaction_id, stake_in->output_index));
          if (found == m_stake_positions.end())
            continue;
          found->second.withdrawal_txid = txid;
          found->second.withdrawal_height = height;
        }
    process_unconfirmed(txid, tx, height);
  }

  tx_scan_state state;
  // Fields already parsed into the cache are reused. A failed parse is just logged, and the key
  // search below works with whatever fields state holds.
  if (!tx_cache_data.tx_extra_fields.empty())
    state.tx_extra_fields = tx_cache_data.tx_extra_fields;
  else if (!cryptonote::parse_tx_extra(tx.extra, state.tx_extra_fields))
    MLOG_WARNING(category, "Transaction extra has unsupported format: " << txid);

  std::vector<tx_scan_info_t> tx_scan_info(tx.vout.size());
  // Lives outside the key loop, so that the check for a later transaction key is told which
  // outputs were already found.
  std::deque<bool> output_found(tx.vout.size(), false);
  hw::device &hwdev = m_account.get_keys().get_device();

  // The loop header doesn't advance anything: the lookup below raises pk_index, so inside the body
  // it is one more than the position of the current key. With two keys the body runs with 1 and 2,
  // and the third lookup fails and ends the loop. A transaction without outputs skips the loop but
  // still has its inputs examined at the end.
  for (std::size_t pk_index = 0; !tx.vout.empty();)
  {
    cryptonote::tx_extra_pub_key pub_key_field;
    const bool have_key = cryptonote::find_tx_extra_field_by_type(state.tx_extra_fields, pub_key_field, pk_index++);
    if (!have_key)
    {
      // Past the first lookup, a failure just means the keys have run out. On the first lookup
      // pk_index is 1 and the transaction has no key at all, which is reported. Both cases break
      // rather than return, because the inputs may still spend outputs of this wallet.
      if (pk_index > 1)
        break;
      MLOG_WARNING(category, "Public key wasn't found in the transaction extra. Skipping transaction " << txid);
      if (m_callback && !suppress_callbacks)
        m_callback->on_skip_transaction(height, txid, tx);
      break;
    }
    if (!tx_cache_data.primary.empty())
    {
      // Cached derivations are used by position, so entry pk_index - 1 must belong to the key just
      // read. The size is tested first, which keeps the index in range: a second key with one
      // cached entry gives 1 < 2 and throws.
      THROW_WALLET_EXCEPTION_IF(tx_cache_data.primary.size() < pk_index ||
                                    pub_key_field.pub_key != tx_cache_data.primary[pk_index - 1].pkey,
                                error::wallet_internal_error, "tx_cache_data is out of sync");
    }

    state.tx_pub_key = pub_key_field.pub_key;
    int received_count = 0;
    std::vector<std::size_t> outs;
    crypto::key_derivation derivation;
    std::vector<crypto::key_derivation> additional_derivations;
    std::vector<crypto::public_key> additional_tx_pub_keys;
    const is_out_data *is_out_data_ptr = nullptr;

    if (tx_cache_data.primary.empty())
    {
      // The lock covers the mode switch and the derivations together, so that no other holder of
      // the lock meets the device in parse mode.
      std::lock_guard<hw::device> lock(hwdev);
      hwdev.set_mode(hw::device::MODE_PARSE);
      if (!hwdev.generate_key_derivation(state.tx_pub_key, m_account.get_keys().m_view_secret_key, derivation))
      {
        MLOG_WARNING(category, "Failed to generate key derivation from tx pubkey in " << txid << ", skipping");
        derivation = identity_derivation();
      }
      cryptonote::tx_extra_additional_pub_keys additional_field;
      // Additional keys are taken with the first transaction key alone. The vectors are declared
      // inside the loop, so for later keys they are empty and the additional keys aren't tried
      // again.
      if (pk_index == 1 && cryptonote::find_tx_extra_field_by_type(state.tx_extra_fields, additional_field))
      {
        additional_tx_pub_keys = additional_field.keys;
        for (const crypto::public_key &key : additional_tx_pub_keys)
        {
          crypto::key_derivation additional;
          if (!hwdev.generate_key_derivation(key, m_account.get_keys().m_view_secret_key, additional))
          {
            MLOG_WARNING(category,
                         "Failed to generate key derivation from additional tx pubkey in " << txid << ", skipping");
            // A placeholder goes in rather than nothing, because additional derivations are
            // matched by position. If the second of three keys fails, the third must still sit at
            // index 2.
            additional = identity_derivation();
          }
          additional_derivations.push_back(additional);
        }
      }
      hwdev.set_mode(hw::device::MODE_NONE);
    }
    else
    {
      THROW_WALLET_EXCEPTION_IF(pk_index - 1 >= tx_cache_data.primary.size(), error::wallet_internal_error,
                                "pk_index out of range of tx_cache_data");
      is_out_data_ptr = &tx_cache_data.primary[pk_index - 1];
      derivation = is_out_data_ptr->derivation;
      // Follows the same rule as the uncached branch: additional derivations accompany the first
      // key.
      if (pk_index == 1)
        for (const is_out_data &additional : tx_cache_data.additional)
        {
          additional_tx_pub_keys.push_back(additional.pkey);
          additional_derivations.push_back(additional.derivation);
        }
    }

    // Stake deposits become positions, found by the full test with their tag.
    if (!miner_tx && !pool)
      for (std::size_t i = 0; i < tx.vout.size(); ++i)
      {
        const auto *stake = std::get_if<cryptonote::txout_to_stake>(&tx.vout[i].target);
        if (!stake)
          continue;
        std::optional<cryptonote::subaddress_receive_info> found;
        {
          std::lock_guard<hw::device> lock(hwdev);
          found = cryptonote::is_out_to_acc_precomp(m_subaddresses, stake->key, derivation, additional_derivations, i,
                                                    hwdev, stake->view_tag);
        }
        if (!found)
          continue;
        // Creates the position or refreshes the one already there. The withdrawal fields aren't
        // written here, so processing a deposit again doesn't reset them.
        twem_stake_position &position = m_stake_positions[twem_stake_position::key_of(txid, i)];
        position.deposit_txid = txid;
        position.output_index = i;
        position.height = height;
        position.principal = stake->principal;
        position.term_days = stake->term_days;
        position.stake_output_key = stake->key;
        // Taken from the match, since it may be an additional derivation rather than the one made
        // from the transaction key.
        position.derivation = found->derivation;
        position.subaddr_index = found->index;
      }

    // Tests one output against the current key and records the result in tx_scan_info. An error
    // there throws at once, so the scan below starts from a completed test.
    const auto check = [&](std::size_t i) {
      bool seen = output_found[i];
      check_acc_out_precomp_once(tx.vout[i], derivation, additional_derivations, i, is_out_data_ptr,
                                 tx_scan_info[i], seen);
      output_found[i] = seen;
      THROW_WALLET_EXCEPTION_IF(tx_scan_info[i].error, error::acc_outs_lookup_error, tx, state.tx_pub_key,
                                m_account.get_keys());
    };
    // Callers hold the device lock.
    const auto scan = [&](std::size_t i) {
      // Needs a filled received field, which callers test first. The derivation is concealed
      // before scan_output gets the info. A successful scan then appends the amount to its
      // subaddress list, which must run parallel to the totals in tx_money_got_in_outs.
      hwdev.set_mode(hw::device::MODE_NONE);
      hwdev.conceal_derivation(tx_scan_info[i].received->derivation, state.tx_pub_key, additional_tx_pub_keys,
                               derivation, additional_derivations);
      scan_output(tx, miner_tx, i, tx_scan_info[i], received_count, state.tx_money_got_in_outs, outs, pool);
      if (!tx_scan_info[i].error)
        state.tx_amounts_individual_outs[tx_scan_info[i].received->index].push_back(
            tx_scan_info[i].money_transfered);
    };

    if (miner_tx && m_refresh_type == RefreshNoCoinbase)
    {
      // The coinbase is not scanned at all.
    }
    else if (miner_tx && m_refresh_type == RefreshOptimizeCoinbase && tx.version <= 1)
    {
      // The first output decides for the whole coinbase: if it isn't ours, the others are not
      // tested. The loop condition ensures that output 0 exists.
      check(0);
      if (tx_scan_info[0].received)
      {
        for (std::size_t i = 1; i < tx.vout.size(); ++i)
          check(i);
        std::lock_guard<hw::device> lock(hwdev);
        hwdev.set_mode(hw::device::MODE_NONE);
        for (std::size_t i = 0; i < tx.vout.size(); ++i)
        {
          THROW_WALLET_EXCEPTION_IF(tx_scan_info[i].error, error::acc_outs_lookup_error, tx, state.tx_pub_key,
                                    m_account.get_keys());
          if (tx_scan_info[i].received)
            scan(i);
        }
      }
    }
    else
    {
      for (std::size_t i = 0; i < tx.vout.size(); ++i)
      {
        check(i);
        if (tx_scan_info[i].received)
        {
          // Locks per matching output, so the test of the outputs runs without this lock held.
          std::lock_guard<hw::device> lock(hwdev);
          scan(i);
        }
      }
    }

    // This key paid nothing, so the loop moves on to the next one.
    if (outs.empty() || received_count == 0)
      continue;
    // Output indices are read by position below, so there must be one for each output. Pool
    // transactions are exempt because they don't use them.
    if (!pool)
      THROW_WALLET_EXCEPTION_IF(tx.vout.size() != o_indices.size(), error::wallet_internal_error,
                                "transactions outputs size=" + std::to_string(tx.vout.size()) +
                                    " not match with daemon response size=" + std::to_string(o_indices.size()));
    if (m_background_syncing && !pool)
      add_background_synced_tx(txid, tx, o_indices, height, block_timestamp, double_spend_seen, "received");

    for (const std::size_t o : outs)
    {
      THROW_WALLET_EXCEPTION_IF(o >= tx.vout.size(), error::wallet_internal_error,
                                "wrong out in transaction: internal index=" + std::to_string(o) +
                                    ", total_outs=" + std::to_string(tx.vout.size()));
      tx_scan_info_t &info = tx_scan_info[o];
      // m_pub_keys leads from an output's one-time key to its transfer, and three cases follow. An
      // unseen key makes a new transfer. A known key whose transfer is unspent and smaller is
      // replaced. Otherwise the new output is ignored, because outputs with the same key share one
      // key image and can be spent once.
      const auto kit = m_pub_keys.find(info.in_ephemeral.pub);
      THROW_WALLET_EXCEPTION_IF(kit != m_pub_keys.end() && kit->second >= m_transfers.size(),
                                error::wallet_internal_error,
                                std::string("Unexpected transfer index from public key: ") + "got " +
                                    (kit == m_pub_keys.end() ? "<none>" : std::to_string(kit->second)) +
                                    ", m_transfers.size() is " + std::to_string(m_transfers.size()));
      const std::uint64_t clear_amount = tx.vout[o].amount;
      // A zero amount on chain means it is hidden, and the amount found by the scan is used.
      const std::uint64_t amount = clear_amount ? clear_amount : info.amount;

      // Shared by new and replaced transfers. It reads o_indices, so it must not run for pool
      // transactions. Key image, spent and frozen state are left to the caller.
      const auto fill_record = [&](transfer_details &td) {
        td.m_block_height = height;
        td.m_internal_output_index = o;
        td.m_global_output_index = o_indices[o];
        td.m_tx = static_cast<const cryptonote::transaction_prefix &>(tx);
        td.m_txid = txid;
        td.m_amount = amount;
        td.m_pk_index = pk_index - 1;
        td.m_subaddr_index = info.received->index;
        if (should_expand(info.received->index))
          expand_subaddresses(info.received->index);
        td.m_rct = clear_amount == 0 || clear_amounts_are_rct;
        // A hidden amount has the mask recovered by the scan. For a visible one the mask is the
        // scalar 1.
        td.m_mask = clear_amount == 0 ? info.mask : rct::identity();
      };
      const auto update_multisig = [&](std::size_t idx) {
        if (!m_multisig)
          return;
        THROW_WALLET_EXCEPTION_IF(m_multisig_rescan_k.empty() && !m_multisig_rescan_info.empty(),
                                  error::wallet_internal_error, "NULL m_multisig_rescan_k");
        // Applies saved multisig data just while it reaches this far: with data for 4 outputs, a
        // wallet with 3 transfers is updated and one with 5 is not.
        if (!m_multisig_rescan_info.empty() && m_multisig_rescan_info.front().size() >= m_transfers.size())
          update_multisig_rescan_info(m_multisig_rescan_k, m_multisig_rescan_info, idx);
      };

      if (kit == m_pub_keys.end())
      {
        if (!pool)
        {
          m_transfers.emplace_back();
          const std::size_t idx = m_transfers.size() - 1;
          transfer_details &td = m_transfers.back();
          td.m_key_image = info.ki;
          // A wallet in one of these modes can't settle the key image by itself. It stays unknown
          // unless m_cold_key_images holds one for this output key.
          if (!m_watch_only && !m_multisig && !m_background_syncing)
            td.m_key_image_known = true;
          else
          {
            td.m_key_image_known = false;
            const auto cold = m_cold_key_images.find(info.in_ephemeral.pub);
            if (cold != m_cold_key_images.end())
            {
              td.m_key_image = cold->second;
              td.m_key_image_known = true;
            }
          }
          td.m_key_image_request = m_watch_only;
          td.m_key_image_partial = m_multisig;
          fill_record(td);
          td.m_frozen = false;
          set_unspent(idx);
          // Unknown images stay out of the map, since process_spends_and_payments treats a hit
          // there as proof of a spend.
          if (td.m_key_image_known)
            m_key_images[td.m_key_image] = idx;
          // Also lets a repeat of the key later in this same transaction be recognised.
          m_pub_keys[info.in_ephemeral.pub] = idx;
          // Keyed as ring members are looked up in track_uses: amount 0 for RingCT, else the
          // amount, plus the global index.
          if (output_tracker_cache)
            (*output_tracker_cache)[{td.is_rct() ? 0 : td.amount(), td.m_global_output_index}] = idx;
          update_multisig(idx);
          MLOG_WARNING(category, "Received money: " << cryptonote::print_money(td.amount()) << ", with tx: " << txid);
          if (m_callback && !suppress_callbacks)
            m_callback->on_money_received(height, txid, tx, td.amount(), 0, td.m_subaddr_index,
                                          spends_one_of_ours(tx), tx.unlock_time);
        }
        state.total_received += amount;
        state.notify = true;
        continue;
      }

      const std::size_t idx = kit->second;
      transfer_details &existing = m_transfers[idx];
      if (!existing.m_spent && existing.amount() < info.amount)
      {
        MLOG_ERROR(category, "Public key " << hoxa::to_hex::pod(info.in_ephemeral.pub) << " from received "
                                           << cryptonote::print_money(info.amount) << " output already exists with "
                                           << cryptonote::print_money(existing.amount())
                                           << ", replacing with new output");
        const std::uint64_t old_amount = existing.amount();
        std::uint64_t &got = state.tx_money_got_in_outs[info.received->index];
        // Both subtractions of old_amount below are unsigned and rely on it not exceeding the new
        // amount.
        THROW_WALLET_EXCEPTION_IF(got < info.amount || old_amount > info.amount, error::wallet_internal_error,
                                  "Unexpected values of new and old outputs");
        // Only the gain counts as received. If 5 replaces 2, the subaddress total falls from 5 to
        // 3, and total_received below rises by the same 3.
        got -= old_amount;
        if (!pool)
        {
          fill_record(existing);
          if (output_tracker_cache)
            (*output_tracker_cache)[{existing.is_rct() ? 0 : existing.amount(), existing.m_global_output_index}] =
                idx;
          update_multisig(idx);
          // The record now points at another transaction and output, which must still give the key
          // it is filed under in m_pub_keys.
          THROW_WALLET_EXCEPTION_IF(existing.get_public_key() != info.in_ephemeral.pub, error::wallet_internal_error,
                                    "Inconsistent public keys");
          THROW_WALLET_EXCEPTION_IF(existing.m_spent, error::wallet_internal_error, "Inconsistent spent status");
          MLOG_WARNING(category, "Received money: " << cryptonote::print_money(amount) << ", with tx: " << txid);
          if (m_callback && !suppress_callbacks)
            m_callback->on_money_received(height, txid, tx, amount, old_amount, existing.m_subaddr_index,
                                          spends_one_of_ours(tx), tx.unlock_time);
        }
        state.total_received += amount - old_amount;
        state.notify = true;
        continue;
      }

      MLOG_ERROR(category, "Public key " << hoxa::to_hex::pod(info.in_ephemeral.pub) << " from received "
                                         << cryptonote::print_money(info.amount) << " output already exists with "
                                         << (existing.m_spent ? "spent" : "unspent") << " "
                                         << cryptonote::print_money(existing.amount()) << " in tx " << existing.m_txid
                                         << ", received output ignored");
      // An ignored output doesn't raise total_received, so it has to leave the subaddress sums
      // too, or the comparison in process_spends_and_payments would end the program.
      take_out_ignored(state.tx_money_got_in_outs, state.tx_amounts_individual_outs, info.received->index,
                       info.amount);
    }
  }

  // Both maps are keyed by subaddress and must cover the same ones, because later steps erase and
  // read them in pairs.
  THROW_WALLET_EXCEPTION_IF(state.tx_money_got_in_outs.size() != state.tx_amounts_individual_outs.size(),
                            error::wallet_internal_error, "Inconsistent size of output arrays");

  // Runs even when nothing was received, and after the outputs are stored, as spends are found
  // through m_key_images.
  process_spends_and_payments(txid, tx, o_indices, height, block_major_version, block_timestamp, miner_tx, pool,
                              double_spend_seen, output_tracker_cache, suppress_callbacks, state);
}
} // namespace tools
