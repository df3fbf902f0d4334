/*
 * Runs AES rounds through four lookup tables built at compile time from the S-box. Both public
 * functions load the block into four little-endian column words, transform them with round_words,
 * and store only at the end, so input and output may overlap.
 */
#include "crypto/pow/aesb.h"

#include <cstring>

#include "crypto/pow/aes_tables.h"

namespace
{
using crypto_pow::aes_sbox;
using crypto_pow::gf_mul;

constexpr uint32_t rotl32(uint32_t x, unsigned n) { return n ? (x << n) | (x >> (32 - n)) : x; }

struct TTables
{
  uint32_t t[4][256];
};

constexpr TTables make_t_fn()
{
  TTables tt{};
  for (unsigned x = 0; x < 256; ++x)
  {
    const uint8_t s = aes_sbox[x];
    // One S-box output's share of a mixed column, low byte first: 2s, s, s, 3s. For x = 0, s is
    // 0x63 and w is 0xA56363C6.
    const uint32_t w = uint32_t(gf_mul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(gf_mul(s, 3)) << 24;
    for (unsigned k = 0; k < 4; ++k)
      tt.t[k][x] = rotl32(w, 8 * k);
  }
  return tt;
}

constexpr TTables t_fn = make_t_fn();

inline uint32_t load32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

inline void store32(uint8_t *p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline void round_words(const uint32_t s[4], uint32_t o[4], const uint8_t *key)
{
  // ShiftRows is done by the column choice: o[3] takes its bytes from columns 3, 0, 1 and 2. Every
  // input word feeds four outputs, so o must not be s.
  for (unsigned c = 0; c < 4; ++c)
    o[c] = t_fn.t[0][s[c] & 0xFF] ^ t_fn.t[1][(s[(c + 1) & 3] >> 8) & 0xFF] ^
           t_fn.t[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^ t_fn.t[3][s[(c + 3) & 3] >> 24] ^ load32(key + 4 * c);
}
}  // namespace

void aesb_single_round(const uint8_t *in, uint8_t *out, const uint8_t *round_key)
{
  uint32_t s[4], o[4];
  for (unsigned c = 0; c < 4; ++c)
    s[c] = load32(in + 4 * c);
  round_words(s, o, round_key);
  for (unsigned c = 0; c < 4; ++c)
    store32(out + 4 * c, o[c]);
}

void aesb_pseudo_round(const uint8_t *in, uint8_t *out, const uint8_t *expanded_key)
{
  uint32_t s[4], o[4];
  for (unsigned c = 0; c < 4; ++c)
    s[c] = load32(in + 4 * c);
  for (unsigned r = 0; r < 10; ++r)
  {
    round_words(s, o, expanded_key + 16 * r);
    std::memcpy(s, o, sizeof(s));
  }
  for (unsigned c = 0; c < 4; ++c)
    store32(out + 4 * c, s[c]);
}
