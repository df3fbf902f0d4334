// Groestl-256 with the round-3 tweak.
#pragma once

#include <cstdint>

// Length in bits; only whole bytes are supported.
void groestl(const uint8_t *data, uint64_t databitlen, uint8_t *hashval);
