#include "assembly_ref.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace assembly_test
{
std::vector<std::string> run_ref(const std::string &args, const std::string &stdin_text)
{
  const boost::filesystem::path input =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("assembly-ref-%%%%-%%%%");
  {
    std::ofstream out(input.string(), std::ios::binary);
    out << stdin_text;
  }
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + ASSEMBLY_REF_SCRIPT + " " + args + " < " + input.string();
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
    text.append(buf, n);
  const int status = pclose(p);
  boost::system::error_code ec;
  boost::filesystem::remove(input, ec);
  if (status != 0)
    throw std::runtime_error("reference script failed: " + args);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}
} // namespace assembly_test
