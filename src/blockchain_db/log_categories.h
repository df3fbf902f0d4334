// The chain store's log categories, defined once for all its files so that
// files which log alike can still share a compiler run.
#pragma once

namespace cryptonote
{
inline constexpr char blockchain_db_log[] = "blockchain.db";
inline constexpr char lmdb_log[] = "blockchain.db.lmdb";
} // namespace cryptonote
