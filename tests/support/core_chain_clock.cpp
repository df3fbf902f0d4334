// The chain core's "now" for programs whose chains come from core_chain and
// keep no clock of their own.
#include <optional>

#include "support/core_chain.h"

namespace cryptonote::chain_clock_test_hooks
{
std::optional<std::time_t> now()
{
  const std::time_t t = testnode::core_clock.load();
  if (t == 0)
    return std::nullopt;
  return t;
}
}  // namespace cryptonote::chain_clock_test_hooks
