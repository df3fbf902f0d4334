// The transaction pool's rows and the alternative blocks, with the staking
// test chain's payload of an alternative block and its transactions.
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "hoxa/varint.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
// The result refers to the row inside LMDB's memory. It must not be used after the read
// transaction ends; callers that keep the metadata have to copy it.
const txpool_tx_meta_t &meta_of(const MDB_val &v)
{
  require_size(v, layout::txpool_meta_size, "txpool metadata");
  return *static_cast<const txpool_tx_meta_t *>(v.mv_data);
}

bool matches(const MDB_val &v, relay_category category)
{
  return matches_category(meta_of(v).get_relay_method(), category);
}

// A transaction's pool metadata row; false when the pool does not hold it.
bool find_meta(mdb_read_scope &scope, const crypto::hash &txid, MDB_val &value)
{
  // The caller owns the scope because value points into its transaction, and it would dangle if
  // the helper opened and closed one of its own.
  MDB_val key = hash_val(txid);
  const int result = mdb_cursor_get(scope.cursor(mdb_table::txpool_meta), &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw1(DB_ERROR(lmdb_error("Error finding txpool tx meta: ", result)));
  return true;
}
}  // namespace

bool BlockchainLMDB::get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_txpool_tx_meta");
  mdb_read_scope scope(*this);
  MDB_val value;
  if (!find_meta(scope, txid, value))
    return false;
  // Copied while the scope is still open. On a miss the caller's meta is left untouched.
  meta = meta_of(value);
  return true;
}

bool BlockchainLMDB::txpool_has_tx(const crypto::hash &txid, relay_category tx_category) const
{
  MLOG_TRACE(category, "BlockchainLMDB::txpool_has_tx");
  mdb_read_scope scope(*this);
  MDB_val value;
  if (!find_meta(scope, txid, value))
    return false;
  // For relay_category::all the row's existence is enough and its contents are not looked at.
  // Other categories depend on the relay method in the metadata.
  return tx_category == relay_category::all || matches(value, tx_category);
}

std::uint64_t BlockchainLMDB::get_txpool_tx_count(relay_category tx_category) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_txpool_tx_count");
  mdb_read_scope scope(*this);
  // Without a filter the table's entry count is the answer and no row is visited. A filtered count
  // has to read the metadata of the whole pool, so its cost grows with the pool.
  if (tx_category == relay_category::all)
  {
    MDB_stat stats;
    const int result = mdb_stat(scope.txn(), m_txpool_meta, &stats);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to query m_txpool_meta: ", result)));
    return stats.ms_entries;
  }
  MDB_cursor *c = scope.cursor(mdb_table::txpool_meta);
  std::uint64_t count = 0;
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      break;
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate txpool tx metadata: ", result)));
    if (matches(value, tx_category))
      ++count;
  }
  return count;
}

// False covers an unknown transaction, one outside the category and one without a blob row, and bd
// is then unchanged. With relay_category::all the metadata table is not consulted.
bool BlockchainLMDB::get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_txpool_tx_blob");
  mdb_read_scope scope(*this);
  MDB_cursor *c_blob = scope.cursor(mdb_table::txpool_blob);
  if (tx_category != relay_category::all)
  {
    MDB_val value;
    // The order matters: value is filled only when find_meta returns true, so matches must not run
    // before it.
    if (!find_meta(scope, txid, value) || !matches(value, tx_category))
      return false;
  }
  MDB_val key = hash_val(txid);
  MDB_val value;
  const int result = mdb_cursor_get(c_blob, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw1(DB_ERROR(lmdb_error("Error finding txpool tx blob: ", result)));
  bd.assign(static_cast<const char *>(value.mv_data), value.mv_size);
  return true;
}

// For callers that expect the transaction to be there: the cases where the other overload returns
// false become an exception here.
blobdata BlockchainLMDB::get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const
{
  blobdata bd;
  if (!get_txpool_tx_blob(txid, bd, tx_category))
    throw1(DB_ERROR("Tx not found in txpool: "));
  return bd;
}

