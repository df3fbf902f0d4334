// Writers of the older forms' construction records, signing sets, exports and
// proofs, for the fixture generator only. Include after savers.h.
#pragma once

#include <list>
#include <tuple>

#include <boost/serialization/list.hpp>

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

// Writes wallet signing sets, exports and proofs through Boost serialization, in the field order
// of a chosen class version. Each versioned record has a save_fields overload that takes the
// version as an argument. The serialize made by the macro hands it the version Boost supplies,
// while the at_version overload hands it a fixed V, so one record can be written in any of its
// older layouts. Members go back through the archive and take their own declared versions. Fields
// are only ever written with <<, so these templates need a saving archive.
BOOST_CLASS_VERSION(cryptonote::tx_source_entry, 1)
BOOST_CLASS_VERSION(rct::multisig_out, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_sig, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::tx_construction_data, 4)
BOOST_CLASS_VERSION(tools::wallet2_records::pending_tx, 3)
BOOST_CLASS_VERSION(tools::wallet2_records::signed_tx_set, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_tx_set, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::unsigned_tx_set, 1)

namespace fixture_gen
{
// The six bodies of the signing sets, exports and proofs.
struct reserve_proof
{
  std::vector<tools::wallet2_records::reserve_proof_entry> entries;
  std::unordered_map<crypto::public_key, crypto::signature> signatures;
};
using output_export = std::tuple<std::uint64_t, std::uint64_t, std::vector<tools::wallet2_records::transfer_details>>;
} // namespace fixture_gen

