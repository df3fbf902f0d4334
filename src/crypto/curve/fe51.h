// Field arithmetic mod p = 2^255 - 19 on five unsigned 51-bit limbs with
// 128-bit products, for 64-bit compilers. Only the radix-2^51 curve kernel
// includes it; every function is inline so the point formulas see the limbs.
//
// Limb bounds: a "carried" element has limbs below 2^51 + 2^18 (what mul,
// sq, sub and carry return). add does not carry: the sum of two carried
// elements has limbs below 2^53. mul and sq take limbs below 2^54; sub takes
// a subtrahend below 2^55.
#pragma once

#include <stdint.h>

namespace crypto::fe51
{
using u128 = unsigned __int128;

struct fe
{
  uint64_t v[5];
};

constexpr uint64_t kMask = (uint64_t{1} << 51) - 1;

inline void zero(fe &h)
{
  for (uint64_t &x : h.v)
    x = 0;
}

inline void one(fe &h)
{
  zero(h);
  h.v[0] = 1;
}

inline void add(fe &h, const fe &f, const fe &g)
{
  for (int i = 0; i < 5; ++i)
    h.v[i] = f.v[i] + g.v[i];
}

inline void carry(fe &h)
{
  uint64_t c;
  c = h.v[0] >> 51;
  h.v[0] &= kMask;
  h.v[1] += c;
  c = h.v[1] >> 51;
  h.v[1] &= kMask;
  h.v[2] += c;
  c = h.v[2] >> 51;
  h.v[2] &= kMask;
  h.v[3] += c;
  c = h.v[3] >> 51;
  h.v[3] &= kMask;
  h.v[4] += c;
  c = h.v[4] >> 51;
  h.v[4] &= kMask;
  h.v[0] += 19 * c;
}

// f - g + 16p, so no limb goes below zero, then carried.
inline void sub(fe &h, const fe &f, const fe &g)
{
  constexpr uint64_t p0x16 = ((uint64_t{1} << 51) - 19) * 16;
  constexpr uint64_t pix16 = ((uint64_t{1} << 51) - 1) * 16;
  h.v[0] = f.v[0] + p0x16 - g.v[0];
  for (int i = 1; i < 5; ++i)
    h.v[i] = f.v[i] + pix16 - g.v[i];
  carry(h);
}

inline void neg(fe &h, const fe &f)
{
  fe z;
  zero(z);
  sub(h, z, f);
}

// Carries the five column sums into h. The top column has no factor 19, so
// its carry times 19 still fits 64 bits.
inline void reduce_wide(fe &h, u128 r0, u128 r1, u128 r2, u128 r3, u128 r4)
{
  r1 += static_cast<uint64_t>(r0 >> 51);
  r2 += static_cast<uint64_t>(r1 >> 51);
  r3 += static_cast<uint64_t>(r2 >> 51);
  r4 += static_cast<uint64_t>(r3 >> 51);
  uint64_t h0 = (static_cast<uint64_t>(r0) & kMask) + 19 * static_cast<uint64_t>(r4 >> 51);
  uint64_t h1 = static_cast<uint64_t>(r1) & kMask;
  h1 += h0 >> 51;
  h0 &= kMask;
  h.v[0] = h0;
  h.v[1] = h1;
  h.v[2] = static_cast<uint64_t>(r2) & kMask;
  h.v[3] = static_cast<uint64_t>(r3) & kMask;
  h.v[4] = static_cast<uint64_t>(r4) & kMask;
}

inline u128 m(uint64_t a, uint64_t b) { return static_cast<u128>(a) * b; }

inline void mul(fe &h, const fe &f, const fe &g)
{
  const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
  const uint64_t g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
  const uint64_t g1_19 = 19 * g1, g2_19 = 19 * g2, g3_19 = 19 * g3, g4_19 = 19 * g4;
  const u128 r0 = m(f0, g0) + m(f1, g4_19) + m(f2, g3_19) + m(f3, g2_19) + m(f4, g1_19);
  const u128 r1 = m(f0, g1) + m(f1, g0) + m(f2, g4_19) + m(f3, g3_19) + m(f4, g2_19);
  const u128 r2 = m(f0, g2) + m(f1, g1) + m(f2, g0) + m(f3, g4_19) + m(f4, g3_19);
  const u128 r3 = m(f0, g3) + m(f1, g2) + m(f2, g1) + m(f3, g0) + m(f4, g4_19);
  const u128 r4 = m(f0, g4) + m(f1, g3) + m(f2, g2) + m(f3, g1) + m(f4, g0);
  reduce_wide(h, r0, r1, r2, r3, r4);
}

inline void sq(fe &h, const fe &f)
{
  const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
  const uint64_t f0_2 = 2 * f0, f1_2 = 2 * f1;
  const uint64_t f1_38 = 38 * f1, f2_38 = 38 * f2, f3_38 = 38 * f3;
  const uint64_t f3_19 = 19 * f3, f4_19 = 19 * f4;
  const u128 r0 = m(f0, f0) + m(f1_38, f4) + m(f2_38, f3);
  const u128 r1 = m(f0_2, f1) + m(f2_38, f4) + m(f3_19, f3);
  const u128 r2 = m(f0_2, f2) + m(f1, f1) + m(f3_38, f4);
  const u128 r3 = m(f0_2, f3) + m(f1_2, f2) + m(f4_19, f4);
  const u128 r4 = m(f0_2, f4) + m(f1_2, f3) + m(f2, f2);
  reduce_wide(h, r0, r1, r2, r3, r4);
}

inline void sq_times(fe &h, const fe &f, int count)
{
  sq(h, f);
  for (int i = 1; i < count; ++i)
    sq(h, h);
}

// f = g when b is 1, unchanged when b is 0, without a branch on b.
inline void cmov(fe &f, const fe &g, uint64_t b)
{
  const uint64_t mask = 0 - b;
  for (int i = 0; i < 5; ++i)
    f.v[i] ^= (f.v[i] ^ g.v[i]) & mask;
}

inline uint64_t load64(const unsigned char *s)
{
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | s[i];
  return v;
}

// Reads 255 bits; the top bit is ignored.
inline void frombytes(fe &h, const unsigned char *s)
{
  const uint64_t w0 = load64(s), w1 = load64(s + 8), w2 = load64(s + 16), w3 = load64(s + 24);
  h.v[0] = w0 & kMask;
  h.v[1] = ((w0 >> 51) | (w1 << 13)) & kMask;
  h.v[2] = ((w1 >> 38) | (w2 << 26)) & kMask;
  h.v[3] = ((w2 >> 25) | (w3 << 39)) & kMask;
  h.v[4] = (w3 >> 12) & kMask;
}

// Canonical encoding: the value fully reduced below p.
inline void tobytes(unsigned char *s, const fe &f)
{
  fe h = f;
  carry(h);
  carry(h);
  // Now the value is below 2^255 + 2^51, so its quotient by p is 0 or 1: q
  // is that of (value + 19) by 2^255, found through the limbs from the bottom.
  uint64_t q = (h.v[0] + 19) >> 51;
  for (int i = 1; i < 5; ++i)
    q = (h.v[i] + q) >> 51;
  h.v[0] += 19 * q;
  for (int i = 0; i < 4; ++i)
  {
    h.v[i + 1] += h.v[i] >> 51;
    h.v[i] &= kMask;
  }
  h.v[4] &= kMask;
  const uint64_t w[4] = {h.v[0] | (h.v[1] << 51), (h.v[1] >> 13) | (h.v[2] << 38), (h.v[2] >> 26) | (h.v[3] << 25),
                         (h.v[3] >> 39) | (h.v[4] << 12)};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 8; ++b)
      s[8 * i + b] = static_cast<unsigned char>(w[i] >> (8 * b));
}

