#include "cryptonote_core/blockchain/blockchain_clock.h"

#include <optional>

#ifdef VORN_TEST_SEAMS
// Test programs define this to step the clock; no value keeps the system's.
namespace cryptonote::chain_clock_test_hooks
{
std::optional<std::time_t> now();
} // namespace cryptonote::chain_clock_test_hooks
#endif

namespace cryptonote
{
std::time_t chain_core_now()
{
#ifdef VORN_TEST_SEAMS
  if (const std::optional<std::time_t> t = chain_clock_test_hooks::now())
    return *t;
#endif
  return std::time(nullptr);
}
} // namespace cryptonote
