/*
 * Checks a transaction in two halves: the rules that need no chain lookup, and the ring
 * signatures, for which the caller supplies the ring members. Both ver_non_input_consensus
 * overloads run the cheap checks on a transaction first, collect a pointer to its RingCT
 * signature, and pass the pointers to ver_mixed_rct_semantics, which does the costly proofs last
 * and in one batch. The overload for a pool supplement records the fork version it passed under,
 * so a repeat at that version is free. The ring half goes through a cache that remembers
 * successful verifications by transaction hash and ring members.
 */
#include "cryptonote_core/node/tx_verification_utils.h"

#include <cstring>
#include <iterator>
#include <string>
#include <variant>

#include <sodium/crypto_verify_32.h>

#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/varint.h"
#include "logging/log.h"
#include "ringct/rctSigs.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t TX_WEIGHT_LIMIT_RESERVE = 600;
constexpr std::uint8_t HF_VERSION_HALF_WEIGHT_LIMIT = 8;

// crypto_verify_32 returns 0 when the 32 bytes are equal, and takes the same time wherever they
// differ.
bool same_key(const rct::key &a, const rct::key &b)
{
  return crypto_verify_32(a.bytes, b.bytes) == 0;
}

// Changes tx: expand_transaction_2 rebuilds the signature fields from the prefix hash and
// mix_ring, and the code below compares the result with mix_ring and the inputs before the
// signatures are verified. Without these comparisons a signature could be verified against other
// members or key images than the transaction names.
bool expand_tx_and_ver_rct_non_sem(transaction &tx, const rct::ctkeyM &mix_ring)
{
  if (tx.pruned)
  {
    MLOG_ERROR(verify_log, "Pruned transaction will not pass verRctNonSemanticsSimple");
    return false;
  }
  const crypto::hash prefix_hash = get_transaction_prefix_hash(tx);
  if (!Blockchain::expand_transaction_2(tx, prefix_hash, mix_ring))
  {
    MLOG_ERROR(verify_log, "Failed to expand rct signatures!");
    return false;
  }

  const rct::rctSig &rv = tx.rct_signatures;
  // Sizes are compared before the contents at both levels, and rings_match ends both loops at the
  // first difference, so neither ring is indexed past its end.
  bool rings_match = rv.mixRing.size() == mix_ring.size();
  for (std::size_t i = 0; rings_match && i < mix_ring.size(); ++i)
  {
    rings_match = rv.mixRing[i].size() == mix_ring[i].size();
    for (std::size_t j = 0; rings_match && j < mix_ring[i].size(); ++j)
      rings_match = same_key(rv.mixRing[i][j].dest, mix_ring[i][j].dest) &&
                    same_key(rv.mixRing[i][j].mask, mix_ring[i][j].mask);
  }
  if (!rings_match)
  {
    MLOG_ERROR(verify_log, "Failed to check ringct signatures: mismatched pubkeys/mixRing");
    return false;
  }

  const bool clsag = rct::is_rct_clsag(rv.type);
  const std::size_t n_sigs = clsag ? rv.p.CLSAGs.size() : rv.p.MGs.size();
  // With one signature for each input, index i below pairs a signature with its own input.
  if (n_sigs != tx.vin.size())
  {
    MLOG_ERROR(verify_log, "Failed to check ringct signatures: mismatched input sigs/vin sizes");
    return false;
  }
  for (std::size_t i = 0; i < n_sigs; ++i)
  {
    rct::key image;
    // Inputs must be txin_to_key by this point, as std::get throws for any other kind.
    std::memcpy(image.bytes, &std::get<txin_to_key>(tx.vin[i]).k_image, sizeof(image.bytes));
    if (clsag)
    {
      if (!same_key(rv.p.CLSAGs[i].I, image))
      {
        MLOG_ERROR(verify_log, "Failed to check ringct signatures: mismatched CLSAG key image");
        return false;
      }
    }
    else if (rv.p.MGs[i].II.empty())
    {
      MLOG_ERROR(verify_log, "Failed to check ringct signatures: missing MLSAG key image");
      return false;
    }
    else if (!same_key(rv.p.MGs[i].II[0], image))
    {
      MLOG_ERROR(verify_log, "Failed to check ringct signatures: mismatched MLSAG key image");
      return false;
    }
  }
  return rct::verRctNonSemanticsSimple(rv);
}

// Version 3 of the fork allows transaction version 1 only, version 4 allows 1 and 2.
std::uint64_t highest_tx_version(std::uint8_t hf_version)
{
  return hf_version < 4 ? 1 : 2;
}

