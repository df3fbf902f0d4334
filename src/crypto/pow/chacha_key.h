// The file and blob key made from arbitrary bytes by the iterated slow hash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/chacha.h"

namespace crypto
{
// One slow hash of the data, then rounds - 1 more of the result; rounds 0
// and 1 both give one hash.
void generate_chacha_key(const void *data, std::size_t size, chacha_key &key, std::uint64_t kdf_rounds);
} // namespace crypto
