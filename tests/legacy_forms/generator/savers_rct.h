// Writers of the older forms' RingCT records, for the fixture generator only.
#pragma once

#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "ringct/rctTypes.h"

// Writes RingCT signatures and their parts through Boost archives in the older field order. A
// whole signature is its base fields followed by the range proofs, and the prunable part can also
// be written alone through the same range proof helper. The two forms use different rules for
// whether pseudoOuts comes last.
BOOST_CLASS_VERSION(rct::rctSigPrunable, 2)
BOOST_CLASS_VERSION(rct::rctSig, 2)

namespace boost
{
namespace serialization
{
template <class Archive> void serialize(Archive &a, rct::key &v, const unsigned int);

template <class Archive> void serialize(Archive &a, rct::ctkey &x, const unsigned int)
{
  a << x.dest << x.mask;
}
template <class Archive> void serialize(Archive &a, rct::ecdhTuple &x, const unsigned int)
{
  a << x.mask << x.amount;
}
template <class Archive> void serialize(Archive &a, rct::boroSig &x, const unsigned int)
{
  a << x.s0 << x.s1 << x.ee;
}
template <class Archive> void serialize(Archive &a, rct::rangeSig &x, const unsigned int)
{
  a << x.asig << x.Ci;
}
template <class Archive> void serialize(Archive &a, rct::mgSig &x, const unsigned int)
{
  a << x.ss << x.cc;
}
template <class Archive> void serialize(Archive &a, rct::clsag &x, const unsigned int)
{
  a << x.s << x.c1 << x.D;
}
template <class Archive> void serialize(Archive &a, rct::Bulletproof &x, const unsigned int)
{
  a << x.V << x.A << x.S << x.T1 << x.T2 << x.taux << x.mu << x.L << x.R << x.a << x.b << x.t;
}
template <class Archive> void serialize(Archive &a, rct::BulletproofPlus &x, const unsigned int)
{
  a << x.V << x.A << x.A1 << x.B << x.r1 << x.s1 << x.d1 << x.L << x.R;
}

// Only the commitments: the output keys were never stored.
template <class Archive> void save_rct_base_fields(Archive &a, const rct::rctSigBase &x)
{
  a << x.type;
  if (x.type == rct::type_none)
    return;
  // Only type_simple keeps pseudoOuts in the base; the bulletproof types carry it after the range
  // proofs.
  if (x.type == rct::type_simple)
    a << x.pseudoOuts;
  a << x.ecdhInfo;
  rct::keyV masks;
  for (const rct::ctkey &k : x.outPk)
    masks.push_back(k.mask);
  a << masks;
  a << x.txnFee;
}

template <class Archive> void save_range_proofs(Archive &a, const rct::rctSigPrunable &p, unsigned ver)
{
  a << p.rangeSigs;
  // A reader picks the branch from the rangeSigs count it has just read, so that vector must come
  // first. With one range signature, MGs follows at once, even in version 2.
  if (p.rangeSigs.empty())
  {
    a << p.bulletproofs;
    if (ver >= 2)
      a << p.bulletproofs_plus;
  }
  a << p.MGs;
  if (ver >= 1)
    a << p.CLSAGs;
}

template <class Archive> void serialize(Archive &a, rct::rctSigBase &x, const unsigned int)
{
  save_rct_base_fields(a, x);
}

template <class Archive> void save_fields(Archive &a, const rct::rctSigPrunable &x, unsigned ver)
{
  save_range_proofs(a, x, ver);
  if (x.rangeSigs.empty())
    a << x.pseudoOuts;
}
template <class Archive> void serialize(Archive &a, rct::rctSigPrunable &x, const unsigned int ver)
{
  save_fields(a, x, ver);
}

template <class Archive> void serialize(Archive &a, rct::rctSig &x, const unsigned int ver)
{
  save_rct_base_fields(a, x);
  if (x.type == rct::type_none)
    return;
  // x.p does not pass through the archive as an object, so it gets no class information, and ver
  // is the version of rctSig.
  save_range_proofs(a, x.p, ver);
  // Here the type decides, not an empty rangeSigs as in the prunable part alone. The check relies
  // on the numeric order of the type constants.
  if (x.type >= rct::type_bulletproof && x.type <= rct::type_bulletproof_plus)
    a << x.p.pseudoOuts;
}
} // namespace serialization
} // namespace boost
