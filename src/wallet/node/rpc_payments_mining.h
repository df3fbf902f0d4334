// What credit mining takes from the process: its one nonce counter, the
// machine's thread count and the hash of one blob. Kept in one object of
// its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "crypto/hash.h"

namespace tools::rpc_mining
{
// Shared by every search in the process, so no two hash the same nonce.
std::atomic<std::uint32_t> &nonce_counter();
unsigned hardware_threads();
// Hashes the blob with the function its first byte (major version) selects.
void hash_blob(const std::string &blob, const crypto::hash &seed_hash, std::uint64_t height, crypto::hash &out);
}  // namespace tools::rpc_mining