namespace boost
{
namespace serialization
{
template <class Archive> void serialize(Archive &a, rct::multisig_kLRki &x, const unsigned int)
{
  a << x.k << x.L << x.R << x.ki;
}

// Version 0 ends after the mask, so fields added later have to stay last and behind the version
// check.
template <class Archive> void save_fields(Archive &a, const cryptonote::tx_source_entry &x, unsigned ver)
{
  a << x.outputs << x.real_output << x.real_out_tx_key << x.real_output_in_tx_index << x.amount << x.rct << x.mask;
  if (ver >= 1)
    a << x.multisig_kLRki << x.real_out_additional_tx_keys;
}

template <class Archive> void save_fields(Archive &a, const rct::multisig_out &x, unsigned ver)
{
  a << x.c;
  if (ver >= 1)
    a << x.mu_p;
}

template <class Archive> void serialize(Archive &a, rct::RCTConfig &x, const unsigned int)
{
  a << x.range_proof_type << x.bp_version;
}

template <class Archive> void save_fields(Archive &a, const tools::wallet2_records::multisig_sig &x, unsigned ver)
{
  a << x.sigs << x.ignore << x.used_L << x.signing_keys << x.msout;
  if (ver >= 1)
    a << x.total_alpha_G << x.total_alpha_H << x.c_0 << x.s;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::tx_construction_data &x, unsigned ver)
{
  a << x.sources << x.change_dts << x.splitted_dsts;
  // Versions 0 and 1 hold the selected indices here, ahead of extra; from version 2 they move
  // behind the subaddress fields. The copy goes into a real std::list so that Boost's list form is
  // written and not the vector's.
  if (ver < 2)
  {
    const std::list<std::uint64_t> selected(x.selected_transfers.begin(), x.selected_transfers.end());
    a << selected;
  }
  a << x.extra << x.unlock_time << x.use_rct << x.dests;
  if (ver < 1)
    return;
  a << x.subaddr_account << x.subaddr_indices;
  if (ver < 2)
    return;
  a << x.selected_transfers;
  if (ver < 3)
    return;
  // Version 3 knows only a yes or no for bulletproofs and loses bp_version; version 4 replaces
  // that bool with the whole configuration, so the two must never both be written. Version 2 has
  // already returned with neither.
  if (ver < 4)
  {
    const bool bulletproof = x.rct_config.range_proof_type != rct::RangeProofType::borromean;
    a << bulletproof;
    return;
  }
  a << x.rct_config;
}

template <class Archive> void save_fields(Archive &a, const tools::wallet2_records::pending_tx &x, unsigned ver)
{
  a << x.tx << x.dust << x.fee << x.dust_added_to_fee << x.change_dts;
  // The same move as in tx_construction_data: version 1 writes the list here and stops after
  // additional_tx_keys, version 2 skips it and writes the vector after those keys.
  if (ver < 2)
  {
    const std::list<std::uint64_t> selected(x.selected_transfers.begin(), x.selected_transfers.end());
    a << selected;
  }
  // construction_data takes the class version declared for its own type, not ver, so an old
  // pending_tx does not by itself make its construction data old.
  a << x.key_images << x.tx_key << x.dests << x.construction_data;
  if (ver < 1)
    return;
  a << x.additional_tx_keys;
  if (ver < 2)
    return;
  a << x.selected_transfers;
  if (ver < 3)
    return;
  a << x.multisig_sigs;
}

template <class Archive> void save_fields(Archive &a, const tools::wallet2_records::signed_tx_set &x, unsigned ver)
{
  a << x.ptx << x.key_images;
  if (ver >= 1)
    a << x.tx_key_images;
}

template <class Archive> void save_fields(Archive &a, const tools::wallet2_records::multisig_tx_set &x, unsigned)
{
  a << x.m_ptx << x.m_signers;
}

// Only the first form exists as a Boost archive.
template <class Archive> void save_fields(Archive &a, const tools::wallet2_records::unsigned_tx_set &x, unsigned)
{
  a << x.txes;
  // The middle element of the tuple has no place in this form and is dropped: (3, 10, v) goes out
  // as the pair (3, v).
  const std::pair<std::uint64_t, std::vector<tools::wallet2_records::transfer_details>> transfers(
      std::get<0>(x.transfers), std::get<2>(x.transfers));
  a << transfers;
}

// One overload is made for each record, because a template over any T would redefine Boost's own
// general serialize in this namespace.
#define FIXTURE_GEN_RECORD(T)                                                               \
  template <class Archive> void serialize(Archive &a, T &x, const unsigned int ver)         \
  {                                                                                         \
    save_fields(a, x, ver);                                                                 \
  }
FIXTURE_GEN_RECORD(cryptonote::tx_source_entry)
FIXTURE_GEN_RECORD(rct::multisig_out)
FIXTURE_GEN_RECORD(tools::wallet2_records::multisig_sig)
FIXTURE_GEN_RECORD(tools::wallet2_records::tx_construction_data)
FIXTURE_GEN_RECORD(tools::wallet2_records::pending_tx)
FIXTURE_GEN_RECORD(tools::wallet2_records::signed_tx_set)
FIXTURE_GEN_RECORD(tools::wallet2_records::multisig_tx_set)
FIXTURE_GEN_RECORD(tools::wallet2_records::unsigned_tx_set)
#undef FIXTURE_GEN_RECORD

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::reserve_proof_entry &x, const unsigned int)
{
  a << x.txid << x.index_in_tx << x.shared_secret << x.key_image << x.shared_secret_sig << x.key_image_sig;
}

// The alias is a plain std::tuple, so the overload applies to any tuple of exactly these element
// types.
template <class Archive> void serialize(Archive &a, fixture_gen::output_export &x, const unsigned int)
{
  a << std::get<0>(x) << std::get<1>(x) << std::get<2>(x);
}
// After every save_fields, so that each record's is seen.
template <class Archive, class T, unsigned V>
void serialize(Archive &a, fixture_gen::at_version<T, V> &x, const unsigned int)
{
  // V is used in place of the version the archive passes, which belongs to the wrapper. With V =
  // 1, a tx_construction_data gets the list and the subaddress fields and nothing after them.
  save_fields(a, *x.p, V);
}
} // namespace serialization
} // namespace boost
