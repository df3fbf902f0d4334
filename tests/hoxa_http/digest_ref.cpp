/*
 * Gets a reference digest by running a Python script on the fields of an input, and builds an
 * Authorization value around it. The fields travel as one JSON line in a temporary file, so they
 * need no shell quoting.
 */
#include "digest_ref.h"

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace digest_ref
{
namespace
{
// Escapes only the quote and the backslash, so the fields must not contain control characters.
std::string json_string(const std::string &text)
{
  std::string out = "\"";
  for (const char c : text)
  {
    if (c == '"' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}
}  // namespace

std::string response(const input &in)
{
  char path[] = "/tmp/digest_ref_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    // The inner block closes the stream, so the file is complete before the script reads it.
    std::ofstream out(path, std::ios::binary);
    out << "{\"user\":" << json_string(in.user) << ",\"password\":" << json_string(in.password)
        << ",\"realm\":" << json_string(in.realm) << ",\"method\":" << json_string(in.method)
        << ",\"uri\":" << json_string(in.uri) << ",\"nonce\":" << json_string(in.nonce)
        << ",\"nc\":" << json_string(in.nc) << ",\"cnonce\":" << json_string(in.cnonce)
        << ",\"qop\":" << json_string(in.qop) << ",\"algorithm\":" << json_string(in.algorithm) << "}\n";
  }
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + DIGEST_REF_SCRIPT + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  std::string text;
  if (p)
  {
    int c;
    while ((c = fgetc(p)) != EOF && c != '\n')
      text.push_back(static_cast<char>(c));
    pclose(p);
  }
  unlink(path);
  // A command that did not start or printed an error leaves a text of another length than the 32
  // digits of an MD5 digest. The file is already removed by then.
  if (text.size() != 32)
    throw std::runtime_error("reference script failed: " + cmd);
  return text;
}

std::string authorization(const input &in)
{
  std::string out = "Digest username=\"" + in.user + "\",realm=\"" + in.realm + "\",uri=\"" + in.uri + "\"";
  // Empty optional fields are left out rather than sent empty; without a qop, nc and cnonce go
  // too.
  if (!in.nonce.empty())
    out += ",nonce=\"" + in.nonce + "\"";
  if (!in.algorithm.empty())
    out += ",algorithm=" + in.algorithm;
  if (!in.qop.empty())
    out += ",qop=" + in.qop + ",nc=" + in.nc + ",cnonce=\"" + in.cnonce + "\"";
  out += ",response=\"" + response(in) + "\"";
  return out;
}
}  // namespace digest_ref
