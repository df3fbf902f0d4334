// Keccak-f[1600] and the Keccak sponge with the original padding (domain
// byte 0x01), as used by every non proof-of-work hash of the chain.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KECCAK_ROUNDS 24
#define KECCAK_STATE_BYTES 200
#define KECCAK_BLOCKLEN 136
#define KECCAK_FINALIZED 0x80000000u

typedef struct keccak_context
{
  uint64_t hash[25];
  uint64_t message[KECCAK_BLOCKLEN / 8];
  uint64_t rest;
} keccak_context;

// First `rounds` rounds of the permutation, in place.
void keccakf(uint64_t st[25], int rounds);

// One-shot sponge; mdlen is 200 or a multiple of 8 from 32 to 96.
void keccak(const uint8_t *in, size_t inlen, uint8_t *md, int mdlen);

// The whole 200-byte state after absorbing with rate 136.
void keccak1600(const uint8_t *in, size_t inlen, uint8_t *md);

void keccak_init(keccak_context *ctx);
void keccak_update(keccak_context *ctx, const uint8_t *in, size_t inlen);
// Pads once; later calls only copy the digest again. md may be null.
void keccak_finish(keccak_context *ctx, uint8_t *md);

#ifdef __cplusplus
}
#endif
