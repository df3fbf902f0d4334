#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "decoys_access.h"

namespace decoytest
{
std::vector<std::string> ref(const std::string &args, const std::string &stdin_text)
{
  char path[] = "/tmp/decoys_ref_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    std::ofstream in(path, std::ios::binary);
    in << stdin_text;
  }
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + DECOYS_REF_SCRIPT + " " + args + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
  {
    unlink(path);
    throw std::runtime_error("popen failed");
  }
  std::vector<std::string> lines;
  std::string cur;
  for (int c; (c = fgetc(p)) != EOF;)
  {
    if (c == '\n')
    {
      lines.push_back(cur);
      cur.clear();
    }
    else
      cur.push_back(static_cast<char>(c));
  }
  if (!cur.empty())
    lines.push_back(cur);
  const int rc = pclose(p);
  unlink(path);
  if (rc != 0)
    throw std::runtime_error("reference script failed: " + cmd);
  return lines;
}
} // namespace decoytest
