// Transfer creation over destinations: turns payments into signed pending
// transactions, filling each up to two thirds of the weight limit.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/checked_math.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctTypes.h"
#include "wallet/spend/index_lists.h"
#include "wallet/refresh/mana_output.h"
#include "wallet/spend/tx_accumulator.h"
#include "wallet/wallet2.h"
#include "wallet/spend/wallet2_assembly.h"
#include "wallet/spend/wallet2_estimate.h"
#include "wallet/spend/wallet2_spend.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
using rct::BULLETPROOF_MAX_OUTPUTS;
// Room for the change output beside the payees.
constexpr std::size_t max_dsts_per_tx = BULLETPROOF_MAX_OUTPUTS - 1;
// This value and the count below it stand in only when the wallet's own two settings are both
// zero. Together they guard against spending the last larger outputs on an optional second input.
constexpr std::uint64_t default_min_output_value = 200000000;
constexpr std::uint32_t default_min_output_count = 5;
// Used only for the smallest-size estimate of a non-RingCT transaction, which the early balance
// checks rely on.
constexpr std::uint64_t pre_rct_bytes_per_ring_member = 80;

std::string joined(const std::vector<std::size_t> &list)
{
  std::ostringstream s;
  for (std::size_t i = 0; i < list.size(); ++i)
    s << (i ? " " : "") << list[i];
  return s.str();
}

// One payment still owed, with its place in the caller's list.
struct owed_destination
{
  cryptonote::tx_destination_entry de;
  // Index in the caller's destination list. The fee-subtraction set speaks in those indices, so
  // the value has to travel with the entry while owed shrinks from the front.
  std::uint32_t position = 0;
};

using per_subaddr_lists = std::vector<std::pair<std::uint32_t, std::vector<std::size_t>>>;
using hoxa::saturating_add;
using hoxa::saturating_mul;
} // namespace

std::string get_weight_string(std::uint64_t weight)
{
  return std::to_string(weight) + " weight";
}

std::string get_weight_string(const cryptonote::transaction &tx, std::size_t blob_size)
{
  return get_weight_string(cryptonote::get_transaction_weight(tx, blob_size));
}

// Returns indices into m_transfers, dust first, as a fresh list. A caller can pop from the result
// without touching the two lists it was built from.
std::vector<std::size_t> wallet2::get_only_rct(const std::vector<std::size_t> &unused_dust_indices,
                                               const std::vector<std::size_t> &unused_transfers_indices) const
{
  std::vector<std::size_t> indices;
  for (const std::size_t i : unused_dust_indices)
    if (m_transfers[i].is_rct())
      indices.push_back(i);
  for (const std::size_t i : unused_transfers_indices)
    if (m_transfers[i].is_rct())
      indices.push_back(i);
  return indices;
}

// Decides whether the main loop may go round once more just to give a one-input transaction a
// second input. It insists on at least one unused RingCT output, so the branch that then picks
// from get_only_rct has a candidate to pop.
bool wallet2::should_pick_a_second_output(bool use_rct, std::size_t n_transfers,
                                          const std::vector<std::size_t> &unused_transfers_indices,
                                          const std::vector<std::size_t> &unused_dust_indices) const
{
  if (!use_rct || n_transfers >= 2)
    return false;
  for (const std::size_t i : unused_dust_indices)
    if (m_transfers[i].is_rct())
      return true;
  for (const std::size_t i : unused_transfers_indices)
    if (m_transfers[i].is_rct())
      return true;
  return false;
}

