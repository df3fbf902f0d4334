/*
 * Tells a limit the user chose from one merely inherited from a default.
 */
#include "wallet/files/wallet_output_limit.h"

namespace tools
{
namespace wallet_output_limit
{
std::pair<std::uint64_t, bool> migrate(std::uint64_t value, bool explicit_flag, std::uint64_t legacy_default)
{
  constexpr std::uint64_t older_default = 10000000000000000ull;
  constexpr std::uint64_t no_limit = UINT64_MAX;
  // A stored UINT64_MAX without the flag falls through too, giving {UINT64_MAX, false}.
  if (explicit_flag || (value != older_default && value != legacy_default && value != no_limit))
    return {value, true};
  return {no_limit, false};
}
} // namespace wallet_output_limit
} // namespace tools
