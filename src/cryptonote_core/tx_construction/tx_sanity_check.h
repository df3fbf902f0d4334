// Whether the decoys a wallet picked are spread plausibly over the chain's
// RingCT outputs: mostly distinct, and recent enough on the whole.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace cryptonote
{
bool tx_sanity_check(const std::set<std::uint64_t> &unique_indices, std::size_t n_indices,
                     std::uint64_t rct_outs_available);
bool tx_sanity_check(const std::string &tx_blob, std::uint64_t rct_outs_available);
} // namespace cryptonote
