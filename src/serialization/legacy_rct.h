// Loading functions for the RingCT records found in older Boost-archive files.
// Include after legacy_iarchive.h, only from reader .cpp files.
#pragma once

#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "ringct/rctTypes.h"
#include "serialization/legacy_conventions.h"

// Fills RingCT records from older Boost archives, either a base or prunable part stored alone or a
// whole signature. Both routes share the same loading steps, which must take the fields in stored
// order because nothing in the stream names them. What comes next depends on values already read:
// the signature type, whether rangeSigs came out empty, and the class version. Version 1 adds
// CLSAGs and version 2 adds bulletproofs_plus. Failures throw, so a record can be left partly
// filled.
BOOST_CLASS_VERSION(rct::rctSigPrunable, 2)
BOOST_CLASS_VERSION(rct::rctSig, 2)

namespace boost
{
namespace serialization
{
// Declared ahead of its definition because load_rct_base_fields calls it by qualified name, which
// argument-dependent lookup cannot resolve later when the template is instantiated.
template <class Archive> void serializeOutPk(Archive &a, rct::ctkeyV &outPk, const unsigned int ver);
}
} // namespace boost

namespace serialization
{
namespace legacy
{
template <class Archive> void load_rct_type(Archive &a, std::uint8_t &type)
{
  a >> type;
  // Refused before anything else is read, since the type decides which fields follow and an
  // unknown one would put later reads at the wrong place.
  if (type > rct::type_bulletproof_plus)
    boost::serialization::throw_exception(boost::archive::archive_exception(
        boost::archive::archive_exception::other_exception, "Unsupported rct type"));
}

// Steps shared by a base stored alone and by a whole signature. Returns
// false when the type ends the record.
template <class Archive> bool load_rct_base_fields(Archive &a, rct::rctSigBase &x)
{
  load_rct_type(a, x.type);
  if (x.type == rct::type_none)
    return false;
  // Only type_simple keeps pseudoOuts in the base; from type_bulletproof on they are stored after
  // the prunable fields.
  if (x.type == rct::type_simple)
    a >> x.pseudoOuts;
  a >> x.ecdhInfo;
  boost::serialization::serializeOutPk(a, x.outPk, 0);
  a >> x.txnFee;
  return true;
}

template <class Archive> void load_range_proofs(Archive &a, rct::rctSigPrunable &p, unsigned int ver)
{
  a >> p.rangeSigs;
  // The two proof kinds exclude each other in the stream. A version 1 record with no rangeSigs
  // reads bulletproofs, MGs, CLSAGs; version 2 puts bulletproofs_plus between bulletproofs and
  // MGs, not at the end.
  if (p.rangeSigs.empty())
  {
    a >> p.bulletproofs;
    if (ver >= 2)
      a >> p.bulletproofs_plus;
  }
  a >> p.MGs;
  if (ver >= 1)
    a >> p.CLSAGs;
}
} // namespace legacy
} // namespace serialization

namespace boost
{
namespace serialization
{
// Only the commitments are stored; each output key is the identity.
template <class Archive> void serializeOutPk(Archive &a, rct::ctkeyV &outPk, const unsigned int)
{
  rct::keyV masks;
  a >> masks;
  outPk.resize(masks.size());
  for (std::size_t n = 0; n < masks.size(); ++n)
  {
    outPk[n].dest = rct::I;
    outPk[n].mask = masks[n];
  }
}

template <class Archive> void serialize(Archive &a, rct::ctkey &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::ctkey>(ver);
  a >> x.dest;
  a >> x.mask;
}

template <class Archive> void serialize(Archive &a, rct::ecdhTuple &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::ecdhTuple>(ver);
  a >> x.mask;
  a >> x.amount;
}

template <class Archive> void serialize(Archive &a, rct::boroSig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::boroSig>(ver);
  a >> x.s0;
  a >> x.s1;
  a >> x.ee;
}

template <class Archive> void serialize(Archive &a, rct::rangeSig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::rangeSig>(ver);
  a >> x.asig;
  a >> x.Ci;
}

template <class Archive> void serialize(Archive &a, rct::mgSig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::mgSig>(ver);
  a >> x.ss;
  a >> x.cc;
}

template <class Archive> void serialize(Archive &a, rct::clsag &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::clsag>(ver);
  a >> x.s;
  a >> x.c1;
  a >> x.D;
}

template <class Archive> void serialize(Archive &a, rct::Bulletproof &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::Bulletproof>(ver);
  a >> x.V >> x.A >> x.S >> x.T1 >> x.T2 >> x.taux >> x.mu >> x.L >> x.R >> x.a >> x.b >> x.t;
}

template <class Archive> void serialize(Archive &a, rct::BulletproofPlus &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::BulletproofPlus>(ver);
  a >> x.V >> x.A >> x.A1 >> x.B >> x.r1 >> x.s1 >> x.d1 >> x.L >> x.R;
}

template <class Archive> void serialize(Archive &a, rct::rctSigBase &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::rctSigBase>(ver);
  ::serialization::legacy::load_rct_base_fields(a, x);
}

// Stored alone the prunable part does not know the type: an empty rangeSigs
// decides what follows.
template <class Archive> void serialize(Archive &a, rct::rctSigPrunable &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::rctSigPrunable>(ver);
  ::serialization::legacy::load_range_proofs(a, x, ver);
  if (x.rangeSigs.empty())
    a >> x.pseudoOuts;
}

// The whole signature chooses the prunable pseudoOuts by type instead.
template <class Archive> void serialize(Archive &a, rct::rctSig &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<rct::rctSig>(ver);
  // Base and prunable fields are loaded by direct calls, not through a >> on the parts, so no
  // class version is read for either and the version of rctSig governs the range proofs. A
  // type_none record ends here with x.p untouched.
  if (!::serialization::legacy::load_rct_base_fields(a, x))
    return;
  ::serialization::legacy::load_range_proofs(a, x.p, ver);
  if (x.type >= rct::type_bulletproof && x.type <= rct::type_bulletproof_plus)
    a >> x.p.pseudoOuts;
}
} // namespace serialization
} // namespace boost
