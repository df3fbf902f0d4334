// The checks a transaction passes without looking anything up in the chain,
// shared by pool admission and block checks, and the cache that spares a
// second ring-signature verification of the same transaction and rings.
#pragma once

#include <cstdint>
#include <vector>

#include "common/data_cache.h"
#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/verification_context.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
namespace config
{
// Domain of the ring-signature cache key, hashed without its terminator.
constexpr char HASH_KEY_TXHASH_AND_MIXRING[] = "txhash_and_mixring";
}  // namespace config

constexpr std::size_t RCT_VER_CACHE_SIZE = 8192;
using rct_ver_cache_t = tools::data_cache<crypto::hash, RCT_VER_CACHE_SIZE>;

// Largest transaction weight the pool and blocks take at this fork version.
std::uint64_t get_transaction_weight_limit(std::uint8_t hf_version);

// Semantics of RingCT signatures; the range proofs of types 3 to 6 are
// verified together in one batch after every entry passed its own checks.
bool ver_mixed_rct_semantics(std::vector<const rct::rctSig *> rvv);

// Size, version, weight, semantics, output and range-proof rules.
bool ver_non_input_consensus(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version);
// The same for every transaction that travels with a block, the range proofs
// of all of them in one batch; records the version on success.
bool ver_non_input_consensus(const pool_supplement &ps, tx_verification_context &tvc, std::uint8_t hf_version);

// The cache key: the transaction hash bound to the ring members it was
// verified against.
crypto::hash get_rct_ver_cache_key(const crypto::hash &tx_hash, const rct::ctkeyM &mix_ring);

// Ring signatures of a simple RingCT transaction against the members its
// rings reference; only the type to cache goes through the cache. Fills the
// signature's message, mix ring and key images.
bool ver_rct_non_semantics_simple_cached(transaction &tx, const rct::ctkeyM &mix_ring, rct_ver_cache_t &cache,
                                         std::uint8_t rct_type_to_cache);
}  // namespace cryptonote
