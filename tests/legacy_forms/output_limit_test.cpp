/*
 * Checks how a stored output limit and its explicit flag are migrated. An unflagged value equal to
 * 1e16, the largest 64-bit value or the legacy default passed in becomes no limit; another
 * unflagged value is kept and gains the flag, and a flagged one is unchanged.
 */
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "wallet/files/wallet_output_limit.h"

namespace
{
constexpr std::uint64_t e16 = 10000000000000000ull;
constexpr std::uint64_t e17 = 100000000000000000ull;
constexpr std::uint64_t no_limit = UINT64_MAX;

TEST(OutputLimit, Migrate)
{
  struct row
  {
    std::uint64_t value;
    bool explicit_flag;
    std::uint64_t legacy_default;
    std::pair<std::uint64_t, bool> expected;
  };
  // Matches are exact, so e17 + 1 is kept, and 0 counts as a real limit.
  const row rows[] = {
      {e16, false, e17, {no_limit, false}},
      {e17, false, e17, {no_limit, false}},
      {no_limit, false, e17, {no_limit, false}},
      {e16, true, e17, {e16, true}},
      {e17, true, e17, {e17, true}},
      {no_limit, true, e17, {no_limit, true}},
      {5000, false, e17, {5000, true}},
      {0, false, e17, {0, true}},
      {e17 + 1, false, e17, {e17 + 1, true}},
      // Only the default handed in counts as old, besides the two fixed ones.
      {e17, false, 7, {e17, true}},
      {7, false, 7, {no_limit, false}},
  };
  for (const row &r : rows)
    EXPECT_EQ(tools::wallet_output_limit::migrate(r.value, r.explicit_flag, r.legacy_default), r.expected)
        << r.value << " " << r.explicit_flag << " " << r.legacy_default;
}
} // namespace
