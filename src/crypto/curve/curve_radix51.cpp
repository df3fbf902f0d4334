// The curve kernel on five 51-bit limbs: the same algorithms as the
// portable one (the same digits, tables and formulas, so the same points),
// with field elements converted limb by limb at the edges.
#include "crypto/curve/curve_impl.h"
#include "crypto/curve/scalar_digits.h"

#ifdef VORN_CURVE_RADIX51

#include "crypto/curve/curve51.h"
#include "hoxa/memwipe.h"

namespace crypto::curve51
{
namespace
{
using namespace fe51;

// Limb 2k + 1 of the ten sits 26 bits above limb 2k, so each pair is one
// 51-bit limb; 16p keeps the signed sums from going below zero (ten-limb
// elements keep their limbs below 2^28 in magnitude).
void from_ref(fe51::fe &h, const ::fe f)
{
  // The two constants are the limbs of 16p, each near 2^55. The signed sum t stays little above
  // 2^54 in magnitude, so adding them gives a positive limb below 2^56 without changing the value
  // mod p.
  constexpr int64_t p0x16 = ((int64_t{1} << 51) - 19) * 16;
  constexpr int64_t pix16 = ((int64_t{1} << 51) - 1) * 16;
  for (int k = 0; k < 5; ++k)
  {
    // Multiplies instead of shifting because a limb may be negative: -1 and 1 give 2^26 - 1.
    const int64_t t = int64_t{f[2 * k]} + int64_t{f[2 * k + 1]} * (int64_t{1} << 26);
    h.v[k] = static_cast<uint64_t>(t + (k == 0 ? p0x16 : pix16));
  }
  carry(h);
}

void to_ref(::fe h, const fe51::fe &f)
{
  fe51::fe c = f;
  carry(c);
  for (int k = 0; k < 5; ++k)
  {
    h[2 * k] = static_cast<int32_t>(c.v[k] & ((uint64_t{1} << 26) - 1));
    h[2 * k + 1] = static_cast<int32_t>(c.v[k] >> 26);
  }
}

void p3_from_ref(p3 &r, const ge_p3 *p)
{
  from_ref(r.X, p->X);
  from_ref(r.Y, p->Y);
  from_ref(r.Z, p->Z);
  from_ref(r.T, p->T);
}

void p3_to_ref(ge_p3 *r, const p3 &p)
{
  to_ref(r->X, p.X);
  to_ref(r->Y, p.Y);
  to_ref(r->Z, p.Z);
  to_ref(r->T, p.T);
}

void p3_zero(p3 &h)
{
  zero(h.X);
  one(h.Y);
  one(h.Z);
  zero(h.T);
}

// A p1p1 point has x = X/Z and y = Y/T; multiplying each through by the other's denominator gives
// both the common Z*T. The product coordinate is left out, as doubling does not read it.
void p1p1_to_p2(p2 &r, const p1p1 &p)
{
  mul(r.X, p.X, p.T);
  mul(r.Y, p.Y, p.Z);
  mul(r.Z, p.Z, p.T);
}

void p1p1_to_p3(p3 &r, const p1p1 &p)
{
  mul(r.X, p.X, p.T);
  mul(r.Y, p.Y, p.Z);
  mul(r.Z, p.Z, p.T);
  mul(r.T, p.X, p.Y);
}

void p3_to_cached(cached &r, const p3 &p)
{
  add(r.YplusX, p.Y, p.X);
  sub(r.YminusX, p.Y, p.X);
  r.Z = p.Z;
  mul(r.T2d, p.T, kD2);
}

// 2XY comes from (X + Y)^2 - (X^2 + Y^2). The fields of r double as scratch, so r.Y and r.Z must
// take X^2 from r.X before it is overwritten.
void p2_dbl(p1p1 &r, const p2 &p)
{
  fe t0;
  sq(r.X, p.X);
  sq(r.Z, p.Y);
  sq(r.T, p.Z);
  add(r.T, r.T, r.T);
  add(r.Y, p.X, p.Y);
  sq(t0, r.Y);
  add(r.Y, r.Z, r.X);
  sub(r.Z, r.Z, r.X);
  sub(r.X, t0, r.Y);
  sub(r.T, r.T, r.Z);
}

void p3_dbl(p1p1 &r, const p3 &p)
{
  const p2 q{p.X, p.Y, p.Z};
  p2_dbl(r, q);
}

// p + q, with q in cached form.
void add_cached(p1p1 &r, const p3 &p, const cached &q)
{
  fe t0;
  add(r.X, p.Y, p.X);
  sub(r.Y, p.Y, p.X);
  mul(r.Z, r.X, q.YplusX);
  mul(r.Y, r.Y, q.YminusX);
  mul(r.T, q.T2d, p.T);
  mul(r.X, p.Z, q.Z);
  add(t0, r.X, r.X);
  sub(r.X, r.Z, r.Y);
  add(r.Y, r.Z, r.Y);
  add(r.Z, t0, r.T);
  sub(r.T, t0, r.T);
}

// p + q, with q an affine table entry (z = 1).
void add_precomp(p1p1 &r, const p3 &p, const precomp &q)
{
  fe t0;
  add(r.X, p.Y, p.X);
  sub(r.Y, p.Y, p.X);
  mul(r.Z, r.X, q.yplusx);
  mul(r.Y, r.Y, q.yminusx);
  mul(r.T, q.xy2d, p.T);
  add(t0, p.Z, p.Z);
  sub(r.X, r.Z, r.Y);
  add(r.Y, r.Z, r.Y);
  add(r.Z, t0, r.T);
  sub(r.T, t0, r.T);
}

uint64_t ct_equal(signed char b, signed char c)
{
  // Equal bytes give x = 0, and 0 - 1 wraps to 2^64 - 1, whose top bit is 1. Otherwise x - 1 is 0
  // to 254 and the top bit is 0.
  const uint64_t x = static_cast<unsigned char>(b) ^ static_cast<unsigned char>(c);
  return (x - 1) >> 63;
}

uint64_t ct_negative(signed char b) { return static_cast<uint64_t>(static_cast<int64_t>(b)) >> 63; }

signed char ct_abs(signed char b, uint64_t bneg)
{
  // For b = -5 and bneg = 1 the mask keeps -5, and -5 - (-10) = 5; with bneg = 0 nothing is
  // subtracted.
  return static_cast<signed char>(b - ((-static_cast<signed char>(bneg) & b) * 2));
}

// |b| * 256^pos * G from the table by masks over the whole row, negated when
// b < 0; the identity when |b| is 0 or beyond the row.
void select_base(precomp &t, int pos, signed char b)
{
  const uint64_t bneg = ct_negative(b);
  const signed char babs = ct_abs(b, bneg);
  one(t.yplusx);
  one(t.yminusx);
  zero(t.xy2d);
  for (int k = 0; k < 8; ++k)
  {
    const uint64_t hit = ct_equal(babs, static_cast<signed char>(k + 1));
    cmov(t.yplusx, kBase[pos][k].yplusx, hit);
    cmov(t.yminusx, kBase[pos][k].yminusx, hit);
    cmov(t.xy2d, kBase[pos][k].xy2d, hit);
  }
  // Negating a point swaps y + x with y - x and flips the sign of 2dxy. It is computed for
  // positive digits too, so the work does not depend on the sign.
  precomp minus;
  minus.yplusx = t.yminusx;
  minus.yminusx = t.yplusx;
  neg(minus.xy2d, t.xy2d);
  cmov(t.yplusx, minus.yplusx, bneg);
  cmov(t.yminusx, minus.yminusx, bneg);
  cmov(t.xy2d, minus.xy2d, bneg);
}

void select_cached(cached &t, const cached table[8], signed char b)
{
  const uint64_t bneg = ct_negative(b);
  const signed char babs = ct_abs(b, bneg);
  one(t.YplusX);
  one(t.YminusX);
  one(t.Z);
  zero(t.T2d);
  for (int k = 0; k < 8; ++k)
  {
    const uint64_t hit = ct_equal(babs, static_cast<signed char>(k + 1));
    cmov(t.YplusX, table[k].YplusX, hit);
    cmov(t.YminusX, table[k].YminusX, hit);
    cmov(t.Z, table[k].Z, hit);
    cmov(t.T2d, table[k].T2d, hit);
  }
  cached minus;
  minus.YplusX = t.YminusX;
  minus.YminusX = t.YplusX;
  neg(minus.T2d, t.T2d);
  cmov(t.YplusX, minus.YplusX, bneg);
  cmov(t.YminusX, minus.YminusX, bneg);
  cmov(t.T2d, minus.T2d, bneg);
}

void scalarmult_base(ge_p3 *out, const unsigned char *a)
{
  signed char e[64];
  crypto::curve::base_digits(e, a);

  p1p1 r;
  p2 s;
  p3 h;
  precomp t;
  p3_zero(h);
  // Digit i has weight 16^i and row i / 2 holds multiples of 256^(i / 2) * G, so the odd digits
  // are summed first, multiplied by 16 through four doublings, and the even ones then added. Low
  // digits 5 and 3 give 16 * 3G + 5G = 53G.
  for (int i = 1; i < 64; i += 2)
  {
    select_base(t, i / 2, e[i]);
    add_precomp(r, h, t);
    p1p1_to_p3(h, r);
  }
  p3_dbl(r, h);
  for (int d = 0; d < 3; ++d)
  {
    p1p1_to_p2(s, r);
    p2_dbl(r, s);
  }
  p1p1_to_p3(h, r);
  for (int i = 0; i < 64; i += 2)
  {
    select_base(t, i / 2, e[i]);
    add_precomp(r, h, t);
    p1p1_to_p3(h, r);
  }
  memwipe(e, sizeof(e));
  memwipe(&t, sizeof(t));
  p3_to_ref(out, h);
  memwipe(&h, sizeof(h));
}

void scalarmult(ge_p3 *out, const unsigned char *a, const ge_p3 *A)
{
  signed char e[64];
  crypto::curve::point_digits(e, a);

  p3 P, u;
  p1p1 t;
  cached table[8];
  p3_from_ref(P, A);
  p3_to_cached(table[0], P);
  // Entry i holds (i + 1) * A. The first pass adds P to itself, which the addition formula handles
  // without a special case.
  for (int i = 0; i < 7; ++i)
  {
    add_cached(t, P, table[i]);
    p1p1_to_p3(u, t);
    p3_to_cached(table[i + 1], u);
  }

  p2 r;
  zero(r.X);
  one(r.Y);
  one(r.Z);
  cached pick;
  for (int i = 63; i >= 0; --i)
  {
    for (int d = 0; d < 4; ++d)
    {
      // The fourth doubling is left in p1p1 form, since the addition needs the T that p1p1_to_p3
      // produces.
      p2_dbl(t, r);
      if (d < 3)
        p1p1_to_p2(r, t);
    }
    p1p1_to_p3(u, t);
    select_cached(pick, table, e[i]);
    add_cached(t, u, pick);
    if (i > 0)
      p1p1_to_p2(r, t);
  }
  p1p1_to_p3(u, t);
  memwipe(e, sizeof(e));
  memwipe(&pick, sizeof(pick));
  p3_to_ref(out, u);
  memwipe(&u, sizeof(u));
}

int frombytes_point(ge_p3 *out, const unsigned char *s)
{
  // y must be below p: refuse 2^255 - 19 ... 2^255 - 1.
  if ((s[31] & 0x7f) == 0x7f && s[0] >= 0xed)
  {
    bool all_ff = true;
    for (int i = 1; i < 31; ++i)
      all_ff = all_ff && s[i] == 0xff;
    if (all_ff)
      return -1;
  }
  p3 h;
  fe u, v, vxx, check;
  frombytes(h.Y, s);
  one(h.Z);
  sq(u, h.Y);
  mul(v, u, kD);
  sub(u, u, h.Z); // y^2 - 1
  add(v, v, h.Z); // d y^2 + 1
  divpowm1(h.X, u, v);

  sq(vxx, h.X);
  mul(vxx, vxx, v);
  sub(check, vxx, u);
  // The candidate from divpowm1 satisfies v x^2 = u, or v x^2 = -u, which a factor of sqrt(-1)
  // repairs. Any other result means u / v has no square root and the bytes encode no point.
  if (isnonzero(check))
  {
    add(check, vxx, u);
    if (isnonzero(check))
      return -1;
    mul(h.X, h.X, kSqrtm1);
  }
  if (isnegative(h.X) != static_cast<unsigned>(s[31] >> 7))
  {
    // Zero is its own negative, so a set sign bit has no second root to select, as with y = 1 and
    // the top bit set.
    if (!isnonzero(h.X))
      return -1;
    neg(h.X, h.X);
  }
  mul(h.T, h.X, h.Y);
  p3_to_ref(out, h);
  return 0;
}

void tobytes_point(unsigned char *s, const ge_p2 *h)
{
  fe X, Y, Z, recip, x, y;
  from_ref(X, h->X);
  from_ref(Y, h->Y);
  from_ref(Z, h->Z);
  invert(recip, Z);
  mul(x, X, recip);
  mul(y, Y, recip);
  tobytes(s, y);
  // y is below p, so bit 255 is clear and can carry the parity of x; frombytes_point reads it back
  // to choose between x and -x.
  s[31] ^= static_cast<unsigned char>(isnegative(x) << 7);
}

void invert_ref(::fe out, const ::fe z)
{
  // The input is converted into locals before out is written, so out may be the same array as z.
  fe z51, r;
  from_ref(z51, z);
  invert(r, z51);
  to_ref(out, r);
}

void divpowm1_ref(::fe r, const ::fe u, const ::fe v)
{
  fe u51, v51, r51;
  from_ref(u51, u);
  from_ref(v51, v);
  divpowm1(r51, u51, v51);
  to_ref(r, r51);
}
} // namespace
} // namespace crypto::curve51

namespace crypto::curve_impl
{
// Initialised by position in the order of implementation's members; the function types all differ,
// so a swapped pair fails to compile.
const implementation radix51 = {"radix51",
                                curve51::scalarmult_base,
                                curve51::scalarmult,
                                curve51::frombytes_point,
                                curve51::tobytes_point,
                                curve51::invert_ref,
                                curve51::divpowm1_ref};
} // namespace crypto::curve_impl

#endif
