// Field lists of the owned-output, history, background-sync, stake-position
// and export records.
#include <cstdio>

#include "hoxa/hex.h"
#include "wallet/records/records_instantiate.h"
#include "wallet/wallet2_types.h"

using namespace serialization;

namespace serialization
{
// One body serves both directions: the archive type decides whether a call reads or writes. The &&
// chain runs left to right and stops at the first failure, so the order of calls is the order of
// the data, in the record lists below too.
template <class A> bool do_serialize_object(A &ar, cryptonote::subaddress_index &v)
{
  return fixed_field(ar, "major", v.major) && fixed_field(ar, "minor", v.minor);
}

// Spend key first, then view key. Both are raw keys of one size, so a swapped pair would still
// read without an error and give a wrong address.
template <class A> bool do_serialize_object(A &ar, cryptonote::account_public_address &v)
{
  return blob_field(ar, "m_spend_public_key", v.m_spend_public_key) &&
         blob_field(ar, "m_view_public_key", v.m_view_public_key);
}

// The template bodies are visible only in this source file, so other files can link only to the
// versions instantiated here: binary_archive<false> for reading and binary_archive<true> for
// writing. Another archive type needs its own lines.
template bool do_serialize_object(binary_archive<false> &, cryptonote::subaddress_index &);
template bool do_serialize_object(binary_archive<true> &, cryptonote::subaddress_index &);
template bool do_serialize_object(binary_archive<false> &, cryptonote::account_public_address &);
template bool do_serialize_object(binary_archive<true> &, cryptonote::account_public_address &);
} // namespace serialization

namespace
{
// A leading record version: the value written, or the one read.
template <class A> bool version_field(A &ar, std::uint32_t &version)
{
  return varint_field(ar, "version", version);
}

// 32-bit enumerations travel as varints.
template <class A, class E> bool enum_field(A &ar, const char *name, E &e)
{
  std::uint32_t v = static_cast<std::uint32_t>(e);
  if (!varint_field(ar, name, v))
    return false;
  // A write gets the same value back here, so the assignment changes nothing. After a failed read
  // this line is not reached and e keeps what it held.
  e = static_cast<E>(v);
  return true;
}
} // namespace

namespace tools
{
template <class A> bool wallet2_records::multisig_info::LR::do_serialize_object(A &ar)
{
  return blob_field(ar, "m_L", m_L) && blob_field(ar, "m_R", m_R);
}

template <class A> bool wallet2_records::multisig_info::do_serialize_object(A &ar)
{
  return blob_field(ar, "m_signer", m_signer) && field(ar, "m_LR", m_LR) &&
         field(ar, "m_partial_key_images", m_partial_key_images);
}

// Integers are fixed-width here; only counts and the uses heights are varints.
template <class A> bool wallet2_records::transfer_details::do_serialize_object(A &ar)
{
  // No version leads this record, so a reader cannot tell one layout from another: adding,
  // dropping or resizing a field shifts everything after it in records already stored.
  return fixed_field(ar, "m_block_height", m_block_height) && field(ar, "m_tx", m_tx) &&
         blob_field(ar, "m_txid", m_txid) && fixed_field(ar, "m_internal_output_index", m_internal_output_index) &&
         fixed_field(ar, "m_global_output_index", m_global_output_index) && field(ar, "m_spent", m_spent) &&
         field(ar, "m_frozen", m_frozen) && fixed_field(ar, "m_spent_height", m_spent_height) &&
         blob_field(ar, "m_key_image", m_key_image) && blob_field(ar, "m_mask", m_mask) &&
         fixed_field(ar, "m_amount", m_amount) && field(ar, "m_rct", m_rct) &&
         field(ar, "m_key_image_known", m_key_image_known) && field(ar, "m_key_image_request", m_key_image_request) &&
         fixed_field(ar, "m_pk_index", m_pk_index) && field(ar, "m_subaddr_index", m_subaddr_index) &&
         field(ar, "m_key_image_partial", m_key_image_partial) && field(ar, "m_multisig_k", m_multisig_k) &&
         field(ar, "m_multisig_info", m_multisig_info) && field(ar, "m_uses", m_uses);
}

// Version 0 is refused without failing the archive; anything above reads as 1.
template <class A> bool wallet2_records::exported_transfer_details::do_serialize_object(A &ar)
{
  std::uint32_t version = 1;
  // The short circuit leaves the record untouched when the version is 0, since no field has been
  // read yet. A stored 3 passes and is read with the same list as 1.
  if (!version_field(ar, version) || version == 0)
    return false;
  // The subaddress index travels as two varints here, not as the nested fixed-width pair used by
  // transfer_details. Index 0/3 thus takes one byte for each half, where two 32-bit fields take
  // eight in all.
  return blob_field(ar, "m_pubkey", m_pubkey) && varint_field(ar, "m_internal_output_index", m_internal_output_index) &&
         varint_field(ar, "m_global_output_index", m_global_output_index) &&
         blob_field(ar, "m_tx_pubkey", m_tx_pubkey) && fixed_field(ar, "m_flags", m_flags) &&
         varint_field(ar, "m_amount", m_amount) && field(ar, "m_additional_tx_keys", m_additional_tx_keys) &&
         varint_field(ar, "m_subaddr_index_major", m_subaddr_index_major) &&
         varint_field(ar, "m_subaddr_index_minor", m_subaddr_index_minor);
}

template <class A> bool wallet2_records::payment_details::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  return version_field(ar, version) && blob_field(ar, "m_tx_hash", m_tx_hash) &&
         varint_field(ar, "m_amount", m_amount) && field(ar, "m_amounts", m_amounts) &&
         varint_field(ar, "m_fee", m_fee) && varint_field(ar, "m_block_height", m_block_height) &&
         varint_field(ar, "m_unlock_time", m_unlock_time) && varint_field(ar, "m_timestamp", m_timestamp) &&
         field(ar, "m_coinbase", m_coinbase) && field(ar, "m_subaddr_index", m_subaddr_index);
}