inline bool isnonzero(const fe &f)
{
  unsigned char s[32];
  tobytes(s, f);
  unsigned char r = 0;
  for (unsigned char c : s)
    r |= c;
  return r != 0;
}

inline unsigned isnegative(const fe &f)
{
  unsigned char s[32];
  tobytes(s, f);
  return s[0] & 1;
}

// z^(2^250 - 1), and z^11 in z11.
inline void pow_2_250_minus_1(fe &out, fe &z11, const fe &z)
{
  fe t0, t1, t2, t3;
  sq(t0, z);          // 2
  sq_times(t1, t0, 2); // 8
  mul(t1, z, t1);     // 9
  mul(t0, t0, t1);    // 11
  z11 = t0;
  sq(t2, t0);         // 22
  mul(t1, t1, t2);    // 2^5 - 1
  sq_times(t2, t1, 5);
  mul(t1, t2, t1);    // 2^10 - 1
  sq_times(t2, t1, 10);
  mul(t2, t2, t1);    // 2^20 - 1
  sq_times(t3, t2, 20);
  mul(t2, t3, t2);    // 2^40 - 1
  sq_times(t2, t2, 10);
  mul(t1, t2, t1);    // 2^50 - 1
  sq_times(t2, t1, 50);
  mul(t2, t2, t1);    // 2^100 - 1
  sq_times(t3, t2, 100);
  mul(t2, t3, t2);    // 2^200 - 1
  sq_times(t2, t2, 50);
  mul(out, t2, t1);   // 2^250 - 1
}

// z^(p - 2).
inline void invert(fe &out, const fe &z)
{
  fe t, z11;
  pow_2_250_minus_1(t, z11, z);
  sq_times(t, t, 5);
  mul(out, t, z11);
}

// (u / v)^((p + 3) / 8) as u v^3 (u v^7)^((p - 5) / 8).
inline void divpowm1(fe &r, const fe &u, const fe &v)
{
  fe v3, uv7, t, z11;
  sq(v3, v);
  mul(v3, v3, v);
  sq(uv7, v3);
  mul(uv7, uv7, v);
  mul(uv7, uv7, u);
  pow_2_250_minus_1(t, z11, uv7);
  sq_times(t, t, 2);
  mul(t, t, uv7);
  mul(t, t, v3);
  mul(r, t, u);
}
} // namespace crypto::fe51
