#include "crypto/pow/jh.h"

#include <array>
#include <cstring>

#include "crypto/pow/closing_blocks.h"

// The state is handled as 256 four-bit elements, grouped and degrouped as the
// algorithm defines it; round constants come from the 256-bit seed by the
// smaller permutation E6.
namespace
{
constexpr unsigned kRounds = 42;
constexpr uint8_t sbox[2][16] = {{9, 0, 4, 11, 13, 12, 3, 15, 1, 10, 2, 6, 7, 5, 8, 14},
                                 {3, 12, 6, 13, 5, 7, 1, 9, 15, 2, 0, 4, 11, 10, 14, 8}};

// Fractional part of the square root of 2, the first round constant.
constexpr uint8_t round_constant_zero[32] = {
    0x6a, 0x09, 0xe6, 0x67, 0xf3, 0xbc, 0xc9, 0x08, 0xb2, 0xfb, 0x13, 0x66, 0xea, 0x95, 0x7d, 0x3e,
    0x3a, 0xde, 0xc1, 0x75, 0x12, 0x77, 0x50, 0x99, 0xda, 0x2f, 0x59, 0x0b, 0x06, 0x67, 0x32, 0x2a};

constexpr void linear(uint8_t &a, uint8_t &b)
{
  b ^= ((a << 1) ^ (a >> 3) ^ ((a >> 2) & 2)) & 0xF;
  a ^= ((b << 1) ^ (b >> 3) ^ ((b >> 2) & 2)) & 0xF;
}

// One round of the permutation over n four-bit elements, with the S-box of
// each element chosen by one bit of the round constant (none for E6).
template <size_t N>
constexpr void round_fn(uint8_t (&a)[N], const uint8_t *constant_bits)
{
  uint8_t t[N] = {};
  for (size_t i = 0; i < N; ++i)
    t[i] = sbox[constant_bits ? constant_bits[i] : 0][a[i]];
  for (size_t i = 0; i < N; i += 2)
    linear(t[i], t[i + 1]);
  for (size_t i = 0; i < N; i += 4)
  {
    const uint8_t x = t[i + 2];
    t[i + 2] = t[i + 3];
    t[i + 3] = x;
  }
  for (size_t i = 0; i < N / 2; ++i)
  {
    a[i] = t[2 * i];
    a[i + N / 2] = t[2 * i + 1];
  }
  for (size_t i = N / 2; i < N; i += 2)
  {
    const uint8_t x = a[i];
    a[i] = a[i + 1];
    a[i + 1] = x;
  }
}

struct RoundConstants
{
  uint8_t bits[kRounds][256];
};

constexpr RoundConstants make_round_constants()
{
  RoundConstants rc{};
  uint8_t c[64] = {};
  for (unsigned i = 0; i < 64; ++i)
    c[i] = (round_constant_zero[i >> 1] >> ((1 - (i & 1)) << 2)) & 0xF;
  for (unsigned r = 0; r < kRounds; ++r)
  {
    for (unsigned i = 0; i < 256; ++i)
      rc.bits[r][i] = (c[i >> 2] >> (3 - (i & 3))) & 1;
    round_fn(c, nullptr);
  }
  return rc;
}

constexpr RoundConstants round_constants = make_round_constants();

void e8(uint8_t h[128])
{
  uint8_t g[256], a[256];
  for (unsigned i = 0; i < 256; ++i)
  {
    const unsigned shift = 7 - (i & 7);
    g[i] = static_cast<uint8_t>(((h[i >> 3] >> shift) & 1) << 3 | ((h[(i + 256) >> 3] >> shift) & 1) << 2 |
                                ((h[(i + 512) >> 3] >> shift) & 1) << 1 | ((h[(i + 768) >> 3] >> shift) & 1));
  }
  // Elements from the two halves of the state alternate.
  for (unsigned i = 0; i < 128; ++i)
  {
    a[2 * i] = g[i];
    a[2 * i + 1] = g[i + 128];
  }
  for (unsigned r = 0; r < kRounds; ++r)
    round_fn(a, round_constants.bits[r]);
  for (unsigned i = 0; i < 128; ++i)
  {
    g[i] = a[2 * i];
    g[i + 128] = a[2 * i + 1];
  }
  std::memset(h, 0, 128);
  for (unsigned i = 0; i < 256; ++i)
  {
    const unsigned shift = 7 - (i & 7);
    h[i >> 3] |= ((g[i] >> 3) & 1) << shift;
    h[(i + 256) >> 3] |= ((g[i] >> 2) & 1) << shift;
    h[(i + 512) >> 3] |= ((g[i] >> 1) & 1) << shift;
    h[(i + 768) >> 3] |= (g[i] & 1) << shift;
  }
  explicit_bzero(g, sizeof(g));
  explicit_bzero(a, sizeof(a));
}

void f8(uint8_t h[128], const uint8_t block[64])
{
  for (unsigned i = 0; i < 64; ++i)
    h[i] ^= block[i];
  e8(h);
  for (unsigned i = 0; i < 64; ++i)
    h[64 + i] ^= block[i];
}
}  // namespace

int jh_hash(int hashbitlen, const uint8_t *data, uint64_t databitlen, uint8_t *hashval)
{
  if (hashbitlen != 224 && hashbitlen != 256 && hashbitlen != 384 && hashbitlen != 512)
    return 2;
  uint8_t h[128] = {};
  h[0] = static_cast<uint8_t>(hashbitlen >> 8);
  h[1] = static_cast<uint8_t>(hashbitlen);
  const uint8_t zero[64] = {};
  f8(h, zero);

  const uint64_t len = databitlen / 8;
  uint64_t done = 0;
  for (; len - done >= 64; done += 64)
    f8(h, data + done);
  // The 1 bit, zeros and the 128-bit big-endian length: one block when the
  // message fills whole blocks, else the tail block and a length block.
  const size_t rest = static_cast<size_t>(len - done);
  crypto_pow::ClosingBlocks closing(data + done, rest, rest == 0 ? 64 : 128, databitlen);
  for (size_t i = 0; i < closing.count(); ++i)
    f8(h, closing.block(i));
  const unsigned out_bytes = static_cast<unsigned>(hashbitlen) / 8;
  std::memcpy(hashval, h + 128 - out_bytes, out_bytes);
  explicit_bzero(h, sizeof(h));
  return 0;
}
