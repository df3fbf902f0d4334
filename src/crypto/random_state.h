// The generator's state, for the generator itself and for test builds. No
// public header hands it out, so a linked program has no call that reads or
// replaces it.
#pragma once

#include "crypto/hash-ops.h"

namespace crypto
{
namespace detail
{
// The caller holds crypto::get_random_lock().
union hash_state &random_state();
} // namespace detail
} // namespace crypto
