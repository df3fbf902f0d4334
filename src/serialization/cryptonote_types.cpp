/*
 * Reads and writes transactions and blocks field by field, with one template per type serving the
 * binary reader, the binary writer and JSON; is_saving and is_json pick the differences at compile
 * time. A transaction goes prefix first, since the version and the input and output counts found
 * there decide the form and size of what follows: plain signature rings for version 1, RingCT data
 * otherwise. The closing functions build on this to render JSON text and to hash a prefix.
 */
#include "serialization/cryptonote_types.h"

#include <sstream>
#include <stdexcept>

#include "logging/log.h"

namespace serialization
{
namespace
{
using reader = binary_archive<false>;
using writer = binary_archive<true>;

constexpr bool known_version(std::uint64_t v) { return v >= 1 && v <= 3; }

// The number of other ring members, as the prunable part needs it.
std::uint64_t mixin_of(const cryptonote::transaction &tx)
{
  // vin must not be empty; do_serialize_object checks that before it takes the RingCT path. The
  // first input speaks for the whole transaction: 16 key offsets there give 15.
  if (const auto *in = std::get_if<cryptonote::txin_to_key>(&tx.vin[0]))
    return in->key_offsets.size() - 1;
  return 0;
}

// Version-1 rings: one per input, no counts, each as long as the input's
// signature size.
template <class A> bool serialize_v1_signatures(A &ar, cryptonote::transaction &tx)
{
  if constexpr (!A::is_saving)
  {
    // Sized before the pruned check, so a pruned transaction ends up with one empty ring per
    // input.
    tx.signatures.resize(tx.vin.size());
    if (tx.pruned)
      return ar.good();
    for (std::size_t i = 0; i < tx.vin.size(); ++i)
    {
      const std::size_t n = cryptonote::transaction::get_signature_size(tx.vin[i]);
      // Dividing the bytes left avoids the overflow that multiplying n could cause, and checking
      // first keeps resize from allocating more than the input can fill. With 640 bytes left and
      // 64-byte signatures, n may be 10 but not 11.
      if (ar.remaining() / sizeof(crypto::signature) < n)
      {
        ar.set_fail();
        return false;
      }
      tx.signatures[i].resize(n);
      ar.serialize_blob(tx.signatures[i].data(), n * sizeof(crypto::signature));
    }
    return ar.good();
  }
  else
  {
    ar.tag("signatures");
    ar.begin_array();
    if (!tx.signatures.empty() && tx.signatures.size() != tx.vin.size())
      return false;
    if (!tx.pruned)
    {
      bool first = true;
      for (std::size_t i = 0; i < tx.vin.size(); ++i)
      {
        const std::size_t n = cryptonote::transaction::get_signature_size(tx.vin[i]);
        if (tx.signatures.empty())
        {
          if (n != 0)
            return false;
          continue;
        }
        const auto &ring = tx.signatures[i];
        if (ring.size() != n)
          return false;
        if (n == 0)
          continue;
        if constexpr (A::is_json)
        {
          // Inputs without signatures were skipped above and leave first alone, so sizes 0, 2 and
          // 3 give one comma, not two.
          if (!first)
            ar.delimit_array();
          // The signatures of a ring run together inside one pair of quotes, hence the empty
          // delimiter below.
          ar.write_raw("\"");
          for (const crypto::signature &s : ring)
            ar.serialize_blob(&s, sizeof(s), "");
          ar.write_raw("\"");
        }
        else
        {
          ar.serialize_blob(ring.data(), n * sizeof(crypto::signature));
        }
        first = false;
        if (!ar.good())
          return false;
      }
    }
    ar.end_array();
    return ar.good();
  }
}

template <class A> bool serialize_rct_part(A &ar, cryptonote::transaction &tx, std::size_t start)
{
  const std::uint64_t inputs = tx.vin.size(), outputs = tx.vout.size();
  ar.tag("rct_signatures");
  ar.begin_object();
  const bool base_ok = tx.rct_signatures.serialize_rctsig_base(ar, inputs, outputs);
  ar.end_object();
  if (!base_ok || !ar.good())
    return false;
  // Measured from the start of the whole transaction, prefix included, and before the prunable
  // part is touched. JSON has no positions to measure.
  if constexpr (!A::is_json)
    tx.unprunable_size = static_cast<std::uint32_t>(ar.position() - start);
  if (tx.pruned || tx.rct_signatures.type == rct::type_none)
    return ar.good();
  ar.tag("rctsig_prunable");
  ar.begin_object();
  const bool prunable_ok =
      tx.rct_signatures.p.serialize_rctsig_prunable(ar, tx.rct_signatures.type, inputs, outputs, mixin_of(tx));
  ar.end_object();
  return prunable_ok && ar.good();
}
} // namespace

template <class A> bool member_do_serialize(A &ar, cryptonote::transaction_prefix &v)
{
  if (!varint_field(ar, "version", v.version) || !known_version(v.version))
    return false;
  if (!varint_field(ar, "unlock_time", v.unlock_time))
    return false;
  if (v.version == 3)
  {
    if (!varint_field(ar, "staking_fee", v.staking_fee))
      return false;
  }
  else if constexpr (!A::is_saving)
  {
    // Clears a fee left over from an earlier use of the same object.
    v.staking_fee = 0;
  }
  return field(ar, "vin", v.vin) && field(ar, "vout", v.vout) && field(ar, "extra", v.extra);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::transaction &v)
{
  // Done before the first field, so a read that fails halfway leaves no hash of the old content
  // marked as current.
  if constexpr (!A::is_saving)
    v.invalidate_hashes();
  const std::size_t start = ar.position();
  if (!member_do_serialize(ar, static_cast<cryptonote::transaction_prefix &>(v)))
    return false;
  if constexpr (!A::is_json)
    v.prefix_size = static_cast<std::uint32_t>(ar.position() - start);

  bool ok = true;
  if (v.version == 1)
  {
    // Version 1 has nothing but signatures after the prefix, so the unprunable part ends with it.
    if constexpr (!A::is_json)
      v.unprunable_size = v.prefix_size.load();
    ok = serialize_v1_signatures(ar, v);
  }
  else if (!v.vin.empty())
  {
    ok = serialize_rct_part(ar, v, start);
  }
  // The flag set before the call steers the parts above, so it is reset only after them.
  if constexpr (!A::is_saving)
    v.pruned = false;
  return ok && ar.good();
}

template <class A> bool member_do_serialize(A &ar, cryptonote::block_header &v)
{
  return varint_field(ar, "major_version", v.major_version) && varint_field(ar, "minor_version", v.minor_version) &&
         varint_field(ar, "timestamp", v.timestamp) && blob_field(ar, "prev_id", v.prev_id) &&
         fixed_field(ar, "nonce", v.nonce);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::block &v)
{
  if constexpr (!A::is_saving)
    v.hash_valid = false;
  if (!member_do_serialize(ar, static_cast<cryptonote::block_header &>(v)))
    return false;
  ar.tag("miner_tx");
  if (!do_serialize_object(ar, v.miner_tx) || !field(ar, "tx_hashes", v.tx_hashes))
    return false;
  return v.tx_hashes.size() <= cryptonote::max_block_tx_hashes && ar.good();
}

// The template bodies live here, so a new archive type needs its own lines. Blocks have no
// json_archive entry and cannot be rendered as JSON through these.
template bool member_do_serialize(reader &, cryptonote::transaction_prefix &);
template bool member_do_serialize(writer &, cryptonote::transaction_prefix &);
template bool member_do_serialize(json_archive &, cryptonote::transaction_prefix &);
template bool do_serialize_object(reader &, cryptonote::transaction &);
template bool do_serialize_object(writer &, cryptonote::transaction &);
template bool do_serialize_object(json_archive &, cryptonote::transaction &);
template bool member_do_serialize(reader &, cryptonote::block_header &);
template bool member_do_serialize(writer &, cryptonote::block_header &);
template bool do_serialize_object(reader &, cryptonote::block &);
template bool do_serialize_object(writer &, cryptonote::block &);
} // namespace serialization

namespace cryptonote
{
std::string obj_to_json_str(const transaction &tx)
{
  std::ostringstream out;
  serialization::json_archive ar(out, true);
  ar.begin_object();
  const bool ok = serialization::do_serialize_object(ar, const_cast<transaction &>(tx));
  ar.end_object();
  if (!ok || !ar.good())
  {
    MLOG_ERROR("net.http", "obj_to_json_str failed: serialization::serialize returned false");
    return {};
  }
  return out.str();
}

void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h)
{
  blobdata blob;
  // A prefix the writer refuses has no hash; never hash a part of it.
  if (!t_serializable_object_to_blob(tx, blob))
  {
    MLOG_ERROR("cn", "Failed to serialize transaction prefix");
    throw std::runtime_error("Failed to serialize transaction prefix");
  }
  // A whole transaction passed here is hashed by its prefix alone, because the parameter type
  // picks the field list.
  crypto::cn_fast_hash(blob.data(), blob.size(), h);
}

crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx)
{
  crypto::hash h;
  get_transaction_prefix_hash(tx, h);
  return h;
}
} // namespace cryptonote
