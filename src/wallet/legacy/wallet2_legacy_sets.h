// Readers of signing sets, exports and reserve proofs written as portable
// Boost archives by older versions. Each throws when the body is not one.
#pragma once

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "wallet/wallet2_types.h"

namespace tools
{
using legacy_output_export = std::tuple<std::uint64_t, std::uint64_t, std::vector<wallet2_records::transfer_details>>;

void load_legacy_unsigned_tx_set(const std::string &body, wallet2_records::unsigned_tx_set &out);
void load_legacy_signed_tx_set(const std::string &body, wallet2_records::signed_tx_set &out);
void load_legacy_multisig_tx_set(const std::string &body, wallet2_records::multisig_tx_set &out);
void load_legacy_multisig_infos(const std::string &body, std::vector<wallet2_records::multisig_info> &out);
void load_legacy_output_export(const std::string &body, legacy_output_export &out);
void load_legacy_reserve_proof(const std::string &body, std::vector<wallet2_records::reserve_proof_entry> &entries,
                               std::unordered_map<crypto::public_key, crypto::signature> &signatures);
} // namespace tools
