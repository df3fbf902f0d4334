// Transaction and block blobs and hashes, output ownership, key images,
// weights, fees and shape checks.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_basic/tx_extra.h"

namespace cryptonote
{
// Nothing here ties the two halves together; whoever fills the struct must keep sec and pub
// matching.
struct keypair
{
  crypto::public_key pub;
  crypto::secret_key sec;
};

// Result of is_out_to_acc_precomp. It is wrapped in an optional because index 0/0 is a real
// address and could not double as "not found".
struct subaddress_receive_info
{
  subaddress_index index;
  // Together with index, this has the types generate_key_image_helper_precomp takes as its
  // derivation and received index.
  crypto::key_derivation derivation;
};

// The transaction pair also counts prunable hash requests. Each counter is atomic by itself, but a
// pair is not read as one snapshot.
extern std::atomic<uint64_t> tx_hashes_calculated_count;
extern std::atomic<uint64_t> tx_hashes_cached_count;
extern std::atomic<uint64_t> block_hashes_calculated_count;
extern std::atomic<uint64_t> block_hashes_cached_count;

// Blobs and hashes of transactions.
bool tx_to_blob(const transaction &tx, blobdata &blob);
blobdata tx_to_blob(const transaction &tx);
// The same bytes give the same hash through either argument type.
void get_blob_hash(const blobdata_ref &blob, crypto::hash &res);
crypto::hash get_blob_hash(const blobdata_ref &blob);
void get_blob_hash(const blobdata &blob, crypto::hash &res);
crypto::hash get_blob_hash(const blobdata &blob);
void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h); // defined with the archive forms
crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx);
// The trailing device argument decides who does the hashing; the software device leads back to the
// form without a device.
void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h, hw::device &hwdev);
crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx, hw::device &hwdev);
bool is_v1_tx(const blobdata_ref &tx_blob);
bool is_v1_tx(const blobdata &tx_blob);
// Uncached and non-throwing. A blob passed in must be the full transaction, not just its tail,
// because the unprunable offset is applied to it.
bool calculate_transaction_prunable_hash(const transaction &t, const blobdata_ref *blob, crypto::hash &res);
// Cached and throwing counterpart. Without a blob, the prunable part is serialized again on a
// cache miss.
crypto::hash get_transaction_prunable_hash(const transaction &t, const blobdata_ref *blob = nullptr);
// Neither reads nor stores the cached id, so use it when a fresh calculation is wanted. blob_size
// may be null.
bool calculate_transaction_hash(const transaction &t, crypto::hash &res, size_t *blob_size);
bool get_transaction_hash(const transaction &t, crypto::hash &res);
// Pass null when the size is not needed: with the id cached but the size unknown, asking for it
// costs a full serialization.
bool get_transaction_hash(const transaction &t, crypto::hash &res, size_t *blob_size);
// On failure neither res nor blob_size is written.
bool get_transaction_hash(const transaction &t, crypto::hash &res, size_t &blob_size);
// Throws where the bool forms return false, for instance for a pruned transaction whose id has not
// been cached.
crypto::hash get_transaction_hash(const transaction &t);
// pruned_data_hash is the value get_transaction_prunable_hash gives for the complete transaction;
// for a transaction without RingCT signatures it is ignored.
bool get_pruned_transaction_hash(const transaction &t, const crypto::hash &pruned_data_hash, crypto::hash &res);
// Compares ids, not fields, so the first comparison may hash both sides and can throw. A pruned
// copy with a cached id equals its full version.
bool operator==(const transaction &a, const transaction &b);

// Blocks.
bool block_to_blob(const block &b, blobdata &blob);
blobdata block_to_blob(const block &b);
// Takes the leaves exactly as given, so the caller must already have put the miner transaction's
// hash first.
crypto::hash get_tx_tree_hash(const std::vector<crypto::hash> &tx_hashes);
crypto::hash get_tx_tree_hash(const block &b);
blobdata get_block_hashing_blob(const block &b);
// Recomputes without touching the cache. A blob, if given, must be the serialization of b;
// ordinary heights never look at it.
bool calculate_block_hash(const block &b, crypto::hash &res, const blobdata_ref *blob = nullptr);
// When the id is refused, res is zeroed and false returned; the overload below throws instead.
bool get_block_hash(const block &b, crypto::hash &res);
crypto::hash get_block_hash(const block &b);
uint64_t get_block_height(const block &b);
bool operator==(const block &a, const block &b);

// Parsing.
bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx);
bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx, crypto::hash &tx_hash);
bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx, crypto::hash &tx_hash,
                                     crypto::hash &tx_prefix_hash);
