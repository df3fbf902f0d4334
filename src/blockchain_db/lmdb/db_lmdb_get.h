// Helpers the chain store's readers share: the constant duplicate key, field
// loads that check the stored size before they read, and hash text.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "crypto/hash.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote::lmdb_get
{
constexpr const char *category = "blockchain.db.lmdb";

constexpr std::size_t block_info_size = 96;
constexpr std::size_t block_height_size = 40;
constexpr std::size_t tx_index_size = 56;
constexpr std::size_t output_tx_size = 48;
constexpr std::size_t output_amount_plain_size = 64;
constexpr std::size_t output_amount_rct_size = 96;
constexpr std::size_t alt_data_size = 40;
constexpr std::size_t txpool_meta_size = 192;

inline MDB_val zerokval()
{
  static const std::uint64_t zerokey = 0;
  return MDB_val{sizeof(zerokey), const_cast<std::uint64_t *>(&zerokey)};
}

// The value must outlive the view: temporaries are refused.
inline MDB_val u64_val(const std::uint64_t &v) { return MDB_val{sizeof(v), const_cast<std::uint64_t *>(&v)}; }
MDB_val u64_val(const std::uint64_t &&) = delete;
inline MDB_val hash_val(const crypto::hash &h) { return MDB_val{sizeof(h.data), const_cast<char *>(h.data)}; }

inline void require_open(const BlockchainLMDB &db)
{
  if (!db.is_open())
    throw0(DB_ERROR("DB operation attempted on a not-open DB instance"));
}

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
