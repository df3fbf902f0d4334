// Transactions read in runs or walked whole, and the spent key images.
#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
using namespace lmdb_get;

// Appends up to count pruned blobs to bd, starting with the transaction whose hash is h and going
// on in the key order of txs_pruned. Entries already in bd stay. False means either that h is not
// indexed or that the rows ran out early; in the second case the blobs read so far are already in
// bd, so a caller that needs all or nothing has to drop them.
bool BlockchainLMDB::get_pruned_tx_blobs_from(const crypto::hash &h, std::size_t count,
                                              std::vector<blobdata> &bd) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_pruned_tx_blobs_from");
  require_open(is_open());
  // Asking for nothing succeeds before h is looked up, so true here does not show that h exists.
  if (count == 0)
    return true;
  mdb_read_scope scope(*this);
  MDB_cursor *c_indices = scope.cursor(mdb_table::tx_indices);
  MDB_cursor *c_pruned = scope.cursor(mdb_table::txs_pruned);
  bd.reserve(bd.size() + count);

  MDB_val key = zerokval();
  MDB_val record = hash_val(h);
  // The hash is matched as a duplicate value under one shared key, not as a key of its own. On a
  // match record points at the stored row, which also holds the id, so its size is checked before
  // the id is read.
  int result = mdb_cursor_get(c_indices, &key, &record, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx from hash", result)));
  require_size(record, layout::tx_indices::size, "transaction index");
  const std::uint64_t id = load_u64(record, layout::tx_indices::tx_id);
  MDB_val tx_key = u64_val(id);
  for (std::size_t i = 0; i < count; ++i)
  {
    MDB_val value;
    // The first pass seeks the id, later passes step to the next row. With id 7 and count 3 this
    // reads 7, 8 and 9 when the ids are consecutive; if the table ends after 8, two blobs have
    // been appended and the result is false.
    result = mdb_cursor_get(c_pruned, &tx_key, &value, i ? MDB_NEXT : MDB_SET);
    if (result == MDB_NOTFOUND)
      return false;
    if (result)
      throw0(DB_ERROR(lmdb_error("DB error attempting to fetch tx blob", result)));
    bd.emplace_back(static_cast<const char *>(value.mv_data), value.mv_size);
  }
  return true;
}

// Walks tx_indices and joins each entry to its blob rows by transaction id, so f sees transactions
// in index order. True means the walk reached the end, which includes an empty table; false means
// f asked to stop.
bool BlockchainLMDB::for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)> f,
                                          bool pruned) const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_all_transactions");
  mdb_read_scope scope(*this);
  MDB_cursor *c_pruned = scope.cursor(mdb_table::txs_pruned);
  MDB_cursor *c_prunable = scope.cursor(mdb_table::txs_prunable);
  MDB_cursor *c_indices = scope.cursor(mdb_table::tx_indices);
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, record;
    int result = mdb_cursor_get(c_indices, &key, &record, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate transactions: ", result)));
    require_size(record, layout::tx_indices::size, "transaction index");
    const crypto::hash hash = load_hash(record, layout::tx_indices::hash);
    const std::uint64_t id = load_u64(record, layout::tx_indices::tx_id);
    MDB_val tx_key = u64_val(id);
    MDB_val value;
    // An indexed transaction without its pruned row is damage, not the end.
    result = mdb_cursor_get(c_pruned, &tx_key, &value, MDB_SET);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate transactions: ", result)));
    transaction tx;
    bool parsed;
    if (pruned)
    {
      parsed = parse_and_validate_tx_base_from_blob(
          blobdata_ref(static_cast<const char *>(value.mv_data), value.mv_size), tx);
    }
    else
    {
      blobdata whole(static_cast<const char *>(value.mv_data), value.mv_size);
      MDB_val rest;
      // MDB_NOTFOUND is not singled out here, so a full walk throws at the first transaction that
      // has no prunable row. A walk with pruned set never reads that table.
      result = mdb_cursor_get(c_prunable, &tx_key, &rest, MDB_SET);
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to get prunable tx data the db: ", result)));
      // The full parser needs the pruned part and the prunable part as one run of bytes, in this
      // order.
      whole.append(static_cast<const char *>(rest.mv_data), rest.mv_size);
      parsed = parse_and_validate_tx_from_blob(whole, tx);
    }
    if (!parsed)
      throw0(DB_ERROR("Failed to parse tx from blob retrieved from the db"));
    if (!f(hash, tx))
      return false;
  }
}

bool BlockchainLMDB::has_key_image(const crypto::key_image &img) const
{
  mdb_read_scope scope(*this, "BlockchainLMDB::has_key_image");
  MDB_cursor *c = scope.cursor(mdb_table::spent_keys);
  MDB_val key = zerokval();
  // MDB_val holds a plain pointer, hence the cast; the lookup reads the caller's image but does
  // not write to it.
  MDB_val value{sizeof(img), const_cast<crypto::key_image *>(&img)};
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    return false;
  // A failed lookup is not "unspent": a double spend must not pass on it.
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to look up key image: ", result)));
  return true;
}

bool BlockchainLMDB::for_all_key_images(std::function<bool(const crypto::key_image &)> f) const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_all_key_images");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::spent_keys);
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR("Failed to enumerate key images"));
    require_size(value, sizeof(crypto::key_image), "key image");
    crypto::key_image image;
    // The image is copied out of the mapped row, so f gets a properly aligned object that does not
    // depend on the cursor.
    std::memcpy(&image, value.mv_data, sizeof(image));
    if (!f(image))
      return false;
  }
}
}  // namespace cryptonote
