// BLAKE-256, the final SHA-3 round version with 14 rounds.
#pragma once

#include <cstddef>
#include <cstdint>

void blake256_hash(uint8_t *out, const uint8_t *in, uint64_t inlen);
