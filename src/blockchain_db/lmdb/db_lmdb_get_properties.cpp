// The stored chain properties: the pruning seed and the largest block size.
#include "blockchain_db/lmdb/db_lmdb_get.h"

namespace cryptonote
{
using namespace lmdb_get;

// Reads a 4-byte row of the properties table. A store without the row reports 0, while a row of
// another size throws instead of falling back to that default.
std::uint32_t BlockchainLMDB::get_blockchain_pruning_seed() const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_blockchain_pruning_seed");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::properties);
  // sizeof on the literal counts its closing NUL, so the key is 13 bytes long and a writer has to
  // store that same byte.
  MDB_val key{sizeof("pruning_seed"), const_cast<char *>("pruning_seed")};
  MDB_val value;
  const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return 0;
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to retrieve pruning seed: ", result)));
  if (value.mv_size != sizeof(std::uint32_t))
    throw0(DB_ERROR("Failed to retrieve or create pruning seed: unexpected value size"));
  std::uint32_t seed;
  std::memcpy(&seed, value.mv_data, sizeof(seed));
  return seed;
}

// A missing row yields the largest 64-bit value, so a caller comparing sizes against it finds no
// block too big. A row that is not 8 bytes throws.
std::uint64_t BlockchainLMDB::get_max_block_size()
{
  MLOG_TRACE(category, "BlockchainLMDB::get_max_block_size");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::properties);
  MDB_val key{sizeof("max_block_size"), const_cast<char *>("max_block_size")};
  MDB_val value;
  const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return std::numeric_limits<std::uint64_t>::max();
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to retrieve max block size: ", result)));
  if (value.mv_size != sizeof(std::uint64_t))
    throw0(DB_ERROR("Failed to retrieve or create max block size: unexpected value size"));
  return load_u64(value, 0);
}
}  // namespace cryptonote
