// Closed-form size and weight of a transaction of a given shape, for the
// planning of transfers and sweeps before anything is built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tools
{
// Throw wallet_internal_error when a count is negative (a mixin below -1) or
// a term does not fit in 64 bits.
std::uint64_t estimate_rct_tx_size(int n_inputs, int mixin, int n_outputs, std::size_t extra_size, bool bulletproof,
                                   bool clsag, bool bulletproof_plus, bool use_view_tags);
std::uint64_t estimate_tx_weight(bool use_rct, int n_inputs, int mixin, int n_outputs, std::size_t extra_size,
                                 bool bulletproof, bool clsag, bool bulletproof_plus, bool use_view_tags);
} // namespace tools
