/*
 * Turns bytes into hex and back for expected values, and passes test text through a Python script
 * by way of a temporary file.
 */
#include "helpers.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "hoxa/hex.h"

namespace archive_test
{
std::string hex(const std::string &bytes) { return hoxa::to_hex::string(hoxa::to_byte_span(bytes)); }

std::string unhex(const std::string &text)
{
  std::string out;
  hoxa::from_hex::to_string(out, text);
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
    // The inner scope closes the stream, so the text is in the file before the command opens it.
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
  // A failed popen skips the loop and gives -1, so it throws just as a nonzero exit does.
  const int status = pipe ? pclose(pipe) : -1;
  std::remove(path);
  if (status != 0)
    throw std::runtime_error("python helper failed: " + out);
  return out;
}
} // namespace archive_test
