#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"

namespace cryptonote
{
void BlockchainLMDB::migrate(std::uint32_t oldversion)
{
  throw0(DB_ERROR(std::string("Conversion from store version ").append(std::to_string(oldversion)).append(" is not available")));
}
}  // namespace cryptonote
