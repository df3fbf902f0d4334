// The CryptoNight slow hash with variants 0, 1, 2 and CryptonightR (4), over
// a 2 MiB scratchpad that each thread keeps for reuse.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// variant: 0 or negative plain, 1, 2 and 3 alike, 4 and above CryptonightR
// (which alone uses the height). prehashed: data is a 200-byte Keccak state.
void cn_slow_hash(const void *data, size_t length, char *hash, int variant, int prehashed, uint64_t height);

void slow_hash_allocate_state(void);
void slow_hash_free_state(void);
void cn_slow_hash_allocate_state(void);
void cn_slow_hash_free_state(void);

// The first eleven round keys (176 bytes) of the AES-256 expansion of key,
// with the processor's instructions; only for processors that have them.
void aes_expand_key(const uint8_t *key, uint8_t *expanded_key);

#ifdef __cplusplus
}
#endif
