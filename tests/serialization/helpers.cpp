#include "helpers.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace archive_test
{
std::string hex(const std::string &bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes)
  {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string unhex(const std::string &text)
{
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

std::string run_python(const std::string &mode, const std::string &stdin_text)
{
  char path[] = "/tmp/archive_test_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    std::ofstream f(path, std::ios::binary);
    f << stdin_text;
  }
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + VORN_REF_SCRIPT + " " + mode + " < " + path;
  FILE *pipe = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t got;
  while (pipe && (got = fread(buf, 1, sizeof(buf), pipe)) > 0)
    out.append(buf, got);
  const int status = pipe ? pclose(pipe) : -1;
  std::remove(path);
  if (status != 0)
    throw std::runtime_error("python helper failed: " + out);
  return out;
}
} // namespace archive_test
