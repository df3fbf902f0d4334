// Link-time seam around the transaction JSON writer: counts its calls and can
// make it fail, so the tests see when a diagnostic text is built.
#pragma once

#include <atomic>
#include <string>

namespace json_seam
{
extern std::atomic<int> calls;
extern std::atomic<bool> fail;
} // namespace json_seam
