// Point forms, encoding, decoding, hash to point and the multiplications.
#include <string.h>

#include "crypto/crypto-ops.h"
#include "crypto/curve/curve_impl.h"
#include "crypto/curve/scalar_digits.h"
#include "hoxa/memwipe.h"

namespace
{
// Addition (or subtraction) of a point given as (y + x, y - x, 2dt) over z;
// z is null for the affine table entries (z = 1).
void add_formula(ge_p1p1 *r, const ge_p3 *p, const fe plus, const fe minus, const fe t2d, const fe z, bool subtract)
{
  // Subtracting a point means adding its negative, which swaps y + x with y - x and flips the sign
  // of 2dt. The swap is done by crossing plus and minus in the two products, the sign flip by
  // exchanging the last sum and difference. The result stands for x = X/Z and y = Y/T.
  fe t0;
  fe_add(r->X, p->Y, p->X);
  fe_sub(r->Y, p->Y, p->X);
  fe_mul(r->Z, r->X, subtract ? minus : plus);
  fe_mul(r->Y, r->Y, subtract ? plus : minus);
  fe_mul(r->T, t2d, p->T);
  if (z)
    fe_mul(r->X, p->Z, z);
  else
    fe_copy(r->X, p->Z);
  fe_add(t0, r->X, r->X);
  fe_sub(r->X, r->Z, r->Y);
  fe_add(r->Y, r->Z, r->Y);
  if (subtract)
  {
    fe_sub(r->Z, t0, r->T);
    fe_add(r->T, t0, r->T);
  }
  else
  {
    fe_add(r->Z, t0, r->T);
    fe_sub(r->T, t0, r->T);
  }
}

// The identity has x = 0 and y = 1, so both sums are 1 and the product is 0. Selection starts from
// it, which makes digit 0 add nothing.
void precomp_0(ge_precomp *h)
{
  fe_1(h->yplusx);
  fe_1(h->yminusx);
  fe_0(h->xy2d);
}

void cached_0(ge_cached *h)
{
  fe_1(h->YplusX);
  fe_1(h->YminusX);
  fe_1(h->Z);
  fe_0(h->T2d);
}

// b must be 0 or 1, since fe_cmov turns it into a mask of all zeros or all ones.
void precomp_cmov(ge_precomp *t, const ge_precomp *u, unsigned char b)
{
  fe_cmov(t->yplusx, u->yplusx, b);
  fe_cmov(t->yminusx, u->yminusx, b);
  fe_cmov(t->xy2d, u->xy2d, b);
}

void cached_cmov(ge_cached *t, const ge_cached *u, unsigned char b)
{
  fe_cmov(t->YplusX, u->YplusX, b);
  fe_cmov(t->YminusX, u->YminusX, b);
  fe_cmov(t->Z, u->Z, b);
  fe_cmov(t->T2d, u->T2d, b);
}

// Equal bytes give x = 0, and x - 1 wraps to 0xFFFFFFFF with its top bit set. For x from 1 to 255
// the top bit stays clear, so no branch is needed.
unsigned char ct_equal(signed char b, signed char c)
{
  const uint32_t x = static_cast<unsigned char>(b) ^ static_cast<unsigned char>(c);
  return static_cast<unsigned char>((x - 1) >> 31);
}

unsigned char ct_negative(signed char b)
{
  return static_cast<unsigned char>(static_cast<uint64_t>(static_cast<int64_t>(b)) >> 63);
}

// Constant-time pick of |b| * 256^pos * G from the base table, negated when b < 0.
void select_base(ge_precomp *t, int pos, signed char b)
{
  const unsigned char bneg = ct_negative(b);
  // Absolute value without a branch: for b = -3 the mask keeps -3, and -3 - (-6) is 3; for b = 3
  // the mask is zero and b stays.
  const signed char babs = static_cast<signed char>(b - ((-bneg & b) * 2));
  precomp_0(t);
  // Every entry is read whatever the digit, so memory access does not depend on it. Digits must
  // lie in -8..8; entry k holds the multiple k + 1.
  for (int k = 0; k < 8; ++k)
    precomp_cmov(t, &ge_base[pos][k], ct_equal(babs, static_cast<signed char>(k + 1)));
  // The negated entry is computed for positive digits too, so the work is the same for both signs.
  ge_precomp minus;
  fe_copy(minus.yplusx, t->yminusx);
  fe_copy(minus.yminusx, t->yplusx);
  fe_neg(minus.xy2d, t->xy2d);
  precomp_cmov(t, &minus, bneg);
}

// One term of a variable-time multi-scalar product: either a table of odd
// multiples or the base point's.
struct term
{
  // Filled by slide: each digit is zero or odd, from -15 to 15.
  signed char digits[256];
  // Null selects the fixed table ge_Bi. The table is borrowed and must outlive the term.
  const ge_cached *table;
};

// sum of digits_k * P_k with shared doublings; out_p1p1 holds the last sum.
// Returns false when every digit is zero (the result is the identity).
bool multi_vartime(ge_p1p1 *out, term *terms, int n)
{
  // Skips the leading positions where all terms are zero. This and the branches below make the
  // running time depend on the scalars, so they must not be secret.
  int top = 255;
  for (; top >= 0; --top)
  {
    bool any = false;
    for (int k = 0; k < n; ++k)
      any = any || terms[k].digits[top] != 0;
    if (any)
      break;
  }
  if (top < 0)
    return false;

  ge_p2 r;
  ge_p2_0(&r);
  ge_p3 u;
  for (int i = top; i >= 0; --i)
  {
    // One doubling serves all terms. It needs no T coordinate, so the cheaper p2 form is kept
    // between positions and p3 is made only before an addition.
    ge_p2_dbl(out, &r);
    for (int k = 0; k < n; ++k)
    {
      const int d = terms[k].digits[i];
      if (d == 0)
        continue;
      ge_p1p1_to_p3(&u, out);
      if (terms[k].table)
      {
        // Entry j holds the odd multiple 2j + 1, so d = 5 adds entry 2 and d = -7 subtracts entry
        // 3.
        if (d > 0)
          ge_add(out, &u, &terms[k].table[d / 2]);
        else
          ge_sub(out, &u, &terms[k].table[-d / 2]);
      }
      else
      {
        if (d > 0)
          ge_madd(out, &u, &ge_Bi[d / 2]);
        else
          ge_msub(out, &u, &ge_Bi[-d / 2]);
      }
    }
    // The last sum stays in p1p1 form, so that the caller pays only for the form it wants.
    if (i > 0)
      ge_p1p1_to_p2(&r, out);
  }
  return true;
}

void multi_to_p2(ge_p2 *r, term *terms, int n)
{
  ge_p1p1 t;
  // When all digits are zero, t was never written and the identity has to be set here.
  if (multi_vartime(&t, terms, n))
    ge_p1p1_to_p2(r, &t);
  else
    ge_p2_0(r);
}

void multi_to_p3(ge_p3 *r, term *terms, int n)
{
  ge_p1p1 t;
  if (multi_vartime(&t, terms, n))
    ge_p1p1_to_p3(r, &t);
  else
    ge_p3_0(r);
}

void set_term(term *t, const unsigned char *scalar, const ge_cached *table)
{
  slide(t->digits, scalar);
  t->table = table;
}

// Constant-time a * A, as a p1p1 sum.
void scalarmult_ct(ge_p1p1 *t, const unsigned char *a, const ge_p3 *A)
{
  signed char e[64];
  crypto::curve::point_digits(e, a);

  // Entry i holds (i + 1) * A, up to 8A; negative digits are served by negating an entry.
  ge_cached table[8];
  ge_p3 u;
  ge_p3_to_cached(&table[0], A);
  for (int i = 0; i < 7; ++i)
  {
    ge_add(t, A, &table[i]);
    ge_p1p1_to_p3(&u, t);
    ge_p3_to_cached(&table[i + 1], &u);
  }

  ge_p2 r;
  ge_p2_0(&r);
  for (int i = 63; i >= 0; --i)
  {
    // Four doublings multiply the running sum by 16 before the next digit is added: digits 2 and
    // then -3 give 2 * 16 - 3 = 29. The fourth goes to p3, because the addition needs T.
    for (int d = 0; d < 4; ++d)
    {
      ge_p2_dbl(t, &r);
      if (d < 3)
        ge_p1p1_to_p2(&r, t);
    }
    ge_p1p1_to_p3(&u, t);

    const signed char b = e[i];
    const unsigned char bneg = ct_negative(b);
    const signed char babs = static_cast<signed char>(b - ((-bneg & b) * 2));
    ge_cached pick, minus;
    // The same scan as in select_base: the identity is the start value, all eight entries are
    // read, and the negated copy is always built.
    cached_0(&pick);
    for (int k = 0; k < 8; ++k)
      cached_cmov(&pick, &table[k], ct_equal(babs, static_cast<signed char>(k + 1)));
    fe_copy(minus.YplusX, pick.YminusX);
    fe_copy(minus.YminusX, pick.YplusX);
    fe_copy(minus.Z, pick.Z);
    fe_neg(minus.T2d, pick.T2d);
    cached_cmov(&pick, &minus, bneg);

    ge_add(t, &u, &pick);
    if (i > 0)
      ge_p1p1_to_p2(&r, t);
  }
  // The digits give away the scalar, so they are wiped.
  memwipe(e, sizeof(e));
}
} // namespace

