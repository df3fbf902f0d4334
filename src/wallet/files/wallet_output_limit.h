// The "ignore outputs above" limit as older keys files stored it.
#pragma once

#include <cstdint>
#include <utility>

namespace tools
{
namespace wallet_output_limit
{
// Limits equal to an old default were never the user's choice: they become
// "no limit" and not explicit. Returns (limit, explicit).
std::pair<std::uint64_t, bool> migrate(std::uint64_t value, bool explicit_flag, std::uint64_t legacy_default);
} // namespace wallet_output_limit
} // namespace tools
