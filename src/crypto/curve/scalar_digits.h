// Signed radix-16 digits of a 32-byte scalar, shared by every field
// implementation so that each one walks its tables with the same digits.
// Straight-line code: the scalar is secret.
#pragma once

namespace crypto::curve
{
// For the fixed-base table: nibbles first, then one carry pass; e[i] in [-8, 8].
inline void base_digits(signed char e[64], const unsigned char *a)
{
  for (int i = 0; i < 32; ++i)
  {
    e[2 * i] = static_cast<signed char>(a[i] & 15);
    e[2 * i + 1] = static_cast<signed char>((a[i] >> 4) & 15);
  }
  signed char carry = 0;
  for (int i = 0; i < 63; ++i)
  {
    e[i] = static_cast<signed char>(e[i] + carry);
    carry = static_cast<signed char>((e[i] + 8) >> 4);
    e[i] = static_cast<signed char>(e[i] - carry * 16);
  }
  e[63] = static_cast<signed char>(e[63] + carry);
}

// For the variable-base multiplication: the carry folded into one pass.
inline void point_digits(signed char e[64], const unsigned char *a)
{
  int carry = 0;
  for (int i = 0; i < 31; ++i)
  {
    carry += a[i];
    const int carry2 = (carry + 8) >> 4;
    e[2 * i] = static_cast<signed char>(carry - (carry2 << 4));
    carry = (carry2 + 8) >> 4;
    e[2 * i + 1] = static_cast<signed char>(carry2 - (carry << 4));
  }
  carry += a[31];
  const int carry2 = (carry + 8) >> 4;
  e[62] = static_cast<signed char>(carry - (carry2 << 4));
  e[63] = static_cast<signed char>(carry2);
}
}  // namespace crypto::curve
