// Taking the top block and its transactions off the chain store: each
// removal undoes what the matching writer stored, in the current write
// transaction.
#include <cstring>
#include <sstream>
#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Stands in a transaction's index list for an output without an ordinary index: stake outputs must
// carry it and other outputs must not.
constexpr std::uint64_t no_ordinary_index = UINT64_MAX;

// Tells whether outputs are filed under amount 0 instead of their own amount. A version 2
// transaction whose single input is txin_gen, paying 600, is looked up under 0, while the same in
// version 1 is looked up under 600. Version 3 uses 0 whatever its inputs.
bool indexed_under_zero(const transaction &tx)
{
  const bool single_gen = tx.vin.size() == 1 && std::holds_alternative<txin_gen>(tx.vin[0]);
  return (tx.version >= 2 && single_gen) || tx.version == 3;
}
}  // namespace

// Removes the top block's own rows; its transactions go through remove_transaction_data. What the
// later steps need, namely the version and the hash, is read before any row is deleted. If a later
// step throws, LMDB does not undo the earlier deletes one by one: they stay in the write
// transaction until it is aborted as a whole.
void BlockchainLMDB::remove_block()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_block");
  require_open(m_open);
  // Without a write transaction the reads below would run on a read
  // transaction of their own: refuse before reading anything.
  MDB_txn *txn = write_txn();

  const std::uint64_t h = height();
  // Also keeps h - 1 below from wrapping round to the largest 64-bit value. With a height of 3 the
  // block removed is number 2.
  if (h == 0)
    throw0(BLOCK_DNE("Attempting to remove block from an empty blockchain"));
  const std::uint8_t version = get_top_block().major_version;
  const std::uint64_t top = h - 1;

  MDB_cursor *c_info = write_cursor(mdb_table::block_info);
  MDB_cursor *c_heights = write_cursor(mdb_table::block_heights);
  MDB_cursor *c_blocks = write_cursor(mdb_table::blocks);

  MDB_val key = zerokval();
  MDB_val value = u64_val(top);
  // Leaves c_info on the top block's record, where it has to stay until the delete further down.
  int result = mdb_cursor_get(c_info, &key, &value, MDB_GET_BOTH);
  if (result)
    throw1(BLOCK_DNE(lmdb_error("Attempting to remove block that's not in the db: ", result)));
  if (value.mv_size != layout::block_info::size)
    throw0(DB_ERROR("Stored block information has the wrong size"));
  // Copied out because memory returned by LMDB is valid only until the next write in the
  // transaction, and the hash is still needed after the deletes.
  crypto::hash block_hash;
  std::memcpy(block_hash.data, static_cast<const char *>(value.mv_data) + layout::block_info::hash, 32);

  // Only the hash is filled in and the height bytes stay zero, so the search relies on the table
  // comparing duplicates by hash alone.
  unsigned char height_record[layout::block_heights::size] = {};
  std::memcpy(height_record + layout::block_heights::hash, block_hash.data, 32);
  key = zerokval();
  MDB_val by_hash{sizeof(height_record), height_record};
  if ((result = mdb_cursor_get(c_heights, &key, &by_hash, MDB_GET_BOTH)))
    throw1(DB_ERROR(lmdb_error("Failed to locate block height by hash for removal: ", result)));
  // With flags 0 this deletes just the record the cursor stands on; the other blocks' records
  // under the same zero key remain.
  if ((result = mdb_cursor_del(c_heights, 0)))
    throw1(DB_ERROR(lmdb_error("Failed to add removal of block height by hash to db transaction: ", result)));

  // Any read on this thread may have moved the shared blocks cursor since the
  // top block was read: place it on the top block itself.
  MDB_val block_key = u64_val(top);
  MDB_val ignored;
  if ((result = mdb_cursor_get(c_blocks, &block_key, &ignored, MDB_SET)))
    throw1(BLOCK_DNE(lmdb_error("Attempting to remove block that's not in the db: ", result)));
  if ((result = mdb_cursor_del(c_blocks, 0)))
    throw1(DB_ERROR(lmdb_error("Failed to add removal of block to db transaction: ", result)));

  if ((result = mdb_cursor_del(c_info, 0)))
    throw1(DB_ERROR(lmdb_error("Failed to add removal of block info to db transaction: ", result)));

  try
  {
    // The removed block's own version selects the undo: 17 rolls back the policy state and drops
    // the hard fork row, while 16 at most drops a snapshot.
    if (version > 16)
    {
      twem_policy::hash32 policy_hash;
      std::memcpy(policy_hash.data(), block_hash.data, 32);
      m_twem_policy.rollback_in_transaction(txn, top, policy_hash);
      // Compared while the hard fork row still exists. A row that disagrees with the block stops
      // the removal instead of being deleted.
      if (get_hard_fork_version(top) != version)
        throw DB_ERROR("Inconsistent native hard fork metadata during undo");
      MDB_val hf_key = u64_val(top);
      if ((result = mdb_del(txn, m_hf_versions, &hf_key, nullptr)))
        throw DB_ERROR(lmdb_error("Failed to undo native hard fork metadata", result));
    }
    else if (m_twem_policy.tables_open)
    {
      const auto snapshot_key = twem_policy::height_key(top);
      MDB_val sk{snapshot_key.size(), const_cast<std::uint8_t *>(snapshot_key.data())};
      // A height without a snapshot is accepted here, whereas the hard fork row in the other
      // branch must be present.
      result = mdb_del(txn, m_twem_policy.states, &sk, nullptr);
      if (result != MDB_NOTFOUND)
        twem_policy::db_check(result, "Remove TWEM emission snapshot");
    }
  }
  catch (const twem_policy::storage_error &e)
  {
    // Turns the policy store's exception into DB_ERROR, the type used for the other storage
    // failures in this method.
    throw0(DB_ERROR(e.what()));
  }
}

