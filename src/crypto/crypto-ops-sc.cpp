// Scalar arithmetic modulo l = 2^252 + 27742317777372353535851937790883648493,
// on 21-bit limbs, without branches on the values.
#include <string.h>

#include "crypto/crypto-ops.h"
#include "hoxa/memwipe.h"

namespace
{
constexpr int64_t kMask = (int64_t{1} << 21) - 1;

// Twelve limbs of 21 bits; the last takes the remaining 25 bits.
void load_limbs(int64_t out[12], const unsigned char *s)
{
  for (int i = 0; i < 12; ++i)
  {
    // Limb 11 starts at bit 231, that is byte 28 with shift 7, and takes the 25 bits left. A fifth
    // byte would be s[32], past the input, so the condition leaves it out there.
    const int bit = 21 * i;
    const uint64_t v = load_4(s + bit / 8) | (bit / 8 + 4 < 32 ? uint64_t{s[bit / 8 + 4]} << 32 : 0);
    out[i] = static_cast<int64_t>(v >> (bit % 8));
    if (i < 11)
      out[i] &= kMask;
  }
}

// limb i (i >= 12) folds into limbs i - 12 ... i - 7 since 2^252 = sc_fold mod l.
inline void fold(int64_t s[24], int i)
{
  // Limb 12 lands in limbs 0 to 5, but limb 23 lands in 11 to 16, so callers fold from the top
  // down to catch what spills into 12 and above.
  for (int k = 0; k < 6; ++k)
    s[i - 12 + k] += s[i] * sc_fold[k];
  s[i] = 0;
}

// Leaves s[i] between -2^20 and 2^20 - 1, which keeps later products small: 2097151 becomes -1
// with a carry of 1.
inline void carry_round(int64_t s[24], int i)
{
  const int64_t c = (s[i] + (int64_t{1} << 20)) >> 21;
  s[i + 1] += c;
  s[i] -= c * (int64_t{1} << 21);
}

// Leaves s[i] between 0 and 2^21 - 1, as the byte packing needs: -1 becomes 2097151 and the next
// limb loses 1.
inline void carry_floor(int64_t s[24], int i)
{
  const int64_t c = s[i] >> 21;
  s[i + 1] += c;
  s[i] -= c * (int64_t{1} << 21);
}

// Reduces 24 limbs (the upper ones at most a few bits above 21) to a
// canonical 32-byte scalar.
void reduce_store(unsigned char *out, int64_t s[24])
{
  for (int i = 23; i >= 18; --i)
    fold(s, i);
  for (int i = 6; i <= 16; i += 2)
    carry_round(s, i);
  for (int i = 7; i <= 15; i += 2)
    carry_round(s, i);
  for (int i = 17; i >= 12; --i)
    fold(s, i);
  for (int i = 0; i <= 10; i += 2)
    carry_round(s, i);
  for (int i = 1; i <= 11; i += 2)
    carry_round(s, i);
  // Limb 12 was cleared by the fold above and now holds just the carry out of limb 11.
  fold(s, 12);
  for (int i = 0; i <= 11; ++i)
    carry_floor(s, i);
  fold(s, 12);
  // Limb 11 keeps its excess, since l lies above 2^252 and a canonical value may need bit 252.
  for (int i = 0; i <= 10; ++i)
    carry_floor(s, i);

  uint64_t acc = 0;
  int bits = 0, k = 0;
  for (int i = 0; i < 12; ++i)
  {
    // A negative limb would set all higher bits of acc, hence the floor carries first. Twelve
    // limbs make 252 bits: 31 whole bytes, and 4 bits that the last loop writes, together with bit
    // 252, into byte 31.
    acc |= static_cast<uint64_t>(s[i]) << bits;
    bits += 21;
    while (bits >= 8 && k < 32)
    {
      out[k++] = static_cast<unsigned char>(acc);
      acc >>= 8;
      bits -= 8;
    }
  }
  while (k < 32)
  {
    out[k++] = static_cast<unsigned char>(acc);
    acc >>= 8;
  }
  memwipe(s, 24 * sizeof(int64_t));
}

// out = c + sign * a * b mod l; all inputs are read before out is written.
void muladd_signed(unsigned char *out, const unsigned char *a, const unsigned char *b, const unsigned char *c, int sign)
{
  int64_t la[12], lb[12], lc[12], s[24] = {};
  load_limbs(la, a);
  load_limbs(lb, b);
  load_limbs(lc, c);
  for (int i = 0; i < 12; ++i)
    s[i] = lc[i];
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      s[i + j] += sign * la[i] * lb[j];
  // The products end at index 22, so s[23] gets nothing but the carry out of it.
  for (int i = 0; i <= 22; i += 2)
    carry_round(s, i);
  for (int i = 1; i <= 21; i += 2)
    carry_round(s, i);
  reduce_store(out, s);
  memwipe(la, sizeof(la));
  memwipe(lb, sizeof(lb));
  memwipe(lc, sizeof(lc));
}

const unsigned char kOne[32] = {1};
const unsigned char kZero[32] = {};
} // namespace