template <class A> bool wallet2_records::pool_payment_details::do_serialize_object(A &ar)
{
  // Two versions end up in the data: this one, then the one m_pd puts at the start of its own
  // list.
  std::uint32_t version = 0;
  return version_field(ar, version) && field(ar, "m_pd", m_pd) &&
         field(ar, "m_double_spend_seen", m_double_spend_seen);
}

// A version-0 record has no state; it stays pending.
template <class A> bool wallet2_records::unconfirmed_transfer_details::do_serialize_object(A &ar)
{
  std::uint32_t version = 1;
  if (!version_field(ar, version) || !field(ar, "m_tx", m_tx) || !varint_field(ar, "m_amount_in", m_amount_in) ||
      !varint_field(ar, "m_amount_out", m_amount_out) || !varint_field(ar, "m_change", m_change) ||
      !varint_field(ar, "m_sent_time", m_sent_time) || !field(ar, "m_dests", m_dests) ||
      !blob_field(ar, "m_payment_id", m_payment_id))
    return false;
  // m_state sits between m_payment_id and m_timestamp. In a version-0 record m_timestamp follows
  // m_payment_id directly, and reading a state there would swallow it and shift the rest.
  if (version != 0 && !enum_field(ar, "m_state", m_state))
    return false;
  return varint_field(ar, "m_timestamp", m_timestamp) && varint_field(ar, "m_subaddr_account", m_subaddr_account) &&
         field(ar, "m_subaddr_indices", m_subaddr_indices) && field(ar, "m_rings", m_rings);
}

// A version-0 record has no prefix.
template <class A> bool wallet2_records::confirmed_transfer_details::do_serialize_object(A &ar)
{
  std::uint32_t version = 1;
  if (!version_field(ar, version))
    return false;
  // The test must stand before the amounts: in a version-0 record the bytes after the version
  // already are m_amount_in. Skipping leaves m_tx as the caller passed it.
  if (version != 0 && !field(ar, "m_tx", m_tx))
    return false;
  return varint_field(ar, "m_amount_in", m_amount_in) && varint_field(ar, "m_amount_out", m_amount_out) &&
         varint_field(ar, "m_change", m_change) && varint_field(ar, "m_block_height", m_block_height) &&
         field(ar, "m_dests", m_dests) && blob_field(ar, "m_payment_id", m_payment_id) &&
         varint_field(ar, "m_timestamp", m_timestamp) && varint_field(ar, "m_unlock_time", m_unlock_time) &&
         varint_field(ar, "m_subaddr_account", m_subaddr_account) &&
         field(ar, "m_subaddr_indices", m_subaddr_indices) && field(ar, "m_rings", m_rings);
}

template <class A> bool wallet2_records::address_book_row::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  return version_field(ar, version) && field(ar, "m_address", m_address) &&
         blob_field(ar, "m_payment_id", m_payment_id) && field(ar, "m_description", m_description) &&
         field(ar, "m_is_subaddress", m_is_subaddress) && field(ar, "m_has_payment_id", m_has_payment_id);
}

