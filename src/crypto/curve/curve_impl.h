// The curve multiplications and the exponentiations behind decoding and
// encoding, in interchangeable implementations: the portable one on ten
// 25.5-bit limbs and, where the compiler has 128-bit integers, one on five
// 51-bit limbs. Each takes and returns the public types of crypto-ops.h, so
// callers and byte forms do not change; the choice is made once.
#pragma once

#include "crypto/crypto-ops.h"

namespace crypto::curve_impl
{
struct implementation
{
  const char *name;
  // a * G, constant time; a below 2^255.
  void (*scalarmult_base)(ge_p3 *h, const unsigned char *a);
  // a * A, constant time; a below 2^255.
  void (*scalarmult)(ge_p3 *r, const unsigned char *a, const ge_p3 *A);
  // 0 and the point, or -1 when the bytes encode no point.
  int (*frombytes)(ge_p3 *h, const unsigned char *s);
  void (*tobytes)(unsigned char *s, const ge_p2 *h);
  void (*invert)(fe out, const fe z);
  void (*divpowm1)(fe r, const fe u, const fe v);
};

extern const implementation portable;
#if defined(__SIZEOF_INT128__)
#define VORN_CURVE_RADIX51 1
extern const implementation radix51;
#endif

// The one in use, picked once.
const implementation &best();
} // namespace crypto::curve_impl

// The portable implementation's parts, on ten limbs.
namespace crypto::curve_ref
{
void scalarmult_base(ge_p3 *h, const unsigned char *a);
void scalarmult(ge_p3 *r, const unsigned char *a, const ge_p3 *A);
int frombytes(ge_p3 *h, const unsigned char *s);
void tobytes(unsigned char *s, const ge_p2 *h);
void invert(fe out, const fe z);
void divpowm1(fe r, const fe u, const fe v);
} // namespace crypto::curve_ref
