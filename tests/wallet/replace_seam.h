// Link-time seam around the file mover: makes the next moves fail.
#pragma once

#include <atomic>

namespace replace_seam
{
// Moves still to refuse; each refused one reports "no space left".
extern std::atomic<int> failures;
inline void fail_next(int count) { failures = count; }
} // namespace replace_seam