// The pruned form: the prefix and, for a RingCT transaction with inputs, the
// signature base alone.
template <class A> bool wallet2_records::background_synced_tx_t::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  if (!version_field(ar, version) || !varint_field(ar, "sync_index", sync_index))
    return false;
  // Reading refills tx in place, and hashes cached for its former contents would no longer match.
  // Saving leaves tx unchanged and keeps them.
  if constexpr (!A::is_saving)
    tx.invalidate_hashes();
  // The cast picks the field list of the prefix; the list of the full transaction would go on to
  // the signatures as well.
  if (!member_do_serialize(ar, static_cast<cryptonote::transaction_prefix &>(tx)))
    return false;
  // The prefix has to come first, because this choice and both counts are taken from it: a version
  // 2 transaction with 2 inputs and 3 outputs passes 2 and 3. Writer and reader therefore decide
  // alike without a flag in the data.
  if (tx.version != 1 && !tx.vin.empty() &&
      !tx.rct_signatures.serialize_rctsig_base(ar, tx.vin.size(), tx.vout.size()))
    return false;
  // The prunable signature data is not part of the record, so the transaction read back is marked
  // as lacking it.
  if constexpr (!A::is_saving)
    tx.pruned = true;
  return field(ar, "output_indices", output_indices) && varint_field(ar, "height", height) &&
         varint_field(ar, "block_timestamp", block_timestamp) && field(ar, "double_spend_seen", double_spend_seen);
}

template <class A> bool wallet2_records::background_sync_data_t::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  return version_field(ar, version) && field(ar, "initial_refresh_done", initial_refresh_done) &&
         fixed_field(ar, "sync_start_height", sync_start_height) && field(ar, "synced_txs", synced_txs) &&
         fixed_field(ar, "saved_refresh_from_block_height", saved_refresh_from_block_height) &&
         varint_field(ar, "saved_lookahead_major", saved_lookahead_major) &&
         varint_field(ar, "saved_lookahead_minor", saved_lookahead_minor) &&
         enum_field(ar, "saved_refresh_type", saved_refresh_type);
}

template <class A> bool wallet2_records::twem_stake_position::do_serialize_object(A &ar)
{
  return blob_field(ar, "deposit_txid", deposit_txid) && varint_field(ar, "output_index", output_index) &&
         varint_field(ar, "height", height) && varint_field(ar, "principal", principal) &&
         varint_field(ar, "term_days", term_days) && blob_field(ar, "stake_output_key", stake_output_key) &&
         blob_field(ar, "derivation", derivation) && field(ar, "subaddr_index", subaddr_index) &&
         blob_field(ar, "withdrawal_txid", withdrawal_txid) && varint_field(ar, "withdrawal_height", withdrawal_height);
}

// Joins the id in hex, a colon and the decimal index. A 32-byte id gives 64 digits, so index 2
// makes a key of 66 characters ending in ":2". Distinct pairs give distinct keys, as hex digits
// contain no colon.
std::string wallet2_records::twem_stake_position::key_of(const crypto::hash &deposit_txid, std::uint64_t output_index)
{
  std::string key = hoxa::to_hex::string(hoxa::as_byte_span(deposit_txid));
  key.push_back(':');
  key += std::to_string(output_index);
  return key;
}

// Any stored version is accepted; 0 is written.
template <class A> bool wallet2_records::reserve_proof_entry::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  if (!version_field(ar, version))
    return false;
  if constexpr (!A::is_saving)
    version = 0;
  // Everything except index_in_tx is a raw blob, so entries differ in size only by that varint:
  // one byte up to 127, two from 128.
  return blob_field(ar, "txid", txid) && varint_field(ar, "index_in_tx", index_in_tx) &&
         blob_field(ar, "shared_secret", shared_secret) && blob_field(ar, "key_image", key_image) &&
         blob_field(ar, "shared_secret_sig", shared_secret_sig) && blob_field(ar, "key_image_sig", key_image_sig);
}

// This wrapper and the next share one shape, a blob followed by a field, with no version or type
// mark, so the caller has to know which of them it is reading.
template <class A> bool wallet2_records::keys_file_data::do_serialize_object(A &ar)
{
  return blob_field(ar, "iv", iv) && field(ar, "account_data", account_data);
}

template <class A> bool wallet2_records::cache_file_data::do_serialize_object(A &ar)
{
  return blob_field(ar, "iv", iv) && field(ar, "cache_data", cache_data);
}

// Each record whose list is defined above needs a line here, nested LR included. A record left out
// still compiles, but code elsewhere that reads or writes it fails to link.
WALLET_RECORD_INSTANTIATE(wallet2_records::multisig_info::LR)
WALLET_RECORD_INSTANTIATE(wallet2_records::multisig_info)
WALLET_RECORD_INSTANTIATE(wallet2_records::transfer_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::exported_transfer_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::payment_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::pool_payment_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::unconfirmed_transfer_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::confirmed_transfer_details)
WALLET_RECORD_INSTANTIATE(wallet2_records::address_book_row)
WALLET_RECORD_INSTANTIATE(wallet2_records::background_synced_tx_t)
WALLET_RECORD_INSTANTIATE(wallet2_records::background_sync_data_t)
WALLET_RECORD_INSTANTIATE(wallet2_records::twem_stake_position)
WALLET_RECORD_INSTANTIATE(wallet2_records::reserve_proof_entry)
WALLET_RECORD_INSTANTIATE(wallet2_records::keys_file_data)
WALLET_RECORD_INSTANTIATE(wallet2_records::cache_file_data)
} // namespace tools
