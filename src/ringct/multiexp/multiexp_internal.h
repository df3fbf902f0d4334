// Small pieces the algorithms share; not for use outside this library.
#pragma once

#include <string>

#include "crypto/crypto-ops.h"
#include "ringct/rctTypes.h"

namespace rct
{
namespace multiexp_detail
{
// Logs the text on "multiexp" (or the given category) and throws it.
[[noreturn]] void fail(const char *message, const char *category = "multiexp");

// Scalar order: compared as 256-bit little-endian integers.
inline bool scalar_below(const key &a, const key &b)
{
  for (int i = 31; i >= 0; --i)
    if (a.bytes[i] != b.bytes[i])
      return a.bytes[i] < b.bytes[i];
  return false;
}

inline void add_cached(ge_p3 &r, const ge_cached &q)
{
  ge_p1p1 t;
  ge_add(&t, &r, &q);
  ge_p1p1_to_p3(&r, &t);
}

inline void add_p3(ge_p3 &r, const ge_p3 &q)
{
  ge_cached c;
  ge_p3_to_cached(&c, &q);
  add_cached(r, c);
}

// r = 2^times * r, times >= 1.
inline void double_times(ge_p3 &r, unsigned times)
{
  ge_p2 p2;
  ge_p1p1 t;
  ge_p3_to_p2(&p2, &r);
  for (unsigned i = 1; i < times; ++i)
  {
    ge_p2_dbl(&t, &p2);
    ge_p1p1_to_p2(&p2, &t);
  }
  ge_p2_dbl(&t, &p2);
  ge_p1p1_to_p3(&r, &t);
}

inline key encode(const ge_p3 &p)
{
  key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}

inline ge_p3 identity_point()
{
  ge_p3 p;
  ge_p3_0(&p);
  return p;
}

inline key identity_key() { return key{{1}}; }
}  // namespace multiexp_detail
}  // namespace rct
