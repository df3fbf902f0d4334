// Deterministic keys and hex conversions for the key and signature tests.
#pragma once

#include <cstring>
#include <random>
#include <string>

#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"
#include "pyref.h"

namespace testkeys
{
template <typename T> std::string hex(const T &v) { return testref::hex(&v, sizeof(T)); }

// Copies the decoded bytes into a record, and throws unless they fill it exactly, so a mistyped
// constant cannot leave part of it unset.
template <typename T> T from_hex(const std::string &h)
{
  T v;
  const auto b = testref::unhex(h);
  if (b.size() != sizeof(T))
    throw std::runtime_error("bad hex length");
  memcpy(&v, b.data(), sizeof(T));
  return v;
}

// Needs at least 64 hex digits. The value is not range-checked, which lets tests build scalars at
// or above the group order.
inline crypto::secret_key secret_from_hex(const std::string &h)
{
  crypto::secret_key k;
  const auto b = testref::unhex(h);
  memcpy(k.data, b.data(), 32);
  return k;
}

// Reduces 64 generator bytes modulo the group order in place; the result is the first 32 bytes.
// The same seed gives the same keys.
inline crypto::secret_key random_secret(std::mt19937_64 &rng)
{
  unsigned char wide[64];
  for (auto &x : wide)
    x = static_cast<unsigned char>(rng());
  sc_reduce(wide);
  crypto::secret_key k;
  memcpy(k.data, wide, 32);
  return k;
}

// Throws for a scalar the library refuses.
inline crypto::public_key public_of(const crypto::secret_key &k)
{
  crypto::public_key p;
  if (!crypto::secret_key_to_public_key(k, p))
    throw std::runtime_error("bad test key");
  return p;
}

inline crypto::hash random_hash(std::mt19937_64 &rng)
{
  crypto::hash h;
  for (auto &c : h.data)
    c = static_cast<char>(rng());
  return h;
}
} // namespace testkeys
