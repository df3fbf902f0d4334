// JH with 42 rounds (round-3 tweak).
#pragma once

#include <cstdint>

// Output size 224, 256, 384 or 512 bits; length in bits, whole bytes only.
// Returns 0, or 2 for any other output size (nothing is written then).
int jh_hash(int hashbitlen, const uint8_t *data, uint64_t databitlen, uint8_t *hashval);
