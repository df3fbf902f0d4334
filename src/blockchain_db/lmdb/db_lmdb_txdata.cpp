// A transaction's own rows: its index record and its blob in two halves.
#include <cstddef>
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
#pragma pack(push, 1)
// Packed so that the bytes in memory are exactly the stored row: the struct is written to
// tx_indices as it stands and copied back from it. Reordering or widening a field fails the
// assertion below.
struct tx_index_record
{
  crypto::hash key;
  std::uint64_t tx_id;
  std::uint64_t unlock_time;
  std::uint64_t block_id;
};
#pragma pack(pop)
static_assert(sizeof(tx_index_record) == layout::tx_indices::size && offsetof(tx_index_record, key) == layout::tx_indices::hash &&
                  offsetof(tx_index_record, tx_id) == layout::tx_indices::tx_id &&
                  offsetof(tx_index_record, unlock_time) == layout::tx_indices::unlock_time &&
                  offsetof(tx_index_record, block_id) == layout::tx_indices::block_height,
              "tx_index_record is the stored tx_indices row");
}  // namespace

std::uint64_t BlockchainLMDB::add_transaction_data(const crypto::hash &blk_hash,
                                                   const std::pair<transaction, blobdata_ref> &txp,
                                                   const crypto::hash &tx_hash, const crypto::hash &tx_prunable_hash)
{
  return add_transaction_data_view(blk_hash, txp.first, txp.second, tx_hash, tx_prunable_hash);
}

// Stores the index record, then the blob's two parts, then the optional rows, and returns the new
// id. The block hash is left unnamed because the row records the height instead. A throw after the
// first put leaves the rows already written in the write transaction until that is aborted.
std::uint64_t BlockchainLMDB::add_transaction_data_view(const crypto::hash &, const transaction &tx,
                                                        const blobdata_ref &blob, const crypto::hash &tx_hash,
                                                        const crypto::hash &tx_prunable_hash)
{
  trace_writer("BlockchainLMDB::add_transaction_data");
  require_open(m_open);
  // Without a write transaction nothing below may run, not even the reads.
  write_txn();
  const std::uint64_t h = write_height();
  // The next id is the number of rows already stored: with ids 0 to 4 present, the new one is 5.
  // This holds only while transactions are removed newest first. Deleting id 2 alone would give 4,
  // which is taken, and the append below would be refused.
  std::uint64_t tx_id = write_entries(m_txs_pruned, "Failed to query m_txs_pruned: ");

  MDB_cursor *c_pruned = write_cursor(mdb_table::txs_pruned);
  MDB_cursor *c_prunable = write_cursor(mdb_table::txs_prunable);
  MDB_cursor *c_prunable_hash = write_cursor(mdb_table::txs_prunable_hash);
  MDB_cursor *c_prunable_tip = write_cursor(mdb_table::txs_prunable_tip);
  MDB_cursor *c_indices = write_cursor(mdb_table::tx_indices);

  // The put refuses a hash already indexed (the duplicate comparator looks at
  // the hash alone), so one search serves the check and the write; only a
  // refusal looks the stored record up, for its id.
  tx_index_record record{tx_hash, tx_id, tx.unlock_time, h};
  MDB_val zk = zerokval();
  MDB_val v{sizeof(record), &record};
  int result = mdb_cursor_put(c_indices, &zk, &v, MDB_NODUPDATA);
  if (result == MDB_KEYEXIST)
  {
    zk = zerokval();
    MDB_val probe{sizeof(tx_hash), const_cast<crypto::hash *>(&tx_hash)};
    result = mdb_cursor_get(c_indices, &zk, &probe, MDB_GET_BOTH);
    if (result)
      throw1(DB_ERROR(lmdb_error("Error checking if tx index exists for tx hash " +
                                     hoxa::to_hex::string(hoxa::as_byte_span(tx_hash)) + ": ",
                                 result)));
    if (probe.mv_size != sizeof(tx_index_record))
      throw0(DB_ERROR("Stored tx index has the wrong size"));
    tx_index_record stored;
    // Copied out of the mapped page, whose data need not be aligned for the struct's 64-bit
    // fields.
    std::memcpy(&stored, probe.mv_data, sizeof(stored));
    throw1(TX_EXISTS("Attempting to add transaction that's already in the db (tx id " + std::to_string(stored.tx_id) +
                     ")"));
  }
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add tx data to db transaction: ", result)));

  // Zero means the size has not been measured yet. The blob serialized here is thrown away; only
  // the size it leaves in tx is used.
  std::size_t unprunable_size = tx.unprunable_size;
  if (unprunable_size == 0)
  {
    // Writing the transaction measures its base form.
    blobdata written;
    if (!tx_to_blob(tx, written))
      throw0(DB_ERROR("Failed to serialize pruned tx"));
    unprunable_size = tx.unprunable_size;
  }
  // Keeps the subtraction for the prunable length from wrapping and both parts within the blob.
  if (unprunable_size > blob.size())
    throw0(DB_ERROR("pruned tx size is larger than tx size"));

  MDB_val id{sizeof(tx_id), &tx_id};
  // The blob is cut in two without copying: with 1000 bytes and an unprunable size of 300, bytes 0
  // to 299 go here and the other 700 to txs_prunable. Equal sizes still write a prunable row, with
  // an empty value.
  MDB_val pruned{unprunable_size, const_cast<char *>(blob.data())};
  // MDB_APPEND skips the search and demands a key above the last one, which the growing ids
  // provide.
  if ((result = mdb_cursor_put(c_pruned, &id, &pruned, MDB_APPEND)))
    throw0(DB_ERROR(lmdb_error("Failed to add pruned tx blob to db transaction: ", result)));
  MDB_val prunable{blob.size() - unprunable_size, const_cast<char *>(blob.data()) + unprunable_size};
  if ((result = mdb_cursor_put(c_prunable, &id, &prunable, MDB_APPEND)))
    throw0(DB_ERROR(lmdb_error("Failed to add prunable tx blob to db transaction: ", result)));

  // Records the height for the transaction only in a store with a pruning seed, so
  // remove_transaction_data accepts a missing row.
  if (write_pruning_seed())
  {
    std::uint64_t tip = h;
    MDB_val t{sizeof(tip), &tip};
    if ((result = mdb_cursor_put(c_prunable_tip, &id, &t, 0)))
      throw0(DB_ERROR(lmdb_error("Failed to add prunable tx id to db transaction: ", result)));
  }
  // remove_transaction_data tests the same condition and fails if the row is missing, so the two
  // must change together.
  if (tx.version > 1)
  {
    MDB_val ph{sizeof(tx_prunable_hash), const_cast<crypto::hash *>(&tx_prunable_hash)};
    if ((result = mdb_cursor_put(c_prunable_hash, &id, &ph, MDB_APPEND)))
      throw0(DB_ERROR(lmdb_error("Failed to add prunable tx prunable hash to db transaction: ", result)));
  }
  return tx_id;
}
}  // namespace cryptonote
