// How the LMDB store raises its failures: the message is logged on the store's
// category first, then the exception is thrown.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <string>

#include "logging/log.h"

namespace cryptonote
{
// For failures an operator should see.
template <typename T> [[noreturn]] void throw0(const T &e)
{
  MLOG_WARNING("blockchain.db.lmdb", e.what());
  throw e;
}

// For conditions ordinary operation meets.
template <typename T> [[noreturn]] void throw1(const T &e)
{
  MLOG_INFO("blockchain.db.lmdb", e.what());
  throw e;
}

// The refusal of any operation on a store that is not open.
void require_open(bool open);

// The text followed directly by LMDB's text for the code: callers end their
// text with ": " where they want a separator.
std::string lmdb_error(const std::string &error_string, int mdb_res);

// Opens one table; any failure becomes DB_OPEN_FAILURE with a recovery hint.
void lmdb_db_open(MDB_txn *txn, const char *name, int flags, MDB_dbi &dbi, const std::string &error_string);

// The number of outputs in the store: one past the id in the last record of
// the output table the cursor walks.
std::uint64_t lmdb_output_count(MDB_cursor *output_txs);
}  // namespace cryptonote
