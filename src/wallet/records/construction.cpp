// Field lists of pending transactions, their construction data and the
// offline-signing and multisig sets.
#include "hoxa/memwipe.h"
#include "wallet/records/records_instantiate.h"
#include "wallet/wallet2_types.h"

using namespace serialization;

namespace cryptonote
{
// The real output must lie in the ring, checked after the entry went through
// in either direction.
template <class A> bool tx_source_entry::do_serialize_object(A &ar)
{
  // The order of these calls is the wire order for reading and writing alike. Moving a field, or
  // changing its kind between fixed, varint and blob, would make stored records unreadable.
  if (!(field(ar, "outputs", outputs) && fixed_field(ar, "real_output", real_output) &&
        blob_field(ar, "real_out_tx_key", real_out_tx_key) &&
        field(ar, "real_out_additional_tx_keys", real_out_additional_tx_keys) &&
        fixed_field(ar, "real_output_in_tx_index", real_output_in_tx_index) && fixed_field(ar, "amount", amount) &&
        field(ar, "rct", rct) && blob_field(ar, "mask", mask) && blob_field(ar, "multisig_kLRki", multisig_kLRki)))
    return false;
  // A ring of 16 allows the indexes 0 to 15, and an empty ring always fails. Since writing is
  // checked too, a bad entry fails on saving and not only when it is read back.
  return real_output < outputs.size();
}

template <class A> bool tx_destination_entry::do_serialize_object(A &ar)
{
  // The amount is a varint here but a fixed field in tx_source_entry, so the two lists can't be
  // brought into line without breaking the format.
  return field(ar, "original", address_text) && varint_field(ar, "amount", amount) && field(ar, "addr", addr) &&
         field(ar, "is_subaddress", is_subaddress) && field(ar, "is_integrated", is_integrated);
}

WALLET_RECORD_INSTANTIATE(tx_source_entry)
WALLET_RECORD_INSTANTIATE(tx_destination_entry)
} // namespace cryptonote

