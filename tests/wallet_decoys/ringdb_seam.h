// An in-memory ring database behind the wallet's ring calls, for this test
// program only (link-time wraps); off, the library's own calls answer.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <set>
#include <vector>

#include "crypto/crypto.h"

namespace ringdb_seam
{
struct store
{
  bool active = false;
  std::unordered_map<crypto::key_image, std::vector<std::uint64_t>> rings;  // absolute
  std::set<std::pair<std::uint64_t, std::uint64_t>> blackballs;
  unsigned unset_calls = 0;
};
// Reset to empty and off at the start of each test that uses it.
store &fake();
} // namespace ringdb_seam
