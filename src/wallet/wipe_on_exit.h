// A byte string that held a secret (a deciphered body, a record, a keys
// file's bytes) is zeroed however its scope is left.
#pragma once

#include <string>

#include "hoxa/memwipe.h"

namespace tools
{
struct wipe_on_exit
{
  std::string &s;
  ~wipe_on_exit() { memwipe(s.data(), s.size()); }
};
}  // namespace tools
