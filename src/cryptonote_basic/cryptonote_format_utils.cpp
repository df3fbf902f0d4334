/*
 * Turns transactions and blocks into bytes and back, and derives their ids from those bytes.
 * Parsing a full transaction or block reads the archive, restores RingCT fields that the wire form
 * leaves out, and drops old cached hashes before an id is computed. The calculate functions do the
 * hashing, while the get functions around them consult and fill caches held inside the const
 * transaction or block and keep the counters. Block ids build on transaction ids, because the
 * block hashing blob contains a tree root over the miner transaction and the listed hashes.
 */
#include "cryptonote_basic/cryptonote_format_utils.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

#include "cryptonote_basic/format_text.h"
#include "cryptonote_basic/network_identity.h"
#include "ringct/rctOps.h"
#include "hoxa/varint.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
// Process-wide tallies. A calculated count rises before the work starts, so failed attempts are
// included in it.
std::atomic<uint64_t> tx_hashes_calculated_count(0);
std::atomic<uint64_t> tx_hashes_cached_count(0);
std::atomic<uint64_t> block_hashes_calculated_count(0);
std::atomic<uint64_t> block_hashes_cached_count(0);

namespace
{
constexpr char category[] = "cn";
// Height at which calculate_block_hash goes on to compare the block with a known blob hash instead
// of returning the computed id at once.
constexpr uint64_t exceptional_block_height = 202612;

// Logs before throwing, so the failure is recorded even if a caller swallows the exception.
[[noreturn]] void throw_error(const char *message)
{
  MLOG_ERROR(category, message);
  throw std::runtime_error(message);
}

// A view, not a copy: the blob's storage must stay alive while the span is in use.
hoxa::span<const uint8_t> bytes_of(const blobdata_ref &blob)
{
  return {reinterpret_cast<const uint8_t *>(blob.data()), blob.size()};
}

crypto::hash hash_of(const char *data, size_t size) { return crypto::cn_fast_hash(data, size); }

// Ring size minus one, as the prunable serializer wants it: 16 key offsets give 15. Only the first
// input is looked at, so one value stands for the whole transaction. No inputs, or a first input
// of another kind, gives 0.
uint64_t ring_mixin(const transaction &t)
{
  if (!t.vin.empty())
    if (const auto *in = std::get_if<txin_to_key>(&t.vin[0]))
      return in->key_offsets.size() - 1;
  return 0;
}
}  // namespace

bool tx_to_blob(const transaction &tx, blobdata &blob) { return t_serializable_object_to_blob(tx, blob); }

// Has no way to signal a serialization failure; callers that must notice one use the bool
// overload.
blobdata tx_to_blob(const transaction &tx)
{
  blobdata blob;
  tx_to_blob(tx, blob);
  return blob;
}

void get_blob_hash(const blobdata_ref &blob, crypto::hash &res) { res = hash_of(blob.data(), blob.size()); }
crypto::hash get_blob_hash(const blobdata_ref &blob) { return hash_of(blob.data(), blob.size()); }
void get_blob_hash(const blobdata &blob, crypto::hash &res) { res = hash_of(blob.data(), blob.size()); }
crypto::hash get_blob_hash(const blobdata &blob) { return hash_of(blob.data(), blob.size()); }

// Decodes just the leading version varint, so the rest of the blob is not checked. Version 0
// counts as v1 here. A varint that cannot be read throws, because neither answer would be right.
bool is_v1_tx(const blobdata_ref &tx_blob)
{
  uint64_t version = 0;
  if (hoxa::read_varint(reinterpret_cast<const uint8_t *>(tx_blob.data()), tx_blob.size(), version) == 0)
    throw std::runtime_error("Internal error getting transaction version");
  return version <= 1;
}

bool is_v1_tx(const blobdata &tx_blob) { return is_v1_tx(blobdata_ref(tx_blob)); }

