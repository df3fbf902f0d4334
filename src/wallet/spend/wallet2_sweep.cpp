// Sweeps: chosen outputs spent whole to one address, the fee taken out of the
// swept amount, packed into as many transactions as the weight limit needs.
#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "cryptonote_basic/money_format.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"
#include "ringct/rctTypes.h"
#include "wallet/spend/index_lists.h"
#include "wallet/refresh/mana_output.h"
#include "wallet/spend/tx_accumulator.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/spend/wallet2_spend.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Picks the outputs to sweep and packs them into transactions that pay one address. One entry
// point gathers an account's spendable outputs and, unless subaddresses are named, keeps those of
// one subaddress picked at random; another finds a single output by its key image. Both pass a
// list of normal and a list of dust indices to create_transactions_from, which fills a transaction
// input by input, builds it once it is heavy enough or the lists run out, and starts the next. The
// final builds and the check of the total swept follow the loop.
bool is_normal_output(const wallet2::transfer_details &td)
{
  return td.is_rct() || cryptonote::is_valid_decomposed_amount(td.amount());
}
} // namespace

std::vector<wallet2::pending_tx> wallet2::create_transactions_all(
    std::uint64_t below, const cryptonote::account_public_address &address, bool is_subaddress, std::size_t outputs,
    std::size_t fake_outputs_count, std::uint32_t priority, const std::vector<std::uint8_t> &extra,
    std::uint32_t subaddr_account, std::set<std::uint32_t> subaddr_indices)
{
  // These rules serve the choice of inputs only, with RingCT wanted whatever the ring size;
  // create_transactions_from reads its own in the session.
  const spend::rules r(*this, priority, fake_outputs_count, true);
  const bool use_rct = r.use_rct;
  const std::uint64_t fractional_threshold = r.fractional_threshold();

  THROW_WALLET_EXCEPTION_IF(unlocked_balance(subaddr_account, false) == 0, error::wallet_internal_error,
                            "No unlocked balance in the specified account");

  // minor index -> (normal indices, dust indices)
  std::map<std::uint32_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>>
      unused_transfer_dust_indices_per_subaddr;
  bool fund_found = false;
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    // Outputs skipped here do not count as funds found, so an account with nothing else ends in
    // the error about subaddresses. One that is_vorn_mana_output accepts passes this test however
    // small it is.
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
    // Set before the amount test, so that the two errors below tell apart having nothing spendable
    // and having nothing under the threshold.
    fund_found = true;
    // Zero means no limit, and the limit itself is excluded: with below at 5, an output of 3 is
    // taken and one of 5 is not.
    if (below == 0 || td.amount() < below)
    {
      // The entry is created only when an index goes into it, so each subaddress in the map has at
      // least one output, and the random pick cannot land on an empty one.
      auto &lists = unused_transfer_dust_indices_per_subaddr[td.m_subaddr_index.minor];
      (is_normal_output(td) ? lists.first : lists.second).push_back(i);
    }
  }
  THROW_WALLET_EXCEPTION_IF(!fund_found, error::wallet_internal_error,
                            "No unlocked balance in the specified subaddress(es)");
  THROW_WALLET_EXCEPTION_IF(unused_transfer_dust_indices_per_subaddr.empty(), error::wallet_internal_error,
                            "The smallest amount found is not below the specified threshold");

  std::vector<std::size_t> unused_transfers_indices, unused_dust_indices;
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
    // The range includes both ends: three entries give 0, 1 or 2. The map is not empty here, since
    // an empty one threw above and the main address is erased only beside another entry.
    const std::size_t pick = std::uniform_int_distribution<std::size_t>(
        0, unused_transfer_dust_indices_per_subaddr.size() - 1)(engine);
    auto chosen = std::next(unused_transfer_dust_indices_per_subaddr.begin(), static_cast<std::ptrdiff_t>(pick));
    unused_transfers_indices = std::move(chosen->second.first);
    unused_dust_indices = std::move(chosen->second.second);
    MLOG_DEBUG(category, "Spending from subaddress index " << chosen->first);
  }

  return create_transactions_from(address, is_subaddress, outputs, std::move(unused_transfers_indices),
                                  std::move(unused_dust_indices), fake_outputs_count, priority, extra, false);
}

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
    if (!td.m_key_image_known || td.m_key_image != ki || is_spent(td, false) || td.m_frozen ||
        (!use_rct && td.is_rct()) || !is_transfer_unlocked(td))
      continue;
    (is_normal_output(td) ? unused_transfers_indices : unused_dust_indices).push_back(i);
    // One output is enough. When none matches, both lists stay empty and create_transactions_from
    // returns an empty vector.
    break;
  }
  return create_transactions_from(address, is_subaddress, outputs, std::move(unused_transfers_indices),
                                  std::move(unused_dust_indices), fake_outputs_count, priority, extra, false);
}

