// Outputs by amount and amount index, one at a time or in bulk, and the
// transaction place of an output by amount index or global id.
#include <chrono>

#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "ringct/rctOps.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
// Rows of amount 0 have their own size because they also store a commitment. This check has to
// come before output_from_record or a commitment copy, as neither looks at the length.
void require_amount_record(const MDB_val &v, std::uint64_t amount)
{
  require_size(v, amount == 0 ? layout::output_amounts::rct_size : layout::output_amounts::plain_size, "output amount record");
}

// Fills in all but the commitment, which the callers set because its source depends on the amount.
output_data_t output_from_record(const MDB_val &v)
{
  output_data_t out;
  const char *p = static_cast<const char *>(v.mv_data);
  std::memcpy(&out.pubkey, p + layout::output_amounts::pubkey, sizeof(out.pubkey));
  std::memcpy(&out.unlock_time, p + layout::output_amounts::unlock_time, sizeof(out.unlock_time));
  std::memcpy(&out.height, p + layout::output_amounts::height, sizeof(out.height));
  return out;
}

// A steady clock has no fixed relation to the time of day, so only the difference of two readings
// means anything. It does not jump when the system time is changed.
std::uint64_t now_ms()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// Outputs of one amount are duplicates under that amount's key, so their number is the duplicate
// count at the key: three stored rows give 3, an amount without a key gives 0.
std::uint64_t BlockchainLMDB::get_num_outputs(const std::uint64_t &amount) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_num_outputs");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  MDB_val key = u64_val(amount);
  MDB_val value;
  // mdb_cursor_count works on the key the cursor stands at, so this seek has to succeed first.
  int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    return 0;
  if (result)
    throw0(DB_ERROR("DB error attempting to get number of outputs of an amount"));
  std::size_t count = 0;
  if ((result = mdb_cursor_count(c, &count)))
    throw0(DB_ERROR("DB error attempting to get number of outputs of an amount"));
  return count;
}

// Throws OUTPUT_DNE when the pair of amount and index is not stored. For a nonzero amount with
// include_commitment false the commitment is not set here, so the caller must not rely on it.
output_data_t BlockchainLMDB::get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                                             bool include_commitment) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_key");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  MDB_val key = u64_val(amount);
  MDB_val value = u64_val(index);
  // The probe holds only the amount index, and the match is made among the duplicates of this
  // amount. After a hit value points at the whole stored row instead of the local index.
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw1(OUTPUT_DNE("Attempting to get output pubkey by index, but key does not exist: amount " +
                      std::to_string(amount) + ", index " + std::to_string(index)));
  if (result)
    throw0(DB_ERROR("Error attempting to retrieve an output pubkey from the db"));
  require_amount_record(value, amount);
  output_data_t out = output_from_record(value);
  // The stored commitment of an amount 0 output is copied even when include_commitment is false.
  // For other amounts none is stored, and it is computed from the amount on request.
  if (amount == 0)
    std::memcpy(out.commitment.bytes, static_cast<const char *>(value.mv_data) + layout::output_amounts::commitment, 32);
  else if (include_commitment)
    out.commitment = rct::zeroCommit(amount);
  return out;
}

// A single amount applies to all offsets, otherwise the two lists are paired by position. Amounts
// {0} with offsets {5, 9} reads (0, 5) and (0, 9); amounts {10, 20} reads (10, 5) and (20, 9).
// Results keep the order of the offsets. Unlike the single lookup, this one sets the commitment in
// each result.
void BlockchainLMDB::get_output_key(const hoxa::span<const std::uint64_t> &amounts,
                                    const std::vector<std::uint64_t> &offsets, std::vector<output_data_t> &outputs,
                                    bool allow_partial) const
{
  // Checked before outputs is cleared, so a size mismatch leaves the caller's vector as it was.
  // Two empty lists pass and give an empty result.
  if (amounts.size() != 1 && amounts.size() != offsets.size())
    throw0(DB_ERROR("Invalid sizes of amounts and offsets"));
  MLOG_TRACE(category, "BlockchainLMDB::get_output_key");
  const std::uint64_t start = now_ms();
  require_open(is_open());
  outputs.clear();
  outputs.reserve(offsets.size());
  {
    mdb_read_scope scope(*this);
    MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
    for (std::size_t i = 0; i < offsets.size(); ++i)
    {
      const std::uint64_t amount = amounts.size() == 1 ? amounts[0] : amounts[i];
      MDB_val key = u64_val(amount);
      MDB_val value = u64_val(offsets[i]);
      const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
      if (result == MDB_NOTFOUND)
      {
        // A partial result is the run before the first missing output, not all that could be
        // found. If the third of four offsets is missing, two outputs come back even when the
        // fourth exists, so the caller has to compare sizes to notice.
        if (allow_partial)
        {
          MLOG_DEBUG(category, "Partial result: " << outputs.size() << "/" << offsets.size());
          break;
        }
        throw1(OUTPUT_DNE("Attempting to get output pubkey by global index (amount " + std::to_string(amount) +
                          ", index " + std::to_string(offsets[i]) + ", count " +
                          std::to_string(get_num_outputs(amount)) +
                          "), but key does not exist (current height " + std::to_string(height()) + ")"));
      }
      if (result)
        throw0(DB_ERROR(lmdb_error("Error attempting to retrieve an output pubkey from the db", result)));
      require_amount_record(value, amount);
      output_data_t out = output_from_record(value);
      if (amount == 0)
        std::memcpy(out.commitment.bytes, static_cast<const char *>(value.mv_data) + layout::output_amounts::commitment, 32);
      else
        out.commitment = rct::zeroCommit(amount);
      outputs.push_back(out);
    }
    MLOG_TRACE(category, "db3: " << (now_ms() - start));
  }
}

