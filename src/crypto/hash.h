// The chain's 32-byte hash type and the fast hash (Keccak-256).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <ostream>

#include "crypto/hash-ops.h"

namespace crypto
{
#pragma pack(push, 1)
struct hash
{
  char data[HASH_SIZE];
};
struct hash8
{
  char data[8];
};
#pragma pack(pop)

static_assert(sizeof(hash) == HASH_SIZE, "hash must be 32 bytes");
static_assert(sizeof(hash8) == 8, "hash8 must be 8 bytes");

inline void cn_fast_hash(const void *data, size_t length, hash &out)
{
  ::cn_fast_hash(data, length, out.data);
}

inline hash cn_fast_hash(const void *data, size_t length)
{
  hash h;
  ::cn_fast_hash(data, length, h.data);
  return h;
}

inline void tree_hash(const hash *hashes, size_t count, hash &root)
{
  ::tree_hash(reinterpret_cast<const char(*)[HASH_SIZE]>(hashes), count, root.data);
}

inline bool operator==(const hash &a, const hash &b) { return memcmp(a.data, b.data, sizeof(a.data)) == 0; }
inline bool operator!=(const hash &a, const hash &b) { return !(a == b); }
inline bool operator==(const hash8 &a, const hash8 &b) { return memcmp(a.data, b.data, sizeof(a.data)) == 0; }
inline bool operator!=(const hash8 &a, const hash8 &b) { return !(a == b); }

// First 8 bytes as a little-endian number: the hash-table code of the
// 32-byte records.
inline size_t hash_code_of(const void *bytes)
{
  const unsigned char *p = static_cast<const unsigned char *>(bytes);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return static_cast<size_t>(v);
}

// Written as "<", lower-case hexadecimal, ">".
std::ostream &operator<<(std::ostream &o, const hash &h);
std::ostream &operator<<(std::ostream &o, const hash8 &h);

extern const hash null_hash;
extern const hash8 null_hash8;
} // namespace crypto

namespace std
{
template <> struct hash<crypto::hash>
{
  size_t operator()(const crypto::hash &h) const noexcept { return crypto::hash_code_of(h.data); }
};
} // namespace std
