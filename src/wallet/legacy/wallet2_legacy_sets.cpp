/*
 * Reads signing sets, output exports and reserve proofs from portable Boost archives held in
 * strings. Each public loader opens an archive over its body and extracts into the caller's
 * object; most go through load_one, whose extraction operator picks the matching serialize
 * overload by type. Those overloads read members in stored order and use the class version to
 * decide which members are present.
 */
#include "wallet/legacy/wallet2_legacy_sets.h"

#include <stdexcept>

#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>

#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_construction.h"

// These are the highest versions the readers accept as known. For unsigned_tx_set, version 1 is
// known but still refused by its reader; only version 0 loads.
BOOST_CLASS_VERSION(tools::wallet2_records::signed_tx_set, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_tx_set, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::unsigned_tx_set, 1)

namespace boost
{
namespace serialization
{
template <class Archive> void serialize(Archive &a, tools::wallet2_records::signed_tx_set &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::signed_tx_set>(ver);
  // Version 0 ends after these two members, and tx_key_images then keeps whatever the caller's
  // object held.
  a >> x.ptx >> x.key_images;
  if (ver < 1)
    return;
  a >> x.tx_key_images;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_tx_set &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::multisig_tx_set>(ver);
  a >> x.m_ptx >> x.m_signers;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::unsigned_tx_set &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::unsigned_tx_set>(ver);
  a >> x.txes;
  // The refusal comes after txes has been read, so x is already partly filled when this throws.
  if (ver >= 1)
    throw std::runtime_error("Boost serialization not supported for newest unsigned_tx_set");
  std::pair<std::uint64_t, std::vector<tools::wallet2_records::transfer_details>> transfers;
  a >> transfers;
  // Version 0 stored only a start offset and the transfers, while the current tuple also wants the
  // end. The end is computed before the vector is moved away: start 5 with 3 transfers gives (5,
  // 8, transfers).
  const std::uint64_t start = transfers.first;
  const std::uint64_t end = start + transfers.second.size();
  x.transfers = std::make_tuple(start, end, std::move(transfers.second));
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::reserve_proof_entry &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::reserve_proof_entry>(ver);
  a >> x.txid >> x.index_in_tx >> x.shared_secret >> x.key_image >> x.shared_secret_sig >> x.key_image_sig;
}

template <class Archive> void serialize(Archive &a, tools::legacy_output_export &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::legacy_output_export>(ver);
  // The elements are read one by one in tuple order: the two integers, then the transfers.
  a >> std::get<0>(x) >> std::get<1>(x) >> std::get<2>(x);
}
} // namespace serialization
} // namespace boost

namespace tools
{
namespace
{
// The archive reads straight from body's memory, which only has to live for the length of this
// call.
template <class T> void load_one(const std::string &body, T &out)
{
  ::serialization::legacy::portable_iarchive a(body.data(), body.size());
  a >> out;
}
} // namespace

void load_legacy_unsigned_tx_set(const std::string &body, wallet2_records::unsigned_tx_set &out)
{
  load_one(body, out);
}

void load_legacy_signed_tx_set(const std::string &body, wallet2_records::signed_tx_set &out) { load_one(body, out); }

void load_legacy_multisig_tx_set(const std::string &body, wallet2_records::multisig_tx_set &out)
{
  load_one(body, out);
}

void load_legacy_multisig_infos(const std::string &body, std::vector<wallet2_records::multisig_info> &out)
{
  load_one(body, out);
}

void load_legacy_output_export(const std::string &body, legacy_output_export &out) { load_one(body, out); }

void load_legacy_reserve_proof(const std::string &body, std::vector<wallet2_records::reserve_proof_entry> &entries,
                               std::unordered_map<crypto::public_key, crypto::signature> &signatures)
{
  ::serialization::legacy::portable_iarchive a(body.data(), body.size());
  // Both containers sit in one archive, entries first, so they must come from the same archive
  // object. Two load_one calls would each start again at the beginning of body.
  a >> entries >> signatures;
}
} // namespace tools
