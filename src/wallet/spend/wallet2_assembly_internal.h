// Steps both transaction builders share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace assembly
{
// Fee plus every amount; throws on a zero amount or an overflow.
std::uint64_t needed_money(const std::vector<cryptonote::tx_destination_entry> &dsts, std::uint64_t fee,
                           cryptonote::network_type nettype);
// The sum of the selected outputs, which must cover needed; all_rct tells
// whether every one of them is a RingCT output.
std::uint64_t found_money(const std::vector<wallet2::transfer_details> &transfers,
                          const std::vector<std::size_t> &selected_transfers, std::uint64_t needed,
                          std::uint64_t fee, bool &all_rct);
// The account all selected outputs belong to.
std::uint32_t spending_account(const std::vector<wallet2::transfer_details> &transfers,
                               const std::vector<std::size_t> &selected_transfers);
// The sources of the selected outputs in their order; masks only for RingCT.
std::vector<cryptonote::tx_source_entry>
make_sources(const std::vector<wallet2::transfer_details> &transfers, const std::vector<std::size_t> &selected_transfers,
             const std::vector<std::vector<wallet2::ring_member_entry>> &outs, std::size_t fake_outputs_count, bool rct,
             bool multisig);
// Each input's key image in angle brackets followed by a blank; throws on an
// input that is not a key input.
std::string key_images_text(const cryptonote::transaction &tx);
std::set<std::uint32_t> minor_indices(const std::vector<wallet2::transfer_details> &transfers,
                                      const std::vector<std::size_t> &selected_transfers);
} // namespace assembly
} // namespace tools
