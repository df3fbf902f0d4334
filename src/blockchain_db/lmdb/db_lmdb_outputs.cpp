/*
 * Writes output rows, per-transaction output index arrays and spent key images into LMDB, and
 * takes key images out again, through cursors on the current write transaction. An output is
 * stored twice: in output_txs under the shared zero key, found by its global id, and in
 * output_amounts under its amount, found by its position among outputs of that amount. The global
 * id sits in both rows and ties them together. Nothing here commits or aborts, so rows put before
 * an exception stay in the transaction until its owner ends it.
 */
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"

namespace cryptonote
{
std::uint64_t BlockchainLMDB::add_output(const crypto::hash &tx_hash, const tx_out &tx_output,
                                         const std::uint64_t &local_index, std::uint64_t unlock_time,
                                         const rct::key *commitment)
{
  trace_writer("BlockchainLMDB::add_output");
  require_open(m_open);
  write_txn();
  const std::uint64_t h = write_height();
  MDB_cursor *c_txs = write_cursor(mdb_table::output_txs);
  MDB_cursor *c_amounts = write_cursor(mdb_table::output_amounts);
  // The id must sort after those already stored, because the output_txs row is appended rather
  // than inserted by search.
  const std::uint64_t n = next_output_id(c_txs);

  crypto::public_key pubkey;
  if (!get_output_public_key(tx_output, pubkey))
    throw0(DB_ERROR("Could not get an output public key from a tx output."));
  // The commitment is copied for zero amounts further down, so a null one has to be refused here.
  // For any other amount the argument is ignored.
  if (tx_output.amount == 0 && !commitment)
    throw0(DB_ERROR("RCT output without commitment"));

  unsigned char ot[layout::output_txs::size];
  std::memcpy(ot + layout::output_txs::output_id, &n, 8);
  std::memcpy(ot + layout::output_txs::tx_hash, tx_hash.data, 32);
  std::memcpy(ot + layout::output_txs::local_index, &local_index, 8);
  MDB_val key = zerokval();
  MDB_val value{sizeof(ot), ot};
  // MDB_APPENDDUP writes at the end of the duplicates without a search. A row that does not sort
  // last is rejected by LMDB and ends in the exception.
  int result = mdb_cursor_put(c_txs, &key, &value, MDB_APPENDDUP);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add output tx hash to db transaction: ", result)));

  MDB_val amount_key{sizeof(tx_output.amount), const_cast<std::uint64_t *>(&tx_output.amount)};
  MDB_val ignored;
  // Stays 0 when the amount has no outputs yet. Otherwise the number stored is the next index:
  // with indices 0, 1 and 2 present, the new output gets 3.
  std::uint64_t amount_index = 0;
  // Outputs mostly follow others of their amount (RingCT ones all have 0): a
  // cursor still on that amount counts them without a search, wherever it
  // was left; anything else takes the search.
  MDB_val current;
  std::size_t count = 0;
  // A cursor that has no position yet makes MDB_GET_CURRENT fail, which is no error here: the
  // search below takes over. The size is checked before the bytes are compared.
  if (mdb_cursor_get(c_amounts, &current, &ignored, MDB_GET_CURRENT) == 0 && current.mv_size == sizeof(std::uint64_t) &&
      std::memcmp(current.mv_data, &tx_output.amount, sizeof(std::uint64_t)) == 0 &&
      mdb_cursor_count(c_amounts, &count) == 0)
  {
    amount_index = count;
  }
  else if ((result = mdb_cursor_get(c_amounts, &amount_key, &ignored, MDB_SET)) == 0)
  {
    if ((result = mdb_cursor_count(c_amounts, &count)))
      throw0(DB_ERROR(lmdb_error("Failed to get number of outputs for amount: ", result)));
    amount_index = count;
  }
  else if (result != MDB_NOTFOUND)
  {
    throw0(DB_ERROR(lmdb_error("Failed to get output amount in db transaction: ", result)));
  }

  // The buffer fits the larger row, but just the first row_size bytes are stored, so the
  // commitment is filled in for zero amounts alone.
  unsigned char row[layout::output_amounts::rct_size];
  std::memcpy(row + layout::output_amounts::amount_index, &amount_index, 8);
  std::memcpy(row + layout::output_amounts::output_id, &n, 8);
  std::memcpy(row + layout::output_amounts::pubkey, &pubkey, 32);
  std::memcpy(row + layout::output_amounts::unlock_time, &unlock_time, 8);
  std::memcpy(row + layout::output_amounts::height, &h, 8);
  std::size_t row_size = layout::output_amounts::plain_size;
  if (tx_output.amount == 0)
  {
    std::memcpy(row + layout::output_amounts::commitment, commitment->bytes, 32);
    row_size = layout::output_amounts::rct_size;
  }
  amount_key = MDB_val{sizeof(tx_output.amount), const_cast<std::uint64_t *>(&tx_output.amount)};
  value = MDB_val{row_size, row};
  if ((result = mdb_cursor_put(c_amounts, &amount_key, &value, MDB_APPENDDUP)))
    throw0(DB_ERROR(lmdb_error("Failed to add output pubkey to db transaction: ", result)));
  // Updated after both puts have succeeded, so a failed output does not advance the counter. After
  // id 41 is written, next_output is 42.
  if (m_block_write)
  {
    m_block_write->next_output = n + 1;
    m_block_write->outputs_known = true;
  }
  return amount_index;
}

void BlockchainLMDB::add_tx_amount_output_indices(std::uint64_t tx_id,
                                                  const std::vector<std::uint64_t> &amount_output_indices)
{
  trace_writer("BlockchainLMDB::add_tx_amount_output_indices");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::tx_outputs);
  MDB_val k{sizeof(tx_id), &tx_id};
  // The indices are stored as one raw array, so three of them make a 24 byte value and an empty
  // vector makes a zero-length one.
  MDB_val v{amount_output_indices.size() * sizeof(std::uint64_t),
            const_cast<std::uint64_t *>(amount_output_indices.data())};
  // MDB_APPEND needs a tx_id that sorts after the stored keys; transactions must therefore be
  // added in id order.
  const int result = mdb_cursor_put(c, &k, &v, MDB_APPEND);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add <tx hash, amount output index array> to db transaction: ", result)));
}

