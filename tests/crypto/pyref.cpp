/*
 * Runs a reference script through the shell and returns its output split into lines, next to the
 * hex and test-pattern helpers. Input reaches the script through a temporary file, because popen
 * gives a pipe in one direction only.
 */
#include "pyref.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testref
{
std::vector<std::string> run(const std::string &args, const std::string &stdin_text)
{
  return run_script(VORN_REF_SCRIPT, args, stdin_text);
}

std::vector<std::string> run_script(const std::string &script, const std::string &args,
                                    const std::string &stdin_text)
{
  char path[] = "/tmp/crypto_ref_XXXXXX";
  // mkstemp creates the file and replaces the X's in path with its unique name.
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    // The inner scope closes the stream, so the text is on disk before the script opens it.
    std::ofstream in(path, std::ios::binary);
    in << stdin_text;
  }
  // The shell splits args at spaces, which is how one string carries several arguments.
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + script + " " + args + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
  {
    unlink(path);
    throw std::runtime_error("popen failed");
  }
  std::vector<std::string> lines;
  std::string cur;
  int c;
  while ((c = fgetc(p)) != EOF)
  {
    if (c == '\n')
    {
      lines.push_back(cur);
      cur.clear();
    }
    else
      cur.push_back(static_cast<char>(c));
  }
  // Keeps a last line that has no newline.
  if (!cur.empty())
    lines.push_back(cur);
  const int rc = pclose(p);
  unlink(path);
  // Checked after the file is removed, so a failing script leaves nothing behind.
  if (rc != 0)
    throw std::runtime_error("reference script failed: " + cmd);
  return lines;
}

std::string hex(const void *data, size_t len)
{
  static const char d[] = "0123456789abcdef";
  const auto *b = static_cast<const unsigned char *>(data);
  std::string s;
  for (size_t i = 0; i < len; ++i)
  {
    s.push_back(d[b[i] >> 4]);
    s.push_back(d[b[i] & 15]);
  }
  return s;
}

std::vector<uint8_t> unhex(const std::string &text)
{
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<uint8_t> pattern(size_t len, unsigned seed)
{
  std::vector<uint8_t> v(len);
  // Unsigned arithmetic wraps modulo 2^32, and the script must wrap in the same way to produce
  // equal bytes.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < len; ++i)
  {
    x = x * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(x >> 16);
  }
  return v;
}
} // namespace testref
