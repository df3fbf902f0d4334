#include <string>

#include "device/device.h"
#include "ringct/rct_fail.h"
#include "ringct/rctSigs.h"
#include "serialization/binary_archive.h"

namespace rct
{
namespace
{
// Every transmitted key of the range proofs the type carries; V is derived
// from the output commitments and never listed.
keyV range_proof_keys(const rctSig &rv)
{
  keyV kv;
  if (is_rct_bulletproof(rv.type))
  {
    for (const Bulletproof &p : rv.p.bulletproofs)
    {
      kv.insert(kv.end(), {p.A, p.S, p.T1, p.T2, p.taux, p.mu});
      kv.insert(kv.end(), p.L.begin(), p.L.end());
      kv.insert(kv.end(), p.R.begin(), p.R.end());
      kv.insert(kv.end(), {p.a, p.b, p.t});
    }
  }
  else if (is_rct_bulletproof_plus(rv.type))
  {
    for (const BulletproofPlus &p : rv.p.bulletproofs_plus)
    {
      kv.insert(kv.end(), {p.A, p.A1, p.B, p.r1, p.s1, p.d1});
      kv.insert(kv.end(), p.L.begin(), p.L.end());
      kv.insert(kv.end(), p.R.begin(), p.R.end());
    }
  }
  else
  {
    kv.reserve(rv.p.rangeSigs.size() * (64 * 3 + 1));
    for (const rangeSig &r : rv.p.rangeSigs)
    {
      kv.insert(kv.end(), r.asig.s0, r.asig.s0 + 64);
      kv.insert(kv.end(), r.asig.s1, r.asig.s1 + 64);
      kv.push_back(r.asig.ee);
      kv.insert(kv.end(), r.Ci, r.Ci + 64);
    }
  }
  return kv;
}
} // namespace

key get_pre_mlsag_hash(const rctSig &rv, hw::device &hwdev)
{
  keyV hashes;
  hashes.reserve(3);
  hashes.push_back(rv.message);
  if (rv.mixRing.empty())
    detail::fail("Empty mixRing");
  // The full type stores one row per ring member with a column per input.
  const std::size_t inputs = is_rct_simple(rv.type) ? rv.mixRing.size() : rv.mixRing[0].size();
  const std::size_t outputs = rv.ecdhInfo.size();

  std::string blob;
  {
    serialization::binary_archive<true> ar(blob);
    // The writing form reads the record only.
    if (!const_cast<rctSig &>(rv).serialize_rctsig_base(ar, inputs, outputs) || !ar.good())
      detail::fail("Failed to serialize rctSigBase");
  }
  key base_hash;
  cn_fast_hash(base_hash, blob.data(), blob.size());
  hashes.push_back(base_hash);
  hashes.push_back(cn_fast_hash(range_proof_keys(rv)));

  key prehash{};
  hwdev.mlsag_prehash(blob, inputs, outputs, hashes, rv.outPk, prehash);
  return prehash;
}
} // namespace rct