// Global ids are matched as the leading part of duplicate rows under one shared key. The row found
// gives the transaction hash and the output's position within that transaction.
tx_out_index BlockchainLMDB::get_output_tx_and_index_from_global(const std::uint64_t &index) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_tx_and_index_from_global");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_txs);
  MDB_val key = zerokval();
  MDB_val value = u64_val(index);
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw1(OUTPUT_DNE("output with given index not in db"));
  if (result)
    throw0(DB_ERROR("DB error attempting to fetch output tx hash"));
  require_size(value, layout::output_txs::size, "output record");
  return tx_out_index{load_hash(value, layout::output_txs::tx_hash), load_u64(value, layout::output_txs::local_index)};
}

// Results line up with global_indices, repeated ids included. A missing id throws, and the vector
// then still holds the entries found before it.
void BlockchainLMDB::get_output_tx_and_index_from_global(const std::vector<std::uint64_t> &global_indices,
                                                         std::vector<tx_out_index> &tx_out_indices) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_tx_and_index_from_global");
  require_open(is_open());
  tx_out_indices.clear();
  tx_out_indices.reserve(global_indices.size());
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_txs);
  for (const std::uint64_t &index : global_indices)
  {
    MDB_val key = zerokval();
    MDB_val value = u64_val(index);
    const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
    if (result == MDB_NOTFOUND)
      throw1(OUTPUT_DNE("output with given index not in db"));
    if (result)
      throw0(DB_ERROR("DB error attempting to fetch output tx hash"));
    require_size(value, layout::output_txs::size, "output record");
    tx_out_indices.push_back(tx_out_index{load_hash(value, layout::output_txs::tx_hash), load_u64(value, layout::output_txs::local_index)});
  }
}

// Resolves in two steps: amount and amount index lead to a global output id in output_amounts,
// then the ids lead to transaction places in output_txs. All ids are gathered before the second
// step starts, so a missing offset throws while indices is still empty.
void BlockchainLMDB::get_output_tx_and_index(const std::uint64_t &amount, const std::vector<std::uint64_t> &offsets,
                                             std::vector<tx_out_index> &indices) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_tx_and_index");
  require_open(is_open());
  indices.clear();
  std::vector<std::uint64_t> ids;
  ids.reserve(offsets.size());
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  for (const std::uint64_t &offset : offsets)
  {
    MDB_val key = u64_val(amount);
    MDB_val value = u64_val(offset);
    const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
    if (result == MDB_NOTFOUND)
      throw1(OUTPUT_DNE("Attempting to get output by index, but key does not exist"));
    if (result)
      throw0(DB_ERROR(lmdb_error("Error attempting to retrieve an output from the db", result)));
    require_amount_record(value, amount);
    // The id is copied as a number, so the second lookup does not depend on where this cursor
    // moves next.
    ids.push_back(load_u64(value, layout::output_amounts::output_id));
  }
  const std::uint64_t start = now_ms();
  // With no offsets there is nothing to resolve, and indices was already cleared above.
  if (!ids.empty())
    get_output_tx_and_index_from_global(ids, indices);
  MLOG_TRACE(category, "db3: " << (now_ms() - start));
}

tx_out_index BlockchainLMDB::get_output_tx_and_index(const std::uint64_t &amount, const std::uint64_t &index) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_tx_and_index");
  std::vector<tx_out_index> indices;
  get_output_tx_and_index(amount, std::vector<std::uint64_t>{index}, indices);
  // A missing output already throws inside the bulk call; this check keeps indices[0] from being
  // read on an empty vector.
  if (indices.empty())
    throw1(OUTPUT_DNE("Attempting to get an output index by amount and amount index, but amount not found"));
  return indices[0];
}
}  // namespace cryptonote
