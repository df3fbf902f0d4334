// Pruning: the store keeps the prunable halves of one stripe of old blocks and
// of every recent block, and deletes the rest in chunked write transactions.
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "common/pruning.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
// One write transaction holds at most this many deletions plus one.
constexpr std::uint64_t deletions_per_commit = 4095;

// sizeof counts the terminating zero, so the stored key is 13 bytes long. A lookup with the 12
// visible characters alone would not find it.
MDB_val seed_key() { return MDB_val{sizeof("pruning_seed"), const_cast<char *>("pruning_seed")}; }

std::string seed_hex(std::uint32_t seed)
{
  std::ostringstream s;
  s << std::hex << seed;
  return s.str();
}

// Taken from the steady clock, so a value is useful just for differences, and a change of the
// system time cannot distort the reported duration.
std::uint64_t milliseconds_now()
{
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::uint64_t pages(const MDB_stat &s) { return s.ms_branch_pages + s.ms_leaf_pages + s.ms_overflow_pages; }

// Whether the stored transaction at the key is of version 1, read from its
// pruned half through the caller's cursor and transaction.
bool is_v1_tx(MDB_cursor *c_txs_pruned, MDB_val *tx_id)
{
  MDB_val v;
  const int result = mdb_cursor_get(c_txs_pruned, tx_id, &v, MDB_SET);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to find transaction pruned data: ", result)));
  if (v.mv_size == 0)
    throw0(DB_ERROR("Invalid transaction pruned data"));
  return cryptonote::is_v1_tx(blobdata_ref(static_cast<const char *>(v.mv_data), v.mv_size));
}

// The pass's cursors, opened in its current transaction. A write
// transaction's cursors end with it, so after a commit they are opened anew.
struct prune_cursors
{
  MDB_cursor *txs_pruned = nullptr;
  MDB_cursor *txs_prunable = nullptr;
  MDB_cursor *txs_prunable_tip = nullptr;
  // Stays null in an update pass, which walks the tip table and does not need the index.
  MDB_cursor *tx_indices = nullptr;

  void open(MDB_txn *txn, const BlockchainLMDB &db)
  {
    open_one(txn, db.m_txs_pruned, txs_pruned, "Failed to open a cursor for txs_pruned: ");
    open_one(txn, db.m_txs_prunable, txs_prunable, "Failed to open a cursor for txs_prunable: ");
    open_one(txn, db.m_txs_prunable_tip, txs_prunable_tip, "Failed to open a cursor for txs_prunable_tip: ");
  }
  void open_indices(MDB_txn *txn, const BlockchainLMDB &db)
  {
    open_one(txn, db.m_tx_indices, tx_indices, "Failed to open a cursor for tx_indices: ");
  }
  void close()
  {
    // Null entries are skipped, so this works whether or not open_indices was called, and clearing
    // each pointer makes a second call harmless.
    for (MDB_cursor **c : {&txs_pruned, &txs_prunable, &txs_prunable_tip, &tx_indices})
      if (*c)
      {
        mdb_cursor_close(*c);
        *c = nullptr;
      }
  }
  // After a commit the cursors are gone with their transaction.
  void forget() { *this = prune_cursors{}; }

private:
  static void open_one(MDB_txn *txn, MDB_dbi dbi, MDB_cursor *&c, const char *error)
  {
    const int result = mdb_cursor_open(txn, dbi, &c);
    if (result)
      throw0(DB_ERROR(lmdb_error(error, result)));
  }
};
}  // namespace

// With seed 0 the stripe already stored is used, or a random one when the store has none. A
// nonzero seed must agree with the stored stripe.
bool BlockchainLMDB::prune_blockchain(std::uint32_t pruning_seed)
{
  return prune_worker(prune_mode_prune, pruning_seed);
}

// Handles the transactions noted in the tip table by earlier work, and does nothing when no seed
// is stored.
bool BlockchainLMDB::update_pruning() { return prune_worker(prune_mode_update, 0); }

// Compares the tables with what the stored seed demands. Mismatches are logged as errors but do
// not change the result, which is still true.
bool BlockchainLMDB::check_pruning() { return prune_worker(prune_mode_check, 0); }

