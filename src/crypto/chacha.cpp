#include "crypto/chacha.h"

#include <string.h>

#include "hoxa/memwipe.h"

namespace
{
inline uint32_t load32(const uint8_t *p)
{
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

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
  for (int i = 0; i < 16; ++i)
    store32(out + 4 * i, x[i] + state[i]);
  memwipe(x, sizeof(x));
}
} // namespace

extern "C" void chacha_rounds(unsigned rounds, const void *data, size_t length, const uint8_t *key, const uint8_t *iv,
                              uint64_t counter, char *cipher)
{
  if (length == 0)
    return;
  static const char sigma[] = "expand 32-byte k";
  uint32_t state[16];
  for (int i = 0; i < 4; ++i)
    state[i] = load32(reinterpret_cast<const uint8_t *>(sigma) + 4 * i);
  for (int i = 0; i < 8; ++i)
    state[4 + i] = load32(key + 4 * i);
  state[12] = static_cast<uint32_t>(counter);
  state[13] = static_cast<uint32_t>(counter >> 32);
  state[14] = load32(iv);
  state[15] = load32(iv + 4);

  const uint8_t *in = static_cast<const uint8_t *>(data);
  uint8_t *out = reinterpret_cast<uint8_t *>(cipher);
  uint8_t stream[64];
  while (length > 0)
  {
    block(rounds, state, stream);
    const size_t n = length < 64 ? length : 64;
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>(in[i] ^ stream[i]);
    in += n;
    out += n;
    length -= n;
    if (++state[12] == 0)
      ++state[13];
  }
  memwipe(stream, sizeof(stream));
  memwipe(state, sizeof(state));
}

extern "C" void chacha8(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher)
{
  chacha_rounds(8, data, length, key, iv, 0, cipher);
}

extern "C" void chacha20(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher)
{
  chacha_rounds(20, data, length, key, iv, 0, cipher);
}
