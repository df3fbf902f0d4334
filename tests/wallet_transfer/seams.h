// Link-time seams of the transfer tests; both pass through unless armed.
#pragma once

#include <cstdint>

namespace transfer_test
{
// Each weight of a built transaction read while armed grows by step more
// than the one before.
void grow_built_weights(std::uint64_t step);
// While armed, the estimate for one input is heavier than for two.
void invert_weight_estimates(bool on);
} // namespace transfer_test
