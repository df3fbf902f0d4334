// Transfer creation stands in through a link-time wrap: one candidate built
// as that call's contract says (the one destination, ring 16, the given
// extra, inputs of the given account, change as recorded, the quoted fee),
// with rings the test takes from its chain.
#include <stdexcept>

#include "staking_fixture.h"

namespace deposit_seam
{
// Picks the branch the wrapper takes: real hands over to the wallet's own creation, sources
// returns a hollow candidate, and build and split sign a real one.
mode current = mode::build;
std::size_t fake_sources = 0;
// Selection goes on past the amount until this many outputs are taken, which lets a test fix the
// number of inputs.
std::size_t min_inputs = 1;
// Real mode and calls that later throw leave an entry too, so an empty list proves that the wallet
// never asked for a candidate.
std::vector<call> calls;
crypto::secret_key candidate_key;
// Maps a global output index to the ring for that output. Build and split need it set first,
// because calling an empty std::function throws.
std::function<std::vector<tools::wallet2::ring_member_entry>(std::uint64_t)> ring_for;

void reset()
{
  current = mode::build;
  fake_sources = 0;
  min_inputs = 1;
  calls.clear();
  ring_for = nullptr;
}
} // namespace deposit_seam

using ptx_list = std::vector<tools::wallet2::pending_tx>;

// The linker's wrap option sends references to the mangled name to the __wrap_ symbol and keeps
// the original under __real_. The member function is declared here as a free one with the wallet
// pointer first, in the place of this. The mangled name spells out the parameter types, so a
// changed signature must be followed in both strings and in all the parameter lists.
ptx_list real_create_transactions_2(tools::wallet2 *w, std::vector<cryptonote::tx_destination_entry> dsts,
                                    std::size_t fake_outputs_count, std::uint32_t priority,
                                    const std::vector<std::uint8_t> &extra, std::uint32_t subaddr_account,
                                    std::set<std::uint32_t> subaddr_indices,
                                    const tools::unique_index_container &subtract_fee_from_outputs)
    asm("__real__ZN5tools7wallet221create_transactions_2ESt6vectorIN10cryptonote20tx_destination_entryESaIS3_EEmjRKS1_"
        "IhSaIhEEjSt3setIjSt4lessIjESaIjEERKSE_");

// Declared apart from its definition because the compiler takes an asm label on a declaration
// only.
ptx_list wrapped_create_transactions_2(tools::wallet2 *w, std::vector<cryptonote::tx_destination_entry> dsts,
                                       std::size_t fake_outputs_count, std::uint32_t priority,
                                       const std::vector<std::uint8_t> &extra, std::uint32_t subaddr_account,
                                       std::set<std::uint32_t> subaddr_indices,
                                       const tools::unique_index_container &subtract_fee_from_outputs)
    asm("__wrap__ZN5tools7wallet221create_transactions_2ESt6vectorIN10cryptonote20tx_destination_entryESaIS3_EEmjRKS1_"
        "IhSaIhEEjSt3setIjSt4lessIjESaIjEERKSE_");

ptx_list wrapped_create_transactions_2(tools::wallet2 *w, std::vector<cryptonote::tx_destination_entry> dsts,
                                       std::size_t fake_outputs_count, std::uint32_t priority,
                                       const std::vector<std::uint8_t> &extra, std::uint32_t subaddr_account,
                                       std::set<std::uint32_t> subaddr_indices,
                                       const tools::unique_index_container &subtract_fee_from_outputs)
{
  // Recorded before the mode is looked at, and before dsts is moved from below.
  deposit_seam::calls.push_back(
      {dsts.size(), fake_outputs_count, extra, subaddr_account, dsts.empty() ? 0 : dsts[0].amount});
  if (deposit_seam::current == deposit_seam::mode::real)
    return real_create_transactions_2(w, std::move(dsts), fake_outputs_count, priority, extra, subaddr_account,
                                      std::move(subaddr_indices), subtract_fee_from_outputs);
  if (deposit_seam::current == deposit_seam::mode::sources)
  {
    // Only the number of sources is filled in, which is enough for a caller that refuses the
    // candidate by its input count.
    tools::wallet2::pending_tx p;
    p.construction_data.sources.resize(deposit_seam::fake_sources);
    return {p};
  }
  const std::uint64_t base_fee = w->get_base_fee(priority);
  const std::uint64_t mask = w->get_fee_quantization_mask();
  std::vector<std::size_t> selected;
  std::uint64_t found = 0, fee = 0;
  for (std::size_t i = 0; i < w->m_transfers.size(); ++i)
  {
    const tools::wallet2::transfer_details &td = w->m_transfers[i];
    if (td.m_spent || !td.is_rct() || td.m_subaddr_index.major != subaddr_account)
      continue;
    selected.push_back(i);
    found += td.amount();
    // Every added input raises the weight, so the fee is estimated again before the test for
    // enough funds. The two outputs are the destination and the change.
    fee = tools::wallet2::estimate_fee(true, true, static_cast<int>(selected.size()),
                                       static_cast<int>(fake_outputs_count), 2, extra.size(), false, true, true, true,
                                       base_fee, mask);
    if (found >= dsts.at(0).amount + fee && selected.size() >= deposit_seam::min_inputs)
      break;
  }
  if (found < dsts.at(0).amount + fee)
    throw std::runtime_error("the test wallet cannot fund this deposit");
  std::vector<std::vector<tools::wallet2::ring_member_entry>> outs;
  for (const std::size_t i : selected)
    outs.push_back(deposit_seam::ring_for(w->m_transfers[i].m_global_output_index));
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  tools::wallet2::pending_tx ptx;
  w->transfer_selected_rct(dsts, selected, fake_outputs_count, outs, checked, fee, extra, tx, ptx,
                           {rct::RangeProofType::padded_bulletproof, 4}, true);
  deposit_seam::candidate_key = ptx.tx_key;
  // The same candidate twice looks like a deposit that needs two transactions.
  if (deposit_seam::current == deposit_seam::mode::split)
    return {ptx, ptx};
  return {ptx};
}