// Hashes the part of a transaction that pruning removes. It works from the caller's blob when the
// cut point is known and otherwise serializes that part again; version 1 has no such separate hash
// and returns false.
bool calculate_transaction_prunable_hash(const transaction &t, const blobdata_ref *blob, crypto::hash &res)
{
  if (t.version == 1)
    return false;
  const uint32_t unprunable_size = t.unprunable_size;
  // An unprunable_size of 0 means the cut point is unknown, so the blob cannot be split and the
  // slower path below is taken.
  if (blob && unprunable_size)
  {
    if (blob->size() < unprunable_size)
    {
      MLOG_ERROR(category, "Inconsistent transaction unprunable and blob sizes");
      return false;
    }
    res = hash_of(blob->data() + unprunable_size, blob->size() - unprunable_size);
    return true;
  }
  blobdata prunable;
  serialization::binary_archive<true> ar(prunable);
  // The serializer is shared between reading and writing and so is not const; with a writing
  // archive it is used here only to produce bytes.
  auto &rv = const_cast<transaction &>(t).rct_signatures;
  if (!rv.p.serialize_rctsig_prunable(ar, rv.type, t.vin.size(), t.vout.size(), ring_mixin(t)) || !ar.good())
  {
    MLOG_ERROR(category, "Failed to serialize rct signatures prunable");
    return false;
  }
  res = hash_of(prunable.data(), prunable.size());
  return true;
}

// Once a hash is cached the blob argument is ignored. A failed calculation throws before the cache
// is touched, so a later call tries again.
crypto::hash get_transaction_prunable_hash(const transaction &t, const blobdata_ref *blob)
{
  if (t.prunable_hash_valid)
  {
    ++tx_hashes_cached_count;
    return t.prunable_hash;
  }
  ++tx_hashes_calculated_count;
  crypto::hash res;
  if (!calculate_transaction_prunable_hash(t, blob, res))
    throw_error("Failed to calculate tx prunable hash");
  t.prunable_hash = res;
  t.prunable_hash_valid = true;
  return res;
}

// Version 1 ids are one hash over the whole blob. Later versions hash three pieces separately and
// then hash the three results, which lets a pruned copy reproduce the id from its remaining data
// plus the stored hash of the removed part.
bool calculate_transaction_hash(const transaction &t, crypto::hash &res, size_t *blob_size)
{
  if (t.pruned)
  {
    MLOG_ERROR(category, "Cannot calculate the hash of a pruned transaction");
    return false;
  }
  blobdata blob;
  if (!tx_to_blob(t, blob))
  {
    MLOG_ERROR(category, "Failed to serialize transaction");
    return false;
  }
  if (t.version == 1)
  {
    if (blob_size)
      *blob_size = blob.size();
    res = get_blob_hash(blob);
    return true;
  }

  // Without inputs the blob holds no RingCT part, so there is no cut point.
  const size_t prefix_size = t.prefix_size, unprunable_size = t.unprunable_size;
  // Keeps the subtractions below from wrapping and the reads inside the blob: the order must be
  // prefix_size, then unprunable_size, then blob size.
  if (t.vin.empty() || prefix_size > unprunable_size || unprunable_size > blob.size())
  {
    MLOG_ERROR(category, "Inconsistent transaction prefix, unprunable and blob sizes");
    return false;
  }
  // With prefix_size 100, unprunable_size 180 and a 1500-byte blob, the pieces are bytes 0-99,
  // 100-179 and 180-1499.
  crypto::hash hashes[3];
  hashes[0] = hash_of(blob.data(), prefix_size);
  hashes[1] = hash_of(blob.data() + prefix_size, unprunable_size - prefix_size);
  // Without RingCT signatures there is nothing prunable, and the third slot is a zero hash rather
  // than the hash of an empty string. get_pruned_transaction_hash must use the same rule or the
  // ids would differ.
  if (t.rct_signatures.type == rct::type_none)
    hashes[2] = crypto::hash{};
  else
  {
    const blobdata_ref ref(blob);
    if (!calculate_transaction_prunable_hash(t, &ref, hashes[2]))
    {
      MLOG_ERROR(category, "Failed to get tx prunable hash");
      return false;
    }
  }
  res = hash_of(reinterpret_cast<const char *>(hashes), sizeof(hashes));
  if (blob_size)
  {
    if (!t.blob_size_valid)
    {
      t.blob_size = blob.size();
      t.blob_size_valid = true;
    }
    *blob_size = t.blob_size;
  }
  return true;
}

