// Scalars, texts and proofs shared by the Bulletproof tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/pyref.h"
#include "ringct/bulletproofs.h"
#include "ringct/bulletproofs_internal.h"
#include "ringct/rctOps.h"

namespace bptest
{
inline std::string hex(const rct::key &k) { return testref::hex(k.bytes, 32); }

inline rct::key from_hex(const std::string &text)
{
  const std::vector<uint8_t> b = testref::unhex(text);
  rct::key k{};
  std::copy(b.begin(), b.end(), k.bytes);
  return k;
}

inline rct::key scalar(uint64_t v) { return rct::d2h(v); }

// The text of the std::runtime_error f throws; "" when it throws nothing.
inline std::string thrown_text(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

inline rct::keyV masks(std::size_t n)
{
  rct::keyV g(n);
  for (rct::key &k : g)
    k = rct::skGen();
  return g;
}
}  // namespace bptest