// Settles the seed, then walks either all transactions or the tip table, deleting or checking
// prunable halves. In prune and update modes the work is committed in chunks, so an exception
// undoes just the current chunk. The stored seed keeps a later run on the same stripe, where
// records already deleted are passed over.
bool BlockchainLMDB::prune_worker(int mode, std::uint32_t pruning_seed)
{
  MLOG_TRACE(category, "BlockchainLMDB::prune_worker");
  const std::uint32_t log_stripes = tools::get_pruning_log_stripes(pruning_seed);
  if (log_stripes && log_stripes != tools::PRUNING_LOG_STRIPES)
    throw0(DB_ERROR("Pruning seed not in range"));
  std::uint32_t stripe = tools::get_pruning_stripe(pruning_seed);
  // Stripes are numbered from 1 to 2^PRUNING_LOG_STRIPES. 0 passes and means the caller has not
  // chosen one; it is settled below.
  if (stripe > (1u << tools::PRUNING_LOG_STRIPES))
    throw0(DB_ERROR("Pruning seed not in range"));
  require_open(is_open());
  // LMDB lets a thread hold one write transaction: beginning a second one
  // here would wait for ever on the thread's own.
  if ((m_write_txn && m_write_owner.load() == std::this_thread::get_id()) ||
      (m_batch_in_progress && m_writer_thread == boost::this_thread::get_id()))
    throw0(DB_ERROR("Pruning attempted inside this thread's write transaction"));

  const std::uint64_t start_ms = milliseconds_now();
  mdb_txn_safe txn;
  int result = mdb_txn_begin_adopting(m_environment, nullptr, 0, txn);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));

  // Taken before the first deletion so that the closing report can tell how many pages were freed.
  MDB_stat start_stats;
  if ((result = mdb_stat(txn, m_txs_prunable, &start_stats)))
    throw0(DB_ERROR(lmdb_error("Failed to query m_txs_prunable: ", result)));

  MDB_val key = seed_key();
  MDB_val value;
  result = mdb_get(txn, m_properties, &key, &value);
  if (result == MDB_NOTFOUND)
  {
    // Without a stored seed nothing has been pruned, so update and check have no work and the
    // transaction is dropped unused.
    if (mode != prune_mode_prune)
    {
      txn.abort();
      MLOG_DEBUG(category, "Pruning not enabled, nothing to do");
      return true;
    }
    if (stripe == 0)
      stripe = tools::get_random_stripe();
    pruning_seed = tools::make_pruning_seed(stripe, tools::PRUNING_LOG_STRIPES);
    value = MDB_val{sizeof(pruning_seed), &pruning_seed};
    // The seed goes into the same transaction as the first deletions, so the store cannot hold
    // pruned data without the seed that explains it.
    if (mdb_put(txn, m_properties, &key, &value, 0))
      throw0(DB_ERROR("Failed to save pruning seed"));
  }
  else if (result)
  {
    throw0(DB_ERROR(lmdb_error("Failed to retrieve or create pruning seed: ", result)));
  }
  else
  {
    if (value.mv_size != sizeof(std::uint32_t))
      throw0(DB_ERROR("Failed to retrieve or create pruning seed: unexpected value size"));
    std::uint32_t stored;
    std::memcpy(&stored, value.mv_data, sizeof(stored));
    // Data outside the stored stripe may already be deleted, so another stripe cannot be adopted
    // later.
    if (stripe != 0 && (stored == 0 || tools::get_pruning_stripe(stored) != stripe))
      throw0(DB_ERROR("Blockchain already pruned with different seed"));
    if (stripe == 0)
    {
      if (stored == 0)
        throw0(DB_ERROR("Blockchain already pruned with different base"));
      stripe = tools::get_pruning_stripe(stored);
    }
    // The stripe number means something just for a given stripe count, so a seed made with another
    // count is refused.
    if (tools::get_pruning_log_stripes(stored) != tools::PRUNING_LOG_STRIPES)
      throw0(DB_ERROR("Blockchain already pruned with different base"));
    pruning_seed = tools::make_pruning_seed(stripe, tools::PRUNING_LOG_STRIPES);
  }

  MLOG_INFO(category, (mode == prune_mode_check ? "Checking blockchain pruning..." : "Pruning blockchain..."));
  // Prune and check visit every transaction; update looks at the tip table alone, which is far
  // shorter on a long chain.
  const bool walk_all = mode != prune_mode_update;
  prune_cursors c;
  c.open(txn, *this);
  // Read once, so all records of the pass are judged against the same height, even across
  // checkpoints.
  const std::uint64_t blockchain_height = height();

  std::uint64_t n_total_records = 0, n_prunable_records = 0, n_pruned_records = 0, n_bytes = 0;
  // Counts deleted prunable halves; removed tip rows do not add to it.
  std::uint64_t since_commit = 0;
  // Commits the work so far and starts a new transaction with fresh cursors. The cursor pointers
  // are dropped before the commit, which frees them, so that close() cannot free them again. The
  // new cursors have no position, so each loop must restore its own place. Between commit and
  // begin another writer may get in.
  const auto checkpoint = [&] {
    MLOG_DEBUG(category, "Committing txn at checkpoint...");
    c.forget();
    txn.commit();
    if ((result = mdb_txn_begin_adopting(m_environment, nullptr, 0, txn)))
      throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));
    c.open(txn, *this);
    if (walk_all)
      c.open_indices(txn, *this);
    since_commit = 0;
  };
  const auto heights = [&](std::uint64_t block_height) {
    return std::to_string(block_height) + "/" + std::to_string(blockchain_height);
  };
  // Deletes the prunable half under the key, when there still is one.
  const auto prune_one = [&](MDB_val *k, std::uint64_t block_height, const char *lookup_error) {
    MDB_val v;
    const int r = mdb_cursor_get(c.txs_prunable, k, &v, MDB_SET);
    if (r == MDB_NOTFOUND)
    {
      MLOG_DEBUG(category, "Already pruned at height " << heights(block_height));
      return;
    }
    if (r)
      throw0(DB_ERROR(lmdb_error(lookup_error, r)));
    MLOG_DEBUG(category, "Pruning at height " << heights(block_height));
    // The size is kept before the delete, after which v no longer describes a live record.
    const std::size_t value_size = v.mv_size;
    if (const int d = mdb_cursor_del(c.txs_prunable, 0))
      throw0(DB_ERROR(lmdb_error("Failed to delete transaction prunable data: ", d)));
    ++n_pruned_records;
    ++since_commit;
    // The 8 byte key is counted with the value, so a 1000 byte half adds 1008.
    n_bytes += sizeof(std::uint64_t) + value_size;
  };

  if (walk_all)
  {
    c.open_indices(txn, *this);
    MDB_val k, v;
    MDB_cursor_op op = MDB_FIRST;
    while (true)
    {
      result = mdb_cursor_get(c.tx_indices, &k, &v, op);
      op = MDB_NEXT;
      if (result == MDB_NOTFOUND)
        break;
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to enumerate transactions: ", result)));
      require_size(v, layout::tx_indices::size, "transaction index");
      // Copied into a local because the lookups and deletes below need a key that stays put while
      // the tables change.
      std::uint64_t tx_id = load_u64(v, layout::tx_indices::tx_id);
      const std::uint64_t block_height = load_u64(v, layout::tx_indices::block_height);
      MDB_val id{sizeof(tx_id), &tx_id};

      // Blocks from blockchain_height - PRUNING_TIP_BLOCKS upward are the tip. Adding on the left
      // instead of subtracting on the right keeps a chain shorter than the tip from wrapping below
      // zero.
      if (block_height + tools::PRUNING_TIP_BLOCKS >= blockchain_height)
      {
        if (mode == prune_mode_check)
        {
          MDB_val ignored;
          const int r = mdb_cursor_get(c.txs_prunable_tip, &id, &ignored, MDB_SET);
          if (r == MDB_NOTFOUND)
            MLOG_ERROR(category, "Transaction not found in prunable tip table for height "
                                     << heights(block_height) << ", seed " << seed_hex(pruning_seed));
          else if (r)
            throw0(DB_ERROR(lmdb_error("Error looking for transaction prunable data: ", r)));
        }
        else
        {
          MDB_val tip{sizeof(block_height), const_cast<std::uint64_t *>(&block_height)};
          // Notes the transaction for update passes, which prune it once its block has left the
          // tip. With flags 0 a row left by an earlier run is no error.
          if (const int r = mdb_cursor_put(c.txs_prunable_tip, &id, &tip, 0))
            throw0(DB_ERROR(lmdb_error("Error looking for transaction prunable data: ", r)));
        }
      }

      // The data stays if the block is one this seed keeps, or if the transaction is of version 1.
      // The version is tested second because it costs a lookup in the pruned table.
      if (tools::has_unpruned_block(block_height, blockchain_height, pruning_seed) || is_v1_tx(c.txs_pruned, &id))
      {
        if (mode == prune_mode_check)
        {
          MDB_val ignored;
          const int r = mdb_cursor_get(c.txs_prunable, &id, &ignored, MDB_SET);
          if (r == MDB_NOTFOUND)
            MLOG_ERROR(category, "Prunable data not found for unpruned height " << heights(block_height) << ", seed "
                                                                                << seed_hex(pruning_seed));
          else if (r)
            throw0(DB_ERROR(lmdb_error("Error looking for transaction prunable data: ", r)));
        }
      }
      else if (mode == prune_mode_check)
      {
        // The reverse check: here finding the data is the mismatch, and its absence is what is
        // expected.
        MDB_val ignored;
        const int r = mdb_cursor_get(c.txs_prunable, &id, &ignored, MDB_SET);
        if (r == 0)
          MLOG_ERROR(category, "Prunable data found for pruned height " << heights(block_height) << ", seed "
                                                                        << seed_hex(pruning_seed));
        else if (r != MDB_NOTFOUND)
          throw0(DB_ERROR(lmdb_error("Error looking for transaction prunable data: ", r)));
      }
      else
      {
        // Counts records the seed allows to be deleted, including those already gone;
        // n_pruned_records counts the deletions of this pass.
        ++n_prunable_records;
        prune_one(&id, block_height, "Error looking for transaction prunable data: ");
      }

      // The test is true at the 4096th deletion. It comes after the record is finished, so a chunk
      // never ends halfway through one.
      if (mode == prune_mode_prune && since_commit > deletions_per_commit)
      {
        // The record's bytes die with the transaction; the copy finds it again.
        char record[layout::tx_indices::size];
        std::memcpy(record, v.mv_data, sizeof(record));
        checkpoint();
        MDB_val zk = zerokval();
        MDB_val again{sizeof(record), record};
        // Puts the new cursor on the record just handled, so that the next MDB_NEXT moves on to
        // the one after it.
        if ((result = mdb_cursor_get(c.tx_indices, &zk, &again, MDB_GET_BOTH)))
          throw0(DB_ERROR(lmdb_error("Failed to restore cursor for tx_indices: ", result)));
      }
      ++n_total_records;
    }
  }
  else
  {
    MDB_val k, v;
    MDB_cursor_op op = MDB_FIRST;
    while (true)
    {
      result = mdb_cursor_get(c.txs_prunable_tip, &k, &v, op);
      op = MDB_NEXT;
      if (result == MDB_NOTFOUND)
        break;
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to enumerate transactions: ", result)));
      require_size(k, sizeof(std::uint64_t), "prunable tip key");
      require_size(v, sizeof(std::uint64_t), "prunable tip height");
      std::uint64_t tx_id = load_u64(k, 0);
      const std::uint64_t block_height = load_u64(v, 0);
      // Still in the tip: the row is left for a later update and not counted.
      if (block_height + tools::PRUNING_TIP_BLOCKS >= blockchain_height)
        continue;
      ++n_total_records;
      MDB_val id{sizeof(tx_id), &tx_id};
      if (!tools::has_unpruned_block(block_height, blockchain_height, pruning_seed) &&
          !is_v1_tx(c.txs_pruned, &id))
      {
        ++n_prunable_records;
        prune_one(&id, block_height, "Failed to find transaction prunable data: ");
      }
      // The row goes whether the data was deleted or kept, since the decision is final once the
      // block has left the tip. The following MDB_NEXT continues with the row after the deleted
      // one.
      if ((result = mdb_cursor_del(c.txs_prunable_tip, 0)))
        throw0(DB_ERROR(lmdb_error("Failed to delete transaction tip data: ", result)));
      if (since_commit > deletions_per_commit)
      {
        checkpoint();
        // Starting over is enough because handled rows are gone. Just rows still in the tip are
        // met again, and these are skipped before any counter changes.
        op = MDB_FIRST;
      }
    }
  }

  MDB_stat end_stats;
  // Queried through the open transaction, so it already reflects deletions that are not committed
  // yet.
  if ((result = mdb_stat(txn, m_txs_prunable, &end_stats)))
    throw0(DB_ERROR(lmdb_error("Failed to query m_txs_prunable: ", result)));
  // The cursors are closed while their transaction is still alive; after the commit the pointers
  // would be dangling.
  c.close();
  txn.commit();
  const std::uint64_t end_ms = milliseconds_now();

  const std::uint64_t pages_before = pages(start_stats);
  const std::uint64_t freed = pages_before - pages(end_stats);
  const std::uint64_t page_size = end_stats.ms_psize;
  constexpr float per_kib = 1.0f / 1024;
  MLOG_INFO(category, (mode == prune_mode_check ? "Checked" : "Pruned")
                          << " blockchain in " << (end_ms - start_ms)
                          << " ms: " << static_cast<float>(n_bytes) * per_kib * per_kib << " MB ("
                          << static_cast<float>(freed * page_size) * per_kib * per_kib << " MB) pruned in "
                          << n_pruned_records << " records (" << freed << "/" << pages_before << " " << page_size
                          << " byte pages), " << n_prunable_records << "/" << n_total_records << " pruned records");
  return true;
}

