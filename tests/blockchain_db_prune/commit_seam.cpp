#include "commit_seam.h"

#include <lmdb.h>

namespace prunetest
{
std::atomic<int> fail_commit_code{0};
std::atomic<int> commits_before_failure{0};
}  // namespace prunetest

extern "C"
{
  int __real_mdb_txn_commit(MDB_txn *txn);

  int __wrap_mdb_txn_commit(MDB_txn *txn)
  {
    if (prunetest::fail_commit_code.load() == 0 || prunetest::commits_before_failure.fetch_sub(1) > 0)
      return __real_mdb_txn_commit(txn);
    const int code = prunetest::fail_commit_code.exchange(0);
    // A failed commit ends the transaction, as LMDB's own does.
    mdb_txn_abort(txn);
    return code;
  }
}