// Takes the prefix type, so signatures cannot be stored even if the blob has them.
bool parse_and_validate_tx_prefix_from_blob(const blobdata_ref &tx_blob, transaction_prefix &tx);
// The prefix and the RingCT base only (pruned set); records where each ends
// in prefix_size and unprunable_size.
bool parse_and_validate_tx_base_from_blob(const blobdata_ref &tx_blob, transaction &tx);
// The pointer form makes the hash optional. When it is requested, a refused id fails the whole
// parse even though the block itself was readable.
bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b, crypto::hash *block_hash);
bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b);
bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b, crypto::hash &block_hash);
// Alters tx in place. The full and base-only parsers already run it, with base_only false and true
// respectively.
bool expand_transaction_1(transaction &tx, bool base_only);

// Output ownership.
using subaddress_map = std::unordered_map<crypto::public_key, subaddress_index>;
bool get_output_public_key(const tx_out &out, crypto::public_key &output_public_key);
std::optional<crypto::view_tag> get_output_view_tag(const tx_out &out);
bool out_can_be_to_acc(const std::optional<crypto::view_tag> &view_tag_opt, const crypto::key_derivation &derivation,
                       size_t output_index, hw::device *hwdev = nullptr);
// output_index is the output's position in its transaction. Key derivation mixes it in, so a wrong
// index makes an owned output look foreign.
bool is_out_to_acc(const account_keys &acc, const crypto::public_key &output_public_key,
                   const crypto::public_key &tx_pub_key, const std::vector<crypto::public_key> &additional_tx_pub_keys,
                   size_t output_index, const std::optional<crypto::view_tag> &view_tag_opt = std::nullopt);
std::optional<subaddress_receive_info>
is_out_to_acc_precomp(const subaddress_map &subaddresses, const crypto::public_key &out_key,
                      const crypto::key_derivation &derivation,
                      const std::vector<crypto::key_derivation> &additional_derivations, size_t output_index,
                      hw::device &hwdev, const std::optional<crypto::view_tag> &view_tag_opt = std::nullopt);
bool lookup_acc_outs(const account_keys &acc, const transaction &tx, const crypto::public_key &tx_pub_key,
                     const std::vector<crypto::public_key> &additional_tx_pub_keys, std::vector<size_t> &outs,
                     uint64_t &money_transfered);
bool lookup_acc_outs(const account_keys &acc, const transaction &tx, std::vector<size_t> &outs,
                     uint64_t &money_transfered);

// Output keys and key images.
void set_tx_out(uint64_t amount, const crypto::public_key &output_public_key, bool use_view_tags,
                const crypto::view_tag &view_tag, tx_out &out);
bool generate_key_image_helper(const account_keys &ack, const subaddress_map &subaddresses,
                               const crypto::public_key &out_key, const crypto::public_key &tx_public_key,
                               const std::vector<crypto::public_key> &additional_tx_public_keys,
                               size_t real_output_index, keypair &in_ephemeral, crypto::key_image &ki,
                               hw::device &hwdev);
// For callers that already hold the derivation and subaddress index; generate_key_image_helper
// takes the transaction keys and subaddress map instead.
bool generate_key_image_helper_precomp(const account_keys &ack, const crypto::public_key &out_key,
                                       const crypto::key_derivation &recv_derivation, size_t real_output_index,
                                       const subaddress_index &received_index, keypair &in_ephemeral,
                                       crypto::key_image &ki, hw::device &hwdev);

// Weight, fee and sums.
uint64_t get_transaction_blob_size(const transaction &tx);
// Saves measuring the transaction when the caller has its size, for example from
// get_transaction_hash.
uint64_t get_transaction_weight(const transaction &tx, size_t blob_size);
uint64_t get_transaction_weight(const transaction &tx);
uint64_t get_transaction_weight_clawback(const transaction &tx, size_t n_padded_outputs);
uint64_t get_pruned_transaction_weight(const transaction &tx);
bool get_tx_fee(const transaction &tx, uint64_t &fee);
uint64_t get_tx_fee(const transaction &tx);
bool get_inputs_money_amount(const transaction &tx, uint64_t &money);
uint64_t get_outs_money_amount(const transaction &tx);
bool check_inputs_overflow(const transaction &tx);
bool check_outs_overflow(const transaction &tx);
bool check_money_overflow(const transaction &tx);

// Shape checks and ring offsets.
bool check_inputs_types_supported(const transaction &tx);
bool check_outs_valid(const transaction &tx);
bool check_output_types(const transaction &tx, uint8_t hf_version);
std::vector<uint64_t> relative_output_offsets_to_absolute(const std::vector<uint64_t> &off);
std::vector<uint64_t> absolute_output_offsets_to_relative(const std::vector<uint64_t> &off);
namespace twem_staking
{
// Version 3, a staking fee, a stake claim or a stake deposit.
bool has_native_features(const transaction_prefix &prefix);
}  // namespace twem_staking
}  // namespace cryptonote
