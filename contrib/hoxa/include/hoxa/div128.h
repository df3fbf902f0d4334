#pragma once

#include <cstdint>

// Divides the 128-bit number (dividend_hi, dividend_lo) by divisor. The
// remainder outputs may be null. std::overflow_error "Division by zero." for 0.
void div128_64(std::uint64_t dividend_hi, std::uint64_t dividend_lo, std::uint64_t divisor, std::uint64_t *quotient_hi,
               std::uint64_t *quotient_lo, std::uint64_t *remainder_hi = nullptr,
               std::uint64_t *remainder_lo = nullptr);