extern "C" {

void ge_p2_0(ge_p2 *h)
{
  fe_0(h->X);
  fe_1(h->Y);
  fe_1(h->Z);
}

void ge_p3_0(ge_p3 *h)
{
  fe_0(h->X);
  fe_1(h->Y);
  fe_1(h->Z);
  fe_0(h->T);
}

// Brings x = X/Z and y = Y/T to the common denominator Z * T.
void ge_p1p1_to_p2(ge_p2 *r, const ge_p1p1 *p)
{
  fe_mul(r->X, p->X, p->T);
  fe_mul(r->Y, p->Y, p->Z);
  fe_mul(r->Z, p->Z, p->T);
}

void ge_p1p1_to_p3(ge_p3 *r, const ge_p1p1 *p)
{
  fe_mul(r->X, p->X, p->T);
  fe_mul(r->Y, p->Y, p->Z);
  fe_mul(r->Z, p->Z, p->T);
  // T = X * Y keeps the p3 rule that T/Z equals x * y; this is the one multiplication saved by
  // converting to p2 instead.
  fe_mul(r->T, p->X, p->Y);
}

void ge_p3_to_p2(ge_p2 *r, const ge_p3 *p)
{
  fe_copy(r->X, p->X);
  fe_copy(r->Y, p->Y);
  fe_copy(r->Z, p->Z);
}

// Precomputes what add_formula needs from its second operand, which pays off when a point is added
// repeatedly.
void ge_p3_to_cached(ge_cached *r, const ge_p3 *p)
{
  fe_add(r->YplusX, p->Y, p->X);
  fe_sub(r->YminusX, p->Y, p->X);
  fe_copy(r->Z, p->Z);
  fe_mul(r->T2d, p->T, fe_d2);
}

void ge_tobytes(unsigned char *s, const ge_p2 *h) { crypto::curve_impl::best().tobytes(s, h); }

void ge_p3_tobytes(unsigned char *s, const ge_p3 *h)
{
  ge_p2 p;
  ge_p3_to_p2(&p, h);
  ge_tobytes(s, &p);
}

int ge_frombytes_vartime(ge_p3 *h, const unsigned char *s) { return crypto::curve_impl::best().frombytes(h, s); }

void ge_add(ge_p1p1 *r, const ge_p3 *p, const ge_cached *q)
{
  add_formula(r, p, q->YplusX, q->YminusX, q->T2d, q->Z, false);
}

void ge_sub(ge_p1p1 *r, const ge_p3 *p, const ge_cached *q)
{
  add_formula(r, p, q->YplusX, q->YminusX, q->T2d, q->Z, true);
}

void ge_madd(ge_p1p1 *r, const ge_p3 *p, const ge_precomp *q)
{
  add_formula(r, p, q->yplusx, q->yminusx, q->xy2d, nullptr, false);
}

void ge_msub(ge_p1p1 *r, const ge_p3 *p, const ge_precomp *q)
{
  add_formula(r, p, q->yplusx, q->yminusx, q->xy2d, nullptr, true);
}

// The results are X = 2xy from (x + y)^2 - x^2 - y^2, Y = y^2 + x^2, Z = y^2 - x^2 and T = 2z^2 -
// Z, with x, y, z the input coordinates. The order matters, because the fields of r also hold the
// intermediate squares.
void ge_p2_dbl(ge_p1p1 *r, const ge_p2 *p)
{
  fe t0;
  fe_sq(r->X, p->X);
  fe_sq(r->Z, p->Y);
  fe_sq2(r->T, p->Z);
  fe_add(r->Y, p->X, p->Y);
  fe_sq(t0, r->Y);
  fe_add(r->Y, r->Z, r->X);
  fe_sub(r->Z, r->Z, r->X);
  fe_sub(r->X, t0, r->Y);
  fe_sub(r->T, r->T, r->Z);
}

void ge_p3_dbl(ge_p1p1 *r, const ge_p3 *p)
{
  ge_p2 q;
  ge_p3_to_p2(&q, p);
  ge_p2_dbl(r, &q);
}

void ge_scalarmult_base(ge_p3 *h, const unsigned char *a) { crypto::curve_impl::best().scalarmult_base(h, a); }

// Recodes a little-endian scalar into signed digits r[i] of weight 2^i, each zero or odd within
// -15..15, which leaves few additions. It starts from the plain bits and folds later bits into the
// current digit. The digits add up to the scalar as long as no carry runs past position 255.
void slide(signed char *r, const unsigned char *a)
{
  for (int i = 0; i < 256; ++i)
    r[i] = static_cast<signed char>(1 & (a[i >> 3] >> (i & 7)));
  for (int i = 0; i < 256; ++i)
  {
    if (!r[i])
      continue;
    for (int b = 1; b <= 6 && i + b < 256; ++b)
    {
      if (!r[i + b])
        continue;
      if (r[i] + (r[i + b] << b) <= 15)
      {
        r[i] = static_cast<signed char>(r[i] + (r[i + b] << b));
        r[i + b] = 0;
      }
      else if (r[i] - (r[i + b] << b) >= -15)
      {
        r[i] = static_cast<signed char>(r[i] - (r[i + b] << b));
        // Subtracting the bit instead of adding it is made up for by a carry into the higher bits.
        // For 31, digit 0 grows to 15, bit 4 would make 31, so it becomes -1 and the carry sets
        // digit 5: 32 - 1 = 31.
        for (int k = i + b; k < 256; ++k)
        {
          if (!r[k])
          {
            r[k] = 1;
            break;
          }
          r[k] = 0;
        }
      }
      else
        break;
    }
  }
}

// Fills r with the odd multiples s, 3s, ... 15s by adding 2s each time, matching the digits of
// slide.
void ge_dsm_precomp(ge_dsmp r, const ge_p3 *s)
{
  ge_p1p1 t;
  ge_p3 s2, u;
  ge_p3_to_cached(&r[0], s);
  ge_p3_dbl(&t, s);
  ge_p1p1_to_p3(&s2, &t);
  for (int i = 1; i < 8; ++i)
  {
    ge_add(&t, &s2, &r[i - 1]);
    ge_p1p1_to_p3(&u, &t);
    ge_p3_to_cached(&r[i], &u);
  }
}

// Three doublings; multiplying by the cofactor 8 removes any small-order part of the point.
void ge_mul8(ge_p1p1 *r, const ge_p2 *t)
{
  ge_p2 u;
  ge_p2_dbl(r, t);
  ge_p1p1_to_p2(&u, r);
  ge_p2_dbl(r, &u);
  ge_p1p1_to_p2(&u, r);
  ge_p2_dbl(r, &u);
}

void ge_fromfe_frombytes_vartime(ge_p2 *r, const unsigned char *s)
{
  fe u, v, w, x, y, z;
  unsigned char sign;

  // All 256 bits count: bit 255 adds 2^255, which is 19 mod p.
  fe_frombytes(u, s);
  if (s[31] & 0x80)
  {
    fe nineteen;
    fe_0(nineteen);
    nineteen[0] = 19;
    fe_add(u, u, nineteen);
  }

  fe_sq2(v, u);     // 2 u^2
  fe_1(w);
  fe_add(w, v, w);  // 2 u^2 + 1
  fe_sq(x, w);
  fe_mul(y, fe_ma2, v);
  fe_add(x, x, y);  // w^2 - 2 A^2 u^2
  // A candidate for the square root of w / x. The checks below find out what it really is by
  // comparing X^2 * x with w and then with -w.
  fe_divpowm1(r->X, w, x);
  fe_sq(y, r->X);
  fe_mul(x, y, x);
  fe_sub(y, w, x);
  fe_copy(z, fe_ma);
  if (fe_isnonzero(y))
  {
    fe_add(y, w, x);
    if (fe_isnonzero(y))
    {
      fe_mul(x, x, fe_sqrtm1);
      fe_sub(y, w, x);
      fe_mul(r->X, r->X, fe_isnonzero(y) ? fe_fffb3 : fe_fffb4);
      sign = 1;
      // The jump skips the multiplications by u and v, which belong only to the other case.
      goto setsign;
    }
    fe_mul(r->X, r->X, fe_fffb1);
  }
  else
    fe_mul(r->X, r->X, fe_fffb2);
  fe_mul(r->X, r->X, u);
  fe_mul(z, z, v);
  sign = 0;

setsign:
  // Both roots are valid, so the parity is forced to sign to give the same point for the same
  // input.
  if (fe_isnegative(r->X) != sign)
    fe_neg(r->X, r->X);
  // This makes y = (z - w) / (z + w) without a division. X is then multiplied by the new Z, so
  // that X/Z is still the root found above.
  fe_add(r->Z, z, w);
  fe_sub(r->Y, z, w);
  fe_mul(r->X, r->X, r->Z);
}

void ge_scalarmult(ge_p2 *r, const unsigned char *a, const ge_p3 *A)
{
  ge_p3 t;
  crypto::curve_impl::best().scalarmult(&t, a, A);
  ge_p3_to_p2(r, &t);
}

void ge_scalarmult_p3(ge_p3 *r, const unsigned char *a, const ge_p3 *A)
{
  crypto::curve_impl::best().scalarmult(r, a, A);
}

// Computes a * A + b * G in variable time; the null table of the second term stands for the base
// point.
void ge_double_scalarmult_base_vartime(ge_p2 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b)
{
  ge_dsmp Ai;
  ge_dsm_precomp(Ai, A);
  term t[2];
  set_term(&t[0], a, Ai);
  set_term(&t[1], b, nullptr);
  multi_to_p2(r, t, 2);
}

void ge_double_scalarmult_base_vartime_p3(ge_p3 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b)
{
  ge_dsmp Ai;
  ge_dsm_precomp(Ai, A);
  term t[2];
  set_term(&t[0], a, Ai);
  set_term(&t[1], b, nullptr);
  multi_to_p3(r, t, 2);
}

void ge_double_scalarmult_precomp_vartime(ge_p2 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b,
                                          const ge_dsmp Bi)
{
  ge_dsmp Ai;
  ge_dsm_precomp(Ai, A);
  ge_double_scalarmult_precomp_vartime2(r, a, Ai, b, Bi);
}

// With both tables supplied by the caller, points used repeatedly need ge_dsm_precomp only once.
void ge_double_scalarmult_precomp_vartime2(ge_p2 *r, const unsigned char *a, const ge_dsmp Ai, const unsigned char *b,
                                           const ge_dsmp Bi)
{
  term t[2];
  set_term(&t[0], a, Ai);
  set_term(&t[1], b, Bi);
  multi_to_p2(r, t, 2);
}

void ge_double_scalarmult_precomp_vartime2_p3(ge_p3 *r, const unsigned char *a, const ge_dsmp Ai,
                                              const unsigned char *b, const ge_dsmp Bi)
{
  term t[2];
  set_term(&t[0], a, Ai);
  set_term(&t[1], b, Bi);
  multi_to_p3(r, t, 2);
}

// Computes a * G + b * B + c * C in one pass, so the three terms share their doublings.
void ge_triple_scalarmult_base_vartime(ge_p2 *r, const unsigned char *a, const unsigned char *b, const ge_dsmp Bi,
                                       const unsigned char *c, const ge_dsmp Ci)
{
  term t[3];
  set_term(&t[0], a, nullptr);
  set_term(&t[1], b, Bi);
  set_term(&t[2], c, Ci);
  multi_to_p2(r, t, 3);
}

void ge_triple_scalarmult_precomp_vartime(ge_p2 *r, const unsigned char *a, const ge_dsmp Ai, const unsigned char *b,
                                          const ge_dsmp Bi, const unsigned char *c, const ge_dsmp Ci)
{
  term t[3];
  set_term(&t[0], a, Ai);
  set_term(&t[1], b, Bi);
  set_term(&t[2], c, Ci);
  multi_to_p2(r, t, 3);
}

// Compares encoded bytes, since the same field value can have different limbs. Y must equal Z,
// which rules out the point (0, -1), and must not be zero, which rules out an all-zero structure.
int ge_p3_is_point_at_infinity_vartime(const ge_p3 *p)
{
  unsigned char x[32], t[32], y[32], z[32];
  fe_tobytes(x, p->X);
  fe_tobytes(t, p->T);
  fe_tobytes(y, p->Y);
  fe_tobytes(z, p->Z);
  static const unsigned char zero[32] = {};
  return memcmp(x, zero, 32) == 0 && memcmp(t, zero, 32) == 0 && memcmp(y, z, 32) == 0 &&
         memcmp(y, zero, 32) != 0;
}
}