// Resolves the hash to the internal id, deletes the rows keyed by that id, and deletes the hash's
// index record last. The tx passed in must be the stored transaction, since its version and
// outputs decide which rows are expected.
void BlockchainLMDB::remove_transaction_data(const crypto::hash &tx_hash, const transaction &tx)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_transaction_data");
  require_open(m_open);
  // Called only for its refusal when there is no write transaction; the handle itself is not
  // needed.
  write_txn();

  MDB_cursor *c_indices = write_cursor(mdb_table::tx_indices);
  MDB_cursor *c_pruned = write_cursor(mdb_table::txs_pruned);
  MDB_cursor *c_prunable = write_cursor(mdb_table::txs_prunable);
  MDB_cursor *c_prunable_hash = write_cursor(mdb_table::txs_prunable_hash);
  MDB_cursor *c_prunable_tip = write_cursor(mdb_table::txs_prunable_tip);
  MDB_cursor *c_outputs = write_cursor(mdb_table::tx_outputs);

  MDB_val key = zerokval();
  // The probe holds just the 32-byte hash. A match replaces it with the full stored row, which is
  // why the size is checked before the id is read.
  MDB_val index{32, const_cast<char *>(tx_hash.data)};
  if (mdb_cursor_get(c_indices, &key, &index, MDB_GET_BOTH) || index.mv_size != layout::tx_indices::size)
    throw1(TX_DNE("Attempting to remove transaction that isn't in the db"));
  std::uint64_t id;
  std::memcpy(&id, static_cast<const char *>(index.mv_data) + layout::tx_indices::tx_id, sizeof(id));

  MDB_val id_key = u64_val(id);
  MDB_val ignored;
  int result = mdb_cursor_get(c_pruned, &id_key, &ignored, MDB_SET);
  if (result)
    throw1(DB_ERROR(lmdb_error("Failed to locate pruned tx for removal: ", result)));
  if ((result = mdb_cursor_del(c_pruned, 0)))
    throw1(DB_ERROR(lmdb_error("Failed to add removal of pruned tx to db transaction: ", result)));

  id_key = u64_val(id);
  // The prunable part may be absent, so only errors other than a missing row stop the removal. The
  // pruned part above is mandatory.
  result = mdb_cursor_get(c_prunable, &id_key, &ignored, MDB_SET);
  if (result == 0)
  {
    if ((result = mdb_cursor_del(c_prunable, 0)))
      throw1(DB_ERROR(lmdb_error("Failed to add removal of prunable tx to db transaction: ", result)));
  }
  else if (result != MDB_NOTFOUND)
    throw1(DB_ERROR(lmdb_error("Failed to locate prunable tx for removal: ", result)));

  id_key = u64_val(id);
  // add_transaction_data_view writes this row only when a pruning seed is set, so its absence is
  // normal.
  result = mdb_cursor_get(c_prunable_tip, &id_key, &ignored, MDB_SET);
  if (result == 0)
  {
    if ((result = mdb_cursor_del(c_prunable_tip, 0)))
      throw1(DB_ERROR(lmdb_error("Error adding removal of tx id to db transaction", result)));
  }
  else if (result != MDB_NOTFOUND)
    throw1(DB_ERROR(lmdb_error("Failed to locate tx id for removal: ", result)));

  // Same condition as in add_transaction_data_view: version 1 transactions have no prunable hash
  // row, and for later versions a missing one is an error.
  if (tx.version > 1)
  {
    id_key = u64_val(id);
    if ((result = mdb_cursor_get(c_prunable_hash, &id_key, &ignored, MDB_SET)))
      throw1(DB_ERROR(lmdb_error("Failed to locate prunable hash tx for removal: ", result)));
    if ((result = mdb_cursor_del(c_prunable_hash, 0)))
      throw1(DB_ERROR(lmdb_error("Failed to add removal of prunable hash tx to db transaction: ", result)));
  }

  // Runs while the transaction's tx_outputs row is still in place; that row is deleted just below.
  remove_tx_outputs(id, tx);

  id_key = u64_val(id);
  result = mdb_cursor_get(c_outputs, &id_key, &ignored, MDB_SET);
  if (result == MDB_NOTFOUND)
  {
    std::ostringstream line;
    line << "tx has no outputs to remove: ";
    hoxa::to_hex::formatted(line, hoxa::as_byte_span(tx_hash));
    MLOG_INFO(lmdb_log, line.str());
  }
  else if (result)
    throw1(DB_ERROR(lmdb_error("Failed to locate tx outputs for removal: ", result)));
  else if ((result = mdb_cursor_del(c_outputs, 0)))
    throw1(DB_ERROR(lmdb_error("Failed to add removal of tx outputs to db transaction: ", result)));

  // The output removals above read through this thread's cursors: find the
  // index record again rather than trust where its cursor was left.
  key = zerokval();
  index = MDB_val{32, const_cast<char *>(tx_hash.data)};
  if (mdb_cursor_get(c_indices, &key, &index, MDB_GET_BOTH) || mdb_cursor_del(c_indices, 0))
    throw1(DB_ERROR("Failed to add removal of tx index to db transaction"));
}

