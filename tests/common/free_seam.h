// A link-time seam over free and realloc for the test programs that list
// free_seam.cpp: while watching, every block handed back to the allocator is
// searched for the needles, so a secret left in freed memory is caught
// wherever it was copied.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace free_seam
{
// False where a sanitizer owns the allocator: the seam is not linked in.
bool available();
// Starts watching for these byte strings (each 8 to 4096 bytes, at most 8).
void watch(const std::vector<std::string> &needles);
// Stops; for each needle, how many freed blocks held it.
std::vector<std::size_t> stop();
}  // namespace free_seam
