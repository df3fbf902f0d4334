// Starting other programs, optionally waiting for their exit code.
#pragma once

#include <string>
#include <vector>

namespace tools
{
// Starts `program` (no search along PATH) with `args` as its argument words,
// the first being the program's own name by convention; an empty list, or one
// empty word, gives the program path alone. Result: -1 on failure, 0 when
// started without waiting, else the child's exit code.
int spawn(const char *program, const std::vector<std::string> &args, bool wait);
}  // namespace tools
