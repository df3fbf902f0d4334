// RingCT forms: the transaction form, which takes its counts from the
// transaction and stores none, and the self-describing object form.
#include "ringct/rctTypes.h"

#include "serialization/containers.h"
#include "serialization/crypto.h"
#include "serialization/json_archive.h"

namespace serialization
{
namespace
{
// Makes a reader's sequence exactly count long, refusing a count the bytes
// left cannot hold before anything is allocated; a writer's must already be.
template <class A, class V> bool fit(A &ar, V &v, std::uint64_t count, std::uint64_t min_bytes_each)
{
  // A size mismatch while writing returns false without marking the archive failed, so callers
  // must pass the result on and not rely on ar.good().
  if constexpr (A::is_saving)
  {
    return v.size() == count;
  }
  else
  {
    // Dividing avoids the overflow that count * min_bytes_each could hit. With 100 bytes left and
    // 32 per element the quotient is 3, so a count of 3 passes and 4 fails. min_bytes_each must
    // not be zero.
    if (ar.remaining() / min_bytes_each < count)
    {
      ar.set_fail();
      return false;
    }
    v.resize(static_cast<std::size_t>(count));
    return true;
  }
}

// Keys with no count: hex strings in an array opened without a count.
template <class A> bool keys_uncounted(A &ar, const char *name, rct::keyV &keys, std::uint64_t count)
{
  // Rows of a matrix pass a null name, because they are array elements and not named fields.
  if (name)
    ar.tag(name);
  ar.begin_array();
  if (!fit(ar, keys, count, sizeof(rct::key)))
    return false;
  if constexpr (!A::is_saving && !A::is_json)
  {
    // Read whole: the keys lie back to back in the vector as in the input.
    ar.serialize_blob(keys.data(), keys.size() * sizeof(rct::key));
  }
  else
  {
    // Writers go key by key so that each key becomes its own array element.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
      if (i)
        ar.delimit_array();
      ar.serialize_blob(keys[i].bytes, sizeof(rct::key));
    }
  }
  ar.end_array();
  return ar.good();
}

template <class A, class P, class Capacity>
bool serialize_proofs(A &ar, std::vector<P> &proofs, const char *name, bool fixed_count, std::uint64_t outputs,
                      std::uint64_t min_bytes_each, Capacity capacity)
{
  std::uint32_t nbp = static_cast<std::uint32_t>(proofs.size());
  if constexpr (A::is_saving)
  {
    // Catches a size that does not survive narrowing to 32 bits: 2^32 proofs would otherwise be
    // written as a count of 0.
    if (proofs.size() != nbp)
      return false;
  }
  ar.tag("nbp");
  if (fixed_count)
    ar.serialize_uint(nbp);
  else
    ar.serialize_uvarint(nbp);
  // nbp must be known to be good before it sizes the vector below.
  if (!ar.good())
    return false;
  ar.tag(name);
  ar.begin_array();
  // Each proof has to cover at least one output, so more proofs than outputs are refused. With no
  // outputs, nbp must be 0.
  if (nbp > outputs || !fit(ar, proofs, nbp, min_bytes_each))
    return false;
  for (std::size_t i = 0; i < proofs.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    ar.begin_object();
    const bool ok = proofs[i].do_serialize_object(ar);
    ar.end_object();
    if (!ok || !ar.good())
      return false;
  }
  // Runs after the loop because each proof has by then passed its own check on L and R, from which
  // its capacity follows. One proof with room for 4 amounts satisfies 3 outputs; one with room for
  // 2 does not. Spare room is accepted here.
  if (capacity(proofs) < outputs)
    return false;
  ar.end_array();
  return ar.good();
}

template <class A> bool serialize_clsags(A &ar, std::vector<rct::clsag> &sigs, std::uint64_t inputs, std::uint64_t ring)
{
  ar.tag("CLSAGs");
  ar.begin_array();
  // The exact size of one signature: ring keys in s, then c1 and D. With 32-byte keys and a ring
  // of 11 that is 416 bytes, so 1000 bytes left admit at most 2 inputs.
  if (!fit(ar, sigs, inputs, ring * sizeof(rct::key) + 2 * sizeof(rct::key)))
    return false;
  for (std::size_t i = 0; i < sigs.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    ar.begin_object();
    const bool ok = keys_uncounted(ar, "s", sigs[i].s, ring) && blob_field(ar, "c1", sigs[i].c1) &&
                    blob_field(ar, "D", sigs[i].D);
    ar.end_object();
    if (!ok || !ar.good())
      return false;
  }
  ar.end_array();
  return ar.good();
}

// Each signature is a matrix of rows by cols keys followed by cc. Neither dimension is stored, so
// the caller must derive both from the signature type and the transaction.
template <class A>
bool serialize_mlsags(A &ar, std::vector<rct::mgSig> &sigs, std::uint64_t count, std::uint64_t rows,
                      std::uint64_t cols)
{
  ar.tag("MGs");
  ar.begin_array();
  // A loose bound that counts only cc; the matrix is checked against the bytes left when its rows
  // are sized.
  if (!fit(ar, sigs, count, sizeof(rct::key)))
    return false;
  for (std::size_t i = 0; i < sigs.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    rct::mgSig &mg = sigs[i];
    ar.begin_object();
    ar.tag("ss");
    ar.begin_array();
    if (!fit(ar, mg.ss, rows, cols * sizeof(rct::key)))
      return false;
    for (std::size_t r = 0; r < mg.ss.size(); ++r)
    {
      if (r)
        ar.delimit_array();
      if (!keys_uncounted(ar, nullptr, mg.ss[r], cols))
        return false;
    }
    ar.end_array();
    const bool ok = blob_field(ar, "cc", mg.cc);
    ar.end_object();
    if (!ok || !ar.good())
      return false;
  }
  ar.end_array();
  return ar.good();
}

template <class A> bool serialize_range_sigs(A &ar, std::vector<rct::rangeSig> &sigs, std::uint64_t outputs)
{
  ar.tag("rangeSigs");
  ar.begin_array();
  // A range signature has no variable-length part, so its size in memory serves as the bound for
  // each output.
  if (!fit(ar, sigs, outputs, sizeof(rct::rangeSig)))
    return false;
  for (std::size_t i = 0; i < sigs.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    ar.begin_object();
    const bool ok = blob_field(ar, "asig", sigs[i].asig) && blob_field(ar, "Ci", sigs[i].Ci);
    ar.end_object();
    if (!ok || !ar.good())
      return false;
  }
  ar.end_array();
  return ar.good();
}
} // namespace