extern "C" {

void sc_0(unsigned char *s) { memset(s, 0, 32); }

void sc_reduce(unsigned char *s)
{
  // Takes 64 bytes, all read before the result overwrites the first 32; the upper 32 stay as they
  // were.
  int64_t l[24];
  for (int i = 0; i < 23; ++i)
  {
    const int bit = 21 * i;
    l[i] = static_cast<int64_t>((load_4(s + bit / 8) | uint64_t{s[bit / 8 + 4]} << 32) >> (bit % 8)) & kMask;
  }
  l[23] = static_cast<int64_t>(load_4(s + 60) >> 3);
  reduce_store(s, l);
}

void sc_reduce32(unsigned char *s)
{
  muladd_signed(s, kZero, kZero, s, 1);
}

void sc_add(unsigned char *s, const unsigned char *a, const unsigned char *b)
{
  muladd_signed(s, a, kOne, b, 1);
}

void sc_sub(unsigned char *s, const unsigned char *a, const unsigned char *b)
{
  // The operands swap places: a is the addend and b the factor that is negated.
  muladd_signed(s, b, kOne, a, -1);
}

void sc_mul(unsigned char *s, const unsigned char *a, const unsigned char *b)
{
  muladd_signed(s, a, b, kZero, 1);
}

void sc_muladd(unsigned char *s, const unsigned char *a, const unsigned char *b, const unsigned char *c)
{
  muladd_signed(s, a, b, c, 1);
}

void sc_mulsub(unsigned char *s, const unsigned char *a, const unsigned char *b, const unsigned char *c)
{
  muladd_signed(s, a, b, c, -1);
}

int sc_check(const unsigned char *s)
{
  // l - 1 in little-endian 32-bit words.
  static const int64_t lm1[8] = {0x5CF5D3EC, 0x5812631A, 0xA2F79CD6, 0x14DEF9DE, 0, 0, 0, 0x10000000};
  int64_t sum = 0;
  for (int k = 0; k < 8; ++k)
  {
    const int64_t diff = lm1[k] - static_cast<int64_t>(load_4(s + 4 * k));
    const int64_t sign = (diff > 0) - (diff < 0);
    // The highest differing word decides, as 2^k exceeds the sum of all lower weights. With word 7
    // too large and the rest smaller, sum is 127 - 128 = -1, and the shift by 8 gives -1; a sum of
    // 0 to 255 gives 0.
    sum += sign * (int64_t{1} << k);
  }
  return static_cast<int>(sum >> 8);
}

int sc_isnonzero(const unsigned char *s)
{
  unsigned char r = 0;
  for (int i = 0; i < 32; ++i)
    r |= s[i];
  return r != 0;
}
}