std::vector<wallet2::pending_tx> wallet2::create_transactions_from(
    const cryptonote::account_public_address &address, bool is_subaddress, std::size_t outputs,
    std::vector<std::size_t> unused_transfers_indices, std::vector<std::size_t> unused_dust_indices,
    std::size_t fake_outputs_count, std::uint32_t priority, const std::vector<std::uint8_t> &extra, bool force_rct)
{
  // RingCT is wanted when decoys are asked for or force_rct is set. The device stays locked until
  // this method returns.
  spend::session run(*this, priority, fake_outputs_count, extra, fake_outputs_count > 0 || force_rct);
  const spend::rules &r = run.r;

  MLOG_DEBUG(category, "Starting with " << unused_transfers_indices.size() << " non-dust outputs and "
                                        << unused_dust_indices.size() << " dust outputs");
  if (unused_dust_indices.empty() && unused_transfers_indices.empty())
    return {};
  // Each transaction pays that many destinations and keeps no change: more
  // than a transaction can carry is refused before any is made.
  THROW_WALLET_EXCEPTION_IF(outputs > rct::BULLETPROOF_MAX_OUTPUTS, error::wallet_internal_error,
                            "too many outputs per transaction: " + std::to_string(outputs));

  const auto sweep_destination = [&](std::uint64_t amount) {
    cryptonote::tx_destination_entry de;
    de.amount = amount;
    de.addr = address;
    de.is_subaddress = is_subaddress;
    return de;
  };
  // The amount of 1 is a placeholder that the spread replaces. The spread also takes out the fee,
  // so the entry is marked as not fee subtractable and the fee is not deducted twice.
  const auto add_trial_destination = [&](TX &tx) {
    tx.dsts.push_back(sweep_destination(1));
    tx.dsts_are_fee_subtractable.push_back(false);
  };

  std::vector<TX> txes(1);
  spend::rings outs;
  std::uint64_t accumulated_outputs = 0;
  run.start_trials();
  while (!unused_dust_indices.empty() || !unused_transfers_indices.empty())
  {
    TX &tx = txes.back();

    // The fee with one more input and output or, when fees are per kB, that of a transaction at
    // the weight limit, computed in 128 bits and clamped.
    const std::uint64_t fee_dust_threshold =
        r.use_per_byte_fee
            ? spend::round_up(hoxa::saturating_mul(r.base_fee, run.weight_of(tx.selected_transfers.size() + 1,
                                                                       tx.dsts.size() + 1)),
                              run.fee_quantization_mask)
            : static_cast<std::uint64_t>(std::min<unsigned __int128>(
                  (static_cast<unsigned __int128>(run.upper_transaction_weight_limit) + 1023) * r.base_fee / 1024,
                  std::numeric_limits<std::uint64_t>::max()));
    std::size_t idx;
    // While both lists last, an even input count takes a normal output and an odd one takes dust,
    // so the first pick of a sweep is normal and the second is dust. Once the total picked passes
    // the threshold, dust goes first whatever the count.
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
    // Rings belong to one exact set of inputs. With another input the old ones no longer fit, and
    // build fetches new ones only when this is empty.
    outs.clear();

    MLOG_DEBUG(category, "Considering whether to create a tx now, " << tx.selected_transfers.size()
                                                                    << " inputs, tx limit "
                                                                    << run.upper_transaction_weight_limit);
    const std::uint64_t estimated_weight = run.weight_of(tx.selected_transfers.size(), tx.dsts.size() + 2);
    // The last output forces a build whatever the weight, so no transaction is left unbuilt when
    // the loop ends.
    const bool try_tx = (unused_dust_indices.empty() && unused_transfers_indices.empty()) ||
                        estimated_weight >= run.tx_weight_target;

    if (try_tx)
    {
      cryptonote::transaction test_tx;
      pending_tx test_ptx;

      std::uint64_t needed_fee =
          run.estimate_fee(tx.selected_transfers.size(), get_num_outputs(tx.dsts, m_transfers, tx.selected_transfers));

      // The trial's change stands in for the last destination: 4 outputs are tried as 3
      // destinations and change. A single output is tried as one destination and change.
      const std::size_t trial_destinations = outputs > 1 ? outputs - 1 : outputs;
      for (std::size_t n = 0; n < trial_destinations; ++n)
        add_trial_destination(tx);

      MLOG_DEBUG(category, "Trying to create a tx now, with " << tx.dsts.size() << " destinations and "
                                                              << tx.selected_transfers.size() << " outputs");
      std::size_t blob_size = run.build(tx, needed_fee, outs, test_tx, test_ptx);
      needed_fee = run.fee_of_built(test_ptx.tx, blob_size);
      // Fee, change and destinations together make up what the inputs hold: a fee of 30, change of
      // 967 and three destinations of 1 give 1000.
      std::uint64_t available_for_fee = test_ptx.fee + test_ptx.change_dts.amount;
      for (const cryptonote::tx_destination_entry &d : test_ptx.dests)
        available_for_fee += d.amount;
      MLOG_DEBUG(category, "Made a " << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                     << cryptonote::print_money(available_for_fee) << " available for fee ("
                                     << cryptonote::print_money(needed_fee) << " needed)");

      // Adds the destination that change stood in for, which brings the list to the count the
      // spread divides by.
      if (outputs > 1)
        add_trial_destination(tx);

      // The swept amount less each needed fee, over the destinations.
      const auto spread_over_destinations = [&](std::uint64_t needed_fee, const pending_tx &last) {
        // Checked on every round: a needed fee grown past what the outputs
        // hold would wrap the spread.
        THROW_WALLET_EXCEPTION_IF(needed_fee > available_for_fee, error::wallet_internal_error,
                                  "Transaction cannot pay for itself");
        MLOG_DEBUG(category, "We made a tx, adjusting fee and saving it, we need "
                                 << cryptonote::print_money(needed_fee) << " and we have "
                                 << cryptonote::print_money(last.fee));
        // Everything but the fee goes to the destinations and no change is left. With 1000
        // available, a fee of 30 and 4 outputs, 970 splits into 243, 243, 242 and 242, the first
        // two sharing the remainder of 2.
        const std::uint64_t spread = available_for_fee - needed_fee;
        for (std::size_t n = 0; n < tx.dsts.size(); ++n)
          tx.dsts[n].amount = spread / outputs + (n < spread % outputs ? 1 : 0);
      };
      // The callback runs before the first rebuild, so the placeholder amounts do not reach a
      // saved transaction. The rings from the trial are used again, as the inputs are the same.
      blob_size = run.raise_fee(tx, needed_fee, outs, test_tx, test_ptx, spread_over_destinations,
                                "Made an attempt at a final ");
      run.save(tx, std::move(test_tx), std::move(test_ptx), blob_size, outs);
      if (!unused_transfers_indices.empty() || !unused_dust_indices.empty())
      {
        MLOG_DEBUG(category, "We have more to pay, starting another tx");
        // Growing the vector can move its elements, so tx must not be used after this; the next
        // round fetches it anew.
        txes.emplace_back();
      }
    }
    // Added after the choice, so the threshold test sees only earlier picks. The total runs over
    // the whole sweep and is not reset for a new transaction.
    accumulated_outputs += m_transfers[idx].amount();
  }

  run.final_builds(txes);
  std::uint64_t swept = 0;
  for (const TX &tx : txes)
  {
    std::uint64_t tx_money = 0;
    for (const std::size_t idx : tx.selected_transfers)
      tx_money += m_transfers[idx].amount();
    // Reads the fee of the final build, so it must come after final_builds and before hand_over
    // moves tx.ptx away. Inputs of 1000 with a fee of 30 add 970.
    swept += tx_money - tx.ptx.fee;
  }
  // One entry covers all the destinations, since they share an address and the check sums over
  // every transaction. The fee is already out of the amount, so no output is listed for a fee
  // share.
  return run.hand_over(txes, {sweep_destination(swept)}, {});
}
} // namespace tools
