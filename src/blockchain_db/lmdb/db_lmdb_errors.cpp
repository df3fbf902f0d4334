#include "blockchain_db/lmdb/db_lmdb_errors.h"

#include "blockchain_db/blockchain_db.h"

namespace cryptonote
{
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
}  // namespace cryptonote
