/*
 * Binds testref::run_script to the script that the ASSEMBLY_REF_SCRIPT macro names.
 */
#include "assembly_ref.h"

#include "crypto/pyref.h"

namespace assembly_test
{
std::vector<std::string> run_ref(const std::string &args, const std::string &stdin_text)
{
  return testref::run_script(ASSEMBLY_REF_SCRIPT, args, stdin_text);
}
} // namespace assembly_test
