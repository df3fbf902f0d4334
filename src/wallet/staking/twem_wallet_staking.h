// The staking refusal and the staking fee floor, shared by the wallet's
// deposit and withdrawal.
#pragma once

namespace tools
{
// Throws std::runtime_error carrying message unless condition holds.
void require_stake(bool condition, const char *message);
// weight * base_fee rounded up to a multiple of quantization_mask; throws
// when either is 0 or the result does not fit in 64 bits.
unsigned long long weight_fee(unsigned long long weight, unsigned long long base_fee,
                              unsigned long long quantization_mask);
} // namespace tools
