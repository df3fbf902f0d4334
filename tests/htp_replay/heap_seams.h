// This program's operator new and delete count the bytes held, and the most
// held since the last reset.
#pragma once

#include <cstddef>

namespace replaytest
{
// The bytes held now; the peak restarts from them.
std::size_t reset_heap_peak();
std::size_t heap_peak();
}  // namespace replaytest
