// Link-time seam around the file mover: makes the next moves fail, or ends the
// process at one of them.
#pragma once

#include <atomic>

namespace replace_seam
{
// Moves still to refuse; each refused one reports "no space left".
extern std::atomic<int> failures;
inline void fail_next(int count) { failures = count; }

// For a forked child: counting moves from now, step 2k-1 ends the process
// with exit code stopped_code right before the kth move, step 2k right after
// it. Zero stops nowhere.
constexpr int stopped_code = 42;
void stop_at(int step);
} // namespace replace_seam
