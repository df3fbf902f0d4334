#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"

namespace cryptonote
{
int BlockchainLMDB::compare_uint64(const MDB_val *a, const MDB_val *b)
{
  std::uint64_t va, vb;
  std::memcpy(&va, a->mv_data, sizeof(va));
  std::memcpy(&vb, b->mv_data, sizeof(vb));
  return (va < vb) ? -1 : va > vb;
}

int BlockchainLMDB::compare_hash32(const MDB_val *a, const MDB_val *b)
{
  // One 256-bit little-endian number: the last 32-bit word weighs most, so
  // little-endian 64-bit words, the last first, order the same way.
  std::uint64_t va[4], vb[4];
  std::memcpy(va, a->mv_data, sizeof(va));
  std::memcpy(vb, b->mv_data, sizeof(vb));
  for (int n = 3; n >= 0; n--)
  {
    if (va[n] == vb[n])
      continue;
    return va[n] < vb[n] ? -1 : 1;
  }
  return 0;
}

int BlockchainLMDB::compare_string(const MDB_val *a, const MDB_val *b)
{
  const char *va = static_cast<const char *>(a->mv_data);
  const char *vb = static_cast<const char *>(b->mv_data);
  const std::size_t common = a->mv_size < b->mv_size ? a->mv_size : b->mv_size;
  const int ret = std::strncmp(va, vb, common);
  if (ret)
    return ret;
  return a->mv_size < b->mv_size ? -1 : a->mv_size > b->mv_size;
}
}  // namespace cryptonote
