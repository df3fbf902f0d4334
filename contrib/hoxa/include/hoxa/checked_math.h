// Unsigned 64-bit sums and products that say when they pass 2^64 - 1: the
// checked forms report it, the saturating forms stop at the largest value.
#pragma once

#include <cstdint>
#include <limits>

namespace hoxa
{
// True when a + b does not fit; `sum` holds a + b modulo 2^64 either way.
constexpr bool add_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t &sum) noexcept
{
  return __builtin_add_overflow(a, b, &sum);
}

constexpr bool add_overflows(std::uint64_t a, std::uint64_t b) noexcept
{
  std::uint64_t sum = 0;
  return add_overflows(a, b, sum);
}

// True when a * b does not fit; `product` holds a * b modulo 2^64 either way.
constexpr bool mul_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t &product) noexcept
{
  return __builtin_mul_overflow(a, b, &product);
}

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept
{
  std::uint64_t sum = 0;
  return add_overflows(a, b, sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept
{
  std::uint64_t product = 0;
  return mul_overflows(a, b, product) ? std::numeric_limits<std::uint64_t>::max() : product;
}
}  // namespace hoxa
