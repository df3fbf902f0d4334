// Holders for the secret intermediates of the device code: registered while
// they live and wiped when they go, whichever way the operation is left.
#pragma once

#include <cstring>

#include "crypto/crypto.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "ringct/rctTypes.h"

namespace hw
{
using secret_rct_key = hoxa::mlocked<tools::scrubbed<rct::key>>;

// A registered copy of a secret key in the RingCT form.
inline void copy_secret(secret_rct_key &out, const crypto::secret_key &sec)
{
  std::memcpy(out.bytes, sec.data, sizeof(out.bytes));
}
}  // namespace hw
