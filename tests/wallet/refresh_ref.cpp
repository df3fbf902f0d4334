/*
 * Runs the reference script with given arguments and input, returning output lines.
 */
#include "pyref.h"
#include "refresh_access.h"

namespace refresh_test
{
std::vector<std::string> run_refresh_ref(const std::string &args, const std::string &stdin_text)
{
  return testref::run_script(REFRESH_REF_SCRIPT, args, stdin_text);
}
} // namespace refresh_test
