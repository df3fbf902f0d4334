// One transaction under construction while a transfer is planned: its
// inputs, the destinations it pays (and which of them share the fee), and
// its last successful build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "wallet/wallet2.h"

namespace tools
{
struct TX
{
  std::vector<std::size_t> selected_transfers;
  std::vector<cryptonote::tx_destination_entry> dsts;
  // One flag per entry of dsts: that destination pays part of the fee.
  std::vector<bool> dsts_are_fee_subtractable;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  std::size_t weight = 0;
  std::uint64_t needed_fee = 0;
  std::vector<std::vector<wallet2::ring_member_entry>> outs;

  // False, with nothing changed, when the destination needs a slot and
  // max_dsts are taken. Merging finds the destination by address;
  // otherwise original_output_index is its place in dsts.
  bool add(const cryptonote::tx_destination_entry &de, std::uint64_t amount, std::uint32_t original_output_index,
           bool merge_destinations, std::size_t max_dsts, bool subtractable);
  // dsts with needed_fee taken out of the fee-paying entries in equal
  // shares, the rounding remainder one unit at a time from the first.
  std::vector<cryptonote::tx_destination_entry> get_adjusted_dsts(std::uint64_t needed_fee) const;
};

// Outputs the transaction will have: the destinations, a change output when
// the inputs do not match them exactly, and at least two.
std::size_t get_num_outputs(const std::vector<cryptonote::tx_destination_entry> &dsts,
                            const std::vector<wallet2::transfer_details> &transfers,
                            const std::vector<std::size_t> &selected_transfers);
} // namespace tools
