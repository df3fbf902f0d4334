// Proof-of-work target test and the next-difficulty algorithms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/hash.h"

namespace cryptonote
{
// Difficulties and cumulative difficulties: unsigned 128-bit, wrapping.
using difficulty_type = unsigned __int128;

// True when hash * difficulty, the hash read as a little-endian 256-bit
// number, still fits in 256 bits.
bool check_hash_64(const crypto::hash &hash, std::uint64_t difficulty);
bool check_hash_128(const crypto::hash &hash, difficulty_type difficulty);
bool check_hash(const crypto::hash &hash, difficulty_type difficulty);

// Lists are oldest first, entry i of both belonging to the same block.
// A result of 0 means no valid difficulty exists.
difficulty_type next_difficulty(std::vector<std::uint64_t> timestamps,
                                std::vector<difficulty_type> cumulative_difficulties, std::size_t target_seconds);
std::uint64_t next_difficulty_64(std::vector<std::uint64_t> timestamps,
                                 std::vector<std::uint64_t> cumulative_difficulties, std::size_t target_seconds);
difficulty_type next_difficulty_fast_experimental(std::vector<std::uint64_t> timestamps,
                                                  std::vector<difficulty_type> cumulative_difficulties,
                                                  std::size_t target_seconds);

// "0x" and lower-case digits without leading zeros.
std::string hex(difficulty_type d);
}  // namespace cryptonote
