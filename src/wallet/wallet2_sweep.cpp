// Sweeps: chosen outputs spent whole to one address, the fee taken out of the
// swept amount, packed into as many transactions as the weight limit needs.
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <unordered_set>

#include "cryptonote_basic/money_format.h"
#include "hoxa/checked_math.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "wallet/index_lists.h"
#include "wallet/mana_output.h"
#include "wallet/tx_accumulator.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_estimate.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Rebuilds allowed to raise a transaction's fee to what its weight needs.
constexpr std::size_t fee_tries_max = 10;

using hoxa::saturating_mul;

// Rounds up to a multiple of mask: 1001 with a mask of 100 gives 1100, and 1100 stays 1100. A zero
// mask counts as 1, which leaves the value unchanged and avoids dividing by zero.
std::uint64_t round_up(std::uint64_t value, std::uint64_t mask)
{
  if (mask == 0)
    mask = 1;
  // Adding mask - 1 would wrap here, so the result is the largest multiple that fits in 64 bits,
  // which can be below value.
  if (value > std::numeric_limits<std::uint64_t>::max() - (mask - 1))
    return std::numeric_limits<std::uint64_t>::max() / mask * mask;
  return (value + mask - 1) / mask * mask;
}

// A device left in mode 0 however the sweep ends.
struct device_mode_reset
{
  hw::device &dev;
  ~device_mode_reset() { dev.set_mode(hw::device::MODE_NONE); }
};

// RingCT outputs count as normal whatever their amount; others only when the amount passes the
// decomposition test. The callers put the rest in their dust lists.
bool is_normal_output(const wallet2::transfer_details &td)
{
  return td.is_rct() || cryptonote::is_valid_decomposed_amount(td.amount());
}
} // namespace

