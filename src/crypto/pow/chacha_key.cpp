/*
 * Derives the 32-byte key by chaining cn_slow_hash, each further pass hashing the previous result.
 */
#include "crypto/pow/chacha_key.h"

#include <array>
#include <cstring>

#include "crypto/pow/slow_hash.h"

namespace crypto
{
void generate_chacha_key(const void *data, std::size_t size, chacha_key &key, std::uint64_t kdf_rounds)
{
  static_assert(sizeof(chacha_key) == 32, "the key is one slow hash");
  hoxa::mlocked<tools::scrubbed<std::array<char, 32>>> hash;
  hoxa::mlocked<tools::scrubbed<std::array<char, 32>>> previous;
  cn_slow_hash(data, size, hash.data(), 0, 0, 0);
  // Starts at 1 because one hash is already done: kdf_rounds = 3 runs this loop twice.
  for (std::uint64_t n = 1; n < kdf_rounds; ++n)
  {
    previous = hash;
    cn_slow_hash(previous.data(), previous.size(), hash.data(), 0, 0, 0);
  }
  std::memcpy(key.data(), hash.data(), sizeof(key));
}
} // namespace crypto
