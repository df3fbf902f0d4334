// How many multisig private keys a group member holds once set-up is done;
// the multisig seed's length depends on it.
#pragma once

#include <cstdint>

namespace tools
{
// C(total - 1, threshold - 1); a value that does not fit comes back as
// UINT64_MAX so that sizes built from it can be checked instead of wrapping.
// Throws unless 1 <= threshold <= total and threshold <= 16.
std::uint64_t num_priv_multisig_keys_post_setup(std::uint64_t threshold, std::uint64_t total);
} // namespace tools
