// A link-time seam over the weight of a built transaction with its blob size,
// the figure a sweep's fee is measured from: while armed, every call answers
// the true weight plus step times the number of armed calls so far.
#pragma once

#include <cstddef>
#include <cstdint>

namespace weight_seam
{
void arm(std::uint64_t step);
// Disarms; the number of calls made while armed.
std::size_t disarm();
}  // namespace weight_seam