// Object form of a ring signature, where ss carries its own counts, unlike serialize_mlsags. The
// type has no member serializer, so do_serialize falls back to this free function.
template <class A> bool do_serialize_object(A &ar, rct::mgSig &v)
{
  return field(ar, "ss", v.ss) && blob_field(ar, "cc", v.cc);
}

template <class A> bool do_serialize_object(A &ar, rct::clsag &v)
{
  return field(ar, "s", v.s) && blob_field(ar, "c1", v.c1) && blob_field(ar, "D", v.D);
}
} // namespace serialization

namespace rct
{
using namespace serialization;

template <class Archive> bool rctSigBase::serialize_rctsig_base(Archive &ar, std::uint64_t inputs, std::uint64_t outputs)
{
  // The type leads because it decides every later field. An unknown type returns false before more
  // is read, and type_none ends the record with nothing after it.
  if (!fixed_field(ar, "type", type))
    return false;
  if (type == type_none)
    return ar.good();
  if (type > type_bulletproof_plus)
    return false;
  // The fee comes before the arrays here, whereas the older Boost form stores it last; the two
  // orders are not interchangeable.
  if (!varint_field(ar, "txnFee", txnFee))
    return false;
  if (type == type_simple && !keys_uncounted(ar, "pseudoOuts", pseudoOuts, inputs))
    return false;

  // Compact types keep only the first 8 bytes of the amount.
  const bool compact = type >= type_bulletproof_compact;
  ar.tag("ecdhInfo");
  ar.begin_array();
  // For 2 outputs a compact type needs at least 16 bytes left, 8 for each amount.
  if (!fit(ar, ecdhInfo, outputs, compact ? 8 : sizeof(ecdhTuple)))
    return false;
  for (std::size_t i = 0; i < ecdhInfo.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    ecdhTuple &e = ecdhInfo[i];
    ar.begin_object();
    if (compact)
    {
      // Only 8 bytes are read below, so the rest of the key is cleared first; otherwise a reused
      // record would keep old bytes there. The mask is not stored for compact types and is left
      // alone.
      if constexpr (!Archive::is_saving)
        e.amount = key{};
      ar.tag("amount");
      ar.serialize_blob(e.amount.bytes, 8);
    }
    else
    {
      // The results can be ignored because ar.good() is tested once the object is closed.
      blob_field(ar, "mask", e.mask);
      blob_field(ar, "amount", e.amount);
    }
    ar.end_object();
    if (!ar.good())
      return false;
  }
  ar.end_array();

  // Only the commitments: the keys come back from the outputs.
  ar.tag("outPk");
  ar.begin_array();
  if (!fit(ar, outPk, outputs, sizeof(key)))
    return false;
  for (std::size_t i = 0; i < outPk.size(); ++i)
  {
    if (i)
      ar.delimit_array();
    ar.serialize_blob(outPk[i].mask.bytes, sizeof(key));
  }
  ar.end_array();
  return ar.good();
}

// Stores the message, the mixRing and every array with its own count whatever the type, so it can
// be read back without the transaction.
template <class Archive> bool rctSigBase::do_serialize_object(Archive &ar)
{
  return fixed_field(ar, "type", type) && blob_field(ar, "message", message) && field(ar, "mixRing", mixRing) &&
         field(ar, "pseudoOuts", pseudoOuts) && field(ar, "ecdhInfo", ecdhInfo) && field(ar, "outPk", outPk) &&
         varint_field(ar, "txnFee", txnFee);
}

template <class Archive>
bool rctSigPrunable::serialize_rctsig_prunable(Archive &ar, std::uint8_t type, std::uint64_t inputs,
                                               std::uint64_t outputs, std::uint64_t mixin)
{
  // Keeps the sums and products below within 64 bits: mixin + 1 and inputs + 1 stay at or under
  // 0xffffffff, and multiplying by the key size still fits. The check comes first, so it applies
  // even to type_none.
  constexpr std::uint64_t limit = 0xffffffff;
  if (inputs >= limit || outputs >= limit || mixin >= limit)
    return false;
  if (type == type_none)
    return ar.good();
  if (type > type_bulletproof_plus)
    return false;

  // Smallest stored proofs: the fixed keys and two one-byte counts.
  constexpr std::uint64_t min_bp = 9 * sizeof(key) + 2, min_bpp = 6 * sizeof(key) + 2;
  // The branches rely on the numeric order of the types and test the newest first. With 32-byte
  // keys min_bp is 9 * 32 + 2 = 290 bytes and min_bpp is 194. Only type_bulletproof itself stores
  // its proof count at fixed width; later types use a varint.
  bool ok;
  if (type == type_bulletproof_plus)
    ok = serialize_proofs(ar, bulletproofs_plus, "bpp", false, outputs, min_bpp,
                          [](const std::vector<BulletproofPlus> &v) { return n_bulletproof_plus_max_amounts(v); });
  else if (type >= type_bulletproof)
    ok = serialize_proofs(ar, bulletproofs, "bp", type == type_bulletproof, outputs, min_bp,
                          [](const std::vector<Bulletproof> &v) { return n_bulletproof_max_amounts(v); });
  else
    ok = serialize_range_sigs(ar, rangeSigs, outputs);
  if (!ok)
    return false;

  const std::uint64_t ring = mixin + 1;
  // With 2 inputs and a mixin of 10, type_full has one signature of 11 rows by 3 columns, one
  // column per input plus one. The other types before type_clsag have 2 signatures of 11 by 2, one
  // per input.
  if (type >= type_clsag)
    ok = serialize_clsags(ar, CLSAGs, inputs, ring);
  else if (type == type_full)
    ok = serialize_mlsags(ar, MGs, 1, ring, inputs + 1);
  else
    ok = serialize_mlsags(ar, MGs, inputs, ring, 2);
  if (!ok)
    return false;

  // Older types never store these here: type_simple has them in the base and type_full has none.
  if (type >= type_bulletproof && !keys_uncounted(ar, "pseudoOuts", pseudoOuts, inputs))
    return false;
  return ar.good();
}

template <class Archive> bool rctSigPrunable::do_serialize_object(Archive &ar)
{
  // All six arrays are stored, unused ones as empty, so no type is needed to read them.
  return field(ar, "rangeSigs", rangeSigs) && field(ar, "bulletproofs", bulletproofs) &&
         field(ar, "bulletproofs_plus", bulletproofs_plus) && field(ar, "MGs", MGs) && field(ar, "CLSAGs", CLSAGs) &&
         field(ar, "pseudoOuts", pseudoOuts);
}

template <class Archive> bool rctSig::do_serialize_object(Archive &ar)
{
  // The call is qualified because the unqualified name would find this method again and recurse.
  // Both parts write into the one object that the caller opened, so their fields lie side by side.
  return rctSigBase::do_serialize_object(ar) && p.do_serialize_object(ar);
}

// Every form refuses a proof with no L keys or with L and R of different
// lengths, after the proof itself went through.
template <class Archive> bool Bulletproof::do_serialize_object(Archive &ar)
{
  // V is not part of this form, though the older Boost form stores it, so reading leaves it as it
  // was.
  if (!(blob_field(ar, "A", A) && blob_field(ar, "S", S) && blob_field(ar, "T1", T1) && blob_field(ar, "T2", T2) &&
        blob_field(ar, "taux", taux) && blob_field(ar, "mu", mu) && field(ar, "L", L) && field(ar, "R", R) &&
        blob_field(ar, "a", a) && blob_field(ar, "b", b) && blob_field(ar, "t", t)))
    return false;
  return !L.empty() && L.size() == R.size();
}

template <class Archive> bool BulletproofPlus::do_serialize_object(Archive &ar)
{
  if (!(blob_field(ar, "A", A) && blob_field(ar, "A1", A1) && blob_field(ar, "B", B) && blob_field(ar, "r1", r1) &&
        blob_field(ar, "s1", s1) && blob_field(ar, "d1", d1) && field(ar, "L", L) && field(ar, "R", R)))
    return false;
  // serialize_proofs depends on this check before it asks for the capacity of the proofs.
  return !L.empty() && L.size() == R.size();
}

// The templates are defined in this .cpp, so an archive used elsewhere has to be instantiated here
// or its callers will not link. The object form is kept in a separate list because json_archive
// takes only the transaction form.
#define RCT_INSTANTIATE(Archive)                                                                                       \
  template bool rctSigBase::serialize_rctsig_base(Archive &, std::uint64_t, std::uint64_t);                            \
  template bool rctSigPrunable::serialize_rctsig_prunable(Archive &, std::uint8_t, std::uint64_t, std::uint64_t,       \
                                                          std::uint64_t);                                              \
  template bool Bulletproof::do_serialize_object(Archive &);                                                           \
  template bool BulletproofPlus::do_serialize_object(Archive &);
#define RCT_INSTANTIATE_OBJECT_FORM(Archive)                                                                           \
  template bool rctSigBase::do_serialize_object(Archive &);                                                            \
  template bool rctSigPrunable::do_serialize_object(Archive &);                                                        \
  template bool rctSig::do_serialize_object(Archive &);

RCT_INSTANTIATE(binary_archive<false>)
RCT_INSTANTIATE(binary_archive<true>)
RCT_INSTANTIATE(json_archive)
RCT_INSTANTIATE_OBJECT_FORM(binary_archive<false>)
RCT_INSTANTIATE_OBJECT_FORM(binary_archive<true>)
#undef RCT_INSTANTIATE
#undef RCT_INSTANTIATE_OBJECT_FORM
} // namespace rct
