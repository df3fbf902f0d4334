// Pool transaction rows and alternative blocks.
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "common/varint_data.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The staking test chain's payload: a marker, then the block blob and each
// transaction blob behind its varint length.
constexpr char twem_test_alt_magic[9] = {0x00, 'T', 'W', 'E', 'M', 'A', 'L', 'T', 0x01};

// Metadata is written as the raw bytes of the struct, so a change to its size must stop the build
// instead of producing rows of another length.
static_assert(sizeof(txpool_tx_meta_t) == layout::txpool_meta_size, "txpool_meta rows hold the record as it is");
static_assert(sizeof(alt_block_data_t) == layout::alt_data_size, "alt_blocks rows begin with the data as it is");

// The result points into the caller's hash, which must outlive each use of the key. The const_cast
// is there because MDB_val has no const form.
MDB_val key_of(const crypto::hash &h) { return MDB_val{sizeof(h), const_cast<crypto::hash *>(&h)}; }
}  // namespace

// Stores a pool transaction as two rows under the same txid, metadata first and blob second. If
// the blob put fails, the metadata row is already in the write transaction, so the caller has to
// abort it to keep the pair together.
void BlockchainLMDB::add_txpool_tx(const crypto::hash &txid, const blobdata_ref &blob, const txpool_tx_meta_t &meta)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::add_txpool_tx");
  require_open(m_open);
  MDB_cursor *c_meta = write_cursor(mdb_table::txpool_meta);
  MDB_cursor *c_blob = write_cursor(mdb_table::txpool_blob);
  MDB_val k = key_of(txid);
  MDB_val v{sizeof(meta), const_cast<txpool_tx_meta_t *>(&meta)};
  // MDB_NOOVERWRITE turns an existing txid into an error, so changing stored metadata has to go
  // through update_txpool_tx.
  int result = mdb_cursor_put(c_meta, &k, &v, MDB_NOOVERWRITE);
  if (result == MDB_KEYEXIST)
    throw1(DB_ERROR("Attempting to add txpool tx metadata that's already in the db"));
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding txpool tx metadata to db transaction: ", result)));
  MDB_val b{blob.size(), const_cast<char *>(blob.data())};
  result = mdb_cursor_put(c_blob, &k, &b, MDB_NOOVERWRITE);
  if (result == MDB_KEYEXIST)
    throw1(DB_ERROR("Attempting to add txpool tx blob that's already in the db"));
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding txpool tx blob to db transaction: ", result)));
}

// Replaces the metadata by deleting the old row and putting a new one; the stored blob is not
// touched. An unknown txid throws, so this cannot create a metadata row that has no blob.
void BlockchainLMDB::update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::update_txpool_tx");
  require_open(m_open);
  MDB_cursor *c_meta = write_cursor(mdb_table::txpool_meta);
  write_cursor(mdb_table::txpool_blob);
  MDB_val k = key_of(txid), v;
  int result = mdb_cursor_get(c_meta, &k, &v, MDB_SET);
  if (result)
    throw1(DB_ERROR(lmdb_error("Error finding txpool tx meta to update: ", result)));
  if ((result = mdb_cursor_del(c_meta, 0)))
    throw1(DB_ERROR(lmdb_error("Error adding removal of txpool tx metadata to db transaction: ", result)));
  // After the lookup v described the stored row, which has just been deleted, so it is pointed at
  // the new metadata before the put.
  v = MDB_val{sizeof(meta), const_cast<txpool_tx_meta_t *>(&meta)};
  k = key_of(txid);
  if ((result = mdb_cursor_put(c_meta, &k, &v, 0)))
    throw1(DB_ERROR(lmdb_error("Error adding txpool tx metadata to db transaction: ", result)));
}

// Removes both rows of a pool transaction. Either may be missing without an error, so the call can
// be repeated and also clears up a lone row.
void BlockchainLMDB::remove_txpool_tx(const crypto::hash &txid)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_txpool_tx");
  require_open(m_open);
  MDB_cursor *c_meta = write_cursor(mdb_table::txpool_meta);
  MDB_cursor *c_blob = write_cursor(mdb_table::txpool_blob);
  MDB_val k = key_of(txid);
  // No data is asked for; the lookup serves to position the cursor for the delete.
  int result = mdb_cursor_get(c_meta, &k, nullptr, MDB_SET);
  if (result != 0 && result != MDB_NOTFOUND)
    throw1(DB_ERROR(lmdb_error("Error finding txpool tx meta to remove: ", result)));
  // Runs the delete just when the row was found. With MDB_NOTFOUND it is skipped and the blob is
  // still looked for.
  if (!result && (result = mdb_cursor_del(c_meta, 0)))
    throw1(DB_ERROR(lmdb_error("Error adding removal of txpool tx metadata to db transaction: ", result)));
  k = key_of(txid);
  result = mdb_cursor_get(c_blob, &k, nullptr, MDB_SET);
  if (result == MDB_NOTFOUND)
    return;
  if (result)
    throw1(DB_ERROR(lmdb_error("Error finding txpool tx blob to remove: ", result)));
  if ((result = mdb_cursor_del(c_blob, 0)))
    throw1(DB_ERROR(lmdb_error("Error adding removal of txpool tx blob to db transaction: ", result)));
}

