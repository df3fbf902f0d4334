// Private stand-in for the crypto library's secret key holder, which has not
// landed yet; it has the same shape (32 bytes registered with the locker
// while they live, wiped when dropped). Replaced by "crypto/crypto.h".
#pragma once

#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"

namespace crypto
{
struct ec_scalar
{
  char data[32];
};

using secret_key = hoxa::mlocked<tools::scrubbed<ec_scalar>>;
}  // namespace crypto