// Collects the spendable outputs of one account, grouped by subaddress, and passes the chosen ones
// to create_transactions_from. A zero below sets no upper limit on amounts. With no subaddress
// indices given, the outputs of a single subaddress picked at random are swept.
std::vector<wallet2::pending_tx> wallet2::create_transactions_all(
    std::uint64_t below, const cryptonote::account_public_address &address, bool is_subaddress, std::size_t outputs,
    std::size_t fake_outputs_count, std::uint32_t priority, const std::vector<std::uint8_t> &extra,
    std::uint32_t subaddr_account, std::set<std::uint32_t> subaddr_indices)
{
  const bool use_rct = use_fork_rules(4, 0);
  const bool use_per_byte_fee = use_fork_rules(8, 0);
  const bool bulletproof = use_fork_rules(8, 0);
  const bool bulletproof_plus = use_fork_rules(15, 0);
  const bool clsag = use_fork_rules(13, 0);
  const bool use_view_tags = use_fork_rules(15, 0);
  const std::uint64_t base_fee = get_base_fee(priority);

  const int mixin = static_cast<int>(fake_outputs_count);
  // The two estimates differ by one input, so their difference is the weight an extra input adds.
  // The check below keeps that unsigned subtraction from wrapping.
  const std::uint64_t tx_weight_one_ring =
      estimate_tx_weight(use_rct, 1, mixin, 2, 0, bulletproof, clsag, bulletproof_plus, use_view_tags);
  const std::uint64_t tx_weight_two_rings =
      estimate_tx_weight(use_rct, 2, mixin, 2, 0, bulletproof, clsag, bulletproof_plus, use_view_tags);
  THROW_WALLET_EXCEPTION_IF(tx_weight_one_ring > tx_weight_two_rings, error::wallet_internal_error,
                            "Estimated tx weight with 1 input is larger than with 2 inputs!");
  // The fee for spending one more input. With a base fee of 20 and estimates of 1500 and 2200 it
  // is 20 * 700 = 14000, and an output worth less would cost more than it brings in. Under the
  // older rules the base fee is per 1024 bytes, so the same figures give 13.
  std::uint64_t fractional_threshold = saturating_mul(base_fee, tx_weight_two_rings - tx_weight_one_ring);
  if (!use_per_byte_fee)
    fractional_threshold /= 1024;

  THROW_WALLET_EXCEPTION_IF(unlocked_balance(subaddr_account, false) == 0, error::wallet_internal_error,
                            "No unlocked balance in the specified account");

  // minor index -> (normal indices, dust indices)
  std::map<std::uint32_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>>
      unused_transfer_dust_indices_per_subaddr;
  // Tells the two failures after the loop apart: no output could be spent at all, or some could
  // but none was below the limit.
  bool fund_found = false;
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    // Ignored outputs are skipped before fund_found is set, so an account holding nothing else
    // ends in the first of the two errors. Mana outputs are exempt from the threshold.
    if (m_ignore_fractional_outputs && td.amount() < fractional_threshold &&
        !is_vorn_mana_output(td.m_tx, td.m_internal_output_index))
    {
      MLOG_DEBUG(category, "Ignoring output " << i << " of amount " << cryptonote::print_money(td.amount())
                                              << " which is below threshold "
                                              << cryptonote::print_money(fractional_threshold));
      continue;
    }
    // The unlock test last: a time lock may ask the node.
    if (is_spent(td, false) || td.m_frozen || td.m_key_image_partial || (!use_rct && td.is_rct()) ||
        td.m_subaddr_index.major != subaddr_account ||
        (!subaddr_indices.empty() && subaddr_indices.count(td.m_subaddr_index.minor) == 0) ||
        !is_transfer_unlocked(td))
      continue;
    fund_found = true;
    if (below == 0 || td.amount() < below)
    {
      // The map gains an entry only when an output is added for it. An empty map therefore means
      // nothing qualified, and no entry has both lists empty.
      auto &lists = unused_transfer_dust_indices_per_subaddr[td.m_subaddr_index.minor];
      (is_normal_output(td) ? lists.first : lists.second).push_back(i);
    }
  }
  THROW_WALLET_EXCEPTION_IF(!fund_found, error::wallet_internal_error,
                            "No unlocked balance in the specified subaddress(es)");
  THROW_WALLET_EXCEPTION_IF(unused_transfer_dust_indices_per_subaddr.empty(), error::wallet_internal_error,
                            "The smallest amount found is not below the specified threshold");

  std::vector<std::size_t> unused_transfers_indices, unused_dust_indices;
  // Outputs of all the requested subaddresses are merged, in ascending order of minor index, and
  // may be spent together.
  if (!subaddr_indices.empty())
  {
    for (const auto &entry : unused_transfer_dust_indices_per_subaddr)
    {
      unused_transfers_indices.insert(unused_transfers_indices.end(), entry.second.first.begin(),
                                      entry.second.first.end());
      unused_dust_indices.insert(unused_dust_indices.end(), entry.second.second.begin(), entry.second.second.end());
      MLOG_DEBUG(category, "Spending from subaddress index " << entry.first);
    }
  }
  else
  {
    // The main address is swept only when it is the only source.
    if (unused_transfer_dust_indices_per_subaddr.size() > 1 && unused_transfer_dust_indices_per_subaddr.begin()->first == 0)
      unused_transfer_dust_indices_per_subaddr.erase(unused_transfer_dust_indices_per_subaddr.begin());
    crypto::random_device engine;
    // The distribution includes both ends, hence the size less one. The map cannot be empty: that
    // was checked above, and the erase happens only when there is more than one entry.
    const std::size_t pick = std::uniform_int_distribution<std::size_t>(
        0, unused_transfer_dust_indices_per_subaddr.size() - 1)(engine);
    auto chosen = std::next(unused_transfer_dust_indices_per_subaddr.begin(), static_cast<std::ptrdiff_t>(pick));
    // Moving the lists out is fine because the map is not used for them again; the key read by the
    // log line below is untouched.
    unused_transfers_indices = std::move(chosen->second.first);
    unused_dust_indices = std::move(chosen->second.second);
    MLOG_DEBUG(category, "Spending from subaddress index " << chosen->first);
  }

  return create_transactions_from(address, is_subaddress, outputs, std::move(unused_transfers_indices),
                                  std::move(unused_dust_indices), fake_outputs_count, priority, extra, false);
}