namespace tools
{
namespace
{
constexpr std::uint8_t flag_use_rct = 1;
constexpr std::uint8_t flag_use_view_tags = 2;
} // namespace

template <class A> bool wallet2_records::tx_construction_data::do_serialize_object(A &ar)
{
  if (!(field(ar, "sources", sources) && field(ar, "change_dts", change_dts) &&
        field(ar, "splitted_dsts", splitted_dsts) && field(ar, "selected_transfers", selected_transfers) &&
        field(ar, "extra", extra) && fixed_field(ar, "unlock_time", unlock_time)))
    return false;

  // The writer rebuilds the flags from the two bools; unknown bits read in
  // are kept but mean nothing.
  if constexpr (A::is_saving)
  {
    // Both bools set give 1 ^ 2 = 3. The bit is known to be clear at that point, so the exclusive
    // or simply sets it. A record read with 7 is written back as 3.
    construction_flags = use_rct ? flag_use_rct : 0;
    if (use_view_tags)
      construction_flags ^= flag_use_view_tags;
  }
  if (!fixed_field(ar, "construction_flags", construction_flags))
    return false;
  if constexpr (!A::is_saving)
  {
    use_rct = (construction_flags & flag_use_rct) != 0;
    use_view_tags = (construction_flags & flag_use_view_tags) != 0;
  }

  std::uint32_t config_version = 0;
  // The two settings go through 32-bit locals because the archive needs variables it can both read
  // and fill. They start from the members for writing and are cast back afterwards, which on
  // saving restores the same values.
  std::uint32_t range_proof_type = static_cast<std::uint32_t>(rct_config.range_proof_type);
  std::uint32_t bp_version = static_cast<std::uint32_t>(rct_config.bp_version);
  if (!(varint_field(ar, "version", config_version) && varint_field(ar, "range_proof_type", range_proof_type) &&
        varint_field(ar, "bp_version", bp_version)))
    return false;
  rct_config.range_proof_type = static_cast<rct::RangeProofType>(range_proof_type);
  rct_config.bp_version = static_cast<std::int32_t>(bp_version);

  return field(ar, "dests", dests) && fixed_field(ar, "subaddr_account", subaddr_account) &&
         field(ar, "subaddr_indices", subaddr_indices);
}

template <class A> bool wallet2_records::multisig_sig::do_serialize_object(A &ar)
{
  std::uint32_t version = 1;
  // Records are written with version 1, and a version of 0 is refused.
  if (!varint_field(ar, "version", version) || version == 0)
    return false;
  // The signatures are serialized directly, without a field name of their own, so their content
  // sits inline between the version and the ignore list.
  if (!(sigs.do_serialize_object(ar) && field(ar, "ignore", ignore) && field(ar, "used_L", used_L) &&
        field(ar, "signing_keys", signing_keys) && field(ar, "c", msout.c) && field(ar, "mu_p", msout.mu_p)))
    return false;
  // mu_p is either absent or matches c entry for entry: with two values in c it must hold none or
  // two.
  if (!msout.mu_p.empty() && msout.mu_p.size() != msout.c.size())
    return false;
  return field(ar, "total_alpha_G", total_alpha_G) && field(ar, "total_alpha_H", total_alpha_H) &&
         field(ar, "c_0", c_0) && field(ar, "s", s);
}

wallet2_records::pending_tx::pending_tx() = default;

// Members are listed by hand, so a new one must be added here or it will be left at its default
// after a move. The two secret keys are copied, not moved, and other keeps them until it is
// destroyed.
wallet2_records::pending_tx::pending_tx(pending_tx &&other)
    : tx(std::move(other.tx)), dust(other.dust), fee(other.fee), dust_added_to_fee(other.dust_added_to_fee),
      change_dts(std::move(other.change_dts)), selected_transfers(std::move(other.selected_transfers)),
      key_images(std::move(other.key_images)), tx_key(other.tx_key),
      additional_tx_keys(std::move(other.additional_tx_keys)), dests(std::move(other.dests)),
      multisig_sigs(std::move(other.multisig_sigs)), multisig_tx_key_entropy(other.multisig_tx_key_entropy),
      construction_data(std::move(other.construction_data))
{
}

// The construction data precedes the multisig signatures on the wire; a
// version-0 record ends before the entropy.
template <class A> bool wallet2_records::pending_tx::do_serialize_object(A &ar)
{
  std::uint32_t version = 1;
  if (!(varint_field(ar, "version", version) && field(ar, "tx", tx) && fixed_field(ar, "dust", dust) &&
        fixed_field(ar, "fee", fee) && field(ar, "dust_added_to_fee", dust_added_to_fee) &&
        field(ar, "change_dts", change_dts) && field(ar, "selected_transfers", selected_transfers) &&
        field(ar, "key_images", key_images) && field(ar, "tx_key", tx_key) &&
        field(ar, "additional_tx_keys", additional_tx_keys) && field(ar, "dests", dests) &&
        field(ar, "construction_data", construction_data) && field(ar, "multisig_sigs", multisig_sigs)))
    return false;
  if (version == 0)
  {
    // The entropy is reset explicitly, since the object being read into may still hold a value
    // from earlier use.
    multisig_tx_key_entropy = crypto::null_skey;
    return true;
  }
  return field(ar, "multisig_tx_key_entropy", multisig_tx_key_entropy);
}

namespace
{
// The older unsigned layouts: the varint 2, the first index, the records;
// the end index is derived.
template <class R>
bool read_indexed_pair(binary_archive<false> &ar, std::tuple<std::uint64_t, std::uint64_t, std::vector<R>> &out)
{
  std::uint64_t n = 0;
  ar.serialize_uvarint(n);
  if (!ar.good() || n != 2)
    return false;
  std::uint64_t first = 0;
  ar.serialize_uvarint(first);
  std::vector<R> records;
  if (!ar.good() || !do_serialize(ar, records))
    return false;
  // The end index is exclusive: a first index of 100 with 5 records gives 105. It has to be
  // computed before the records are moved into the tuple, because their size is lost after that.
  const std::uint64_t end = first + records.size();
  out = std::make_tuple(first, end, std::move(records));
  return ar.good();
}
} // namespace

template <class A> bool wallet2_records::unsigned_tx_set::do_serialize_object(A &ar)
{
  std::uint32_t version = 2;
  if (!varint_field(ar, "version", version) || !field(ar, "txes", txes))
    return false;
  // The helper takes only a reading binary archive, so this block must be dropped at compile time
  // for writers. Version 0 fills transfers and version 1 fills new_transfers; other versions fall
  // through to the full layout, which is the one written.
  if constexpr (!A::is_saving)
  {
    if (version == 0)
      return read_indexed_pair(ar, transfers);
    if (version == 1)
      return read_indexed_pair(ar, new_transfers);
  }
  return field(ar, "new_transfers", new_transfers);
}

template <class A> bool wallet2_records::signed_tx_set::do_serialize_object(A &ar)
{
  std::uint32_t version = 0;
  return varint_field(ar, "version", version) && field(ar, "ptx", ptx) && field(ar, "key_images", key_images) &&
         field(ar, "tx_key_images", tx_key_images);
}

template <class A> bool wallet2_records::multisig_tx_set::do_serialize_object(A &ar)
{
  // This set carries no version number, so a reader could not tell a changed field list from the
  // present one.
  return field(ar, "m_ptx", m_ptx) && field(ar, "m_signers", m_signers);
}

WALLET_RECORD_INSTANTIATE(wallet2_records::tx_construction_data)
WALLET_RECORD_INSTANTIATE(wallet2_records::multisig_sig)
WALLET_RECORD_INSTANTIATE(wallet2_records::pending_tx)
WALLET_RECORD_INSTANTIATE(wallet2_records::unsigned_tx_set)
WALLET_RECORD_INSTANTIATE(wallet2_records::signed_tx_set)
WALLET_RECORD_INSTANTIATE(wallet2_records::multisig_tx_set)
} // namespace tools
