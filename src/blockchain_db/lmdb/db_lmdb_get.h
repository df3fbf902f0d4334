// Helpers the chain store's readers share: field loads, the size check they
// run before reading, and hash text.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "crypto/hash.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote::lmdb_get
{
constexpr const char *category = "blockchain.db.lmdb";

inline MDB_val hash_val(const crypto::hash &h) { return MDB_val{sizeof(h.data), const_cast<char *>(h.data)}; }

// A damaged row must fail here rather than be read past its end.
inline void require_size(const MDB_val &v, std::size_t size, const char *what)
{
  if (v.mv_size != size)
    throw0(DB_ERROR(std::string("Stored ") + what + " has the wrong size"));
}

inline std::uint64_t load_u64(const MDB_val &v, std::size_t offset)
{
  std::uint64_t r;
  std::memcpy(&r, static_cast<const char *>(v.mv_data) + offset, sizeof(r));
  return r;
}

inline crypto::hash load_hash(const MDB_val &v, std::size_t offset)
{
  crypto::hash r;
  std::memcpy(r.data, static_cast<const char *>(v.mv_data) + offset, sizeof(r.data));
  return r;
}

inline std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(h.data), sizeof(h.data)});
}

inline std::string view_string(const MDB_val &v)
{
  return std::string(static_cast<const char *>(v.mv_data), v.mv_size);
}
}  // namespace cryptonote::lmdb_get
