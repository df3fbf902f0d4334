// Small helpers shared by the curve arithmetic tests.
#pragma once

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "crypto/crypto-ops.h"

namespace testops
{
using bytes32 = std::array<unsigned char, 32>;

inline bytes32 random32(std::mt19937_64 &rng)
{
  bytes32 b;
  for (auto &x : b)
    x = static_cast<unsigned char>(rng());
  return b;
}

// Reduces 64 generator bytes modulo the group order, so the result is always a canonical scalar,
// unlike random32, whose bytes may encode any value.
inline bytes32 random_scalar(std::mt19937_64 &rng)
{
  unsigned char wide[64];
  for (auto &x : wide)
    x = static_cast<unsigned char>(rng());
  sc_reduce(wide);
  bytes32 b;
  memcpy(b.data(), wide, 32);
  return b;
}

// Stops at 32 bytes or at the last full pair of digits; bytes not supplied stay zero, so a short
// string gives a small little-endian number.
inline bytes32 from_hex(const std::string &h)
{
  bytes32 b{};
  for (size_t i = 0; i < 32 && 2 * i + 1 < h.size(); ++i)
    b[i] = static_cast<unsigned char>(std::stoul(h.substr(2 * i, 2), nullptr, 16));
  return b;
}

// Points are compared through their encoding, because the same point can have many projective
// coordinates.
inline bytes32 encode(const ge_p3 &p)
{
  bytes32 b;
  ge_p3_tobytes(b.data(), &p);
  return b;
}

inline bytes32 encode(const ge_p2 &p)
{
  bytes32 b;
  ge_tobytes(b.data(), &p);
  return b;
}

// This form has no encoder of its own here, so it is converted to ge_p2 first.
inline bytes32 encode(const ge_p1p1 &p)
{
  ge_p2 q;
  ge_p1p1_to_p2(&q, &p);
  return encode(q);
}

// Throws when the bytes are not a valid point, so a bad constant stops the test at once.
inline ge_p3 decode(const bytes32 &b)
{
  ge_p3 p;
  if (ge_frombytes_vartime(&p, b.data()) != 0)
    throw std::runtime_error("test point does not decode");
  return p;
}

inline bytes32 base_mult(const bytes32 &s)
{
  ge_p3 p;
  ge_scalarmult_base(&p, s.data());
  return encode(p);
}

inline bytes32 identity()
{
  bytes32 b{};
  b[0] = 1;
  return b;
}

// l, the group order, little-endian.
inline bytes32 group_order()
{
  return from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
}
} // namespace testops
