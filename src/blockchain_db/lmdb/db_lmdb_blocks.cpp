/*
 * Writes and removes blocks inside the store's current LMDB write transaction. Adding a block with
 * its transactions sets up per-block state on the stack and hands over to the base class, whose
 * block-writing step is the other add_block; that one passes the block to add_block_metadata,
 * which stores the hash-to-height row, blob, information record and emission snapshot. Table
 * access here goes through write_cursor or write_txn, so a writer without an open write
 * transaction throws before touching a table. The small counters and seeds the writers need are
 * read once per block and kept in that per-block state. Corrections of difficulties and pops open
 * and end a block transaction themselves.
 */
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_layout.h"
#include "blockchain_db/log_categories.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex_stream.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The block information record.
struct block_info_record
{
  // The buffer starts zeroed and fields are copied in and out by offset, so neither alignment nor
  // struct padding affects the stored layout.
  unsigned char bytes[layout::block_info::size] = {};
  template <typename T> void set(std::size_t offset, const T &v) { std::memcpy(bytes + offset, &v, sizeof(v)); }
  template <typename T> T get(std::size_t offset) const
  {
    T v;
    std::memcpy(&v, bytes + offset, sizeof(v));
    return v;
  }
  // Splits the difficulty into two 64-bit halves: 2^64 + 5 is stored as low 5 and high 1.
  void set_difficulty(const difficulty_type &d)
  {
    set<std::uint64_t>(layout::block_info::difficulty_low, static_cast<std::uint64_t>(d));
    set<std::uint64_t>(layout::block_info::difficulty_high, static_cast<std::uint64_t>(d >> 64));
  }
};
}  // namespace

// Splits a chain's generated total into its scheduled parts. The genesis amount comes off first,
// and what remains must cover the mined and then the safety amounts scheduled through this height.
twem_policy::counters vorn_block_counters(std::uint64_t height, std::uint64_t generated_coins)
{
  const auto invalid = [&] {
    return twem_policy::storage_error("Invalid VORN emission total at height " + std::to_string(height));
  };
  // Height 0 must match the genesis amount exactly, while later heights need at least that much,
  // which also keeps the subtraction below from wrapping.
  if (height == 0 ? generated_coins != genesis_amount : generated_coins < genesis_amount)
    throw invalid();
  const std::uint64_t mined = generated_coins - genesis_amount;
  twem_policy::counters c;
  // The order of the tests matters: the second subtraction runs only once mined is known to cover
  // original_mined. With 100 mined and 60 scheduled, a safety amount of 40 passes and 41 throws. A
  // surplus is accepted.
  if (!vorn_htp::counters_through(height, c) || mined < c.original_mined || mined - c.original_mined < c.safety_issued)
    throw invalid();
  return c;
}

MDB_txn *BlockchainLMDB::write_txn() const
{
  if (!m_write_txn || !m_write_txn->m_txn)
    throw0(DB_ERROR_TXN_START("Attempted to write without a write transaction"));
  return m_write_txn->m_txn;
}

// Calls write_txn first even when a cursor is cached, so the check for an open transaction is made
// on each call. A cached cursor belongs to the transaction that opened it and must not outlive it.
MDB_cursor *BlockchainLMDB::write_cursor(mdb_table t)
{
  MDB_txn *txn = write_txn();
  // A reference into the cursor set, so that mdb_cursor_open below fills the cached slot itself.
  MDB_cursor *&c = m_write_cursors[t];
  if (!c)
  {
    const int result = mdb_cursor_open(txn, table_handle(t), &c);
    if (result)
      throw0(DB_ERROR(lmdb_error("Failed to open cursor: ", result)));
  }
  return c;
}

void BlockchainLMDB::trace_writer(const char *line) const
{
  // Inside add_block the answer stored in the block state decides; outside it, the log macro makes
  // its own check.
  if (m_block_write && !m_block_write->trace)
    return;
  MLOG_TRACE(lmdb_log, line);
}

// Counts rows as the write transaction sees them, including those it has added but not yet
// committed.
std::uint64_t BlockchainLMDB::write_entries(MDB_dbi table, const char *failure)
{
  MDB_stat stats;
  const int result = mdb_stat(write_txn(), table, &stats);
  if (result)
    throw0(DB_ERROR(lmdb_error(failure, result)));
  return stats.ms_entries;
}

