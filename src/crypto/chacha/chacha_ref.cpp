/*
 * Computes the ChaCha key stream one block at a time in plain C++. stream_xor has block fill 64
 * bytes from the state, XORs them into the data and moves the counter on.
 */
#include <string.h>

#include "crypto/chacha/chacha_impl.h"
#include "hoxa/memwipe.h"

namespace
{
inline void store32(uint8_t *p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline void quarter(uint32_t *x, int a, int b, int c, int d)
{
  x[a] += x[b];
  x[d] = rotl32(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = rotl32(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = rotl32(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = rotl32(x[b] ^ x[c], 7);
}

void block(unsigned rounds, const uint32_t state[16], uint8_t out[64])
{
  uint32_t x[16];
  memcpy(x, state, sizeof(x));
  // Each pass does two rounds, first the columns and then the diagonals, so 20 rounds take ten
  // passes.
  for (unsigned i = 0; i < rounds; i += 2)
  {
    quarter(x, 0, 4, 8, 12);
    quarter(x, 1, 5, 9, 13);
    quarter(x, 2, 6, 10, 14);
    quarter(x, 3, 7, 11, 15);
    quarter(x, 0, 5, 10, 15);
    quarter(x, 1, 6, 11, 12);
    quarter(x, 2, 7, 8, 13);
    quarter(x, 3, 4, 9, 14);
  }
  // Adding the input state keeps the rounds from being run backwards to the key.
  for (int i = 0; i < 16; ++i)
    store32(out + 4 * i, x[i] + state[i]);
  memwipe(x, sizeof(x));
}

void stream_xor(unsigned rounds, uint32_t state[16], const uint8_t *in, uint8_t *out, size_t length)
{
  uint8_t stream[64];
  while (length > 0)
  {
    block(rounds, state, stream);
    // For 100 bytes the steps are 64 and 36; the unused 28 key-stream bytes are dropped and the
    // counter has moved by 2.
    const size_t n = length < 64 ? length : 64;
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>(in[i] ^ stream[i]);
    in += n;
    out += n;
    length -= n;
    crypto::chacha_impl::advance_counter(state, 1);
  }
  memwipe(stream, sizeof(stream));
}
} // namespace

namespace crypto::chacha_impl
{
const implementation portable{"portable", stream_xor};
}
