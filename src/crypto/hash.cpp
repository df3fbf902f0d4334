#include "crypto/hash-ops.h"

#include <string.h>

#include "crypto/keccak.h"

extern "C" void hash_permutation(union hash_state *state)
{
  keccakf(state->w, KECCAK_ROUNDS);
}

extern "C" void hash_process(union hash_state *state, const uint8_t *buf, size_t count)
{
  keccak1600(buf, count, state->b);
}

extern "C" void cn_fast_hash(const void *data, size_t length, char *hash)
{
  uint8_t state[KECCAK_STATE_BYTES];
  keccak1600(static_cast<const uint8_t *>(data), length, state);
  memcpy(hash, state, HASH_SIZE);
}
