#include "hoxa/module_path.h"

#include <unistd.h>

#include <filesystem>

namespace hoxa::string_tools
{
namespace
{
std::string &module_name()
{
  static std::string name;
  return name;
}

std::string &module_folder()
{
  static std::string folder;
  return folder;
}
}  // namespace

std::string get_current_module_path()
{
  constexpr std::size_t kBufferSize = 5000;
  char buffer[kBufferSize];
  const ssize_t len = ::readlink("/proc/self/exe", buffer, kBufferSize - 1);
  if (len <= 0)
    return std::string();
  return std::string(buffer, static_cast<std::size_t>(len));
}

const std::string &get_current_module_name() { return module_name(); }

const std::string &get_current_module_folder() { return module_folder(); }

bool set_module_name_and_folder(const std::string &path)
{
  std::string own = get_current_module_path();
  if (own.empty())
    own = path;
  const std::filesystem::path full(own);
  module_name() = full.filename().string();
  module_folder() = full.parent_path().string();
  return true;
}
}  // namespace hoxa::string_tools