// Within add_block the first answer is kept, so the number remains the new block's own height even
// after its row has gone into m_blocks and raised the count.
std::uint64_t BlockchainLMDB::write_block_count()
{
  if (m_block_write && m_block_write->height_known)
    return m_block_write->height;
  const std::uint64_t h = write_entries(m_blocks, "Failed to query m_blocks: ");
  if (m_block_write)
  {
    m_block_write->height = h;
    m_block_write->height_known = true;
  }
  return h;
}

std::uint64_t BlockchainLMDB::write_height()
{
  return m_replay_height == no_replay ? write_block_count() : m_replay_height;
}

// The seed is read at most once per block inside add_block; outside it, each call reads it again.
std::uint32_t BlockchainLMDB::write_pruning_seed()
{
  if (!m_block_write)
    return get_blockchain_pruning_seed();
  if (!m_block_write->seed_known)
  {
    m_block_write->pruning_seed = get_blockchain_pruning_seed();
    m_block_write->seed_known = true;
  }
  return m_block_write->pruning_seed;
}

// Uses the block state's running id when it is known, else derives it from the output table.
// Nothing is cached here, so code that sets outputs_known must also advance next_output for each
// output stored.
std::uint64_t BlockchainLMDB::next_output_id(MDB_cursor *output_txs)
{
  if (m_block_write && m_block_write->outputs_known)
    return m_block_write->next_output;
  return lmdb_output_count(output_txs);
}

void BlockchainLMDB::add_block(const block &blk, std::size_t block_weight, std::uint64_t long_term_block_weight,
                               const difficulty_type &cumulative_difficulty, const std::uint64_t &coins_generated,
                               std::uint64_t num_rct_outs, const crypto::hash &blk_hash)
{
  trace_writer("BlockchainLMDB::add_block");
  require_open(m_open);
  // Refuses versions above 16 before anything is written by this step. For the rest, the final
  // false below makes add_block_metadata write the emission snapshot too.
  if (blk.major_version > 16)
    throw0(DB_ERROR("TWEM v1.2 active consensus integration is not complete"));
  add_block_metadata(blk, block_weight, long_term_block_weight, cumulative_difficulty, coins_generated, num_rct_outs,
                     blk_hash, false);
}

std::uint64_t BlockchainLMDB::add_block(const std::pair<block, blobdata> &blk, std::size_t block_weight,
                                        std::uint64_t long_term_block_weight,
                                        const difficulty_type &cumulative_difficulty,
                                        const std::uint64_t &coins_generated,
                                        const std::vector<std::pair<transaction, blobdata>> &txs)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::add_block");
  require_open(m_open);
  // The growth check of every 1024th block runs in block_wtxn_start, before
  // the block's write transaction exists: here a resize would be refused.
  block_write_state state;
  state.trace = el::log_site_allowed(el::Level::Trace, lmdb_log);
  m_block_write = &state;
  // Clears the pointer on return and on exception alike; otherwise later writers would follow it
  // into a dead stack frame and use stale counts.
  const auto forget = hoxa::misc_utils::create_scope_leave_handler([this] { m_block_write = nullptr; });
  return BlockchainDB::add_block(blk, block_weight, long_term_block_weight, cumulative_difficulty, coins_generated,
                                 txs) +
         1;
}

// Begins the block transaction outside the try, so a failed start does not run the abort for a
// transaction that was never begun.
void BlockchainLMDB::pop_block(block &blk, std::vector<transaction> &txs)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::pop_block");
  require_open(m_open);
  block_wtxn_start();
  // Resets the caller's object so that the handler's version test reflects the block actually
  // popped, not a value left from earlier use.
  blk.major_version = 0;
  try
  {
    BlockchainDB::pop_block(blk, txs);
    block_wtxn_stop();
  }
  catch (...)
  {
    // A native block popped halfway has its policy rows undone in part:
    // nothing of this batch may be committed any more.
    if (m_batch_in_progress && blk.major_version > 16 && m_write_txn)
      m_write_txn->m_invalidated = true;
    block_wtxn_abort();
    throw;
  }
}

void BlockchainLMDB::fixup()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::fixup");
  BlockchainDB::fixup();
}

