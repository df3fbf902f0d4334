// Failure switches for LMDB's lookups, wrapped at link time in this program
// only. A switch names a table and a result; lookups on that table return
// the result once `skip` further lookups on it have passed.
#pragma once

#include <lmdb.h>

#include <atomic>

namespace readstest
{
struct lmdb_fault
{
  std::atomic<int> code{0};
  std::atomic<unsigned> dbi{0};
  std::atomic<int> skip{0};
};

extern lmdb_fault cursor_get_fault;
extern lmdb_fault get_fault;
extern lmdb_fault stat_fault;
// Calls made, for the steady-state checks.
extern std::atomic<int> txn_begins;
extern std::atomic<int> cursor_opens;

// Clears a switch when the test ends, whatever it threw.
class fault_guard
{
public:
  fault_guard(lmdb_fault &f, MDB_dbi dbi, int code, int skip = 0) : f(f)
  {
    f.dbi = dbi;
    f.skip = skip;
    f.code = code;
  }
  ~fault_guard() { f.code = 0; }
  fault_guard(const fault_guard &) = delete;
  fault_guard &operator=(const fault_guard &) = delete;

private:
  lmdb_fault &f;
};
}  // namespace readstest
