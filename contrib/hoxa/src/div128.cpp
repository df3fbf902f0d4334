/*
 * Divides a 128-bit number, given as two 64-bit halves, by a 64-bit divisor in unsigned __int128
 * arithmetic, and throws on a zero divisor before writing any output.
 */
#include "hoxa/div128.h"

#include <stdexcept>

void div128_64(std::uint64_t dividend_hi, std::uint64_t dividend_lo, std::uint64_t divisor, std::uint64_t *quotient_hi,
               std::uint64_t *quotient_lo, std::uint64_t *remainder_hi, std::uint64_t *remainder_lo)
{
  if (divisor == 0)
    throw std::overflow_error{"Division by zero."};
  const unsigned __int128 dividend = (static_cast<unsigned __int128>(dividend_hi) << 64) | dividend_lo;
  const unsigned __int128 quotient = dividend / divisor;
  *quotient_hi = static_cast<std::uint64_t>(quotient >> 64);
  *quotient_lo = static_cast<std::uint64_t>(quotient);
  // The remainder is below the 64-bit divisor, so its high half is zero. Either remainder pointer
  // may be null.
  if (remainder_hi)
    *remainder_hi = 0;
  if (remainder_lo)
    *remainder_lo = static_cast<std::uint64_t>(dividend % divisor);
}
