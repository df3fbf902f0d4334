// What every schema conversion shares: its uncounted transaction, the LMDB
// checks and the progress line.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <cstdio>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "logging/log.h"

namespace cryptonote::migration
{
inline void check(int result, const char *text)
{
  if (result)
    throw0(DB_ERROR(lmdb_error(text, result)));
}

inline void begin(mdb_txn_safe &txn, MDB_env *env)
{
  check(mdb_txn_begin(env, nullptr, 0, txn), "Failed to create a transaction for the db: ");
}

// One uncounted transaction at a time; whatever is open when a failure
// leaves is aborted, the portions committed before stay.
struct txn
{
  mdb_txn_safe safe{false};
  ~txn()
  {
    if (safe.m_txn)
      mdb_txn_abort(safe.m_txn);
  }
};

// "i / total  \r" on standard output, not a log line, when "global" shows info.
inline void progress(std::uint64_t i, std::uint64_t total)
{
  if (!el::log_site_allowed(el::Level::Info, "global"))
    return;
  std::printf("%llu / %llu  \r", static_cast<unsigned long long>(i), static_cast<unsigned long long>(total));
  std::fflush(stdout);
}

inline void write_version(mdb_txn_safe &txn, MDB_dbi properties, std::uint32_t version)
{
  MDB_val k{sizeof("version"), const_cast<char *>("version")};
  MDB_val v{sizeof(version), &version};
  check(mdb_put(txn, properties, &k, &v, 0), "Failed to update version for the db: ");
}
}  // namespace cryptonote::migration