bool get_transaction_hash(const transaction &t, crypto::hash &res) { return get_transaction_hash(t, res, nullptr); }

// Serves the id from the cache when it can. The size has its own validity flag, so either value
// can be cached without the other.
bool get_transaction_hash(const transaction &t, crypto::hash &res, size_t *blob_size)
{
  if (t.hash_valid)
  {
    res = t.hash;
    if (blob_size)
    {
      // The id may have been cached by a call that did not ask for the size; the transaction is
      // then serialized once just to measure it.
      if (!t.blob_size_valid)
      {
        t.blob_size = tx_to_blob(t).size();
        t.blob_size_valid = true;
      }
      *blob_size = t.blob_size;
    }
    ++tx_hashes_cached_count;
    return true;
  }
  ++tx_hashes_calculated_count;
  if (!calculate_transaction_hash(t, res, blob_size))
    return false;
  // Reached only after success, so a failed calculation never leaves a wrong id marked valid.
  t.hash = res;
  t.hash_valid = true;
  if (blob_size)
  {
    t.blob_size = *blob_size;
    t.blob_size_valid = true;
  }
  return true;
}

bool get_transaction_hash(const transaction &t, crypto::hash &res, size_t &blob_size)
{
  return get_transaction_hash(t, res, &blob_size);
}

crypto::hash get_transaction_hash(const transaction &t)
{
  crypto::hash h{};
  if (!get_transaction_hash(t, h, nullptr))
    throw_error("Failed to calculate transaction hash");
  return h;
}

// Rebuilds the three-part id when the prunable bytes are gone, taking their hash from the caller.
// The result is cached as the transaction's id without being compared with anything, so
// pruned_data_hash must belong to this very transaction.
bool get_pruned_transaction_hash(const transaction &t, const crypto::hash &pruned_data_hash, crypto::hash &res)
{
  if (t.version <= 1)
  {
    MLOG_ERROR(category, "Hash for pruned v1 tx cannot be calculated");
    return false;
  }
  crypto::hash hashes[3];
  // The prefix and base are serialized afresh here, and must yield the same bytes that
  // calculate_transaction_hash cuts out of the full blob.
  get_transaction_prefix_hash(t, hashes[0]);
  blobdata base;
  serialization::binary_archive<true> ar(base);
  auto &rv = const_cast<transaction &>(t).rct_signatures;
  if (!rv.serialize_rctsig_base(ar, t.vin.size(), t.vout.size()) || !ar.good())
  {
    MLOG_ERROR(category, "Failed to serialize rct signatures base");
    return false;
  }
  hashes[1] = hash_of(base.data(), base.size());
  hashes[2] = t.rct_signatures.type == rct::type_none ? crypto::hash{} : pruned_data_hash;
  res = hash_of(reinterpret_cast<const char *>(hashes), sizeof(hashes));
  t.hash = res;
  t.hash_valid = true;
  return true;
}

bool operator==(const transaction &a, const transaction &b) { return get_transaction_hash(a) == get_transaction_hash(b); }

bool block_to_blob(const block &b, blobdata &blob) { return t_serializable_object_to_blob(b, blob); }

blobdata block_to_blob(const block &b)
{
  blobdata blob;
  block_to_blob(b, blob);
  return blob;
}

crypto::hash get_tx_tree_hash(const std::vector<crypto::hash> &tx_hashes)
{
  crypto::hash root;
  crypto::tree_hash(tx_hashes.data(), tx_hashes.size(), root);
  return root;
}

// The miner transaction is always the first leaf and the others keep their order in the block;
// changing the order changes the root and with it the block id.
crypto::hash get_tx_tree_hash(const block &b)
{
  std::vector<crypto::hash> hashes;
  hashes.reserve(b.tx_hashes.size() + 1);
  crypto::hash miner_hash;
  size_t blob_size = 0;
  // Asking for the size also leaves it cached in miner_tx, although it is not used here.
  if (!get_transaction_hash(b.miner_tx, miner_hash, &blob_size))
    throw_error("Failed to calculate transaction hash");
  hashes.push_back(miner_hash);
  hashes.insert(hashes.end(), b.tx_hashes.begin(), b.tx_hashes.end());
  return get_tx_tree_hash(hashes);
}

