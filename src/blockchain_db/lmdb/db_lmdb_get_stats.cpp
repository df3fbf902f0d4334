// Output statistics: the histogram per amount, the cumulative distribution of
// one amount over heights, and the walk over every output.
#include "blockchain_db/lmdb/db_lmdb_get.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
using config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;

// Plain rows are 64 bytes and RingCT rows 96, and both keep the height at byte 56. Checking the
// size first keeps the 8-byte load inside the row.
std::uint64_t record_height(const MDB_val &v)
{
  if (v.mv_size != layout::output_amounts::plain_size && v.mv_size != layout::output_amounts::rct_size)
    throw0(DB_ERROR("Stored output amount record has the wrong size"));
  return load_u64(v, layout::output_amounts::height);
}
}  // namespace

// Maps each amount to (total, unlocked, recent) output counts; an empty `amounts` asks for every
// stored amount. The last two counts stay 0 unless `unlocked` or a nonzero cutoff asks for the
// slower second pass.
std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>
BlockchainLMDB::get_output_histogram(const std::vector<std::uint64_t> &amounts, bool unlocked,
                                     std::uint64_t recent_cutoff, std::uint64_t min_count) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_histogram");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> histogram;

  // Counts the duplicates under the key the cursor stands on, so it may only run right after a
  // successful positioning.
  const auto count_here = [&] {
    std::size_t count = 0;
    const int result = mdb_cursor_count(c, &count);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to enumerate outputs: ", result)));
    return static_cast<std::uint64_t>(count);
  };
  if (amounts.empty())
  {
    // MDB_NEXT_NODUP jumps to the next amount's first row, so an amount is counted once however
    // many outputs it has.
    for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT_NODUP)
    {
      MDB_val key, value;
      const int result = mdb_cursor_get(c, &key, &value, op);
      if (result == MDB_NOTFOUND)
        break;
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to enumerate outputs: ", result)));
      const std::uint64_t count = count_here();
      if (count >= min_count)
        histogram[load_u64(key, 0)] = std::make_tuple(count, 0, 0);
    }
  }
  else
  {
    for (const std::uint64_t amount : amounts)
    {
      MDB_val key = u64_val(amount);
      MDB_val value;
      const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
      if (result == MDB_NOTFOUND)
      {
        // An amount without outputs has a count of 0, which passes the minimum only when that is 0
        // too.
        if (min_count == 0)
          histogram[amount] = std::make_tuple(0, 0, 0);
        continue;
      }
      if (result)
        throw0(DB_ERROR(lmdb_error("Failed to enumerate outputs: ", result)));
      const std::uint64_t count = count_here();
      if (count >= min_count)
        histogram[amount] = std::make_tuple(count, 0, 0);
    }
  }

  if (unlocked || recent_cutoff > 0)
  {
    const std::uint64_t blockchain_height = height();
    for (auto &entry : histogram)
    {
      const std::uint64_t amount = entry.first;
      const std::uint64_t total = std::get<0>(entry.second);
      std::uint64_t unlocked_count = 0;
      // Walks down from the newest index to the first output old enough, and takes all below it as
      // unlocked too. With 5 outputs of which 4 and 3 are too young, index 2 stops the walk and
      // the count is 3. The test comes before the decrement, so a total of 0 skips the loop.
      for (std::uint64_t i = total; i-- > 0;)
      {
        const tx_out_index place = get_output_tx_and_index(amount, i);
        if (get_tx_block_height(place.tx_hash) + CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE <= blockchain_height)
        {
          unlocked_count = i + 1;
          break;
        }
      }
      std::get<1>(entry.second) = unlocked_count;
      if (recent_cutoff > 0)
      {
        std::uint64_t recent = 0;
        // Recent outputs are sought only among the unlocked ones, from the newest down to the
        // first block older than the cutoff.
        for (std::uint64_t j = unlocked_count; j-- > 0;)
        {
          const tx_out_index place = get_output_tx_and_index(amount, j);
          if (get_block_timestamp(get_tx_block_height(place.tx_hash)) < recent_cutoff)
            break;
          ++recent;
        }
        std::get<2>(entry.second) = recent;
      }
    }
  }
  return histogram;
}

// Fills the list with running totals, one per height from from_height up. With from_height 10, a
// chain height of 13 and outputs at 8, 10, 10 and 12, the counts 2, 0, 1 and a base of 1 become 3,
// 3, 4.
bool BlockchainLMDB::get_output_distribution(std::uint64_t amount, std::uint64_t from_height,
                                             std::uint64_t to_height, std::vector<std::uint64_t> &distribution,
                                             std::uint64_t &base) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_output_distribution");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  distribution.clear();
  const std::uint64_t db_height = height();
  // Besides refusing the request, this keeps the subtraction below from wrapping and ensures that
  // distribution[0] exists.
  if (from_height >= db_height)
    return false;
  distribution.resize(db_height - from_height, 0);
  base = 0;
  MDB_val key = u64_val(amount);
  for (MDB_cursor_op op = MDB_SET;; op = MDB_NEXT_DUP)
  {
    MDB_val value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      break;
    if (result)
      throw0(DB_ERROR("Failed to enumerate outputs"));
    const std::uint64_t h = record_height(value);
    // An output above the chain comes only from damage; counting it would
    // write past the list.
    if (h >= db_height)
      throw0(DB_ERROR("Failed to enumerate outputs"));
    if (h < from_height)
      ++base;
    else
      ++distribution[h - from_height];
    // Zero means no upper stop. Otherwise the walk ends once it has counted one output above
    // to_height, and the list still reaches up to the chain height.
    if (to_height > 0 && h > to_height)
      break;
  }
  distribution[0] += base;
  for (std::size_t n = 1; n < distribution.size(); ++n)
    distribution[n] += distribution[n - 1];
  // The outputs below from_height are already in the first entry, so the caller gets 0 here and
  // must not add them again.
  base = 0;
  return true;
}

// Visits outputs by amount, then by amount index. A callback returning false ends the walk and
// makes the result false; an empty table gives true.
bool BlockchainLMDB::for_all_outputs(
    std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height, std::size_t tx_idx)> f)
    const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_all_outputs");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  for (MDB_cursor_op op = MDB_FIRST;; op = MDB_NEXT)
  {
    MDB_val key, value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR("Failed to enumerate outputs"));
    const std::uint64_t amount = load_u64(key, 0);
    const std::uint64_t h = record_height(value);
    // The row holds no transaction hash, so the global output id leads to it with a second lookup
    // per output.
    const tx_out_index place = get_output_tx_and_index_from_global(load_u64(value, layout::output_amounts::output_id));
    if (!f(amount, place.tx_hash, h, place.index))
      return false;
  }
}
}  // namespace cryptonote
