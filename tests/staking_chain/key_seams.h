// Link-time wraps of mdb_put and mdb_del in this program: while `watch_keys`
// is set they count the calls whose key lies in a mapping of an LMDB data
// file, data LMDB keeps valid only until the next update.
#pragma once

#include <atomic>

namespace policytest
{
extern std::atomic<bool> watch_keys;
extern std::atomic<int> keys_in_map;
}  // namespace policytest