// Concatenates the serialized header, the 32-byte tree root and the transaction count. The count
// includes the miner transaction, so a block listing 3 hashes writes 4.
blobdata get_block_hashing_blob(const block &b)
{
  blobdata blob;
  // The cast limits serialization to the header fields; passing b itself would write the whole
  // block.
  t_serializable_object_to_blob(static_cast<const block_header &>(b), blob);
  const crypto::hash root = get_tx_tree_hash(b);
  blob.append(root.data, sizeof(root.data));
  hoxa::write_varint(std::back_inserter(blob), b.tx_hashes.size() + 1);
  return blob;
}

// Computes the id from the hashing blob, then treats one historical block specially: its exact
// bytes get a fixed id, and other bytes that compute to that id are refused.
bool calculate_block_hash(const block &b, crypto::hash &res, const blobdata_ref *blob)
{
  const blobdata hashing_blob = get_block_hashing_blob(b);
  blobdata framed;
  // The length goes in front of the data before hashing, so a 76-byte hashing blob is hashed as 77
  // bytes starting with the value 76.
  hoxa::write_varint(std::back_inserter(framed), hashing_blob.size());
  framed += hashing_blob;
  res = get_blob_hash(framed);

  const auto *gen = b.miner_tx.vin.size() == 1 ? std::get_if<txin_gen>(&b.miner_tx.vin[0]) : nullptr;
  // Ordinary blocks leave here. A block whose miner transaction lacks a single txin_gen input has
  // no height to trust and goes through the comparison too.
  if (gen && gen->height != exceptional_block_height)
    return true;

  const exceptional_block &known = exceptional_block_of_network();
  // Serializes only when the caller gave no blob. own_blob must outlive block_blob, which may
  // point into it.
  const blobdata own_blob = blob ? blobdata() : block_to_blob(b);
  const blobdata_ref block_blob = blob ? *blob : blobdata_ref(own_blob);
  if (std::memcmp(get_blob_hash(block_blob).data, known.blob_hash, 32) == 0)
  {
    std::memcpy(res.data, known.id, 32);
    return true;
  }
  // The id matches but the bytes do not, so the result is zeroed and the block refused.
  if (std::memcmp(res.data, known.id, 32) == 0)
  {
    MLOG_ERROR(category, "Block with block id for 202612 but incorrect block blob hash found!");
    res = crypto::hash{};
    return false;
  }
  return true;
}

// A refused id returns false and is not cached, so every later call calculates and refuses again.
bool get_block_hash(const block &b, crypto::hash &res)
{
  if (b.hash_valid)
  {
    res = b.hash;
    ++block_hashes_cached_count;
    return true;
  }
  ++block_hashes_calculated_count;
  if (!calculate_block_hash(b, res))
    return false;
  b.hash = res;
  b.hash_valid = true;
  return true;
}

crypto::hash get_block_hash(const block &b)
{
  crypto::hash h{};
  // A refused id is never handed out as if it were the block's.
  if (!get_block_hash(b, h))
    throw std::runtime_error("Failed to calculate block hash");
  return h;
}

// Malformed miner transactions are logged and reported as 0, which is also a valid height, so the
// return value alone does not reveal the error.
uint64_t get_block_height(const block &b)
{
  if (b.miner_tx.vin.size() != 1)
  {
    crypto::hash id{};
    // The bool form is used because the other overload would throw on a refused id; here the id is
    // only needed for the log, where a refused one shows as zeros.
    get_block_hash(b, id);
    MLOG_ERROR(category, "wrong miner tx in block: " << key_text(id) << ", b.miner_tx.vin.size() != 1");
    return 0;
  }
  const auto *gen = std::get_if<txin_gen>(&b.miner_tx.vin[0]);
  if (!gen)
  {
    MLOG_ERROR(category, "wrong variant type: " << alternative_name(b.miner_tx.vin[0]) << ", expected "
                                                << typeid(txin_gen).name());
    return 0;
  }
  return gen->height;
}