void BlockchainLMDB::add_spent_key(const crypto::key_image &k_image)
{
  trace_writer("BlockchainLMDB::add_spent_key");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::spent_keys);
  MDB_val k = zerokval();
  MDB_val v{sizeof(k_image), const_cast<crypto::key_image *>(&k_image)};
  // Key images are duplicates under one zero key. MDB_NODUPDATA makes the double-spend test and
  // the insertion a single step, and a repeat gets its own exception type so that callers can tell
  // it from a database failure.
  const int result = mdb_cursor_put(c, &k, &v, MDB_NODUPDATA);
  if (result == MDB_KEYEXIST)
    throw1(KEY_IMAGE_EXISTS("Attempting to add spent key image that's already in the db"));
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding spent key image to db transaction: ", result)));
}

void BlockchainLMDB::remove_spent_key(const crypto::key_image &k_image)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_spent_key");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::spent_keys);
  MDB_val k = zerokval();
  MDB_val v{sizeof(k_image), const_cast<crypto::key_image *>(&k_image)};
  // Positions the cursor on exactly this key image. One that is not stored is accepted silently.
  int result = mdb_cursor_get(c, &k, &v, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    return;
  if (result)
    throw1(DB_ERROR(lmdb_error("Error finding spent key to remove", result)));
  // Flag 0 deletes the current duplicate alone; MDB_NODUPDATA here would delete the whole set of
  // spent keys.
  if ((result = mdb_cursor_del(c, 0)))
    throw1(DB_ERROR(lmdb_error("Error adding removal of key image to db transaction", result)));
}
}  // namespace cryptonote