// Validates the request, sorts spendable outputs into lists per subaddress, then loops: each round
// takes one input, assigns its amount to owed payments or to the fee, and decides whether to try a
// build. A successful trial is saved and, if money is still owed, a new TX is opened. Once the
// loop ends, final_builds and hand_over turn the saved plans into the result. The lists hold
// positions in m_transfers, so that vector must keep its order throughout. Failures are thrown,
// except that finding no spendable output returns an empty vector.
std::vector<wallet2::pending_tx> wallet2::create_transactions_2(
    std::vector<cryptonote::tx_destination_entry> dsts, std::size_t fake_outputs_count, std::uint32_t priority,
    const std::vector<std::uint8_t> &extra, std::uint32_t subaddr_account, std::set<std::uint32_t> subaddr_indices,
    const unique_index_container &subtract_fee_from_outputs)
{
  // Set-up. Trial builds run in the device's trial mode, only the final
  // ones in its real mode.
  const std::vector<cryptonote::tx_destination_entry> original_dsts = dsts;
  spend::session run(*this, priority, fake_outputs_count, extra, true);
  const bool use_rct = run.r.use_rct;
  // The upper limit appears here only in log and error text. Decisions about when a transaction is
  // full compare against tx_weight_target.
  const std::uint64_t upper_transaction_weight_limit = run.upper_transaction_weight_limit;
  const std::uint64_t tx_weight_target = run.tx_weight_target;
  const bool subtracting = !subtract_fee_from_outputs.empty();

  // Checks, in the order clients see them.
  THROW_WALLET_EXCEPTION_IF(dsts.empty(), error::zero_destination);
  // Looking at the last index alone is enough as long as the container is kept in ascending order.
  // Valid indices run from 0 to dsts.size() - 1.
  THROW_WALLET_EXCEPTION_IF(subtract_fee_from_outputs.size() && *subtract_fee_from_outputs.crbegin() >= dsts.size(),
                            error::subtract_fee_from_bad_index, *subtract_fee_from_outputs.crbegin());
  // One payee more than fits beside the change output would force a second transaction, and the
  // fee subtraction is limited to one.
  THROW_WALLET_EXCEPTION_IF(subtract_fee_from_outputs.size() && dsts.size() > BULLETPROOF_MAX_OUTPUTS - 1,
                            error::wallet_internal_error,
                            "subtractfeefrom transfers cannot be split over multiple transactions yet");

  std::uint64_t needed_money = 0;
  for (const cryptonote::tx_destination_entry &dt : dsts)
  {
    // The main loop reads an amount of zero as nothing left to pay, so a zero entry must not get
    // that far.
    THROW_WALLET_EXCEPTION_IF(0 == dt.amount, error::zero_amount);
    needed_money += dt.amount;
    MLOG_DEBUG(category, "transfer: adding " << cryptonote::print_money(dt.amount) << ", for a total of "
                                             << cryptonote::print_money(needed_money));
    // Unsigned addition wraps, and a wrapped sum is smaller than the amount just added: 2^64 - 1
    // plus 2 gives 1, which is below 2. The test has to follow each addition, because a later one
    // could hide the wrap.
    THROW_WALLET_EXCEPTION_IF(needed_money < dt.amount, error::tx_sum_overflow, dsts, 0, m_nettype);
  }

  const auto unlocked_balance_per_subaddr = unlocked_balance_per_subaddress(subaddr_account, false);
  const std::map<std::uint32_t, std::uint64_t> balance_per_subaddr = balance_per_subaddress(subaddr_account, false);
  // An empty set from the caller means every subaddress of the account that has a balance entry.
  if (subaddr_indices.empty())
    for (const auto &entry : balance_per_subaddr)
      subaddr_indices.insert(entry.first);

  // Lower bound for the fee check: one input and two outputs for RingCT, otherwise one ring plus
  // extra. With 10 fake outputs, 44 bytes of extra and no view tags, the second form gives 11 * 80
  // + 44 = 924.
  const std::uint64_t min_tx_size =
      use_rct ? estimate_rct_tx_size(1, run.r.mixin, 2, extra.size(), run.r.bulletproof, run.r.clsag,
                                     run.r.bulletproof_plus, run.r.use_view_tags)
              : saturating_add(saturating_add(saturating_mul(saturating_add(fake_outputs_count, 1), pre_rct_bytes_per_ring_member), extra.size()),
                        run.r.use_view_tags ? 2 : 0);
  const std::uint64_t min_fee = saturating_mul(run.r.base_fee, min_tx_size);
  // When payees bear the fee, it comes out of needed_money and must not be added on top.
  // Saturating sums make an overflow end at the maximum, which then fails the balance tests
  // instead of wrapping to a small, affordable figure.
  const std::uint64_t total_needed_money = saturating_add(needed_money, subtracting ? 0 : min_fee);

  std::uint64_t balance_subtotal = 0;
  std::uint64_t unlocked_balance_subtotal = 0;
  for (const std::uint32_t index_minor : subaddr_indices)
  {
    const auto b = balance_per_subaddr.find(index_minor);
    // A requested subaddress without a balance entry simply contributes nothing.
    if (b != balance_per_subaddr.end())
      balance_subtotal = saturating_add(balance_subtotal, b->second);
    const auto u = unlocked_balance_per_subaddr.find(index_minor);
    if (u != unlocked_balance_per_subaddr.end())
      unlocked_balance_subtotal = saturating_add(unlocked_balance_subtotal, std::get<0>(u->second));
  }
  // The min_fee clause matters when the fee is subtracted, since total_needed_money then leaves it
  // out. Testing the full balance before the unlocked one lets the caller tell too little money
  // from money that is still locked.
  THROW_WALLET_EXCEPTION_IF(total_needed_money > balance_subtotal || min_fee > balance_subtotal,
                            error::not_enough_money, balance_subtotal, needed_money, 0);
  THROW_WALLET_EXCEPTION_IF(total_needed_money > unlocked_balance_subtotal || min_fee > unlocked_balance_subtotal,
                            error::not_enough_unlocked_money, unlocked_balance_subtotal, needed_money, 0);

  for (const std::uint32_t index_minor : subaddr_indices)
    MLOG_DEBUG(category, "Candidate subaddress index for spending: " << index_minor);

  const std::uint64_t fractional_threshold = run.r.fractional_threshold();

  // Gathering the spendable outputs per subaddress.
  per_subaddr_lists unused_transfers_indices_per_subaddr;
  per_subaddr_lists unused_dust_indices_per_subaddr;
  std::size_t num_nondust_outputs = 0;
  std::size_t num_dust_outputs = 0;
  // Keeps one entry per subaddress: a linear search finds it, or a new one is added at the end.
  // The iterator is taken again from emplace because growth may move the vector's elements.
  const auto append_to = [](per_subaddr_lists &lists, std::uint32_t index_minor, std::size_t i) {
    auto found = std::find_if(lists.begin(), lists.end(),
                              [index_minor](const auto &entry) { return entry.first == index_minor; });
    if (found == lists.end())
      found = lists.emplace(lists.end(), index_minor, std::vector<std::size_t>{});
    found->second.push_back(i);
  };
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    // An output for which is_vorn_mana_output holds is exempt from this threshold only. It still
    // has to pass the state, ownership and amount-range tests below.
    if (m_ignore_fractional_outputs && td.amount() < fractional_threshold &&
        !is_vorn_mana_output(td.m_tx, td.m_internal_output_index))
    {
      MLOG_DEBUG(category, "Ignoring output " << i << " of amount " << cryptonote::print_money(td.amount())
                                              << " which is below fractional threshold "
                                              << cryptonote::print_money(fractional_threshold));
      continue;
    }
    // Drops outputs that are spent, frozen, still locked, lacking a full key image, or outside the
    // chosen account and subaddresses. RingCT outputs are dropped too when the transaction itself
    // is not RingCT.
    if (td.m_spent || td.m_frozen || td.m_key_image_partial || (!use_rct && td.is_rct()) ||
        !is_transfer_unlocked(td.m_tx.unlock_time, td.m_block_height) ||
        td.m_subaddr_index.major != subaddr_account || subaddr_indices.count(td.m_subaddr_index.minor) == 0)
      continue;
    // Both bounds are inclusive: an amount equal to either limit is kept.
    if (td.amount() > m_ignore_outputs_above || td.amount() < m_ignore_outputs_below)
    {
      MLOG_DEBUG(category, "Ignoring output " << i << " of amount " << cryptonote::print_money(td.amount())
                                              << " which is outside prescribed range ["
                                              << cryptonote::print_money(m_ignore_outputs_below) << ", "
                                              << cryptonote::print_money(m_ignore_outputs_above) << "]");
      continue;
    }
    // RingCT outputs count as non-dust whatever their amount. Others must be a single digit
    // followed by zeros: 5000 goes to the transfers list, 5300 to the dust list.
    if (td.is_rct() || cryptonote::is_valid_decomposed_amount(td.amount()))
    {
      append_to(unused_transfers_indices_per_subaddr, td.m_subaddr_index.minor, i);
      ++num_nondust_outputs;
    }
    else
    {
      append_to(unused_dust_indices_per_subaddr, td.m_subaddr_index.minor, i);
      ++num_dust_outputs;
    }
  }

  // The subaddress with the most unlocked money is spent first.
  const auto unlocked_of = [&](std::uint32_t index_minor) -> std::uint64_t {
    const auto found = unlocked_balance_per_subaddr.find(index_minor);
    return found == unlocked_balance_per_subaddr.end() ? 0 : std::get<0>(found->second);
  };
  // The comparison must stay strict, as std::sort requires. Subaddresses with equal unlocked money
  // may come out in either order.
  const auto by_unlocked = [&](const auto &x, const auto &y) { return unlocked_of(x.first) > unlocked_of(y.first); };
  std::sort(unused_transfers_indices_per_subaddr.begin(), unused_transfers_indices_per_subaddr.end(), by_unlocked);
  std::sort(unused_dust_indices_per_subaddr.begin(), unused_dust_indices_per_subaddr.end(), by_unlocked);
  MLOG_DEBUG(category, "Starting with " << num_nondust_outputs << " non-dust outputs and " << num_dust_outputs
                                        << " dust outputs");
  // Nothing survived the filters, so the caller gets an empty result rather than an exception.
  if (unused_transfers_indices_per_subaddr.empty() && unused_dust_indices_per_subaddr.empty())
    return {};
  // Placeholder entries keep front() valid when only one of the two kinds of output exists.
  if (unused_transfers_indices_per_subaddr.empty())
    unused_transfers_indices_per_subaddr.emplace_back(0, std::vector<std::size_t>{});
  if (unused_dust_indices_per_subaddr.empty())
    unused_dust_indices_per_subaddr.emplace_back(0, std::vector<std::size_t>{});
  std::vector<std::size_t> *unused_transfers_indices = &unused_transfers_indices_per_subaddr.front().second;
  std::vector<std::size_t> *unused_dust_indices = &unused_dust_indices_per_subaddr.front().second;

  std::vector<TX> txes(1);
  std::uint64_t needed_fee = 0;
  // Money the current transaction could put towards its fee. A trial build sets it from the
  // result, and in adding_fee mode each new input adds its whole amount.
  std::uint64_t available_for_fee = 0;
  // Number of payments the current transaction has paid in full, which is also the slot of the one
  // now being paid. It returns to 0 with each new transaction.
  std::uint32_t original_output_index = 0;
  // While set, new inputs go entirely to the fee and no further payment is assigned. It is raised
  // when a trial falls short and lowered when one is saved.
  bool adding_fee = false;

  // Preferred inputs: one or two RingCT outputs that cover everything alone.
  std::vector<std::size_t> preferred_inputs;
  MLOG_DEBUG(category, "checking preferred");
  if (use_rct)
  {
    // Estimated for two inputs and two outputs, the largest input count this shortcut is meant
    // for. The pick must cover the payments plus this fee, unless payees bear the fee.
    const std::uint64_t estimated_fee = run.estimate_fee(2, 2);
    preferred_inputs = pick_preferred_rct_inputs(saturating_add(needed_money, subtracting ? 0 : estimated_fee),
                                                 subaddr_account, subaddr_indices);
  }
  if (!preferred_inputs.empty())
  {
    if (el::log_site_allowed(el::Level::Info, category))
    {
      std::ostringstream s;
      for (const std::size_t i : preferred_inputs)
        s << i << " (" << cryptonote::print_money(m_transfers[i].amount()) << ") ";
      MLOG_INFO(category, "Found preferred rct inputs for rct tx: " << s.str());
    }
    const std::uint32_t index_minor = m_transfers[preferred_inputs.front()].m_subaddr_index.minor;
    // Moves the preferred inputs' subaddress to the front of both lists. The loop removes a used
    // index from the front lists only, so an input left in a later list could be picked again, and
    // any further inputs should come from the same subaddress. The search starts at 1 because an
    // entry already in front needs no move.
    for (per_subaddr_lists *lists : {&unused_transfers_indices_per_subaddr, &unused_dust_indices_per_subaddr})
      for (std::size_t n = 1; n < lists->size(); ++n)
        if ((*lists)[n].first == index_minor)
        {
          std::swap((*lists)[0], (*lists)[n]);
          break;
        }
    unused_transfers_indices = &unused_transfers_indices_per_subaddr.front().second;
    unused_dust_indices = &unused_dust_indices_per_subaddr.front().second;
  }
  MLOG_DEBUG(category, "done checking preferred");
  // Has to precede the loop, since the builds made in there are trials. The real ones wait for
  // final_builds.
  run.start_trials();

  // Takes the payments over from dsts and numbers them first. The untouched copy made at the start
  // is what hand_over receives.
  std::vector<owed_destination> owed;
  owed.reserve(dsts.size());
  for (std::size_t i = 0; i < dsts.size(); ++i)
    owed.push_back({std::move(dsts[i]), static_cast<std::uint32_t>(i)});
  dsts.clear();

  // Ring members shared by successive builds over the same inputs. They are emptied whenever an
  // input is added.
  std::vector<std::vector<ring_member_entry>> outs;
  const auto something_to_pay = [&] { return !owed.empty() && owed.front().de.amount > 0; };

  // When the destination being paid was only partly paid by tx, part of that
  // payment goes back to it (a later transaction pays it) and to tx's fee.
  const auto try_carving_from_partial_payment = [&](TX &tx, pending_tx &trial_ptx, std::uint64_t fee,
                                                    std::uint64_t available) {
    // Slots below original_output_index are fully paid, so a partial payment exists only if
    // tx.dsts is longer than that. With two payments complete, a size of 2 means nothing to carve
    // from, and a size of 3 means the third is partial.
    if (fee <= available || !something_to_pay() || original_output_index >= tx.dsts.size())
      return available;
    MLOG_DEBUG(category, "Attempting to carve tx fee " << cryptonote::print_money(fee)
                                                       << " from partial payment (first pass)");
    cryptonote::tx_destination_entry &paying = owed.front().de;
    const auto i = std::find_if(tx.dsts.begin(), tx.dsts.end(), [&](const cryptonote::tx_destination_entry &d) {
      // Matches on the raw bytes of the address and takes the first entry that has it.
      return !memcmp(&d.addr, &paying.addr, sizeof(d.addr));
    });
    THROW_WALLET_EXCEPTION_IF(i == tx.dsts.end(), error::wallet_internal_error, "paid address not found in outputs");
    // The amount must exceed the fee strictly, or the payee would be left with an output of zero.
    if (i->amount <= fee)
      return available;
    const std::uint64_t new_amount = i->amount - fee;
    MLOG_DEBUG(category, "Adjusting amount paid to "
                             << cryptonote::get_account_address_as_str(m_nettype, i->is_subaddress, i->addr)
                             << " from " << cryptonote::print_money(i->amount) << " to "
                             << cryptonote::print_money(new_amount) << " to accommodate "
                             << cryptonote::print_money(fee) << " fee");
    // What is taken from the output is owed again, so paid plus owed stays constant. With 10 paid,
    // 5 still owed and a fee of 2, the output drops to 8 and the debt rises to 7. Changing one
    // side without the other would underpay or overpay the recipient.
    paying.amount += fee;
    i->amount = new_amount;
    trial_ptx.fee = fee;
    return fee;
  };

  // Tries to build the current transaction and ends in one of two ways. Either the trial is saved,
  // or adding_fee is set and the main loop brings in more inputs. In the second case needed_fee
  // and available_for_fee keep their values, as the loop compares them to decide when to try
  // again.
  const auto try_tx_now = [&](TX &tx) {
    cryptonote::transaction test_tx;
    pending_tx test_ptx;

    // A first estimate from the counts of inputs and outputs, needed because the real weight is
    // known only after a build.
    needed_fee =
        run.estimate_fee(tx.selected_transfers.size(), get_num_outputs(tx.dsts, m_transfers, tx.selected_transfers));
    available_for_fee = try_carving_from_partial_payment(tx, test_ptx, needed_fee, available_for_fee);

    std::uint64_t inputs = 0;
    for (const std::size_t idx : tx.selected_transfers)
      inputs = saturating_add(inputs, m_transfers[idx].amount());
    // When payees bear the fee it is already inside their amounts. Otherwise it comes on top:
    // inputs of 10 against payments of 9 and a fee of 2 give 10 < 11, so no build is attempted.
    std::uint64_t outputs = subtracting ? 0 : needed_fee;
    for (const cryptonote::tx_destination_entry &d : tx.dsts)
      outputs = saturating_add(outputs, d.amount);
    if (inputs < outputs)
    {
      MLOG_DEBUG(category, "We don't have enough for the basic fee, switching to adding_fee");
      adding_fee = true;
      return;
    }

    MLOG_DEBUG(category, "Trying to create a tx now, with " << tx.dsts.size() << " outputs and "
                                                            << tx.selected_transfers.size() << " inputs");
    std::size_t blob_size = run.build(tx, needed_fee, outs, test_tx, test_ptx);
    // The estimate is replaced by the fee that follows from the size of what was actually built.
    needed_fee = run.fee_of_built(test_ptx.tx, blob_size);

    // Normally the change can shrink to pay a higher fee. A fee of 3 with change of 5 and no dust
    // makes 8 available.
    std::uint64_t freeable = test_ptx.change_dts.amount;
    if (std::find(tx.dsts_are_fee_subtractable.begin(), tx.dsts_are_fee_subtractable.end(), true) !=
        tx.dsts_are_fee_subtractable.end())
    {
      // With fee-bearing payees, their amounts take the place of the change as the source. The
      // flags run parallel to tx.dsts, so both must have the same length and order.
      freeable = 0;
      for (std::size_t n = 0; n < tx.dsts.size(); ++n)
        if (tx.dsts_are_fee_subtractable[n])
          freeable = saturating_add(freeable, tx.dsts[n].amount);
    }
    // Dust already folded into the fee is part of test_ptx.fee and must not be counted twice.
    available_for_fee = saturating_add(saturating_add(test_ptx.fee, freeable), test_ptx.dust_added_to_fee ? 0 : test_ptx.dust);
    MLOG_DEBUG(category, "Made a " << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                   << cryptonote::print_money(available_for_fee) << " available for fee ("
                                   << cryptonote::print_money(needed_fee) << " needed)");

    // A second chance now that the real fee is known: it may be higher than the estimate that the
    // first carving was based on.
    available_for_fee = try_carving_from_partial_payment(tx, test_ptx, needed_fee, available_for_fee);
    if (needed_fee > available_for_fee)
    {
      MLOG_DEBUG(category, "We could not make a tx, switching to fee accumulation");
      adding_fee = true;
      return;
    }

    MLOG_DEBUG(category, "We made a tx, adjusting fee and saving it, we need "
                             << cryptonote::print_money(needed_fee) << " and we have "
                             << cryptonote::print_money(test_ptx.fee));
    // Uses tx.dsts as the carving left them. The size it returns replaces the one from the trial,
    // so that save receives the figure for the transaction it stores.
    blob_size = run.raise_fee(tx, needed_fee, outs, test_tx, test_ptx, {}, "Made an attempt at a  final ");
    run.save(tx, std::move(test_tx), std::move(test_ptx), blob_size, outs);
    adding_fee = false;
    // Must stay the last step: emplace_back may move the elements of txes, after which the tx
    // reference is dead here and in the main loop. With nothing owed, the saved transaction stays
    // at the back, where a later round may give it a second input and save it again.
    if (!owed.empty())
    {
      MLOG_DEBUG(category, "We have more to pay, starting another tx");
      txes.emplace_back();
      original_output_index = 0;
    }
  };

  std::uint64_t min_output_value = m_min_output_value;
  std::uint32_t min_output_count = m_min_output_count;
  // The defaults apply only if both settings are zero. If just one is set, the other stays at 0
  // and is used that way.
  if (min_output_value == 0 && min_output_count == 0)
  {
    min_output_value = default_min_output_value;
    min_output_count = default_min_output_count;
  }

  // Four reasons to go on: a payment is owed, the fee is short, a preferred input is unused, or a
  // one-input transaction could take a second. The last can hold after everything is paid and
  // saved, so leaving the loop at that point loses nothing.
  while (something_to_pay() || adding_fee || !preferred_inputs.empty() ||
         should_pick_a_second_output(use_rct, txes.back().selected_transfers.size(), *unused_transfers_indices,
                                     *unused_dust_indices))
  {
    TX &tx = txes.back();

    if (el::log_site_allowed(el::Level::Debug, category))
    {
      MLOG_DEBUG(category, "Start of loop with " << unused_transfers_indices->size() << " "
                                                 << unused_dust_indices->size() << ", tx.dsts.size() "
                                                 << tx.dsts.size());
      MLOG_DEBUG(category, "unused_transfers_indices: " << joined(*unused_transfers_indices));
      MLOG_DEBUG(category, "unused_dust_indices: " << joined(*unused_dust_indices));
      MLOG_DEBUG(category, "dsts size " << owed.size() << ", first "
                                        << (owed.empty() ? std::string("-")
                                                         : cryptonote::print_money(owed.front().de.amount)));
      MLOG_DEBUG(category, "adding_fee " << adding_fee << ", use_rct " << use_rct);
    }

    // Reached with a payment or fee outstanding, because the optional second input requires an
    // unused output. Empty front lists have by then been replaced by those of the next subaddress,
    // if there was one.
    if (unused_dust_indices->empty() && unused_transfers_indices->empty())
    {
      MLOG_DEBUG(category, "No more outputs to choose from");
      THROW_WALLET_EXCEPTION_IF(1, error::tx_not_possible, unlocked_balance(subaddr_account, false), needed_money,
                                run.accumulated_fee + needed_fee);
    }

    std::size_t idx;
    if (!preferred_inputs.empty())
    {
      idx = preferred_inputs.back();
      preferred_inputs.pop_back();
      // The index may sit in either list, so both are searched. Leaving it there would allow the
      // same output to be selected twice.
      pop_if_present(*unused_transfers_indices, idx);
      pop_if_present(*unused_dust_indices, idx);
    }
    else if (!something_to_pay() && !adding_fee)
    {
      // An optional second input, only when it costs the privacy of neither.
      std::vector<std::size_t> candidates = get_only_rct(*unused_dust_indices, *unused_transfers_indices);
      // Pops from a copy, so a candidate turned down below remains in the real lists. The loop
      // condition ensures that the copy is not empty and that the transaction already has its
      // first input.
      idx = pop_best_value_from(m_transfers, candidates, tx.selected_transfers, true);
      if (m_transfers[idx].amount() >= min_output_value)
      {
        const std::size_t large = std::count_if(
            unused_transfers_indices->begin(), unused_transfers_indices->end(),
            [&](std::size_t i) { return m_transfers[i].amount() >= min_output_value; });
        // With the default settings, a candidate of 300000000 is turned down if only four outputs
        // of at least 200000000 are left in the transfers list, and passes with five. The
        // candidate itself is part of that count when it comes from this list.
        if (large < min_output_count)
        {
          MLOG_DEBUG(category, "Second output was not strictly needed, and we're running out of outputs above "
                                   << cryptonote::print_money(min_output_value) << ", not adding");
          break;
        }
      }
      const float relatedness = get_output_relatedness(m_transfers[idx], m_transfers[tx.selected_transfers.front()]);
      // Any measurable link to the first input is enough to refuse. The break keeps the
      // transaction as it was last saved.
      if (relatedness > 0.0f)
      {
        MLOG_DEBUG(category, "Second output was not strictly needed, and relatedness " << relatedness
                                                                                       << ", not adding");
        break;
      }
      // Only now is the candidate accepted, so only now does it leave the lists that later rounds
      // pick from.
      pop_if_present(*unused_transfers_indices, idx);
      pop_if_present(*unused_dust_indices, idx);
    }
    else
      idx = pop_best_value_from(m_transfers,
                                unused_transfers_indices->empty() ? *unused_dust_indices : *unused_transfers_indices,
                                tx.selected_transfers, false);

    const transfer_details &td = m_transfers[idx];
    if (el::log_site_allowed(el::Level::Debug, category))
    {
      std::ostringstream ki;
      hoxa::to_hex::formatted(ki, hoxa::as_byte_span(td.m_key_image));
      MLOG_DEBUG(category, "Picking output " << idx << ", amount " << cryptonote::print_money(td.amount()) << ", ki "
                                            << ki.str());
    }
    tx.selected_transfers.push_back(idx);
    std::uint64_t available_amount = td.amount();
    // The ring members were gathered for the former set of inputs and no longer match it.
    outs.clear();
    bool out_slots_exhausted = false;

    if (adding_fee)
    {
      MLOG_DEBUG(category, "We need more fee, adding it to fee");
      // The whole amount goes to the fee, and whatever the fee does not use is left for the
      // change.
      available_for_fee = saturating_add(available_for_fee, available_amount);
    }
    else
    {
      // An input of 10 against debts of 4, 5 and 3 pays the first two, leaving 1. The step after
      // this loop puts that 1 towards the third, which still owes 2. The extra output in the
      // weight estimate makes room for the change.
      while (!owed.empty() && owed.front().de.amount <= available_amount &&
             run.weight_of(tx.selected_transfers.size(), tx.dsts.size() + 1) < tx_weight_target)
      {
        cryptonote::tx_destination_entry &de = owed.front().de;
        MLOG_DEBUG(category, "We can fully pay "
                                 << cryptonote::get_account_address_as_str(m_nettype, de.is_subaddress, de.addr)
                                 << " for " << cryptonote::print_money(de.amount));
        const bool subtractable = subtract_fee_from_outputs.count(owed.front().position) != 0;
        // A refusal leaves the payment owed in full, to be met by the next transaction. The rest
        // of this input's amount is not assigned to a payee.
        if (!tx.add(de, de.amount, original_output_index, m_merge_destinations, max_dsts_per_tx, subtractable))
        {
          MLOG_DEBUG(category, "Didn't pay: ran out of output slots");
          out_slots_exhausted = true;
          break;
        }
        available_amount -= de.amount;
        de.amount = 0;
        // After this the reference de must not be used, since its entry has left the list.
        pop_index(owed, 0);
        ++original_output_index;
      }

      // The weight is checked again because the payments just added may have brought the
      // transaction up to its target.
      if (!out_slots_exhausted && available_amount > 0 && !owed.empty() &&
          run.weight_of(tx.selected_transfers.size(), tx.dsts.size() + 1) < tx_weight_target)
      {
        cryptonote::tx_destination_entry &de = owed.front().de;
        MLOG_DEBUG(category, "We can partially pay "
                                 << cryptonote::get_account_address_as_str(m_nettype, de.is_subaddress, de.addr)
                                 << " for " << cryptonote::print_money(available_amount) << "/"
                                 << cryptonote::print_money(de.amount));
        const bool subtractable = subtract_fee_from_outputs.count(owed.front().position) != 0;
        // The debt shrinks only if the output was really added. original_output_index stays put,
        // so the next input continues the same payment in the same slot.
        if (tx.add(de, available_amount, original_output_index, m_merge_destinations, max_dsts_per_tx,
                   subtractable))
          de.amount -= available_amount;
        else
        {
          MLOG_DEBUG(category, "Didn't pay: ran out of output slots");
          out_slots_exhausted = true;
        }
      }
    }

    MLOG_DEBUG(category, "Considering whether to create a tx now, " << tx.selected_transfers.size()
                                                                    << " inputs, tx limit "
                                                                    << upper_transaction_weight_limit);
    bool try_tx = false;
    if (out_slots_exhausted)
    {
      MLOG_DEBUG(category, "Transaction is full, will create it and start a new tx");
      try_tx = true;
    }
    else if (!preferred_inputs.empty())
      try_tx = false;
    else if (adding_fee)
      try_tx = available_for_fee >= needed_fee;
    else
    {
      const std::uint64_t estimated_weight = run.weight_of(tx.selected_transfers.size(), tx.dsts.size() + 1);
      try_tx = owed.empty() || estimated_weight >= tx_weight_target;
      // Being at the target with no payment placed means the inputs alone fill the transaction,
      // and adding more could not help.
      THROW_WALLET_EXCEPTION_IF(try_tx && tx.dsts.empty(), error::tx_too_big, estimated_weight,
                                upper_transaction_weight_limit);
    }

    if (try_tx)
      try_tx_now(tx);

    // One subaddress is spent before the next is touched.
    if (something_to_pay() || adding_fee)
    {
      // The last entry is kept even when empty, because front() is read right after. Erasing
      // shifts the entries, so both pointers have to be taken again.
      if (unused_transfers_indices->empty() && unused_transfers_indices_per_subaddr.size() > 1)
        unused_transfers_indices_per_subaddr.erase(unused_transfers_indices_per_subaddr.begin());
      if (unused_dust_indices->empty() && unused_dust_indices_per_subaddr.size() > 1)
        unused_dust_indices_per_subaddr.erase(unused_dust_indices_per_subaddr.begin());
      unused_transfers_indices = &unused_transfers_indices_per_subaddr.front().second;
      unused_dust_indices = &unused_dust_indices_per_subaddr.front().second;
    }
  }

  // Runs after the loop, when the inputs, payments and fees of each entry in txes are settled.
  run.final_builds(txes);
  return run.hand_over(txes, original_dsts, subtract_fee_from_outputs);
}
} // namespace tools