// Calls f for the rows in tx_category until f returns false, which is then also the result. The
// metadata and blob passed to f lie in LMDB's memory, so f has to copy what it wants to keep. The
// blob pointer is never null; without include_blob it points to an empty view.
bool BlockchainLMDB::for_all_txpool_txes(
    std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const std::string_view *)> f,
    bool include_blob, relay_category tx_category) const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_all_txpool_txes");
  mdb_read_scope scope(*this);
  MDB_cursor *c_meta = scope.cursor(mdb_table::txpool_meta);
  MDB_cursor *c_blob = scope.cursor(mdb_table::txpool_blob);
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, value;
    int result = mdb_cursor_get(c_meta, &key, &value, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate txpool tx metadata: ", result)));
    // load_hash is given no length of its own to go by, so the key has to be known to be a full
    // hash first.
    if (key.mv_size != sizeof(crypto::hash))
      throw0(DB_ERROR("Stored txpool key has the wrong size"));
    const crypto::hash txid = load_hash(key, 0);
    const txpool_tx_meta_t &meta = meta_of(value);
    if (!matches_category(meta.get_relay_method(), tx_category))
      continue;
    std::string_view blob;
    if (include_blob)
    {
      // The lookup works on its own copy of the key and on a second cursor, so c_meta keeps its
      // place for the next MDB_NEXT.
      MDB_val blob_key = key;
      MDB_val blob_value;
      result = mdb_cursor_get(c_blob, &blob_key, &blob_value, MDB_SET);
      // Metadata without a blob means that the two tables disagree, so this throws instead of
      // skipping the row.
      if (result == MDB_NOTFOUND)
        throw0(DB_ERROR("Failed to find txpool tx blob to match metadata"));
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to enumerate txpool tx blob: ", result)));
      blob = std::string_view(static_cast<const char *>(blob_value.mv_data), blob_value.mv_size);
    }
    if (!f(txid, meta, &blob))
      return false;
  }
}

namespace
{
// Together with the version byte this makes a nine byte prefix. It starts with a zero byte and has
// no terminator, so it has to be compared by length, not as a C string.
constexpr char twem_alt_magic[8] = {0, 'T', 'W', 'E', 'M', 'A', 'L', 'T'};
constexpr std::uint8_t twem_alt_version = 1;

[[noreturn]] void bad_payload() { throw DB_ERROR("Invalid offline TWEM alternative block payload"); }

// One length-prefixed field of a test payload, taken off the front of `in`.
std::string_view read_twem_test_alt_field(std::string_view &in)
{
  if (in.empty())
    bad_payload();
  const auto *p = reinterpret_cast<const std::uint8_t *>(in.data());
  std::uint64_t length = 0;
  const std::size_t used = hoxa::read_varint(p, in.size(), length);
  // read_varint refuses zero groups and overflow; a length cut off by the
  // end of the data still has its last high bit set.
  if (used == 0 || (p[used - 1] & 0x80) || length == 0 || length > in.size() - used)
    bad_payload();
  // The length is known to fit here. It was compared with in.size() - used, which cannot wrap,
  // rather than added to used, which could overflow. For the bytes 3, a, b, c, 2, d, e the varint
  // takes one byte, the field is "abc" and in is left at 2, d, e. The field is a view into the
  // same memory, not a copy.
  const std::string_view field(in.data() + used, length);
  in.remove_prefix(used + length);
  return field;
}

// The size is tested first so that the comparison and the version byte stay inside the data.
// Anything that fails the test, a different version included, is handled as a plain block blob.
bool is_twem_payload(const char *rest, std::size_t size)
{
  return size >= sizeof(twem_alt_magic) + 1 && std::memcmp(rest, twem_alt_magic, sizeof(twem_alt_magic)) == 0 &&
         static_cast<std::uint8_t>(rest[sizeof(twem_alt_magic)]) == twem_alt_version;
}
}  // namespace

std::uint64_t BlockchainLMDB::get_alt_block_count()
{
  MLOG_TRACE(category, "BlockchainLMDB:: get_alt_block_count");
  mdb_read_scope scope(*this);
  MDB_stat stats;
  const int result = mdb_stat(scope.txn(), m_alt_blocks, &stats);
  if (result == MDB_NOTFOUND)
    return 0;
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to query m_alt_blocks: ", result)));
  return stats.ms_entries;
}

