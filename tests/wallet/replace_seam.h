// Link-time seam around the file mover: makes the next moves fail.
#pragma once

#include <atomic>

namespace replace_seam
{
// Moves still to refuse; each refused one reports "no space left".
extern std::atomic<int> failures;
} // namespace replace_seam
