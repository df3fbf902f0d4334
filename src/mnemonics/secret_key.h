// Private stand-in for the crypto library's secret key holder, which has not
// landed yet: 32 bytes, zeroed when made and wiped when dropped. Replaced by
// "crypto/crypto.h" when it does.
#pragma once

#include "hoxa/memwipe.h"

namespace crypto
{
struct ec_scalar
{
  char data[32];
};

struct secret_key : ec_scalar
{
  secret_key() : ec_scalar{} {}
  secret_key(const secret_key &other) : ec_scalar(other) {}
  secret_key &operator=(const secret_key &other)
  {
    static_cast<ec_scalar &>(*this) = other;
    return *this;
  }
  ~secret_key() { memwipe(data, sizeof(data)); }
};
}  // namespace crypto