// Deletes all outputs of one amount from output_amounts and output_txs. It works in the current
// write transaction and leaves the commit to the caller. Afterwards add_output numbers new outputs
// of that amount from 0 again.
void BlockchainLMDB::prune_outputs(std::uint64_t amount)
{
  MLOG_TRACE(category, "BlockchainLMDB::prune_outputs");
  require_open(is_open());
  MDB_cursor *c_amounts = write_cursor(mdb_table::output_amounts);
  MDB_cursor *c_txs = write_cursor(mdb_table::output_txs);

  MLOG_INFO(category, "Pruning outputs for amount " << amount);
  MDB_val k = u64_val(amount);
  MDB_val v;
  int result = mdb_cursor_get(c_amounts, &k, &v, MDB_SET);
  // An amount without outputs is simply nothing to do.
  if (result == MDB_NOTFOUND)
    return;
  if (result)
    throw0(DB_ERROR(lmdb_error("Error looking up outputs: ", result)));

  std::size_t count = 0;
  if ((result = mdb_cursor_count(c_amounts, &count)))
    throw0(DB_ERROR(lmdb_error("Error counting outputs: ", result)));
  MLOG_INFO(category, count << " outputs found");

  // The ids are gathered first because they are read from the amount rows, which are deleted
  // before the output_txs rows are looked up.
  std::vector<std::uint64_t> output_ids;
  output_ids.reserve(count);
  result = mdb_cursor_get(c_amounts, &k, &v, MDB_GET_CURRENT);
  while (result == 0)
  {
    // Accepts rows with or without a commitment; all that matters is that the id can be read in
    // full.
    if (v.mv_size < layout::output_amounts::output_id + sizeof(std::uint64_t))
      throw0(DB_ERROR("Stored output amount record has the wrong size"));
    const std::uint64_t id = load_u64(v, layout::output_amounts::output_id);
    MLOG_DEBUG(category, "output id " << id);
    output_ids.push_back(id);
    // MDB_NEXT_DUP stays within the amount, so MDB_NOTFOUND is the normal end of the loop and any
    // other code is a failure.
    result = mdb_cursor_get(c_amounts, &k, &v, MDB_NEXT_DUP);
  }
  if (result != MDB_NOTFOUND)
    throw0(DB_ERROR(lmdb_error("Error counting outputs: ", result)));
  // Both tables are still untouched here, so a disagreement stops the work before the first
  // delete.
  if (output_ids.size() != count)
    throw0(DB_ERROR("Unexpected number of outputs"));

  // The cursor still stands on the amount, and MDB_NODUPDATA removes all its rows in one call.
  if ((result = mdb_cursor_del(c_amounts, MDB_NODUPDATA)))
    throw0(DB_ERROR(lmdb_error("Error deleting outputs: ", result)));

  for (const std::uint64_t &id : output_ids)
  {
    MDB_val zk = zerokval();
    // Only the id is given, not the whole row, so the lookup depends on output_txs comparing its
    // rows by id. An id missing there throws, and the caller must then abort, as the amount rows
    // are already deleted.
    MDB_val record = u64_val(id);
    if ((result = mdb_cursor_get(c_txs, &zk, &record, MDB_GET_BOTH)))
      throw0(DB_ERROR(lmdb_error("Error looking up output: ", result)));
    if ((result = mdb_cursor_del(c_txs, 0)))
      throw0(DB_ERROR(lmdb_error("Error deleting output: ", result)));
  }
}
}  // namespace cryptonote
