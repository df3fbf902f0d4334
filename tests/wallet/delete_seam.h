// Link-time seam over the global operator delete: while armed, every freed
// block is searched for a watched byte pattern before it goes back.
#pragma once

#include <atomic>
#include <cstddef>

namespace delete_seam
{
void arm(const void *pattern, std::size_t size);
// How many freed blocks still held the pattern since arm().
int disarm();
} // namespace delete_seam
