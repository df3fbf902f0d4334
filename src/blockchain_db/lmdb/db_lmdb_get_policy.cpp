// The staking policy reads: a stake output's lock and a height's emission
// counters, from the snapshot stored for the height when it is current.
#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
// The main network's early heights follow the legacy split, whatever their snapshot says.
constexpr std::uint64_t legacy_schedule_last_height = 9999;
// Up to this block version the counters can be worked out from the coin total alone. From version
// 17 on a matching snapshot is required.
constexpr std::uint8_t last_pre_fork_version = 16;
}  // namespace

// Returns false both when the policy tables are not open and when the outpoint has no lock; lock
// is written only on success.
bool BlockchainLMDB::get_twem_stake_lock(const twem_policy::outpoint_bytes &outpoint,
                                         twem_policy::stored_lock &lock) const
{
  require_open(is_open());
  mdb_read_scope scope(*this, false);
  if (!m_twem_policy.tables_open)
    return false;
  MDB_val key{outpoint.size(), const_cast<std::uint8_t *>(outpoint.data())};
  MDB_val value;
  const int result = mdb_get(scope.txn(), m_twem_policy.locks, &key, &value);
  if (result == MDB_NOTFOUND)
    return false;
  // Absence was answered above, so what reaches this check is either success or a real database
  // error. Decoding has to happen while scope is alive, because value points into the read
  // transaction.
  twem_policy::db_check(result, "Read TWEM staking lock");
  lock = twem_policy::decode_lock(value);
  return true;
}

// Tries three sources in order: the legacy split for early main network heights, the stored
// snapshot, then the coin total for old block versions. On the main network height 9999 still
// takes the first path and 10000 goes on to the snapshot.
twem_policy::counters BlockchainLMDB::get_block_twem_policy_counters(const std::uint64_t &height) const
{
  require_open(is_open());
  mdb_read_scope scope(*this, false);
  // Storage errors raised in here leave as DB_ERROR, so callers have one error type to handle.
  try
  {
    if (m_mainnet_policy && height <= legacy_schedule_last_height)
      return vorn_block_counters(height, get_block_already_generated_coins(height));
    const crypto::hash block_hash = get_block_hash_from_height(height);
    if (m_twem_policy.tables_open)
    {
      const auto key_bytes = twem_policy::height_key(height);
      MDB_val key{key_bytes.size(), const_cast<std::uint8_t *>(key_bytes.data())};
      MDB_val value;
      const int result = mdb_get(scope.txn(), m_twem_policy.states, &key, &value);
      if (result != MDB_NOTFOUND)
      {
        twem_policy::db_check(result, "Read TWEM emission snapshot");
        const twem_policy::snapshot snap = twem_policy::decode_snapshot(value);
        // The key is only a height, and the block at a height can change. A snapshot written for
        // another block hash is therefore treated like a missing one.
        if (std::memcmp(snap.block_hash.data(), block_hash.data, sizeof(block_hash.data)) == 0)
          return snap.counters;
      }
    }
    block b;
    if (!parse_and_validate_block_from_blob(get_block_blob_from_height(height), b))
      throw DB_ERROR("Failed to parse block from blob retrieved from the db");
    if (b.major_version > last_pre_fork_version)
      throw twem_policy::storage_error("Missing or stale post-fork TWEM policy snapshot");
    const std::uint64_t mined = get_block_already_generated_coins(height) - genesis_amount;
    if (mined > mined_schedule_supply)
      throw twem_policy::storage_error("Invalid legacy emission total");
    // Blocks before the fork have only a mined amount, so the other three counters are zero.
    return twem_policy::counters{mined, 0, 0, 0};
  }
  catch (const twem_policy::storage_error &e)
  {
    throw DB_ERROR(e.what());
  }
}
}  // namespace cryptonote
