/*
 * Fills the portable table in the member order of implementation, and lets best() hand out the
 * radix-2^51 table instead wherever the compiler has 128-bit integers.
 */
#include "crypto/curve/curve_impl.h"

namespace crypto::curve_impl
{
const implementation portable = {"portable",         curve_ref::scalarmult_base, curve_ref::scalarmult,
                                 curve_ref::frombytes, curve_ref::tobytes,         curve_ref::invert,
                                 curve_ref::divpowm1};

const implementation &best()
{
#ifdef VORN_CURVE_RADIX51
  static const implementation &chosen = radix51;
#else
  static const implementation &chosen = portable;
#endif
  return chosen;
}
} // namespace crypto::curve_impl
