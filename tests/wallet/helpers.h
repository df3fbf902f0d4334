// Small helpers several wallet tests share: the text a call throws, keys as
// hex, whether a file's lock is free.
#pragma once

#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <string>

#include "crypto/crypto.h"
#include "crypto/chacha.h"
#include "pyref.h"

namespace wallet_test
{
template <class F> std::string thrown_text(F &&f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "<no throw>";
}

inline std::string hex(const void *p, std::size_t n) { return testref::hex(p, n); }
inline std::string hex(const crypto::chacha_key &k) { return hex(k.data(), k.size()); }
inline std::string hex(const crypto::secret_key &k) { return hex(k.data, 32); }

// Exit code of `flock -n` on the file: 0 when nobody holds its lock.
inline int flock_exit(const std::string &path)
{
  const std::string cmd = "flock -n '" + path + "' true";
  const int r = std::system(cmd.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}
} // namespace wallet_test
