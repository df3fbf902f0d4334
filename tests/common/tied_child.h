// The argument words that start a child tied to this test program: it ends
// when the test program ends, however that ends (tests/common/tied_child).
// Every CTest entry names the tying program in VORN_TIED_CHILD; run by hand
// without it, the child starts untied. Build the words in the process that
// starts the child, before any fork: they name this process as the parent,
// and the thread that starts the child must live as long as the program.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test
{
inline std::vector<std::string> tied(std::vector<std::string> argv)
{
  const char *program = std::getenv("VORN_TIED_CHILD");
  if (program != nullptr && *program != '\0')
    argv.insert(argv.begin(), {program, std::to_string(::getpid())});
  return argv;
}
}  // namespace test
