// Points, scalars and refusal checks shared by the multi-exponentiation tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/crypto-ops.h"
#include "crypto/pyref.h"
#include "ringct/multiexp/multiexp.h"

namespace multiexp_test
{
inline rct::key key_from_hex(const std::string &hex)
{
  const std::vector<uint8_t> b = testref::unhex(hex);
  rct::key k{};
  std::copy(b.begin(), b.end(), k.bytes);
  return k;
}

inline std::string hex(const rct::key &k) { return testref::hex(k.bytes, 32); }

inline rct::key scalar_of(uint64_t v)
{
  rct::key k{};
  for (int i = 0; i < 8; ++i)
    k.bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  return k;
}

// A reduced scalar from the test pattern.
inline rct::key reduced_scalar(unsigned seed)
{
  std::vector<uint8_t> raw = testref::pattern(64, seed);
  sc_reduce(raw.data());
  rct::key k{};
  std::copy(raw.begin(), raw.begin() + 32, k.bytes);
  return k;
}

// A prime-order point: a pattern scalar times the base point.
inline ge_p3 point_of(unsigned seed)
{
  const rct::key s = reduced_scalar(seed + 0x10000);
  ge_p3 p;
  ge_scalarmult_base(&p, s.bytes);
  return p;
}

inline std::vector<rct::MultiexpData> random_terms(size_t n, unsigned seed)
{
  std::vector<rct::MultiexpData> data;
  for (size_t i = 0; i < n; ++i)
    data.emplace_back(reduced_scalar(seed * 1000 + unsigned(i)), point_of(seed * 1000 + unsigned(i)));
  return data;
}

inline rct::key encode(const ge_p3 &p)
{
  rct::key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}

inline const rct::key &identity()
{
  static const rct::key I{{1}};
  return I;
}

// The call throws std::runtime_error with exactly this text.
inline void expect_refusal(const std::function<void()> &call, const std::string &text)
{
  try
  {
    call();
    ADD_FAILURE() << "no error, expected \"" << text << "\"";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_EQ(text, e.what());
  }
}
}  // namespace multiexp_test
