// Runs history_ref.py with one command and the given input; its output lines
// are the reference the C++ side is checked against.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace py_ref
{
inline std::vector<std::string> run(const std::string &command, const std::string &input)
{
  char path[] = "/tmp/rpc_ref_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  std::ofstream(path, std::ios::binary) << input;
  const std::string cmd = std::string(VORN_RPC_REF_PYTHON) + " " + VORN_RPC_REF_SCRIPT + " " + command + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
  {
    unlink(path);
    throw std::runtime_error("popen failed");
  }
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = fgetc(p)) != EOF;)
  {
    if (c == '\n')
    {
      lines.push_back(line);
      line.clear();
    }
    else
    {
      line.push_back(static_cast<char>(c));
    }
  }
  const int rc = pclose(p);
  unlink(path);
  if (rc != 0)
    throw std::runtime_error("reference script failed: " + cmd);
  return lines;
}
}  // namespace py_ref