// A record is a fixed size header followed by either a plain block blob or a tagged payload with
// the block and its transactions. Null outputs are skipped. Asking for txs on a plain record
// returns false, though data and blob have been filled by then. Transactions are appended, so the
// caller clears txs beforehand.
bool BlockchainLMDB::get_alt_block_record(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob,
                                          std::vector<std::string> *txs)
{
  MLOG_TRACE(category, "BlockchainLMDB:: get_alt_block_record");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::alt_blocks);
  MDB_val key = hash_val(blkid);
  MDB_val value;
  const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return false;
  if (result)
    throw0(DB_ERROR(lmdb_error("Error attempting to retrieve alternate block " + hex(blkid) + " from the db: ", result)));
  // Also keeps the subtraction for rest_size from wrapping below zero.
  if (value.mv_size < layout::alt_data_size)
    throw0(DB_ERROR("Record size is less than expected"));
  if (data)
    std::memcpy(data, value.mv_data, layout::alt_data_size);
  // A caller that wants only the header is done, and the payload after it is not checked.
  if (!blob && !txs)
    return true;
  const char *rest = static_cast<const char *>(value.mv_data) + layout::alt_data_size;
  const std::size_t rest_size = value.mv_size - layout::alt_data_size;
  if (is_twem_payload(rest, rest_size))
  {
    std::string_view in(rest + sizeof(twem_alt_magic) + 1, rest_size - sizeof(twem_alt_magic) - 1);
    // The block field is read even when blob is null, because that moves in on to the first
    // transaction.
    const std::string_view block_blob = read_twem_test_alt_field(in);
    if (blob)
      blob->assign(block_blob.data(), block_blob.size());
    // Whatever follows the block must split exactly into fields. A malformed tail throws after the
    // earlier transactions were appended, and it goes unnoticed when txs is null.
    if (txs)
      while (!in.empty())
      {
        const std::string_view tx = read_twem_test_alt_field(in);
        txs->emplace_back(tx.data(), tx.size());
      }
    return true;
  }
  if (blob)
    blob->assign(rest, rest_size);
  // A plain record carries no transactions, so a request for them cannot be met.
  return txs == nullptr;
}

bool BlockchainLMDB::get_alt_block(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob)
{
  return get_alt_block_record(blkid, data, blob, nullptr);
}

// False means either no such block or a record in the plain form. True with an empty txs is
// possible, when the payload holds just the block.
bool BlockchainLMDB::get_twem_test_alt_transactions(const crypto::hash &blkid, std::vector<std::string> &txs)
{
  txs.clear();
  return get_alt_block_record(blkid, nullptr, nullptr, &txs);
}

// Reports the alternative blocks in key order and stops with false as soon as f returns false. The
// header is a copy, but the blob is a view that is valid only during the call, and it is empty
// when include_blob is false.
bool BlockchainLMDB::for_all_alt_blocks(
    std::function<bool(const crypto::hash &, const alt_block_data_t &, const std::string_view *)> f,
    bool include_blob) const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_all_alt_blocks");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::alt_blocks);
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate alt blocks: ", result)));
    if (key.mv_size != sizeof(crypto::hash) || value.mv_size < layout::alt_data_size)
      throw0(DB_ERROR("Invalid alt_blocks key or record size"));
    const crypto::hash blkid = load_hash(key, 0);
    alt_block_data_t data;
    std::memcpy(&data, value.mv_data, layout::alt_data_size);
    std::string_view blob;
    if (include_blob)
    {
      const char *rest = static_cast<const char *>(value.mv_data) + layout::alt_data_size;
      const std::size_t rest_size = value.mv_size - layout::alt_data_size;
      blob = std::string_view(rest, rest_size);
      if (is_twem_payload(rest, rest_size))
      {
        std::string_view in(rest + sizeof(twem_alt_magic) + 1, rest_size - sizeof(twem_alt_magic) - 1);
        // Narrows the view to the block field, so f gets the same bytes as get_alt_block would
        // return. The transactions behind it are neither passed on nor checked.
        blob = read_twem_test_alt_field(in);
      }
    }
    if (!f(blkid, data, &blob))
      return false;
  }
}
}  // namespace cryptonote