namespace crypto::curve_ref
{
void scalarmult_base(ge_p3 *h, const unsigned char *a)
{
  signed char e[64];
  crypto::curve::base_digits(e, a);

  ge_p1p1 r;
  ge_p2 s;
  ge_precomp t;
  ge_p3_0(h);
  // The table has only the powers 256^pos, so the odd digits are summed first and multiplied by 16
  // together. Digit 3 uses position 1: 256 * 16 is its weight 16^3. The even digits then go in at
  // their own weight.
  for (int i = 1; i < 64; i += 2)
  {
    select_base(&t, i / 2, e[i]);
    ge_madd(&r, h, &t);
    ge_p1p1_to_p3(h, &r);
  }
  ge_p3_dbl(&r, h);
  for (int d = 0; d < 3; ++d)
  {
    ge_p1p1_to_p2(&s, &r);
    ge_p2_dbl(&r, &s);
  }
  ge_p1p1_to_p3(h, &r);
  for (int i = 0; i < 64; i += 2)
  {
    select_base(&t, i / 2, e[i]);
    ge_madd(&r, h, &t);
    ge_p1p1_to_p3(h, &r);
  }
  memwipe(e, sizeof(e));
}

void scalarmult(ge_p3 *r, const unsigned char *a, const ge_p3 *A)
{
  ge_p1p1 t;
  scalarmult_ct(&t, a, A);
  ge_p1p1_to_p3(r, &t);
}

int frombytes(ge_p3 *h, const unsigned char *s)
{
  // y must be below p: refuse 2^255 - 19 ... 2^255 - 1.
  if ((s[31] & 0x7f) == 0x7f && s[0] >= 0xed)
  {
    // Together with the test above, this refuses y values of p or more, so a y has a single
    // accepted encoding. The sign bit is masked out there.
    bool all_ff = true;
    for (int i = 1; i < 31; ++i)
      all_ff = all_ff && s[i] == 0xff;
    if (all_ff)
      return -1;
  }
  fe u, v, vxx, check;
  fe_frombytes(h->Y, s);
  fe_1(h->Z);
  fe_sq(u, h->Y);
  fe_mul(v, u, fe_d);
  fe_sub(u, u, h->Z); // y^2 - 1
  fe_add(v, v, h->Z); // d y^2 + 1
  divpowm1(h->X, u, v);

  fe_sq(vxx, h->X);
  fe_mul(vxx, vxx, v);
  fe_sub(check, vxx, u);
  if (fe_isnonzero(check))
  {
    // If v * x^2 is -u instead of u, multiplying x by the square root of -1 repairs it. If it is
    // neither, no curve point has this y.
    fe_add(check, vxx, u);
    if (fe_isnonzero(check))
      return -1;
    fe_mul(h->X, h->X, fe_sqrtm1);
  }
  // The top bit of the encoding gives the parity of x. Zero has no odd counterpart, so x = 0 with
  // the bit set is refused.
  if (fe_isnegative(h->X) != (s[31] >> 7))
  {
    if (!fe_isnonzero(h->X))
      return -1;
    fe_neg(h->X, h->X);
  }
  // Z is 1 here, so T is simply x * y.
  fe_mul(h->T, h->X, h->Y);
  return 0;
}

void tobytes(unsigned char *s, const ge_p2 *h)
{
  fe recip, x, y;
  invert(recip, h->Z);
  fe_mul(x, h->X, recip);
  fe_mul(y, h->Y, recip);
  fe_tobytes(s, y);
  // The encoded y is below 2^255, which leaves bit 255 free for the parity of x.
  s[31] ^= static_cast<unsigned char>(fe_isnegative(x) << 7);
}
} // namespace crypto::curve_ref