// Stores one block's rows in a fixed order: hash-to-height row, parent check, blob, information
// record, then the snapshot unless the caller writes the policy rows. Only a refused parent is
// undone by hand; later failures leave their rows for the end of the write transaction to discard.
void BlockchainLMDB::add_block_metadata(const block &blk, std::uint64_t block_weight,
                                        std::uint64_t long_term_block_weight,
                                        const difficulty_type &cumulative_difficulty, std::uint64_t coins_generated,
                                        std::uint64_t num_rct_outs, const crypto::hash &blk_hash,
                                        bool policy_written_by_caller)
{
  require_open(m_open);
  MDB_txn *txn = write_txn();
  // The number of stored blocks is the new block's height, as heights count from 0: with 100
  // blocks present, this one is 100.
  const std::uint64_t h = write_block_count();
  MDB_cursor *c_blocks = write_cursor(mdb_table::blocks);
  MDB_cursor *c_info = write_cursor(mdb_table::block_info);
  MDB_cursor *c_heights = write_cursor(mdb_table::block_heights);

  // Block heights and block information each keep their records as sorted duplicates under one
  // shared key, so rows are found by the start of the value, not by key.
  MDB_val key = zerokval();
  unsigned char height_record[layout::block_heights::size];
  std::memcpy(height_record + layout::block_heights::hash, blk_hash.data, 32);
  std::memcpy(height_record + layout::block_heights::height, &h, 8);
  MDB_val value{sizeof(height_record), height_record};
  // The put refuses a hash already stored (the duplicate comparator looks at
  // the hash alone): one search serves the check and the write. A refused
  // parent takes the row out again, so that a refusal writes nothing.
  int result = mdb_cursor_put(c_heights, &key, &value, MDB_NODUPDATA);
  if (result == MDB_KEYEXIST)
    throw1(BLOCK_EXISTS("Attempting to add block that's already in the db"));
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add block height by hash to db transaction: ", result)));

  // The top record of block_info names the parent, and carries the RingCT
  // count the next record adds to; any other top takes the lookup by hash,
  // which tells a stale parent from an unknown one.
  bool parent_on_top = false;
  std::uint64_t top_rct = 0;
  if (h > 0)
  {
    key = zerokval();
    MDB_val top;
    // A missing or odd-sized top record raises no error here: parent_on_top stays false and the
    // lookup by hash decides.
    if (mdb_cursor_get(c_info, &key, &top, MDB_LAST) == 0 && top.mv_size == layout::block_info::size)
    {
      const char *record = static_cast<const char *>(top.mv_data);
      std::uint64_t top_height;
      std::memcpy(&top_height, record + layout::block_info::height, 8);
      // For h = 100 the top record must hold height 99 and the hash in prev_id; either one
      // differing sends the block to the slower check.
      parent_on_top = top_height == h - 1 && std::memcmp(record + layout::block_info::hash, blk.prev_id.data, 32) == 0;
      std::memcpy(&top_rct, record + layout::block_info::cumulative_rct_outputs, 8);
    }
  }
  if (h > 0 && !parent_on_top)
  {
    // Finds this block's own row again before deleting, because the parent lookup moves the same
    // cursor.
    const auto take_back = [&] {
      MDB_val k = zerokval();
      MDB_val own{32, const_cast<char *>(blk_hash.data)};
      if (mdb_cursor_get(c_heights, &k, &own, MDB_GET_BOTH) == 0)
        mdb_cursor_del(c_heights, 0);
    };
    // Only the 32-byte hash goes in; a successful search points parent_key at the whole stored
    // record, from which the height is read.
    MDB_val parent_key{32, const_cast<char *>(blk.prev_id.data)};
    key = zerokval();
    result = mdb_cursor_get(c_heights, &key, &parent_key, MDB_GET_BOTH);
    if (result)
    {
      take_back();
      MLOG_TRACE(lmdb_log, "m_height: " << h);
      MLOG_TRACE(lmdb_log, "parent_key: " << hoxa::formatted_hex(blk.prev_id));
      throw0(DB_ERROR(lmdb_error("Failed to get top block hash to check for new block's parent: ", result)));
    }
    if (parent_key.mv_size != layout::block_heights::size)
    {
      take_back();
      throw0(DB_ERROR("Stored block height record has the wrong size"));
    }
    std::uint64_t parent_height;
    std::memcpy(&parent_height, static_cast<const char *>(parent_key.mv_data) + layout::block_heights::height, 8);
    // A known parent that is not the tip is refused: with h = 100, a parent stored at height 97
    // fails here.
    if (parent_height != h - 1)
    {
      take_back();
      throw0(BLOCK_PARENT_DNE("Top block is not new block's parent"));
    }
  }

  const blobdata blob = block_to_blob(blk);
  MDB_val k_height{sizeof(h), const_cast<std::uint64_t *>(&h)};
  MDB_val v_blob{blob.size(), const_cast<char *>(blob.data())};
  // MDB_APPEND skips the search and accepts only a key beyond the last one, so a height out of
  // order fails instead of overwriting a block.
  result = mdb_cursor_put(c_blocks, &k_height, &v_blob, MDB_APPEND);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add block blob to db transaction: ", result)));

  block_info_record bi;
  bi.set<std::uint64_t>(layout::block_info::height, h);
  bi.set<std::uint64_t>(layout::block_info::timestamp, blk.timestamp);
  bi.set<std::uint64_t>(layout::block_info::coins_generated, coins_generated);
  bi.set<std::uint64_t>(layout::block_info::weight, block_weight);
  bi.set_difficulty(cumulative_difficulty);
  std::memcpy(bi.bytes + layout::block_info::hash, blk_hash.data, 32);
  std::uint64_t cumulative_rct = num_rct_outs;
  // From version 4 the count runs on from the parent: 3 new outputs after a parent total of 120
  // store 123. Earlier versions store num_rct_outs alone.
  if (blk.major_version >= 4 && parent_on_top)
  {
    cumulative_rct += top_rct;
  }
  else if (blk.major_version >= 4)
  {
    const std::uint64_t parent = h - 1;
    key = zerokval();
    // Searches by the 8-byte height alone; on success previous points at the full record.
    MDB_val previous{sizeof(parent), const_cast<std::uint64_t *>(&parent)};
    result = mdb_cursor_get(c_info, &key, &previous, MDB_GET_BOTH);
    if (result)
      throw1(BLOCK_DNE(lmdb_error("Failed to get block info: ", result)));
    if (previous.mv_size != layout::block_info::size)
      throw0(DB_ERROR("Stored block information has the wrong size"));
    std::uint64_t previous_rct;
    std::memcpy(&previous_rct, static_cast<const char *>(previous.mv_data) + layout::block_info::cumulative_rct_outputs, 8);
    cumulative_rct += previous_rct;
  }
  bi.set<std::uint64_t>(layout::block_info::cumulative_rct_outputs, cumulative_rct);
  bi.set<std::uint64_t>(layout::block_info::long_term_weight, long_term_block_weight);
  key = zerokval();
  MDB_val v_info{sizeof(bi.bytes), bi.bytes};
  // MDB_APPENDDUP requires this record to sort after the existing ones, which holds as long as
  // heights grow by one per block.
  result = mdb_cursor_put(c_info, &key, &v_info, MDB_APPENDDUP);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to add block info to db transaction: ", result)));

  if (!policy_written_by_caller)
  {
    try
    {
      twem_policy::counters counters;
      if (m_mainnet_policy)
      {
        counters = vorn_block_counters(h, coins_generated);
      }
      else
      {
        // Off the main network's policy, everything above the genesis amount goes into the first
        // counter and the other three stay zero, up to the schedule's supply.
        const std::uint64_t mined = coins_generated - genesis_amount;
        if (mined > mined_schedule_supply)
          throw twem_policy::storage_error("Invalid legacy emission total");
        counters = {mined, 0, 0, 0};
      }
      if (!m_twem_policy.tables_open)
        throw twem_policy::storage_error("TWEM policy tables are not open");
      twem_policy::snapshot snap;
      std::memcpy(snap.block_hash.data(), blk_hash.data, 32);
      std::memcpy(snap.parent_hash.data(), blk.prev_id.data, 32);
      snap.counters = counters;
      const auto encoded = twem_policy::encode(snap);
      const auto snap_key = twem_policy::height_key(h);
      MDB_val sk{snap_key.size(), const_cast<std::uint8_t *>(snap_key.data())};
      MDB_val sv{encoded.size(), const_cast<std::uint8_t *>(encoded.data())};
      // Heights are big-endian keys, so a new tip appends; a key at or below
      // the last one takes the ordinary put.
      int put = mdb_put(txn, m_twem_policy.states, &sk, &sv, MDB_APPEND);
      if (put == MDB_KEYEXIST)
        put = mdb_put(txn, m_twem_policy.states, &sk, &sv, 0);
      twem_policy::db_check(put, "Write TWEM emission snapshot");
    }
    catch (const twem_policy::storage_error &e)
    {
      // Policy errors are rethrown as DB_ERROR, so callers of the block writer meet the store's
      // own exception type.
      throw0(DB_ERROR(e.what()));
    }
  }
  // Updated only after the rows above are in, so a block that throws earlier leaves both totals
  // unchanged.
  m_recent_weight_sum += block_weight;
  ++m_recent_block_count;
}