bool operator==(const block &a, const block &b) { return get_block_hash(a) == get_block_hash(b); }

// Restores what the wire form omits: output keys are copied from the outputs into outPk, and the
// range proof's V values are recomputed from the output masks. Version 1, coinbase and
// signature-less transactions need nothing and succeed.
bool expand_transaction_1(transaction &tx, bool base_only)
{
  if (tx.version <= 1 || is_coinbase(tx) || tx.rct_signatures.type == rct::type_none)
    return true;
  rct::rctSig &rv = tx.rct_signatures;
  // The loop below indexes outPk by output number, so the counts must agree first.
  if (rv.outPk.size() != tx.vout.size())
  {
    MLOG_INFO(category, "Failed to parse transaction from blob, bad outPk size in tx " << key_text(get_transaction_hash(tx)));
    return false;
  }
  for (size_t n = 0; n < tx.vout.size(); ++n)
  {
    crypto::public_key output_public_key;
    if (!get_output_public_key(tx.vout[n], output_public_key))
    {
      MLOG_INFO(category, "Failed to get output public key for output " << n << " in tx "
                                                                        << key_text(get_transaction_hash(tx)));
      return false;
    }
    std::memcpy(rv.outPk[n].dest.bytes, output_public_key.data, 32);
  }
  // Range proofs belong to the prunable part, which a base-only parse has not read.
  if (base_only)
    return true;

  // Shared by both proof types. Exactly one aggregated proof is accepted, and it must have room
  // for every output before V is sized from the output count.
  const auto rebuild = [&](auto &proofs, const char *name, uint64_t max_amounts) {
    if (proofs.size() != 1)
    {
      MLOG_INFO(category, "Failed to parse transaction from blob, bad " << name << " size in tx "
                                                                        << key_text(get_transaction_hash(tx)));
      return false;
    }
    if (proofs[0].L.size() < 6)
    {
      MLOG_INFO(category, "Failed to parse transaction from blob, bad " << name << " L size in tx "
                                                                        << key_text(get_transaction_hash(tx)));
      return false;
    }
    if (max_amounts < tx.vout.size())
    {
      MLOG_INFO(category, "Failed to parse transaction from blob, bad " << name << " max outputs in tx "
                                                                        << key_text(get_transaction_hash(tx)));
      return false;
    }
    if (tx.vout.size() != rv.outPk.size())
    {
      MLOG_ERROR(category, "Internal error filling out V");
      return false;
    }
    // Each V is the output commitment multiplied by the inverse of eight, the scaled form the
    // proofs work with.
    proofs[0].V.resize(tx.vout.size());
    for (size_t i = 0; i < tx.vout.size(); ++i)
      proofs[0].V[i] = rct::scalarmultKey(rv.outPk[i].mask, rct::INV_EIGHT);
    return true;
  };
  // Arguments are evaluated before rebuild runs its own checks, hence the size test here. The
  // fallback 0 is harmless because rebuild rejects a wrong proof count first.
  if (rct::is_rct_bulletproof_plus(rv.type))
    return rebuild(rv.p.bulletproofs_plus, "bulletproofs_plus",
                   rv.p.bulletproofs_plus.size() == 1 ? rct::n_bulletproof_plus_max_amounts(rv.p.bulletproofs_plus) : 0);
  // Capacity doubles with each L entry past six: 6 entries cover 1 output, 7 cover 2 and 10 cover
  // 16. Fewer than 6 would make the shift count wrap, so 0 is passed and rebuild rejects the
  // proof.
  if (rct::is_rct_bulletproof(rv.type))
    return rebuild(rv.p.bulletproofs, "bulletproofs",
                   rv.p.bulletproofs.size() == 1 && rv.p.bulletproofs[0].L.size() >= 6
                       ? uint64_t(1) << (rv.p.bulletproofs[0].L.size() - 6)
                       : 0);
  return true;
}

bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx)
{
  if (!serialization::parse_binary(bytes_of(tx_blob), tx))
  {
    MLOG_ERROR(category, "Failed to parse transaction from blob");
    return false;
  }
  if (!expand_transaction_1(tx, false))
  {
    MLOG_ERROR(category, "Failed to expand transaction data");
    return false;
  }
  // Must follow expansion, which changes the transaction and whose log lines may already have
  // asked for its hash. The blob size is recorded after the reset.
  tx.invalidate_hashes();
  tx.blob_size = tx_blob.size();
  tx.blob_size_valid = true;
  return true;
}

bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx, crypto::hash &tx_hash)
{
  return parse_and_validate_tx_from_blob(tx_blob, tx) && get_transaction_hash(tx, tx_hash, nullptr);
}

bool parse_and_validate_tx_from_blob(const blobdata_ref &tx_blob, transaction &tx, crypto::hash &tx_hash,
                                     crypto::hash &tx_prefix_hash)
{
  if (!parse_and_validate_tx_from_blob(tx_blob, tx, tx_hash))
    return false;
  get_transaction_prefix_hash(tx, tx_prefix_hash);
  return true;
}

// Stops at the end of the prefix; bytes after it are not examined.
bool parse_and_validate_tx_prefix_from_blob(const blobdata_ref &tx_blob, transaction_prefix &tx)
{
  serialization::binary_archive<false> ar(bytes_of(tx_blob));
  if (!serialization::serialize(ar, tx))
  {
    MLOG_ERROR(category, "Failed to parse transaction prefix from blob");
    return false;
  }
  return true;
}

// Reads a transaction without its prunable part. Marking it pruned makes
// calculate_transaction_hash refuse it, so its id has to come from get_pruned_transaction_hash.
bool parse_and_validate_tx_base_from_blob(const blobdata_ref &tx_blob, transaction &tx)
{
  serialization::binary_archive<false> ar(bytes_of(tx_blob));
  bool ok = serialization::serialize(ar, static_cast<transaction_prefix &>(tx));
  // Taken before the base is read. When there is no base, as in version 1 or without inputs, both
  // recorded offsets end up equal.
  const std::size_t prefix_end = ar.position();
  if (ok && tx.version != 1 && !tx.vin.empty())
    ok = tx.rct_signatures.serialize_rctsig_base(ar, tx.vin.size(), tx.vout.size()) && ar.good();
  if (!ok)
  {
    MLOG_ERROR(category, "Failed to parse transaction from blob");
    return false;
  }
  tx.pruned = true;
  if (!expand_transaction_1(tx, true))
  {
    MLOG_ERROR(category, "Failed to expand transaction data");
    return false;
  }
  tx.invalidate_hashes();
  // Where the prefix and the base end in the blob: the id is hashed from it.
  tx.prefix_size = static_cast<std::uint32_t>(prefix_end);
  tx.unprunable_size = static_cast<std::uint32_t>(ar.position());
  return true;
}

// A null block_hash skips hashing. Otherwise the caller's blob is handed on, so the special-block
// comparison need not serialize the block again.
bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b, crypto::hash *block_hash)
{
  if (!serialization::parse_binary(bytes_of(b_blob), b))
  {
    MLOG_ERROR(category, "Failed to parse block from blob");
    return false;
  }
  b.invalidate_hashes();
  // The miner transaction keeps its own cache, and a stale hash there would feed straight into the
  // tree root.
  b.miner_tx.invalidate_hashes();
  if (block_hash)
  {
    ++block_hashes_calculated_count;
    // A refused id fails the parse rather than becoming the block's id.
    if (!calculate_block_hash(b, *block_hash, &b_blob))
      return false;
    b.hash = *block_hash;
    b.hash_valid = true;
  }
  return true;
}

bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b)
{
  return parse_and_validate_block_from_blob(b_blob, b, nullptr);
}

bool parse_and_validate_block_from_blob(const blobdata_ref &b_blob, block &b, crypto::hash &block_hash)
{
  return parse_and_validate_block_from_blob(b_blob, b, &block_hash);
}
}  // namespace cryptonote