// Sweeps the one output that has the given key image. When no usable output matches, both lists
// stay empty and create_transactions_from returns no transactions instead of throwing for it.
std::vector<wallet2::pending_tx> wallet2::create_transactions_single(const crypto::key_image &ki,
                                                                     const cryptonote::account_public_address &address,
                                                                     bool is_subaddress, std::size_t outputs,
                                                                     std::size_t fake_outputs_count,
                                                                     std::uint32_t priority,
                                                                     const std::vector<std::uint8_t> &extra)
{
  const bool use_rct = use_fork_rules(4, 0);
  std::vector<std::size_t> unused_transfers_indices, unused_dust_indices;
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    // The known flag is tested before the key image is compared, so an output whose image is not
    // known cannot match.
    if (!td.m_key_image_known || td.m_key_image != ki || is_spent(td, false) || td.m_frozen ||
        (!use_rct && td.is_rct()) || !is_transfer_unlocked(td))
      continue;
    (is_normal_output(td) ? unused_transfers_indices : unused_dust_indices).push_back(i);
    break;
  }
  return create_transactions_from(address, is_subaddress, outputs, std::move(unused_transfers_indices),
                                  std::move(unused_dust_indices), fake_outputs_count, priority, extra, false);
}

// Works in two passes. The first fills transactions with outputs and builds each on trial until
// its fee covers its weight; the second builds each again in the device's real mode from the
// inputs, amounts, rings and fee that the trial settled on. Both index lists are taken by value
// and used up.
std::vector<wallet2::pending_tx> wallet2::create_transactions_from(
    const cryptonote::account_public_address &address, bool is_subaddress, std::size_t outputs,
    std::vector<std::size_t> unused_transfers_indices, std::vector<std::size_t> unused_dust_indices,
    std::size_t fake_outputs_count, std::uint32_t priority, const std::vector<std::uint8_t> &extra, bool force_rct)
{
  hw::device &hwdev = m_account.get_keys().get_device();
  // Held until the function returns, so the trial and real passes run as one session on the
  // device.
  std::unique_lock<hw::device> hwdev_lock(hwdev);
  // Declared after the lock and so destroyed before it: the mode is reset while the device is
  // still locked, also when an exception leaves the function.
  const device_mode_reset mode_reset{hwdev};

  // One transaction being filled.
  struct TX
  {
    // Positions in m_transfers, which must not be reordered while a sweep runs.
    std::vector<std::size_t> selected_transfers;
    std::vector<cryptonote::tx_destination_entry> dsts;
    cryptonote::transaction tx;
    pending_tx ptx;
    std::uint64_t weight = 0;
    // The fee the accepted trial paid, reused unchanged by the real build.
    std::uint64_t needed_fee = 0;
    // The rings of the accepted trial, passed again to the real build.
    std::vector<std::vector<ring_member_entry>> outs;
  };

  const bool use_per_byte_fee = use_fork_rules(8, 0);
  const bool bulletproof = use_fork_rules(8, 0);
  const bool clsag = use_fork_rules(13, 0);
  const bool bulletproof_plus = use_fork_rules(15, 0);
  const bool use_view_tags = use_fork_rules(15, 0);
  // RingCT needs fork version 4 and either ring members or an explicit request; otherwise the
  // older builder is used.
  const bool use_rct = (fake_outputs_count > 0 || force_rct) && use_fork_rules(4, 0);
  const rct::RCTConfig rct_config{rct::RangeProofType::padded_bulletproof, bulletproof_plus ? 4 : 3};
  const std::uint64_t base_fee = get_base_fee(priority);
  const std::uint64_t fee_quantization_mask = get_fee_quantization_mask();
  const std::uint64_t upper_transaction_weight_limit = get_upper_transaction_weight_limit();
  // The size at which a transaction is closed. Stopping at two thirds leaves room for the weight
  // being an estimate: a limit of 149400 gives a target of 99600.
  const std::uint64_t tx_weight_target = upper_transaction_weight_limit * 2 / 3;
  const int mixin = static_cast<int>(fake_outputs_count);
  const tx_dust_policy dust_policy(cryptonote::config::DEFAULT_DUST_THRESHOLD, true, {});

  MLOG_DEBUG(category, "Starting with " << unused_transfers_indices.size() << " non-dust outputs and "
                                        << unused_dust_indices.size() << " dust outputs");
  // Nothing to sweep is not an error here; callers get an empty list.
  if (unused_dust_indices.empty() && unused_transfers_indices.empty())
    return {};

  // Shared by each build of this sweep, trial and real, because the lambda captures it by
  // reference.
  std::unordered_set<crypto::public_key> checked_keys;
  const auto build = [&](const std::vector<cryptonote::tx_destination_entry> &dsts,
                         const std::vector<std::size_t> &selected_transfers,
                         std::vector<std::vector<ring_member_entry>> &outs, std::uint64_t fee,
                         cryptonote::transaction &tx, pending_tx &ptx) {
    if (use_rct)
      transfer_selected_rct(dsts, selected_transfers, fake_outputs_count, outs, checked_keys, fee, extra, tx, ptx,
                            rct_config, use_view_tags);
    else
      transfer_selected(dsts, selected_transfers, fake_outputs_count, outs, checked_keys, fee, extra,
                        &detail::digit_split_strategy, dust_policy, tx, ptx, use_view_tags);
  };
  // The fee for a transaction as built, not as estimated. Per-byte fees are weight times base fee,
  // rounded up to the quantization mask. The older rule charges for each started 1024 bytes, so
  // 13000 bytes pay 13 times the base fee. Products saturate instead of wrapping.
  const auto fee_of = [&](const cryptonote::transaction &tx, std::size_t blob_size) {
    if (use_per_byte_fee)
      return round_up(saturating_mul(cryptonote::get_transaction_weight(tx, blob_size), base_fee),
                      fee_quantization_mask);
    return saturating_mul(base_fee, (blob_size + 1023) / 1024);
  };
  const auto sweep_destination = [&](std::uint64_t amount) {
    cryptonote::tx_destination_entry de;
    de.amount = amount;
    de.addr = address;
    de.is_subaddress = is_subaddress;
    return de;
  };

  std::vector<TX> txes(1);
  std::vector<std::vector<ring_member_entry>> outs;
  std::uint64_t accumulated_fee = 0, accumulated_change = 0, accumulated_outputs = 0;
  hwdev.set_mode(hw::device::MODE_CREATE_TRIAL);
  // Each pass moves one output into the current transaction, so the loop relies on the pick
  // removing its index from the list.
  while (!unused_dust_indices.empty() || !unused_transfers_indices.empty())
  {
    // Fetched anew on each pass, because adding to txes at the end of a pass can move its
    // elements.
    TX &tx = txes.back();

    std::uint64_t fee_dust_threshold;
    if (use_per_byte_fee)
    {
      // Prices the current transaction with one more input and one more output, to compare with
      // the value picked so far.
      const std::uint64_t weight_one_more =
          estimate_tx_weight(use_rct, static_cast<int>(tx.selected_transfers.size() + 1), mixin,
                             static_cast<int>(tx.dsts.size() + 1), extra.size(), bulletproof, clsag,
                             bulletproof_plus, use_view_tags);
      fee_dust_threshold = round_up(saturating_mul(base_fee, weight_one_more), fee_quantization_mask);
    }
    else
    {
      // The product can exceed 64 bits, so it is formed in 128 bits and capped before narrowing.
      fee_dust_threshold = static_cast<std::uint64_t>(
          std::min<unsigned __int128>(static_cast<unsigned __int128>(upper_transaction_weight_limit + 1023) *
                                          base_fee / 1024,
                                      std::numeric_limits<std::uint64_t>::max()));
    }

    // With both lists filled, dust is taken when the transaction has an odd number of inputs or
    // when the value picked so far exceeds the threshold. Below the threshold the first input is
    // thus a normal output, and dust follows it as the second. The running value covers the whole
    // sweep, not just this transaction.
    std::size_t idx;
    if (unused_transfers_indices.empty())
      idx = pop_best_value_from(m_transfers, unused_dust_indices, tx.selected_transfers);
    else if (unused_dust_indices.empty())
      idx = pop_best_value_from(m_transfers, unused_transfers_indices, tx.selected_transfers);
    else if ((tx.selected_transfers.size() & 1) || accumulated_outputs > fee_dust_threshold)
      idx = pop_best_value_from(m_transfers, unused_dust_indices, tx.selected_transfers);
    else
      idx = pop_best_value_from(m_transfers, unused_transfers_indices, tx.selected_transfers);
    MLOG_DEBUG(category, "Picking output " << idx << ", amount " << cryptonote::print_money(m_transfers[idx].amount()));
    tx.selected_transfers.push_back(idx);
    // Rings belong to one set of inputs, so those of an earlier set must not survive a new pick.
    outs.clear();

    MLOG_DEBUG(category, "Considering whether to create a tx now, " << tx.selected_transfers.size()
                                                                    << " inputs, tx limit "
                                                                    << upper_transaction_weight_limit);
    // Destinations are added only once a transaction is tried, so dsts is still empty here and the
    // estimate assumes two outputs.
    const std::uint64_t estimated_weight =
        estimate_tx_weight(use_rct, static_cast<int>(tx.selected_transfers.size()), mixin,
                           static_cast<int>(tx.dsts.size() + 2), extra.size(), bulletproof, clsag, bulletproof_plus,
                           use_view_tags);
    // Build when nothing is left to add or the target weight is reached.
    const bool try_tx =
        (unused_dust_indices.empty() && unused_transfers_indices.empty()) || estimated_weight >= tx_weight_target;

    if (try_tx)
    {
      cryptonote::transaction test_tx;
      pending_tx test_ptx;

      // Only a starting value for the first build; the fee is then worked out again from the
      // transaction that build produced.
      std::uint64_t needed_fee = estimate_fee(
          use_per_byte_fee, use_rct, static_cast<int>(tx.selected_transfers.size()), mixin,
          static_cast<int>(get_num_outputs(tx.dsts, m_transfers, tx.selected_transfers)), extra.size(), bulletproof,
          clsag, bulletproof_plus, use_view_tags, base_fee, fee_quantization_mask);

      // The trial sends an amount of 1 to each destination and lets the rest come back as change.
      // With several outputs one destination is held back, as the change output takes its place:
      // for 3 outputs the trial has 2 destinations plus change.
      const std::size_t trial_destinations = outputs > 1 ? outputs - 1 : outputs;
      for (std::size_t n = 0; n < trial_destinations; ++n)
        tx.dsts.push_back(sweep_destination(1));

      MLOG_DEBUG(category, "Trying to create a tx now, with " << tx.dsts.size() << " destinations and "
                                                              << tx.selected_transfers.size() << " outputs");
      build(tx.dsts, tx.selected_transfers, outs, needed_fee, test_tx, test_ptx);
      std::size_t blob_size = cryptonote::t_serializable_object_to_blob(test_ptx.tx).size();
      needed_fee = fee_of(test_ptx.tx, blob_size);
      // Fee, change and trial amounts together give back the full value of the inputs, all of
      // which can be divided between the fee and the destinations.
      std::uint64_t available_for_fee = test_ptx.fee + test_ptx.change_dts.amount;
      for (const cryptonote::tx_destination_entry &d : test_ptx.dests)
        available_for_fee += d.amount;
      MLOG_DEBUG(category, "Made a " << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                     << cryptonote::print_money(available_for_fee) << " available for fee ("
                                     << cryptonote::print_money(needed_fee) << " needed)");

      // Adds the destination held back above, so that dsts now has as many entries as outputs
      // asked for and the split below leaves no change.
      if (outputs > 1)
        tx.dsts.push_back(sweep_destination(1));

      std::size_t fee_tries = 0;
      // The new fee can change the size, and the size the fee, so the transaction is rebuilt until
      // the fee it pays is at least what its own weight needs.
      do
      {
        // Bounded: a fee that keeps growing would hold the worker thread for ever.
        THROW_WALLET_EXCEPTION_IF(fee_tries == fee_tries_max, error::wallet_internal_error,
                                  "Too many attempts to raise pending tx fee to level of needed fee");
        // Checked on every round: a needed fee grown past what the outputs
        // hold would wrap the spread below.
        THROW_WALLET_EXCEPTION_IF(needed_fee > available_for_fee, error::wallet_internal_error,
                                  "Transaction cannot pay for itself");
        MLOG_DEBUG(category, "We made a tx, adjusting fee and saving it, we need "
                                 << cryptonote::print_money(needed_fee) << " and we have "
                                 << cryptonote::print_money(test_ptx.fee));
        // Splits what remains after the fee, giving the first destinations one unit more when it
        // does not divide evenly. With 1100 available, a fee of 98 and 4 outputs, the spread is
        // 1002 and the amounts are 251, 251, 250 and 250.
        const std::uint64_t spread = available_for_fee - needed_fee;
        for (std::size_t n = 0; n < tx.dsts.size(); ++n)
          tx.dsts[n].amount = spread / outputs + (n < spread % outputs ? 1 : 0);
        build(tx.dsts, tx.selected_transfers, outs, needed_fee, test_tx, test_ptx);
        ++fee_tries;
        blob_size = cryptonote::t_serializable_object_to_blob(test_ptx.tx).size();
        needed_fee = fee_of(test_ptx.tx, blob_size);
        MLOG_DEBUG(category, "Made an attempt at a final " << get_weight_string(test_ptx.tx, blob_size)
                                                           << " tx, with " << cryptonote::print_money(test_ptx.fee)
                                                           << " fee  and "
                                                           << cryptonote::print_money(test_ptx.change_dts.amount)
                                                           << " change");
      } while (test_ptx.fee < needed_fee);

      MLOG_DEBUG(category, "Made a final " << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                           << cryptonote::print_money(test_ptx.fee) << " fee  and "
                                           << cryptonote::print_money(test_ptx.change_dts.amount) << " change");
      tx.tx = test_tx;
      tx.ptx = test_ptx;
      tx.weight = cryptonote::get_transaction_weight(test_tx, blob_size);
      tx.outs = outs;
      // Keeps the fee actually paid, not the need computed last, which may be lower. The
      // destination amounts were split for this fee, so another value would no longer add up to
      // the inputs.
      tx.needed_fee = test_ptx.fee;
      accumulated_fee += test_ptx.fee;
      accumulated_change += test_ptx.change_dts.amount;
      // A new entry is opened only while outputs remain. This keeps an empty transaction from
      // ending up at the back, and each entry reaching the real pass has been through a trial.
      if (!unused_transfers_indices.empty() || !unused_dust_indices.empty())
      {
        MLOG_DEBUG(category, "We have more to pay, starting another tx");
        txes.push_back(TX());
      }
    }
    // Uses idx and not tx, since the reference may be dangling after the push above.
    accumulated_outputs += m_transfers[idx].amount();
  }

  MLOG_INFO(category, "Done creating " << txes.size() << " transactions, " << cryptonote::print_money(accumulated_fee)
                                       << " total fee, " << cryptonote::print_money(accumulated_change)
                                       << " total change");

  // Switched only after the last trial, so no trial build runs in real mode.
  hwdev.set_mode(hw::device::MODE_CREATE_REAL);
  for (TX &tx : txes)
  {
    cryptonote::transaction test_tx;
    pending_tx test_ptx;
    // The result replaces the transaction, the pending record and the weight of the trial; inputs,
    // amounts and fee stay as they were.
    build(tx.dsts, tx.selected_transfers, tx.outs, tx.needed_fee, test_tx, test_ptx);
    const std::size_t blob_size = cryptonote::t_serializable_object_to_blob(test_ptx.tx).size();
    tx.tx = test_tx;
    tx.ptx = test_ptx;
    tx.weight = cryptonote::get_transaction_weight(test_tx, blob_size);
  }

  std::vector<pending_tx> ptx_vector;
  ptx_vector.reserve(txes.size());
  std::uint64_t swept = 0;
  for (std::size_t n = 0; n < txes.size(); ++n)
  {
    const TX &tx = txes[n];
    std::uint64_t tx_money = 0;
    for (const std::size_t idx : tx.selected_transfers)
      tx_money += m_transfers[idx].amount();
    // Adds up the inputs less the fee of each transaction, which is the amount the destination
    // should receive over the whole sweep.
    swept += tx_money - tx.ptx.fee;
    // The hash and its text are needed only for the log, so they are skipped when the message
    // would not be written.
    if (el::log_site_allowed(el::Level::Info, category))
    {
      std::ostringstream id;
      hoxa::to_hex::formatted(id, hoxa::as_byte_span(cryptonote::get_transaction_hash(tx.ptx.tx)));
      MLOG_INFO(category, "  Transaction " << (n + 1) << "/" << txes.size() << " " << id.str() << ": "
                                           << get_weight_string(tx.weight) << ", sending "
                                           << cryptonote::print_money(tx_money) << " in "
                                           << tx.selected_transfers.size() << " outputs to " << tx.dsts.size()
                                           << " destination(s), including " << cryptonote::print_money(tx.ptx.fee)
                                           << " fee, " << cryptonote::print_money(tx.ptx.change_dts.amount)
                                           << " change");
    }
    ptx_vector.push_back(tx.ptx);
  }

  // The expected result is stated as one destination holding the total, however many outputs and
  // transactions it was split into. Two transactions with inputs of 500 and 300 and fees of 10
  // each give 780.
  sanity_check(ptx_vector, {sweep_destination(swept)}, {});
  return ptx_vector;
}
} // namespace tools
