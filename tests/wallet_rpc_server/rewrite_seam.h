// Link-time seam around the wallet's rewrite of its files: makes the next
// rewrites throw as a failed write does.
#pragma once

#include <atomic>

namespace rewrite_seam
{
extern std::atomic<int> failures;
} // namespace rewrite_seam
