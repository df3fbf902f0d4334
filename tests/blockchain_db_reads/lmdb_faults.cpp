/*
 * Sits between the program and LMDB: the linker sends five calls to the __wrap_ functions, which
 * pass them on to the __real_ ones. Transaction begins and cursor opens are counted; the three
 * lookups first ask fires() whether their switch applies and, if so, return its code without
 * reaching LMDB.
 */
#include "lmdb_faults.h"

namespace readstest
{
lmdb_fault cursor_get_fault;
lmdb_fault get_fault;
lmdb_fault stat_fault;
std::atomic<int> txn_begins{0};
std::atomic<int> cursor_opens{0};

namespace
{
bool fires(lmdb_fault &f, MDB_dbi dbi)
{
  // Code 0 means switched off. Lookups on other tables leave here before they can use up the skip
  // count.
  if (f.code.load() == 0 || f.dbi.load() != dbi)
    return false;
  // fetch_sub yields the value before the decrement: a skip of 2 gives 2, 1, 0, so the third
  // lookup fails, and so do those after it.
  return f.skip.fetch_sub(1) <= 0;
}
}  // namespace
}  // namespace readstest

extern "C"
{
  int __real_mdb_cursor_get(MDB_cursor *cursor, MDB_val *key, MDB_val *data, MDB_cursor_op op);
  int __real_mdb_get(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data);
  int __real_mdb_stat(MDB_txn *txn, MDB_dbi dbi, MDB_stat *stat);
  int __real_mdb_txn_begin(MDB_env *env, MDB_txn *parent, unsigned int flags, MDB_txn **txn);
  int __real_mdb_cursor_open(MDB_txn *txn, MDB_dbi dbi, MDB_cursor **cursor);

  int __wrap_mdb_txn_begin(MDB_env *env, MDB_txn *parent, unsigned int flags, MDB_txn **txn)
  {
    // Counted before the call, so failed begins count too.
    ++readstest::txn_begins;
    return __real_mdb_txn_begin(env, parent, flags, txn);
  }

  int __wrap_mdb_cursor_open(MDB_txn *txn, MDB_dbi dbi, MDB_cursor **cursor)
  {
    ++readstest::cursor_opens;
    return __real_mdb_cursor_open(txn, dbi, cursor);
  }

  int __wrap_mdb_cursor_get(MDB_cursor *cursor, MDB_val *key, MDB_val *data, MDB_cursor_op op)
  {
    // The call carries no table, so the cursor is asked for its own.
    if (readstest::fires(readstest::cursor_get_fault, mdb_cursor_dbi(cursor)))
      return readstest::cursor_get_fault.code.load();
    return __real_mdb_cursor_get(cursor, key, data, op);
  }

  int __wrap_mdb_get(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data)
  {
    if (readstest::fires(readstest::get_fault, dbi))
      return readstest::get_fault.code.load();
    return __real_mdb_get(txn, dbi, key, data);
  }

  int __wrap_mdb_stat(MDB_txn *txn, MDB_dbi dbi, MDB_stat *stat)
  {
    if (readstest::fires(readstest::stat_fault, dbi))
      return readstest::stat_fault.code.load();
    return __real_mdb_stat(txn, dbi, stat);
  }
}
