// Keys, caught texts and a recording key device for the Borromean and MLSAG
// tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/test_device.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace legacytest
{
// y = 2 has no matching x.
inline rct::key no_point()
{
  rct::key k{};
  k.bytes[0] = 2;
  return k;
}

inline std::string bytes_of(const rct::key *keys, std::size_t n)
{
  return std::string(reinterpret_cast<const char *>(keys), n * sizeof(rct::key));
}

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

// The counting test device, also keeping what the MLSAG steps were given.
class recording_device : public hwtest::test_device
{
public:
  std::vector<rct::keyV> hashed;
  std::vector<rct::key> challenges;
  rct::keyV sign_xx, sign_alpha;

  bool mlsag_hash(const rct::keyV &data, rct::key &c) override
  {
    hashed.push_back(data);
    const bool ok = test_device::mlsag_hash(data, c);
    challenges.push_back(c);
    return ok;
  }
  bool mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                  std::size_t dsRows, rct::keyV &ss) override
  {
    sign_xx = xx;
    sign_alpha = alpha;
    return test_device::mlsag_sign(c, xx, alpha, rows, dsRows, ss);
  }
};
}  // namespace legacytest
