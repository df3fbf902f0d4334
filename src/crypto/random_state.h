// The generator's state, for test builds only: the accessor exists in the
// objects built with VORN_TEST_SEAMS, which only test programs link.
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
