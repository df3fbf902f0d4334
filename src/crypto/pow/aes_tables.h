// AES constants shared by the software rounds and the key schedule, all
// derived at compile time from GF(2^8) arithmetic over 0x11B.
#pragma once

#include <array>
#include <cstdint>

namespace crypto_pow
{
constexpr uint8_t gf_mul(uint8_t a, uint8_t b)
{
  uint8_t r = 0;
  while (b)
  {
    if (b & 1)
      r ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    b >>= 1;
  }
  return r;
}

constexpr uint8_t gf_inverse(uint8_t x)
{
  // x^254 is the inverse for x != 0 and maps 0 to 0.
  uint8_t result = 1, base = x;
  for (unsigned e = 254; e; e >>= 1)
  {
    if (e & 1)
      result = gf_mul(result, base);
    base = gf_mul(base, base);
  }
  return result;
}

constexpr uint8_t rotl8(uint8_t x, unsigned n)
{
  return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::array<uint8_t, 256> make_sbox()
{
  std::array<uint8_t, 256> s{};
  for (unsigned i = 0; i < 256; ++i)
  {
    const uint8_t b = gf_inverse(static_cast<uint8_t>(i));
    s[i] = static_cast<uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
  }
  return s;
}

inline constexpr std::array<uint8_t, 256> aes_sbox = make_sbox();

// Round constants 1, 2, 4, ..., 0x1B, 0x36.
inline constexpr std::array<uint8_t, 10> aes_rcon = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
}  // namespace crypto_pow
