// Shared bits of the Bulletproof+ tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "crypto/pyref.h"
#include "ringct/rctOps.h"

namespace bpp_test
{
inline std::string hex(const rct::key &k) { return testref::hex(k.bytes, 32); }

// Text must decode to at most 32 bytes, since the copy is bounded by the text alone; shorter text
// leaves the high bytes zero.
inline rct::key key_from_hex(const std::string &text)
{
  const std::vector<uint8_t> b = testref::unhex(text);
  rct::key k{};
  std::copy(b.begin(), b.end(), k.bytes);
  return k;
}

// Only std::runtime_error is caught, and its whole message must match; another exception type
// escapes and fails the test.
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

inline rct::key encode(const ge_p3 &p)
{
  rct::key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}
}  // namespace bpp_test
