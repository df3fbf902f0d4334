// Loading functions for the construction records of older Boost-archive
// files: transaction sources and multisig signing data. Include after
// serialization/legacy_iarchive.h, only from reader .cpp files.
#pragma once

#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "cryptonote_core/cryptonote_tx_utils.h"
#include "serialization/legacy_rct.h"

BOOST_CLASS_VERSION(cryptonote::tx_source_entry, 1)
BOOST_CLASS_VERSION(rct::multisig_out, 1)

namespace serialization
{
namespace legacy
{
// A record the current form would refuse: the same rule applies to old files.
[[noreturn]] inline void refuse_record()
{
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
  a >> x.outputs >> x.real_output >> x.real_out_tx_key >> x.real_output_in_tx_index >> x.amount >> x.rct >> x.mask;
  if (ver >= 1)
    a >> x.multisig_kLRki >> x.real_out_additional_tx_keys;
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
  if (!x.mu_p.empty() && x.mu_p.size() != x.c.size())
    ::serialization::legacy::refuse_record();
}
} // namespace serialization
} // namespace boost
