#include "wallet/multisig/wallet2_multisig_keys.h"

#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
std::uint64_t num_priv_multisig_keys_post_setup(std::uint64_t threshold, std::uint64_t total)
{
  THROW_WALLET_EXCEPTION_IF(threshold < 1 || total < threshold || threshold > 16, error::wallet_internal_error,
                            "Invalid arguments to num_priv_multisig_keys_post_setup");
  // Multiplying before dividing keeps every step exact: after step i the
  // value is C(total - 1, i + 1).
  const std::uint64_t n = total - 1;
  const std::uint64_t k = threshold - 1;
  unsigned __int128 value = 1;
  for (std::uint64_t i = 0; i < k; ++i)
  {
    value = value * (n - i) / (i + 1);
    if (value > UINT64_MAX)
      return UINT64_MAX;
  }
  return static_cast<std::uint64_t>(value);
}
} // namespace tools
