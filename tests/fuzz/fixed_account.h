// An account from a fixed text, for fuzz worlds whose seeds are written in
// another process.
#pragma once

#include <cstring>
#include <string>

#include "crypto/crypto.h"
#include "cryptonote_basic/account.h"

namespace fuzz_support
{
inline cryptonote::account_base fixed_account(const std::string &text)
{
  crypto::ec_scalar s;
  crypto::hash_to_scalar(text.data(), text.size(), s);
  crypto::secret_key k;
  std::memcpy(k.data, s.data, sizeof(s.data));
  cryptonote::account_base a;
  a.generate(k, true);
  a.set_createtime(0);
  return a;
}
} // namespace fuzz_support