// Stores the fixed-size data and the blob as one value. No blob length is written: a 100 byte blob
// gives a record of sizeof(data) + 100 bytes, and the blob is whatever follows the first
// sizeof(data) bytes.
void BlockchainLMDB::add_alt_block(const crypto::hash &blkid, const alt_block_data_t &data, const blobdata_ref &blob)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::add_alt_block");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::alt_blocks);
  std::string record(sizeof(data) + blob.size(), '\0');
  std::memcpy(&record[0], &data, sizeof(data));
  // An empty blob may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!blob.empty())
    std::memcpy(&record[sizeof(data)], blob.data(), blob.size());
  MDB_val k = key_of(blkid);
  MDB_val v{record.size(), &record[0]};
  const int result = mdb_cursor_put(c, &k, &v, MDB_NOOVERWRITE);
  if (result == MDB_KEYEXIST)
    throw1(DB_ERROR("Attempting to add alternate block that's already in the db"));
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding alternate block to db transaction: ", result)));
}

// Packs a block and its transactions into one payload and stores it as the blob of an ordinary
// alternative block row. The blobs are checked while the payload is built, before the database is
// written, so a refused one leaves no partial row.
void BlockchainLMDB::add_twem_test_alt_block(const crypto::hash &blkid, const alt_block_data_t &data,
                                             const blobdata_ref &block_blob, const std::vector<blobdata> &tx_blobs)
{
  // No reader takes an empty blob out of the payload again.
  if (block_blob.empty())
    throw0(DB_ERROR("Refusing an empty block blob in a staking test alternative block"));
  // The length is passed explicitly because the marker begins with a zero byte; taken as a C
  // string it would be empty.
  std::string payload(twem_test_alt_magic, sizeof(twem_test_alt_magic));
  payload += tools::get_varint_data(block_blob.size());
  payload.append(block_blob.data(), block_blob.size());
  // No transaction count is written, so the list ends where the payload ends. The order of
  // tx_blobs is kept.
  for (const blobdata &tx : tx_blobs)
  {
    if (tx.empty())
      throw0(DB_ERROR("Refusing an empty transaction blob in a staking test alternative block"));
    payload += tools::get_varint_data(tx.size());
    payload += tx;
  }
  add_alt_block(blkid, data, payload);
}

// Unlike the removal of pool transactions, a block that is not stored is an error here.
void BlockchainLMDB::remove_alt_block(const crypto::hash &blkid)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_alt_block");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::alt_blocks);
  MDB_val k = key_of(blkid), v;
  // Made before the lookup because both error messages name the block.
  const std::string hex = hoxa::to_hex::string(hoxa::as_byte_span(blkid));
  int result = mdb_cursor_get(c, &k, &v, MDB_SET);
  if (result)
    throw0(DB_ERROR(lmdb_error("Error locating alternate block " + hex + " in the db: ", result)));
  if ((result = mdb_cursor_del(c, 0)))
    throw0(DB_ERROR(lmdb_error("Error deleting alternate block " + hex + " from the db: ", result)));
}

// Empties the alternative block table, inside the batch transaction when a batch is running and
// otherwise in a transaction of its own that is committed before returning.
void BlockchainLMDB::drop_alt_blocks()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::drop_alt_blocks");
  require_open(m_open);
  // LMDB's writer lock is not recursive: a second write transaction on the
  // thread that holds one would wait for itself.
  if (!m_batch_in_progress && m_write_txn)
    throw0(DB_ERROR_TXN_START("Attempted to start new write txn when write txn already exists in drop_alt_blocks"));
  mdb_txn_safe own;
  MDB_txn *txn = nullptr;
  if (m_batch_in_progress)
    txn = write_txn();
  else
  {
    const int result = mdb_txn_begin_adopting(m_environment, nullptr, 0, own);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db in drop_alt_blocks: ", result)));
    txn = own.m_txn;
  }
  // The last argument 0 empties the table but keeps it and its handle, so m_alt_blocks stays
  // usable.
  const int result = mdb_drop(txn, m_alt_blocks, 0);
  if (result)
    throw1(DB_ERROR(lmdb_error("Error dropping alternative blocks: ", result)));
  // In a batch the commit is left to whoever runs the batch, and the drop takes effect or is
  // undone with it.
  if (!m_batch_in_progress)
    own.commit();
}
}  // namespace cryptonote
