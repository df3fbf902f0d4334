// The transaction accumulator of transfer planning.
#include "wallet/spend/tx_accumulator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wallet/wallet_errors.h"

namespace tools
{
// Adds an amount to a destination, opening a slot when there is none yet. With merging, payments
// to one address share a slot; without it, repeated addresses keep their own.
bool TX::add(const cryptonote::tx_destination_entry &de, std::uint64_t amount, std::uint32_t original_output_index,
             bool merge_destinations, std::size_t max_dsts, bool subtractable)
{
  if (merge_destinations)
  {
    auto i = std::find_if(dsts.begin(), dsts.end(), [&](const cryptonote::tx_destination_entry &d) {
      return !memcmp(&d.addr, &de.addr, sizeof(de.addr));
    });
    if (i == dsts.end())
    {
      if (dsts.size() >= max_dsts)
        return false;
      dsts.push_back(de);
      // The new slot starts at zero because the amount is added below for old and new slots alike;
      // the amount inside de is not used.
      dsts.back().amount = 0;
      // Has to grow together with dsts, as get_adjusted_dsts reads both by one index. Later
      // additions to the slot leave its flag alone.
      dsts_are_fee_subtractable.push_back(subtractable);
      i = dsts.end() - 1;
    }
    i->amount += amount;
    return true;
  }

  // Slots have to be opened in order: with two present, 0 and 1 add to them, 2 opens a new one and
  // 3 throws.
  THROW_WALLET_EXCEPTION_IF(original_output_index > dsts.size(), error::wallet_internal_error,
                            "original_output_index too large: " + std::to_string(original_output_index) + " > " +
                                std::to_string(dsts.size()));
  if (original_output_index == dsts.size())
  {
    if (dsts.size() >= max_dsts)
      return false;
    dsts.push_back(de);
    dsts.back().amount = 0;
    dsts_are_fee_subtractable.push_back(subtractable);
  }
  THROW_WALLET_EXCEPTION_IF(memcmp(&dsts[original_output_index].addr, &de.addr, sizeof(de.addr)),
                            error::wallet_internal_error, "Mismatched destination address");
  dsts[original_output_index].amount += amount;
  return true;
}

std::vector<cryptonote::tx_destination_entry> TX::get_adjusted_dsts(std::uint64_t needed_fee) const
{
  std::uint64_t dest_total = 0;
  std::uint64_t subtractable_dest_total = 0;
  std::vector<std::size_t> subtractable_indices;
  for (std::size_t i = 0; i < dsts.size(); ++i)
  {
    dest_total += dsts[i].amount;
    if (dsts_are_fee_subtractable[i])
    {
      subtractable_dest_total += dsts[i].amount;
      subtractable_indices.push_back(i);
    }
  }
  // Without fee-paying entries the amounts go back unchanged, and the fee has to be met from
  // elsewhere.
  if (subtractable_indices.empty())
    return dsts;

  THROW_WALLET_EXCEPTION_IF(subtractable_dest_total < needed_fee, error::tx_not_possible, subtractable_dest_total,
                            dest_total, needed_fee);

  std::vector<cryptonote::tx_destination_entry> adjusted = dsts;
  std::uint64_t remaining = needed_fee;
  std::uint64_t amount_to_subtract = 0;
  std::size_t k = 0;
  // A fee of 11 over three payees takes 3 from each in the first round. The remaining 2 divide to
  // a share of 0, raised to 1, so the first two pay one more: 4, 4 and 3 in all.
  while (remaining > 0)
  {
    // The share is fixed for a whole round, so a round never takes more than remains.
    if (k == 0)
      amount_to_subtract = std::max<std::uint64_t>(1, remaining / subtractable_indices.size());
    cryptonote::tx_destination_entry &d = adjusted[subtractable_indices[k]];
    // Equality is refused as well, so no payee is left with an amount of zero.
    THROW_WALLET_EXCEPTION_IF(d.amount <= amount_to_subtract, error::zero_amount);
    d.amount -= amount_to_subtract;
    remaining -= amount_to_subtract;
    k = (k + 1) % subtractable_indices.size();
  }
  return adjusted;
}

// The order of the two steps matters: a single payee with change already has two outputs, and one
// without change gets a dummy to reach two.
std::size_t get_num_outputs(const std::vector<cryptonote::tx_destination_entry> &dsts,
                            const std::vector<wallet2::transfer_details> &transfers,
                            const std::vector<std::size_t> &selected_transfers)
{
  std::size_t outputs = dsts.size();
  std::uint64_t needed = 0;
  for (const cryptonote::tx_destination_entry &d : dsts)
    needed += d.amount;
  std::uint64_t found = 0;
  for (const std::size_t i : selected_transfers)
    found += transfers[i].amount();
  if (found != needed)
    ++outputs; // change
  if (outputs < 2)
    ++outputs; // dummy
  return outputs;
}
} // namespace tools
