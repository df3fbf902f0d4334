/*
 * Gives four 256-bit hashes one common signature so that a caller can pick one by index. BLAKE
 * takes its length in bytes and the others in bits, hence the factor of 8.
 */
#include "crypto/pow/hash_extra.h"

#include "crypto/pow/blake256.h"
#include "crypto/pow/groestl.h"
#include "crypto/pow/jh.h"
#include "crypto/pow/skein.h"

namespace
{
const uint8_t *bytes(const void *p) { return static_cast<const uint8_t *>(p); }
uint8_t *bytes(char *p) { return reinterpret_cast<uint8_t *>(p); }
}  // namespace

void hash_extra_blake(const void *data, size_t length, char *hash) { blake256_hash(bytes(hash), bytes(data), length); }

void hash_extra_groestl(const void *data, size_t length, char *hash)
{
  groestl(bytes(data), uint64_t(length) * 8, bytes(hash));
}

void hash_extra_jh(const void *data, size_t length, char *hash)
{
  jh_hash(256, bytes(data), uint64_t(length) * 8, bytes(hash));
}

void hash_extra_skein(const void *data, size_t length, char *hash)
{
  skein_hash(256, bytes(data), uint64_t(length) * 8, bytes(hash));
}

// The order is part of the hash definition: swapping entries changes results. The index must be 0
// to 3.
const extra_hash_fn extra_hashes[4] = {hash_extra_blake, hash_extra_groestl, hash_extra_jh, hash_extra_skein};
