// Field arithmetic mod 2^255 - 19 on ten signed limbs.
#include <string.h>

#include "crypto/crypto-ops.h"
#include "crypto/curve/curve_impl.h"

namespace
{
constexpr int kWidth[10] = {26, 25, 26, 25, 26, 25, 26, 25, 26, 25};

// Rounding carry from limb i to the next one; limb 9 wraps to limb 0 times 19.
inline void carry_round(int64_t h[10], int i)
{
  const int w = kWidth[i];
  const int64_t c = (h[i] + (int64_t{1} << (w - 1))) >> w;
  h[i] -= c * (int64_t{1} << w);
  if (i == 9)
    h[0] += c * 19;
  else
    h[i + 1] += c;
}

// Carry order that keeps every limb within the bounds the products assume.
void carry_store(fe out, int64_t h[10])
{
  constexpr int order[] = {0, 4, 1, 5, 2, 6, 3, 7, 4, 8, 9, 0};
#pragma GCC unroll 12
  for (int k = 0; k < 12; ++k)
    carry_round(h, order[k]);
  for (int i = 0; i < 10; ++i)
    out[i] = static_cast<int32_t>(h[i]);
}

// Products of limbs: two odd weights overshoot the product's weight by one
// bit (factor 2), and weights of 255 or more wrap around as 19. The loops are
// unrolled so every factor is a constant.
void mul_wide(int64_t h[10], const fe f, const fe g)
{
  int64_t g19[10];
#pragma GCC unroll 10
  for (int j = 0; j < 10; ++j)
    g19[j] = 19 * int64_t{g[j]};
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k)
    h[k] = 0;
#pragma GCC unroll 10
  for (int i = 0; i < 10; ++i)
  {
    const int64_t fi = f[i], fi2 = 2 * int64_t{f[i]};
#pragma GCC unroll 10
    for (int j = 0; j < 10; ++j)
    {
      const int64_t a = (i & j & 1) ? fi2 : fi;
      const int64_t b = (i + j >= 10) ? g19[j] : int64_t{g[j]};
      h[(i + j) % 10] += a * b;
    }
  }
}

// The same sum for f = g, each cross product taken once and doubled.
void sq_wide(int64_t h[10], const fe f)
{
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k)
    h[k] = 0;
#pragma GCC unroll 10
  for (int i = 0; i < 10; ++i)
  {
#pragma GCC unroll 10
    for (int j = i; j < 10; ++j)
    {
      const int64_t factor = (i == j ? 1 : 2) * ((i & j & 1) ? 2 : 1) * (i + j >= 10 ? 19 : 1);
      h[(i + j) % 10] += int64_t{f[i]} * (factor * int64_t{f[j]});
    }
  }
}
void sq_times(fe out, const fe in, int count)
{
  fe_sq(out, in);
  for (int i = 1; i < count; ++i)
    fe_sq(out, out);
}

// z^(2^250 - 1), and z^11 in z11.
void pow_2_250_minus_1(fe out, fe z11, const fe z)
{
  fe t0, t1, t2, t3;
  fe_sq(t0, z);          // 2
  sq_times(t1, t0, 2);   // 8
  fe_mul(t1, z, t1);     // 9
  fe_mul(t0, t0, t1);    // 11
  fe_copy(z11, t0);
  fe_sq(t2, t0);         // 22
  fe_mul(t1, t1, t2);    // 2^5 - 1
  sq_times(t2, t1, 5);
  fe_mul(t1, t2, t1);    // 2^10 - 1
  sq_times(t2, t1, 10);
  fe_mul(t2, t2, t1);    // 2^20 - 1
  sq_times(t3, t2, 20);
  fe_mul(t2, t3, t2);    // 2^40 - 1
  sq_times(t2, t2, 10);
  fe_mul(t1, t2, t1);    // 2^50 - 1
  sq_times(t2, t1, 50);
  fe_mul(t2, t2, t1);    // 2^100 - 1
  sq_times(t3, t2, 100);
  fe_mul(t2, t3, t2);    // 2^200 - 1
  sq_times(t2, t2, 50);
  fe_mul(out, t2, t1);   // 2^250 - 1
}

// z^(2^252 - 3), that is z^((p - 5) / 8).
void fe_pow22523(fe out, const fe z)
{
  fe t, z11;
  pow_2_250_minus_1(t, z11, z);
  sq_times(t, t, 2);
  fe_mul(out, t, z);
}
} // namespace

