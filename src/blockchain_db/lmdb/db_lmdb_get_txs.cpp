// Transactions by hash: existence, place, unlock time, count, blobs and
// prunable data, and the amount output indices of consecutive transactions.
#include <chrono>

#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
// A steady clock keeps elapsed times from jumping when the system time is changed.
std::uint64_t now_ms()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Positions the scope's tx_indices cursor on a hash; the record when found.
int find_tx_index(mdb_read_scope &scope, const crypto::hash &h, MDB_val &record)
{
  MDB_cursor *c = scope.cursor(mdb_table::tx_indices);
  MDB_val key = zerokval();
  // The record goes in as a bare 32-byte hash and comes back as the whole 56-byte row. This works
  // because the table's duplicates are compared by their leading hash alone, and every row sits
  // under the one zero key.
  record = hash_val(h);
  const int result = mdb_cursor_get(c, &key, &record, MDB_GET_BOTH);
  if (result == 0)
    require_size(record, layout::tx_indices::size, "transaction index");
  return result;
}
}  // namespace

// Answers from the index table alone, so a true result says nothing about whether the
// transaction's prunable data is still stored.
bool BlockchainLMDB::tx_exists(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::tx_exists");
  mdb_read_scope scope(*this);
  // Fetching the cursor before the clock starts keeps its setup out of the measured time;
  // find_tx_index() then asks the scope for the same table's cursor.
  scope.cursor(mdb_table::tx_indices);
  const std::uint64_t start = now_ms();
  MDB_val record;
  const int result = find_tx_index(scope, h, record);
  // Only lookups that gave an answer are timed here; the overload below adds the time of failed
  // ones as well.
  if (result == 0 || result == MDB_NOTFOUND)
    time_tx_exists += now_ms() - start;
  if (result == MDB_NOTFOUND)
  {
    MLOG_TRACE(category, "transaction with hash " << hex(h) << " not found in db");
    return false;
  }
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch transaction index from hash " + hex(h) + ": ", result)));
  return true;
}

// Also hands out the id that keys the other transaction tables. `tx_id` is written only when the
// result is true, so a caller must not read it after false.
bool BlockchainLMDB::tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const
{
  MLOG_TRACE(category, "BlockchainLMDB::tx_exists");
  mdb_read_scope scope(*this);
  scope.cursor(mdb_table::tx_indices);
  const std::uint64_t start = now_ms();
  MDB_val record;
  const int result = find_tx_index(scope, h, record);
  time_tx_exists += now_ms() - start;
  if (result == MDB_NOTFOUND)
  {
    MLOG_TRACE(category, "transaction with hash " << hex(h) << " not found in db");
    return false;
  }
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch transaction from hash", result)));
  tx_id = load_u64(record, layout::tx_indices::tx_id);
  return true;
}

// An unknown hash throws TX_DNE and a failed read throws DB_ERROR, so callers can tell a missing
// transaction from a broken store.
std::uint64_t BlockchainLMDB::get_tx_unlock_time(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_unlock_time");
  mdb_read_scope scope(*this);
  MDB_val record;
  const int result = find_tx_index(scope, h, record);
  if (result == MDB_NOTFOUND)
    throw1(TX_DNE(lmdb_error("tx data with hash " + hex(h) + " not found in db: ", result)));
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx data from hash: ", result)));
  return load_u64(record, layout::tx_indices::unlock_time);
}

// Reads the height from the index row without touching the blobs. get_output_histogram() calls
// this for each output it examines, so added cost here multiplies there.
std::uint64_t BlockchainLMDB::get_tx_block_height(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_block_height");
  mdb_read_scope scope(*this);
  MDB_val record;
  const int result = find_tx_index(scope, h, record);
  if (result == MDB_NOTFOUND)
    throw1(TX_DNE("tx_data_t with hash " + hex(h) + " not found in db"));
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx height from hash", result)));
  return load_u64(record, layout::tx_indices::block_height);
}

// Counts the rows of txs_pruned, the table that holds the first half of each transaction
// get_tx_blob() can rebuild. LMDB keeps this number per table, so nothing is scanned.
std::uint64_t BlockchainLMDB::get_tx_count() const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_count");
  mdb_read_scope scope(*this);
  MDB_stat stats;
  const int result = mdb_stat(scope.txn(), m_txs_pruned, &stats);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to query m_txs_pruned: ", result)));
  return stats.ms_entries;
}

// Returns the transactions in the order of the hashes, repeating one if its hash is repeated. One
// missing or unparsable transaction throws and no partial list is returned. As get_tx_blob() needs
// both halves, a transaction without its prunable row counts as missing.
std::vector<transaction> BlockchainLMDB::get_tx_list(const std::vector<crypto::hash> &hlist) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_list");
  require_open(is_open());
  std::vector<transaction> v;
  for (const crypto::hash &h : hlist)
  {
    blobdata blob;
    if (!get_tx_blob(h, blob))
      throw TX_DNE("tx with hash " + hex(h) + " not found in db");
    transaction tx;
    if (!parse_and_validate_tx_from_blob(blob, tx))
      throw DB_ERROR("Failed to parse transaction from blob retrieved from the db");
    v.push_back(std::move(tx));
  }
  return v;
}

