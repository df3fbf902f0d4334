// The running program's own path, file name and folder.
#pragma once

#include <string>

namespace hoxa::string_tools
{
// The program's full path, from the process's own executable link.
std::string get_current_module_path();
// Empty until set_module_name_and_folder has run.
const std::string &get_current_module_name();
const std::string &get_current_module_folder();
// Takes the name and folder from the program's own path; the argument is
// used only when the process cannot tell its own path.
bool set_module_name_and_folder(const std::string &path);
}  // namespace hoxa::string_tools
