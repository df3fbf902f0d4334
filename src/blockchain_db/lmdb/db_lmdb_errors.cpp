/*
 * Turns LMDB result codes and a closed store into logged exceptions, and reads the output count
 * from the last record rather than walking the table. mdb_strerror supplies the text that
 * lmdb_error and lmdb_db_open append.
 */
#include "blockchain_db/lmdb/db_lmdb_errors.h"

#include <cstring>

#include "blockchain_db/blockchain_db.h"

namespace cryptonote
{
void require_open(bool open)
{
  if (!open)
    throw0(DB_ERROR("DB operation attempted on a not-open DB instance"));
}

std::string lmdb_error(const std::string &error_string, int mdb_res)
{
  return error_string + mdb_strerror(mdb_res);
}

void lmdb_db_open(MDB_txn *txn, const char *name, int flags, MDB_dbi &dbi, const std::string &error_string)
{
  const int res = mdb_dbi_open(txn, name, flags, &dbi);
  if (res == 0)
    return;
  throw0(DB_OPEN_FAILURE(error_string + " : " + mdb_strerror(res) + " - you may want to start with --db-salvage"));
}

std::uint64_t lmdb_output_count(MDB_cursor *output_txs)
{
  MDB_val k, v;
  const int result = mdb_cursor_get(output_txs, &k, &v, MDB_LAST);
  if (result == MDB_NOTFOUND)
    return 0;
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to query m_output_txs: ", result)));
  if (v.mv_size < sizeof(std::uint64_t))
    throw0(DB_ERROR("Stored output record has the wrong size"));
  std::uint64_t last;
  std::memcpy(&last, v.mv_data, sizeof(last));
  // A last id of 41 gives 42, which counts the outputs as long as ids run from 0 without gaps.
  return last + 1;
}
}  // namespace cryptonote
