// Fixed-size key and hash records travel as their raw bytes (hex in JSON).
#pragma once

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "ringct/rctTypes.h"
#include "serialization/serialization.h"

namespace serialization
{
// Turns T into a blob type by deriving its trait from std::true_type. The memory image of T is
// then its stored form, so adding, reordering or padding a member changes the format.
#define SERIALIZATION_BLOB_TYPE(T)                                                                                     \
  template <> struct is_blob_type<T> : std::true_type                                                                  \
  {                                                                                                                    \
  };

// One entry means one run of bytes: rct::ctkey shows in JSON as a single string of 128 hex digits,
// not as two.
SERIALIZATION_BLOB_TYPE(crypto::hash)
SERIALIZATION_BLOB_TYPE(crypto::hash8)
SERIALIZATION_BLOB_TYPE(crypto::ec_point)
SERIALIZATION_BLOB_TYPE(crypto::ec_scalar)
SERIALIZATION_BLOB_TYPE(crypto::public_key)
SERIALIZATION_BLOB_TYPE(crypto::key_derivation)
SERIALIZATION_BLOB_TYPE(crypto::key_image)
SERIALIZATION_BLOB_TYPE(crypto::signature)
SERIALIZATION_BLOB_TYPE(crypto::view_tag)
SERIALIZATION_BLOB_TYPE(rct::key)
SERIALIZATION_BLOB_TYPE(rct::ctkey)
SERIALIZATION_BLOB_TYPE(rct::ecdhTuple)
SERIALIZATION_BLOB_TYPE(rct::boroSig)
SERIALIZATION_BLOB_TYPE(rct::rangeSig)
#undef SERIALIZATION_BLOB_TYPE

static_assert(sizeof(rct::ctkey) == 64 && sizeof(rct::ecdhTuple) == 64, "RingCT pairs are 64 raw bytes");
// 4128 is 129 times 32 and 6176 is 193 times 32; padding would break these sums and stop the
// build.
static_assert(sizeof(rct::boroSig) == 4128 && sizeof(rct::rangeSig) == 6176, "Borromean records are raw bytes");
} // namespace serialization