// Entry i of the result belongs to transaction tx_id + i. A missing row still adds an empty list,
// so the result has n_txes entries and positions stay aligned.
std::vector<std::vector<std::uint64_t>> BlockchainLMDB::get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                                     std::size_t n_txes) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_amount_output_indices");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::tx_outputs);
  std::vector<std::vector<std::uint64_t>> lists;
  lists.reserve(n_txes);
  // Stepping is cheap, but a missing row must not hand the next
  // transaction's indices to this one: the stepped key is compared.
  bool positioned = false;
  for (std::size_t i = 0; i < n_txes; ++i)
  {
    const std::uint64_t id = tx_id + i;
    MDB_val key = u64_val(id);
    MDB_val value;
    // Take ids 7, 8 and 9 with 8 missing: MDB_SET finds 7, the step lands on 9 and differs from 8,
    // the direct lookup of 8 fails, and 9 is then found by MDB_SET again.
    int result = mdb_cursor_get(c, &key, &value, positioned ? MDB_NEXT : MDB_SET);
    if (result == 0 && (key.mv_size != sizeof(std::uint64_t) || load_u64(key, 0) != id))
    {
      // A gap: look the id up directly and step from there.
      key = u64_val(id);
      result = mdb_cursor_get(c, &key, &value, MDB_SET);
    }
    // After a failed lookup the cursor's place can't be relied on, so the next round must look its
    // id up directly.
    positioned = result == 0;
    if (result == MDB_NOTFOUND)
    {
      MLOG_WARNING(category, "WARNING: Unexpected: tx has no amount indices stored in tx_outputs, but it should have "
                             "an empty entry even if it's a tx without outputs");
      lists.emplace_back();
      continue;
    }
    if (result)
      throw0(DB_ERROR(lmdb_error("DB error attempting to get data for tx_outputs[tx_index]", result)));
    // The row is a packed array of 64-bit indices without a count, so its length gives the number:
    // 24 bytes hold 3 indices. An empty row is a transaction without outputs.
    const std::size_t count = value.mv_size / sizeof(std::uint64_t);
    std::vector<std::uint64_t> indices(count);
    if (count)
      std::memcpy(indices.data(), value.mv_data, count * sizeof(std::uint64_t));
    lists.push_back(std::move(indices));
  }
  return lists;
}

namespace
{
// One blob table's row for a transaction hash; MDB_NOTFOUND when the hash
// or the row is missing.
int tx_row(mdb_read_scope &scope, const crypto::hash &h, mdb_table table, MDB_val &value)
{
  // Goes in two steps, from hash to transaction id in tx_indices, then from id to the row in
  // `table`. The value is a view into LMDB's memory, so it must be copied while the caller's scope
  // lives.
  MDB_val record;
  int result = find_tx_index(scope, h, record);
  if (result)
    return result;
  const std::uint64_t id = load_u64(record, layout::tx_indices::tx_id);
  // The key only points at the id, which is why the id has a named variable that lasts through the
  // lookup.
  MDB_val key = u64_val(id);
  return mdb_cursor_get(scope.cursor(table), &key, &value, MDB_SET);
}
}  // namespace

// Joins the pruned and prunable halves into the full blob. If either half is missing the result is
// false and `bd` is left as it was, so a pruned transaction looks absent here while
// get_pruned_tx_blob() can still find it.
bool BlockchainLMDB::get_tx_blob(const crypto::hash &h, blobdata &bd) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_tx_blob");
  mdb_read_scope scope(*this);
  scope.cursor(mdb_table::tx_indices);
  scope.cursor(mdb_table::txs_pruned);
  scope.cursor(mdb_table::txs_prunable);
  MDB_val record;
  int result = find_tx_index(scope, h, record);
  MDB_val pruned, prunable;
  if (result == 0)
  {
    const std::uint64_t id = load_u64(record, layout::tx_indices::tx_id);
    MDB_val key = u64_val(id);
    result = mdb_cursor_get(scope.cursor(mdb_table::txs_pruned), &key, &pruned, MDB_SET);
    if (result == 0)
      result = mdb_cursor_get(scope.cursor(mdb_table::txs_prunable), &key, &prunable, MDB_SET);
  }
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx from hash", result)));
  // Both views belong to the scope's transaction, so they are copied before it ends. The pruned
  // half must come first, since the parser reads the two as one blob.
  bd.assign(static_cast<const char *>(pruned.mv_data), pruned.mv_size);
  bd.append(static_cast<const char *>(prunable.mv_data), prunable.mv_size);
  return true;
}

namespace
{
// One half of a stored transaction, pruned or prunable; false when absent.
bool tx_half(const BlockchainLMDB &db, const crypto::hash &h, mdb_table table, blobdata &bd)
{
  // The scope has to outlive the assign below, because the value points into memory that is valid
  // only while its transaction lasts.
  mdb_read_scope scope(db);
  scope.cursor(mdb_table::tx_indices);
  MDB_val value;
  const int result = tx_row(scope, h, table, value);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx from hash", result)));
  bd.assign(static_cast<const char *>(value.mv_data), value.mv_size);
  return true;
}
}  // namespace

bool BlockchainLMDB::get_pruned_tx_blob(const crypto::hash &h, blobdata &bd) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_pruned_tx_blob");
  return tx_half(*this, h, mdb_table::txs_pruned, bd);
}

// False covers both an unknown hash and a known transaction whose prunable row is gone;
// tx_exists() tells them apart.
bool BlockchainLMDB::get_prunable_tx_blob(const crypto::hash &h, blobdata &bd) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_prunable_tx_blob");
  return tx_half(*this, h, mdb_table::txs_prunable, bd);
}

bool BlockchainLMDB::get_prunable_tx_hash(const crypto::hash &tx_hash, crypto::hash &prunable_hash) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_prunable_tx_hash");
  mdb_read_scope scope(*this);
  scope.cursor(mdb_table::tx_indices);
  MDB_val value;
  const int result = tx_row(scope, tx_hash, mdb_table::txs_prunable_hash, value);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx prunable hash from tx hash", result)));
  // load_hash() reads 32 bytes, so a row of another length is refused before `prunable_hash` is
  // touched.
  require_size(value, sizeof(prunable_hash.data), "prunable hash");
  prunable_hash = load_hash(value, 0);
  return true;
}
}  // namespace cryptonote