// Keeps the largest size seen. With 300000 stored, a call with 250000 writes 300000 back; with no
// row yet, the given size is compared with 0 and stored.
void BlockchainLMDB::add_max_block_size(std::uint64_t sz)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::add_max_block_size");
  require_open(m_open);
  MDB_cursor *c = write_cursor(mdb_table::properties);
  // The key length counts the closing zero byte, 15 bytes in all, and must be the same for the
  // read and the write.
  MDB_val k{sizeof("max_block_size"), const_cast<char *>("max_block_size")};
  MDB_val v;
  std::uint64_t max_block_size = 0;
  int result = mdb_cursor_get(c, &k, &v, MDB_SET);
  if (result == 0)
  {
    if (v.mv_size != sizeof(max_block_size))
      throw0(DB_ERROR("Failed to retrieve or create max block size: unexpected value size"));
    // Copied out because the value points into the database's own pages, which are not to be
    // relied on once the put runs.
    std::memcpy(&max_block_size, v.mv_data, sizeof(max_block_size));
  }
  else if (result != MDB_NOTFOUND)
  {
    throw0(DB_ERROR(lmdb_error("Failed to retrieve max block size: ", result)));
  }
  if (sz > max_block_size)
    max_block_size = sz;
  v = MDB_val{sizeof(max_block_size), &max_block_size};
  k = MDB_val{sizeof("max_block_size"), const_cast<char *>("max_block_size")};
  if ((result = mdb_cursor_put(c, &k, &v, 0)))
    throw0(DB_ERROR(lmdb_error("Failed to set max_block_size: ", result)));
}