// Size, version, weight, semantics and outputs: everything but the range
// proofs, which the callers batch.
bool ver_non_input_consensus_templated(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version,
                                       std::uint64_t max_tx_version, std::uint64_t tx_weight_limit)
{
  const std::uint64_t blob_size = get_transaction_blob_size(tx);
  if (blob_size > get_max_tx_size())
  {
    tvc.m_verification_failed = true;
    tvc.m_too_big = true;
    return false;
  }
  if (tx.version == 0 || tx.version > max_tx_version)
  {
    tvc.m_verification_failed = true;
    return false;
  }
  // Weight is tested from fork version 8 on; below that this step passes whatever the weight.
  if (hf_version >= HF_VERSION_HALF_WEIGHT_LIMIT && get_transaction_weight(tx, blob_size) > tx_weight_limit)
  {
    tvc.m_verification_failed = true;
    tvc.m_too_big = true;
    return false;
  }
  if (!core::check_tx_semantic(tx, tvc, hf_version))
    return false;
  // The flag is tested as well as the return value, so a failure already noted in tvc also refuses
  // the transaction. The supplement overload shares one tvc among its transactions.
  if (!Blockchain::check_tx_outputs(tx, tvc, hf_version) || tvc.m_verification_failed)
    return false;
  return true;
}

// One range proof of 1 to 16 commitments.
template <class Proof> bool canonical_range_proofs(const std::vector<Proof> &proofs)
{
  // The count is tested first, so proofs[0] is read only when it exists.
  return proofs.size() == 1 && !proofs[0].V.empty() && proofs[0].V.size() <= rct::BULLETPROOF_MAX_OUTPUTS;
}
}  // namespace

std::uint64_t get_transaction_weight_limit(std::uint8_t hf_version)
{
  const std::uint64_t min_block_weight = get_min_block_weight(hf_version);
  // The reserve comes off after halving: a minimum block weight of 300000 would give 150000 - 600
  // = 149400 here, and 299400 below version 8.
  if (hf_version >= HF_VERSION_HALF_WEIGHT_LIMIT)
    return min_block_weight / 2 - TX_WEIGHT_LIMIT_RESERVE;
  return min_block_weight - TX_WEIGHT_LIMIT_RESERVE;
}

// Takes the list by value because it is compacted in place: entries for the batch move to the
// front while the loop reads on. For the types full, clsag, simple, bulletproof_plus, the second
// and fourth entries end up at 0 and 1. An empty list passes, which is what a version 1
// transaction relies on.
bool ver_mixed_rct_semantics(std::vector<const rct::rctSig *> rvv)
{
  std::size_t batched = 0;
  for (const rct::rctSig *rv : rvv)
  {
    switch (rv->type)
    {
    case rct::type_none:
      MLOG_ERROR(verify_log, "Unexpected Null rctSig type");
      return false;
    case rct::type_full:
      if (!rct::verRct(*rv, true))
      {
        MLOG_ERROR(verify_log, "rct signature semantics check failed: type full");
        return false;
      }
      break;
    case rct::type_simple:
      if (!rct::verRctSemanticsSimple(*rv))
      {
        MLOG_ERROR(verify_log, "rct signature semantics check failed: type simple");
        return false;
      }
      break;
    case rct::type_bulletproof:
    case rct::type_bulletproof_compact:
    case rct::type_clsag:
      if (!canonical_range_proofs(rv->p.bulletproofs))
      {
        MLOG_ERROR(verify_log, "Bulletproof does not have canonical form");
        return false;
      }
      // batched is at most the index of the entry being read, so this write cannot overwrite one
      // still to be visited.
      rvv[batched++] = rv;
      break;
    case rct::type_bulletproof_plus:
      if (!canonical_range_proofs(rv->p.bulletproofs_plus))
      {
        MLOG_ERROR(verify_log, "Bulletproof_plus does not have canonical form");
        return false;
      }
      rvv[batched++] = rv;
      break;
    default:
      MLOG_ERROR(verify_log, "Unknown rct type: " << static_cast<unsigned>(rv->type));
      return false;
    }
  }
  if (batched != 0)
  {
    // Cuts off the tail, which still holds entries checked on their own or already moved forward.
    rvv.resize(batched);
    if (!rct::verRctSemanticsSimple(rvv))
    {
      MLOG_ERROR(verify_log, "rct signature semantics check failed: simple-style batch verification failed");
      return false;
    }
  }
  return true;
}

bool ver_non_input_consensus(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version)
{
  if (!ver_non_input_consensus_templated(tx, tvc, hf_version, highest_tx_version(hf_version),
                                         get_transaction_weight_limit(hf_version)))
    return false;
  std::vector<const rct::rctSig *> rvv;
  if (tx.version >= 2)
    rvv.push_back(&tx.rct_signatures);
  if (!ver_mixed_rct_semantics(std::move(rvv)))
  {
    tvc.m_verification_failed = true;
    tvc.m_invalid_input = true;
    return false;
  }
  return true;
}

