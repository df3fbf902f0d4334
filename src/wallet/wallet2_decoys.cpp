// Decoy selection: one ring per selected transfer.
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Throws on each call before touching its arguments, so a caller's ring list and key set stay as
// they were.
void wallet2::get_outs(std::vector<std::vector<ring_member_entry>> &, const std::vector<std::size_t> &, std::size_t,
                       bool, std::unordered_set<crypto::public_key> &)
{
  THROW_WALLET_EXCEPTION(error::wallet_internal_error, "decoy selection is not available yet");
}

// Differs from the overload above only in its fourth parameter, and ends in the same exception.
void wallet2::get_outs(std::vector<std::vector<ring_member_entry>> &, const std::vector<std::size_t> &, std::size_t,
                       std::vector<std::uint64_t> &, std::unordered_set<crypto::public_key> &)
{
  THROW_WALLET_EXCEPTION(error::wallet_internal_error, "decoy selection is not available yet");
}
} // namespace tools
