// Difficulties as the node's replies carry them: the low and high 64 bits and
// the whole number in hex.
#pragma once

#include <cstdint>

#include "cryptonote_basic/difficulty.h"

namespace testnode
{
template <typename Reply>
void set_difficulties(Reply &r, const cryptonote::difficulty_type &difficulty,
                      const cryptonote::difficulty_type &cumulative)
{
  r.difficulty = static_cast<std::uint64_t>(difficulty);
  r.difficulty_top64 = static_cast<std::uint64_t>(difficulty >> 64);
  r.wide_difficulty = cryptonote::hex(difficulty);
  r.cumulative_difficulty = static_cast<std::uint64_t>(cumulative);
  r.cumulative_difficulty_top64 = static_cast<std::uint64_t>(cumulative >> 64);
  r.wide_cumulative_difficulty = cryptonote::hex(cumulative);
}
}  // namespace testnode