bool ver_non_input_consensus(const pool_supplement &ps, tx_verification_context &tvc, std::uint8_t hf_version)
{
  // The mark covers the transactions as they were when checked, so a supplement whose transactions
  // change afterwards must not keep it. One marked 15 is checked in full again at 16.
  if (ps.m_verified_hf_version == hf_version)
    return true;
  const std::uint64_t max_tx_version = highest_tx_version(hf_version);
  const std::uint64_t tx_weight_limit = get_transaction_weight_limit(hf_version);
  std::vector<const rct::rctSig *> rvv;
  for (const auto &entry : ps.m_txs_by_id)
  {
    const transaction &tx = entry.second.first;
    if (!ver_non_input_consensus_templated(tx, tvc, hf_version, max_tx_version, tx_weight_limit))
      return false;
    // The pointers lead into m_txs_by_id, which must stay unchanged until the batch is done.
    if (tx.version >= 2)
      rvv.push_back(&tx.rct_signatures);
  }
  // The range proofs of every transaction of the block in one batch.
  if (!ver_mixed_rct_semantics(std::move(rvv)))
  {
    tvc.m_verification_failed = true;
    tvc.m_invalid_input = true;
    return false;
  }
  // Set only after the batch has passed, so a failure leaves the earlier mark in place.
  ps.m_verified_hf_version = hf_version;
  return true;
}

crypto::hash get_rct_ver_cache_key(const crypto::hash &tx_hash, const rct::ctkeyM &mix_ring)
{
  std::size_t members = 0;
  for (const rct::ctkeyV &ring : mix_ring)
    members += ring.size();
  std::string bytes;
  // Ten bytes is the longest varint of a 64-bit number, one for the ring count and one per ring.
  // Two rings of 16 members reserve 30 bytes for varints, use 3, and add 32 * 64 = 2048 bytes of
  // keys.
  bytes.reserve(sizeof(config::HASH_KEY_TXHASH_AND_MIXRING) + sizeof(tx_hash) + 10 * (mix_ring.size() + 1) +
                members * 64);
  bytes.append(config::HASH_KEY_TXHASH_AND_MIXRING, sizeof(config::HASH_KEY_TXHASH_AND_MIXRING) - 1);
  bytes.append(reinterpret_cast<const char *>(&tx_hash), sizeof(tx_hash));
  hoxa::write_varint(std::back_inserter(bytes), mix_ring.size());
  for (const rct::ctkeyV &ring : mix_ring)
  {
    // The length before each ring fixes where it ends; otherwise rings of 1 and 2 members would
    // hash like rings of 2 and 1 with the same keys in the same order.
    hoxa::write_varint(std::back_inserter(bytes), ring.size());
    for (const rct::ctkey &member : ring)
    {
      bytes.append(reinterpret_cast<const char *>(member.dest.bytes), sizeof(member.dest.bytes));
      bytes.append(reinterpret_cast<const char *>(member.mask.bytes), sizeof(member.mask.bytes));
    }
  }
  return get_blob_hash(bytes);
}

bool ver_rct_non_semantics_simple_cached(transaction &tx, const rct::ctkeyM &mix_ring, rct_ver_cache_t &cache,
                                         std::uint8_t rct_type_to_cache)
{
  const std::uint8_t rct_type = tx.rct_signatures.type;
  // Refuses unknown kinds before the cache is consulted, since the key has to cover everything the
  // verdict depends on.
  if (tx.version > 2 || rct_type > rct::type_bulletproof_plus)
  {
    MLOG_ERROR(verify_log, "Unknown TX type. Make sure RCT cache works correctly with this type and then enable it "
                           "in the code here.");
    return false;
  }
  const crypto::hash tx_hash = get_transaction_hash(tx);
  if (rct_type != rct_type_to_cache)
  {
    MLOG_DEBUG(verify_log, "RCT cache: tx " << key_text(tx_hash) << " skipped");
    return expand_tx_and_ver_rct_non_sem(tx, mix_ring);
  }
  const crypto::hash key = get_rct_ver_cache_key(tx_hash, mix_ring);
  if (cache.has(key))
  {
    MLOG_DEBUG(verify_log, "RCT cache: tx " << key_text(tx_hash) << " hit");
    // A hit returns without expanding tx, so its message, mix ring and key images stay as they
    // came in.
    return true;
  }
  MLOG_DEBUG(verify_log, "RCT cache: tx " << key_text(tx_hash) << " missed");
  const bool ok = expand_tx_and_ver_rct_non_sem(tx, mix_ring);
  // Only successes are stored; a failed transaction is verified in full each time it is offered.
  if (ok)
    cache.add(key);
  return ok;
}
}  // namespace cryptonote
