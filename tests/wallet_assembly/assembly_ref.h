// Runs assembly_ref.py with the arguments and the standard input; its lines.
#pragma once

#include <string>
#include <vector>

namespace assembly_test
{
std::vector<std::string> run_ref(const std::string &args, const std::string &stdin_text = "");
} // namespace assembly_test
