// Fixes what time() answers in the wallet test program (linked with
// --wrap=time); -1 gives the real clock back.
#pragma once

#include <atomic>
#include <cstdint>

namespace wallet_test
{
extern std::atomic<std::int64_t> fixed_time;

struct fixed_clock
{
  explicit fixed_clock(std::int64_t now) { fixed_time = now; }
  ~fixed_clock() { fixed_time = -1; }
};
} // namespace wallet_test
