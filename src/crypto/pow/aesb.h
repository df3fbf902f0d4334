// Table-driven AES rounds as CryptoNight chains them. Blocks and round keys
// are 16 bytes in FIPS-197 order; buffers may be unaligned and may alias.
#pragma once

#include <cstdint>

// One round: SubBytes, ShiftRows, MixColumns, AddRoundKey.
void aesb_single_round(const uint8_t *in, uint8_t *out, const uint8_t *round_key);

// Ten such rounds with round keys 0 to 9 of an expanded schedule.
void aesb_pseudo_round(const uint8_t *in, uint8_t *out, const uint8_t *expanded_key);