// Pairs each output with its stored index and removes the ordinary ones. Stake outputs have no
// ordinary row, so they are only checked.
void BlockchainLMDB::remove_tx_outputs(std::uint64_t tx_id, const transaction &tx)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_tx_outputs");
  const std::vector<std::uint64_t> indices = get_tx_amount_output_indices(tx_id, 1).front();
  // Equal lengths are what allow indices[i] to be read for every output in the loop.
  if (indices.size() != tx.vout.size())
    throw0(DB_ERROR("Transaction output index count mismatch"));
  const bool zero = indexed_under_zero(tx);
  // Goes from last to first: three outputs give i the values 2, 1, 0. With no outputs the test
  // fails at once and the body does not run.
  for (std::size_t i = tx.vout.size(); i-- > 0;)
  {
    const tx_out &out = tx.vout[i];
    if (std::holds_alternative<txout_to_stake>(out.target))
    {
      if (indices[i] != no_ordinary_index)
        throw0(DB_ERROR("Stake anchor unexpectedly has an ordinary output index"));
      continue;
    }
    if (indices[i] == no_ordinary_index)
      throw0(DB_ERROR("Missing ordinary transaction output index"));
    remove_output(zero ? 0 : out.amount, indices[i]);
  }
}

// Deletes one output from both tables. The amount and index lead to the output_amounts row, and
// the global id inside that row leads to the output_txs row.
void BlockchainLMDB::remove_output(std::uint64_t amount, std::uint64_t index)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::remove_output");
  require_open(m_open);
  MDB_cursor *c_amounts = write_cursor(mdb_table::output_amounts);
  MDB_cursor *c_txs = write_cursor(mdb_table::output_txs);

  MDB_val amount_key = u64_val(amount);
  // The 8-byte index is the whole probe; a match makes row point at the longer stored record.
  MDB_val row = u64_val(index);
  int result = mdb_cursor_get(c_amounts, &amount_key, &row, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw1(OUTPUT_DNE("Attempting to get an output index by amount and amount index, but amount not found"));
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to get an output", result)));
  // A lower bound rather than an exact size, as only the output id field has to lie within the
  // record.
  if (row.mv_size < layout::output_amounts::output_id + sizeof(std::uint64_t))
    throw0(DB_ERROR("Stored output record has the wrong size"));
  std::uint64_t output_id;
  // Taken by value before the first delete, after which row may no longer point at valid data.
  std::memcpy(&output_id, static_cast<const char *>(row.mv_data) + layout::output_amounts::output_id, sizeof(output_id));

  MDB_val key = zerokval();
  MDB_val by_id = u64_val(output_id);
  result = mdb_cursor_get(c_txs, &key, &by_id, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw0(DB_ERROR("Unexpected: global output index not found in m_output_txs"));
  if (result)
    throw1(DB_ERROR(lmdb_error("Error adding removal of output tx to db transaction", result)));
  if ((result = mdb_cursor_del(c_txs, 0)))
    throw0(DB_ERROR(lmdb_error("Error deleting output index " + std::to_string(index) + ": ", result)));
  // c_amounts still stands on the record found at the top, because only c_txs was used in between.
  if ((result = mdb_cursor_del(c_amounts, 0)))
    throw0(DB_ERROR(lmdb_error("Error deleting amount for output index " + std::to_string(index) + ": ", result)));
}
}  // namespace cryptonote
