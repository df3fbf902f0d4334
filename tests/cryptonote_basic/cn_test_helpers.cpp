#include "cn_test_helpers.h"

#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "hoxa/hex.h"

namespace cntest
{
std::string unhex(const std::string &text)
{
  std::string out;
  if (!hoxa::from_hex::to_string(out, text))
    throw std::invalid_argument("bad hex in test: " + text);
  return out;
}

std::string hex(const std::string &bytes)
{
  return hoxa::to_hex::string({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
}

std::vector<std::string> python_ref(const std::string &args, const std::string &stdin_text)
{
  char path[] = "/tmp/cn_ref_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    std::ofstream in(path, std::ios::binary);
    in << stdin_text;
  }
  const std::string cmd = std::string(VORN_CN_REF_PYTHON) + " " + VORN_CN_REF_SCRIPT + " " + args + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
  {
    unlink(path);
    throw std::runtime_error("popen failed");
  }
  std::vector<std::string> lines(1);
  int c;
  while ((c = fgetc(p)) != EOF)
  {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(c));
  }
  if (lines.back().empty())
    lines.pop_back();
  const int rc = pclose(p);
  unlink(path);
  if (rc != 0)
    throw std::runtime_error("reference script failed: " + cmd);
  return lines;
}

keypair make_keys(unsigned seed)
{
  crypto::secret_key recovery;
  std::memcpy(recovery.data, &seed, sizeof(seed));
  recovery.data[31] = 0x01;
  keypair k;
  crypto::generate_keys(k.pub, k.sec, recovery, true);
  return k;
}
}  // namespace cntest
