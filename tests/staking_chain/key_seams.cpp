/*
 * Sits between this program and LMDB's put and del: each wrapper checks the key's address against
 * the process's memory map, then forwards the same arguments to the real function and returns its
 * result. The check runs first, while the mapping is still as the caller saw it.
 */
#include "key_seams.h"

#include <lmdb.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace policytest
{
std::atomic<bool> watch_keys{false};
std::atomic<int> keys_in_map{0};

namespace
{
bool in_data_file_mapping(const void *p)
{
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
  {
    // A file mapping's line ends with its path, so comparing the last eight characters, the length
    // of "data.mdb", picks out LMDB data files.
    if (line.size() < 8 || line.compare(line.size() - 8, 8, "data.mdb") != 0)
      continue;
    std::istringstream in(line);
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    in >> std::hex >> start >> dash >> end;
    if (at >= start && at < end)
      return true;
  }
  return false;
}

void check(const MDB_val *key)
{
  if (watch_keys.load() && key && in_data_file_mapping(key->mv_data))
    ++keys_in_map;
}
}  // namespace
}  // namespace policytest

extern "C"
{
  int __real_mdb_put(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data, unsigned int flags);
  int __real_mdb_del(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data);

  int __wrap_mdb_put(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data, unsigned int flags)
  {
    policytest::check(key);
    return __real_mdb_put(txn, dbi, key, data, flags);
  }

  int __wrap_mdb_del(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data)
  {
    policytest::check(key);
    return __real_mdb_del(txn, dbi, key, data);
  }
}
