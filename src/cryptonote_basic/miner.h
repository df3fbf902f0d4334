// The nonce search of the built-in miner.
#pragma once

#include <cstdint>
#include <functional>

#include "crypto/hash.h"
#include "cryptonote_basic/difficulty.h"

namespace cryptonote
{
struct block;

class miner
{
public:
  // (block, height, seed hash or null, threads, out hash); the result is ignored.
  using get_block_hash_t =
      std::function<bool(const block &, std::uint64_t, const crypto::hash *, unsigned, crypto::hash &)>;

  // Raises bl.nonce until its hash meets the difficulty; false when the
  // nonce reaches 4294967295, which is never tried.
  static bool find_nonce_for_given_block(const get_block_hash_t &gbh, block &bl, const difficulty_type &diffic,
                                         std::uint64_t height, const crypto::hash *seed_hash = nullptr);
};
} // namespace cryptonote