// Replaces the difficulty in each record from start_height to the tip, leaving the other fields as
// they were.
void BlockchainLMDB::correct_block_cumulative_difficulties(const std::uint64_t &start_height,
                                                           const std::vector<difficulty_type> &new_cumulative_difficulties)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::correct_block_cumulative_difficulties");
  require_open(m_open);
  block_wtxn_start();
  try
  {
    MDB_cursor *c = write_cursor(mdb_table::block_info);
    const std::uint64_t h = height();
    // The list must reach exactly to the tip: at height 100, a start of 97 needs 3 values, for
    // blocks 97, 98 and 99.
    if (start_height + new_cumulative_difficulties.size() != h)
      throw0(DB_ERROR("Incorrect new_cumulative_difficulties size"));
    for (std::uint64_t height = start_height; height < h; ++height)
    {
      MDB_val key = zerokval();
      MDB_val v{sizeof(height), &height};
      int result = mdb_cursor_get(c, &key, &v, MDB_GET_BOTH);
      if (result)
        throw1(BLOCK_DNE(lmdb_error("Failed to get block info: ", result)));
      if (v.mv_size != layout::block_info::size)
        throw0(DB_ERROR("Stored block information has the wrong size"));
      block_info_record bi;
      // Works on a copy, since the memory LMDB returns must not be changed in place.
      std::memcpy(bi.bytes, v.mv_data, sizeof(bi.bytes));
      bi.set_difficulty(new_cumulative_difficulties[height - start_height]);
      MDB_val nv{sizeof(bi.bytes), bi.bytes};
      // Overwrites the row the search above landed on. The height is unchanged, so the record
      // keeps its place in the sort order, as MDB_CURRENT needs.
      if ((result = mdb_cursor_put(c, &key, &nv, MDB_CURRENT)))
        throw0(DB_ERROR(lmdb_error("Failed to overwrite block info to db transaction: ", result)));
    }
  }
  catch (...)
  {
    block_wtxn_abort();
    throw;
  }
  block_wtxn_stop();
}
}  // namespace cryptonote
