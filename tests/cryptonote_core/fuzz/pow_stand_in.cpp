// The fuzz world's proof-of-work hashes, replaced (--wrap) by one fast hash
// of the same input, in the target and its seed tool alike: the chains grow
// and the intake checks every proof against its target as before, and a run
// spends its time in the intake rather than in RandomX and CryptoNight,
// which the crypto_pow tests check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/hash.h"

extern "C" void __wrap_rx_slow_hash(const char *seedhash, const void *data, std::size_t length, char *result_hash)
{
  std::vector<char> input(32 + length);
  std::memcpy(input.data(), seedhash, 32);
  std::memcpy(input.data() + 32, data, length);
  ::cn_fast_hash(input.data(), input.size(), result_hash);
}

// No cache to prepare for a seed.
extern "C" void __wrap_rx_set_main_seedhash(const char *, std::size_t) {}

extern "C" void __wrap_cn_slow_hash(const void *data, std::size_t length, char *hash, int, int, std::uint64_t)
{
  ::cn_fast_hash(data, length, hash);
}
