// Skein version 1.3: Skein-512 for outputs up to 512 bits, Skein-1024 above.
#pragma once

#include <cstdint>

// Length in bits, whole bytes only. Returns 0.
int skein_hash(int hashbitlen, const uint8_t *data, uint64_t databitlen, uint8_t *hashval);
