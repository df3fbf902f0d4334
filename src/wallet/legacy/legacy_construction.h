// Loading functions for the construction records of older Boost-archive
// files: transaction sources and multisig signing data. Include after
// serialization/legacy_iarchive.h, only from reader .cpp files.
#pragma once

#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <list>

#include <boost/serialization/list.hpp>
#include <boost/serialization/set.hpp>

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "serialization/legacy_rct.h"
#include "wallet/legacy/legacy_records.h"

// Each number is the newest layout the matching function below knows, so a new ver branch needs
// its number raised here. Types without a line, such as rct::multisig_kLRki and rct::RCTConfig,
// stay at Boost's default version 0.
BOOST_CLASS_VERSION(cryptonote::tx_source_entry, 1)
BOOST_CLASS_VERSION(rct::multisig_out, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_sig, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::tx_construction_data, 4)
BOOST_CLASS_VERSION(tools::wallet2_records::pending_tx, 3)

namespace serialization
{
namespace legacy
{
// A record the current form would refuse: the same rule applies to old files.
[[noreturn]] inline void refuse_record()
{
  // Raised as Boost's own archive error type, so a reader that handles a damaged archive handles a
  // bad record the same way.
  boost::serialization::throw_exception(
      boost::archive::archive_exception(boost::archive::archive_exception::other_exception, "invalid record"));
}
} // namespace legacy
} // namespace serialization

namespace boost
{
namespace serialization
{
template <class Archive> void serialize(Archive &a, rct::multisig_kLRki &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::multisig_kLRki>(ver);
  a >> x.k >> x.L >> x.R >> x.ki;
}

template <class Archive> void serialize(Archive &a, cryptonote::tx_source_entry &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<cryptonote::tx_source_entry>(ver);
  // The order of the reads is the file format: swapping two fields would shift every byte read
  // after them.
  a >> x.outputs >> x.real_output >> x.real_out_tx_key >> x.real_output_in_tx_index >> x.amount >> x.rct >> x.mask;
  if (ver >= 1)
    a >> x.multisig_kLRki >> x.real_out_additional_tx_keys;
  // real_output indexes outputs, so it must be below their count. An empty outputs is refused as
  // well, since 0 >= 0.
  if (x.real_output >= x.outputs.size())
    ::serialization::legacy::refuse_record();
}

template <class Archive> void serialize(Archive &a, rct::multisig_out &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::multisig_out>(ver);
  a >> x.c;
  if (ver < 1)
    return;
  a >> x.mu_p;
  // mu_p is either empty or holds one entry for each entry of c: with 3 in c, 0 or 3 pass and 2 is
  // refused.
  if (!x.mu_p.empty() && x.mu_p.size() != x.c.size())
    ::serialization::legacy::refuse_record();
}

template <class Archive> void serialize(Archive &a, rct::RCTConfig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::RCTConfig>(ver);
  a >> x.range_proof_type >> x.bp_version;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_sig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::multisig_sig>(ver);
  a >> x.sigs >> x.ignore >> x.used_L >> x.signing_keys >> x.msout;
  if (ver < 1)
    return;
  // A version 0 signature ends at msout, so these four keep what x held before the call.
  a >> x.total_alpha_G >> x.total_alpha_H >> x.c_0 >> x.s;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::tx_construction_data &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::tx_construction_data>(ver);
  a >> x.sources >> x.change_dts >> x.splitted_dsts;
  // selected_transfers changed both place and container: before version 2 it is a list ahead of
  // extra, from version 2 on it follows subaddr_indices. Just one of the two reads runs for a
  // given file.
  if (ver < 2)
  {
    std::list<std::uint64_t> selected;
    a >> selected;
    x.selected_transfers.assign(selected.begin(), selected.end());
  }
  a >> x.extra >> x.unlock_time >> x.use_rct >> x.dests;
  if (ver < 1)
  {
    x.subaddr_account = 0;
    return;
  }
  a >> x.subaddr_account >> x.subaddr_indices;
  if (ver < 2)
  {
    x.rct_config = {rct::RangeProofType::borromean, 0};
    return;
  }
  a >> x.selected_transfers;
  if (ver < 3)
  {
    x.rct_config = {rct::RangeProofType::borromean, 0};
    return;
  }
  if (ver < 4)
  {
    // Version 3 stored the proof type as a single bool: true becomes padded_bulletproof, false
    // borromean, both with bp_version 0. From version 4 the whole RCTConfig is stored.
    bool bulletproof = false;
    a >> bulletproof;
    x.rct_config = {bulletproof ? rct::RangeProofType::padded_bulletproof : rct::RangeProofType::borromean, 0};
    return;
  }
  a >> x.rct_config;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::pending_tx &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::pending_tx>(ver);
  a >> x.tx >> x.dust >> x.fee >> x.dust_added_to_fee >> x.change_dts;
  // As in tx_construction_data, the old list sits in the middle of the record and the new one near
  // its end. A version 1 file reads it here and returns after additional_tx_keys, before the
  // second read.
  if (ver < 2)
  {
    std::list<std::uint64_t> selected;
    a >> selected;
    x.selected_transfers.assign(selected.begin(), selected.end());
  }
  a >> x.key_images >> x.tx_key >> x.dests >> x.construction_data;
  if (ver < 1)
    return;
  a >> x.additional_tx_keys;
  if (ver < 2)
    return;
  a >> x.selected_transfers;
  if (ver < 3)
    return;
  a >> x.multisig_sigs;
}
} // namespace serialization
} // namespace boost
