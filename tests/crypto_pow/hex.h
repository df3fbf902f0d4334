/*
 * Turns bytes into lowercase hex and back, so tests can compare buffers as readable text; unhex
 * ignores an odd last digit, and std::stoul throws on a pair that does not start a number.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace crypto_pow_test
{
inline std::string hex(const void *p, size_t n)
{
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i)
  {
    const uint8_t b = static_cast<const uint8_t *>(p)[i];
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

inline std::vector<uint8_t> unhex(const std::string &s)
{
  std::vector<uint8_t> out(s.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(std::stoul(s.substr(2 * i, 2), nullptr, 16));
  return out;
}
}  // namespace crypto_pow_test
