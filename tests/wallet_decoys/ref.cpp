/*
 * Passes arguments and input text to the DECOYS_REF_SCRIPT script and returns its answer.
 */
#include "crypto/pyref.h"
#include "decoys_access.h"

namespace decoytest
{
std::vector<std::string> ref(const std::string &args, const std::string &stdin_text)
{
  return testref::run_script(DECOYS_REF_SCRIPT, args, stdin_text);
}
} // namespace decoytest