extern "C" {

uint64_t load_3(const unsigned char *in)
{
  return uint64_t{in[0]} | (uint64_t{in[1]} << 8) | (uint64_t{in[2]} << 16);
}

uint64_t load_4(const unsigned char *in)
{
  return load_3(in) | (uint64_t{in[3]} << 24);
}

void fe_0(fe h) { memset(h, 0, sizeof(fe)); }

void fe_1(fe h)
{
  fe_0(h);
  h[0] = 1;
}

void fe_copy(fe h, const fe f) { memmove(h, f, sizeof(fe)); }

void fe_add(fe h, const fe f, const fe g)
{
  for (int i = 0; i < 10; ++i)
    h[i] = f[i] + g[i];
}

void fe_sub(fe h, const fe f, const fe g)
{
  for (int i = 0; i < 10; ++i)
    h[i] = f[i] - g[i];
}

void fe_neg(fe h, const fe f)
{
  for (int i = 0; i < 10; ++i)
    h[i] = -f[i];
}

void fe_mul(fe h, const fe f, const fe g)
{
  int64_t w[10];
  mul_wide(w, f, g);
  carry_store(h, w);
}

void fe_sq(fe h, const fe f)
{
  int64_t w[10];
  sq_wide(w, f);
  carry_store(h, w);
}

void fe_sq2(fe h, const fe f)
{
  int64_t w[10];
  sq_wide(w, f);
  for (int i = 0; i < 10; ++i)
    w[i] += w[i];
  carry_store(h, w);
}

void fe_invert(fe out, const fe z) { crypto::curve_impl::best().invert(out, z); }

void fe_tobytes(unsigned char *s, const fe f)
{
  int64_t h[10];
  for (int i = 0; i < 10; ++i)
    h[i] = f[i];
  // q is the quotient of the value by p (0 or 1 for carried limbs), found
  // from the top with the +19 trick; subtracting q*p leaves the value below p.
  int64_t q = (19 * h[9] + (int64_t{1} << 24)) >> 25;
  for (int i = 0; i < 10; ++i)
    q = (h[i] + q) >> kWidth[i];
  h[0] += 19 * q;
  for (int i = 0; i < 9; ++i)
  {
    const int64_t c = h[i] >> kWidth[i];
    h[i + 1] += c;
    h[i] -= c * (int64_t{1} << kWidth[i]);
  }
  h[9] &= (int64_t{1} << 25) - 1;

  uint64_t acc = 0;
  int bits = 0, k = 0;
  for (int i = 0; i < 10; ++i)
  {
    acc |= static_cast<uint64_t>(h[i]) << bits;
    bits += kWidth[i];
    while (bits >= 8)
    {
      s[k++] = static_cast<unsigned char>(acc);
      acc >>= 8;
      bits -= 8;
    }
  }
  s[k] = static_cast<unsigned char>(acc);
}

void fe_frombytes(fe h, const unsigned char *s)
{
  int64_t w[10];
  int offset = 0;
  for (int i = 0; i < 10; ++i)
  {
    uint64_t v = 0;
    const int byte = offset / 8;
    for (int b = 0; b < 5 && byte + b < 32; ++b)
      v |= uint64_t{s[byte + b]} << (8 * b);
    w[i] = static_cast<int64_t>((v >> (offset % 8)) & ((uint64_t{1} << kWidth[i]) - 1));
    offset += kWidth[i];
  }
  carry_store(h, w);
}

int fe_isnonzero(const fe f)
{
  unsigned char s[32];
  fe_tobytes(s, f);
  unsigned char r = 0;
  for (int i = 0; i < 32; ++i)
    r |= s[i];
  return r != 0;
}

int fe_isnegative(const fe f)
{
  unsigned char s[32];
  fe_tobytes(s, f);
  return s[0] & 1;
}

void fe_cmov(fe f, const fe g, unsigned int b)
{
  const int32_t mask = -static_cast<int32_t>(b);
  for (int i = 0; i < 10; ++i)
    f[i] ^= (f[i] ^ g[i]) & mask;
}

void fe_divpowm1(fe r, const fe u, const fe v) { crypto::curve_impl::best().divpowm1(r, u, v); }
}

namespace crypto::curve_ref
{
void invert(fe out, const fe z)
{
  fe t, z11;
  pow_2_250_minus_1(t, z11, z);
  sq_times(t, t, 5);
  fe_mul(out, t, z11); // 2^255 - 21 = p - 2
}

void divpowm1(fe r, const fe u, const fe v)
{
  fe v3, uv7, t;
  fe_sq(v3, v);
  fe_mul(v3, v3, v);  // v^3
  fe_sq(uv7, v3);
  fe_mul(uv7, uv7, v);
  fe_mul(uv7, uv7, u); // u v^7
  fe_pow22523(t, uv7);
  fe_mul(t, t, v3);
  fe_mul(r, t, u);
}
} // namespace crypto::curve_ref
