// The conversions of the older schemas, versions 0, 1 and 3, and the in-place
// table rename every conversion that builds a table anew ends with.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_migrate.h"
#include "blockchain_db/log_categories.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
namespace
{
// Integer keys with sorted, fixed-size duplicates. migrate_0_1 both creates tables with these
// flags and tests for all three to recognise a block_heights table already converted.
constexpr int dup_flags = MDB_INTEGERKEY | MDB_DUPSORT | MDB_DUPFIXED;
constexpr std::uint64_t window_size = 100000;
constexpr std::uint64_t weight_floor = 300000;
using migration::begin;
using migration::check;

std::string text(const std::string &a, const std::string &b) { return a + b; }

// Appends when the old table yields the records in the new table's order;
// the older tables were sorted by the bytes of their keys, which for
// little-endian heights and for hashes is not that order, so a record that
// does not follow the last one is inserted instead.
int put_in_order(MDB_cursor *c, MDB_val *k, MDB_val *v, unsigned int append)
{
  const MDB_val key = *k, value = *v;
  // LMDB answers an append that does not sort after the last entry with MDB_KEYEXIST; anything
  // else, success included, is the final result.
  const int result = mdb_cursor_put(c, k, v, append);
  if (result != MDB_KEYEXIST)
    return result;
  *k = key;
  *v = value;
  // Without an append flag LMDB searches for the sorted position. For example, height 256 is
  // stored as bytes 00 01 and precedes height 1, bytes 01 00, in a byte-sorted table, so 1 arrives
  // late and lands here.
  return mdb_cursor_put(c, k, v, 0);
}

// The copying loop of a conversion: `open` opens the loop's cursors (again
// after each commit) and answers the number of records already converted;
// `move` converts and deletes one record and answers false when none is left.
// The transaction stays open after the last record.
void copy_records(migration::txn &t, MDB_env *env, std::uint64_t total, std::uint64_t chunk,
                  const std::function<std::uint64_t()> &open, const std::function<bool()> &move)
{
  std::uint64_t i = 0;
  while (true)
  {
    if (i % chunk == 0)
    {
      if (i)
      {
        migration::progress(i, total);
        t.safe.commit();
        begin(t.safe, env);
      }
      const std::uint64_t done = open();
      // Only the first pass takes over the count from open(): with chunk 2000 and 4000 records
      // already converted, i becomes 4000 and the next commit follows at 6000.
      if (!i)
        i = done;
    }
    if (!move())
      return;
    ++i;
  }
}

// In a table with duplicates LMDB counts each data item, so three blocks stored under the one zero
// key give 3. The converters rely on this to learn how far an earlier run came.
std::uint64_t entries(MDB_txn *txn, MDB_dbi dbi, const char *what)
{
  MDB_stat st;
  check(mdb_stat(txn, dbi, &st), what);
  return st.ms_entries;
}

// Opens a write transaction of its own, so the caller must not hold one: LMDB allows a single
// writer and the call would wait for itself. The destructor of t aborts it, which leaves the
// database as it was.
bool table_exists(MDB_env *env, const char *name)
{
  migration::txn t;
  begin(t.safe, env);
  MDB_dbi dbi;
  const int result = mdb_dbi_open(t.safe, name, 0, &dbi);
  if (result && result != MDB_NOTFOUND)
    throw0(DB_ERROR(lmdb_error(text("Failed to open db handle for ", name) + ": ", result)));
  return result == 0;
}
}  // namespace

// Renames a table by raising the last byte of its name in LMDB's main database, so no record is
// copied: block_infn becomes block_info and hf_versionr becomes hf_versions. The table that held
// the final name must be dropped before, or two entries would share one name. On return handle
// refers to the table under its final name.
void BlockchainLMDB::rename_table(MDB_txn *txn, const std::string &temp, MDB_dbi &handle, int flags,
                                  MDB_cmp_func *dupsort, const std::string &open_text)
{
  // Creating and dropping the neighbouring name makes this transaction write
  // the main database's page that holds the temporary name.
  std::string scratch = temp;
  // Lowering the last letter gives a name that sorts just before: block_infm for block_infn,
  // hf_versionq for hf_versionr, so its entry lands beside the temporary one.
  --scratch.back();
  MDB_dbi dbi;
  check(mdb_dbi_open(txn, scratch.c_str(), MDB_CREATE, &dbi), text("Failed to create ", scratch + ": ").c_str());
  check(mdb_drop(txn, dbi, 1), text("Failed to delete ", scratch + ": ").c_str());
  MDB_cursor *c_main;
  check(mdb_cursor_open(txn, 1, &c_main), text("Failed to open a cursor for ", temp + ": ").c_str());
  MDB_val name{temp.size(), const_cast<char *>(temp.data())}, ignored;
  // Handle 1 is LMDB's main database, whose keys are the table names. MDB_SET_KEY, unlike MDB_SET,
  // makes name point at the key stored in the page, which is what the write below needs.
  const int result = mdb_cursor_get(c_main, &name, &ignored, MDB_SET_KEY);
  mdb_cursor_close(c_main);
  check(result, text("Failed to get DB record for ", temp + ": ").c_str());
  if (name.mv_size != temp.size())
    throw0(DB_ERROR("Failed to get DB record for " + temp));
  // Changes the mapped page itself. The length stays the same, and the entry keeps its sorted
  // place as long as no other name lies between the two.
  ++static_cast<char *>(name.mv_data)[name.mv_size - 1];
  std::string final_name = temp;
  ++final_name.back();
  // LMDB keeps the name with the handle, here still the temporary one, so the handle is closed and
  // the table opened again by its final name.
  mdb_dbi_close(m_environment, handle);
  lmdb_db_open(txn, final_name.c_str(), flags, handle, open_text);
  // A comparison function is not stored in the database and has to be set again on the new handle.
  if (dupsort)
    mdb_set_dupsort(txn, handle, dupsort);
}

// Converts in separate steps: block_heights, block_info, hf_versions, the output and key image
// indices, then the transactions. Each step looks at its tables to see whether an earlier run
// finished it, and t is committed or aborted between steps because LMDB has one writer at a time.
// The indices must be renewed before the transactions are stored again.
void BlockchainLMDB::migrate_0_1()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::migrate_0_1");
  MLOG_COLOR(::el::Level::Info, "global", ::el::Color::Yellow,
             "Migrating blockchain from DB version 0 to 1 - this may take a while:");
  MLOG_INFO(lmdb_log, "updating blocks, hf_versions, outputs, txs, and spent_keys tables...");

  migration::txn t;
  begin(t.safe, m_environment);
  const std::uint64_t total = entries(t.safe, m_blocks, "Failed to query m_blocks: ");
  MLOG_INFO(lmdb_log, "Total number of blocks: " << total);
  MLOG_INFO(lmdb_log, "block migration will update block_heights, block_info, and hf_versions...");

  // Block heights: hash keys become duplicates of the zero key.
  MLOG_INFO(lmdb_log, "migrating block_heights:");
  unsigned int flags;
  check(mdb_dbi_flags(t.safe, m_block_heights, &flags), "Failed to retrieve block_heights flags: ");
  if ((flags & dup_flags) == dup_flags)
  {
    t.safe.abort();
    MLOG_INFO(lmdb_log, "  block_heights already migrated");
  }
  else
  {
    const MDB_dbi old = m_block_heights;
    lmdb_db_open(t.safe, "block_heightr", MDB_CREATE | dup_flags, m_block_heights,
                 "Failed to open db handle for block_heightr");
    mdb_set_dupsort(t.safe, m_block_heights, compare_hash32);
    MDB_cursor *c_new, *c_old;
    copy_records(
        t, m_environment, total, 2000,
        [&] {
          check(mdb_cursor_open(t.safe, m_block_heights, &c_new), "Failed to open a cursor for block_heightr: ");
          check(mdb_cursor_open(t.safe, old, &c_old), "Failed to open a cursor for block_heights: ");
          return entries(t.safe, m_block_heights, "Failed to query block_heights table: ");
        },
        [&] {
          MDB_val k, v;
          // Converted rows are deleted, so MDB_NEXT on a fresh cursor begins with the first row
          // not yet copied, in this run or an earlier one.
          const int result = mdb_cursor_get(c_old, &k, &v, MDB_NEXT);
          if (result == MDB_NOTFOUND)
            return false;
          check(result, "Failed to get a record from block_heights: ");
          if (k.mv_size != 32 || v.mv_size < 8)
            throw0(DB_ERROR("Wrong size of a block_heights record"));
          unsigned char record[layout::block_heights::size];
          std::memcpy(record + layout::block_heights::hash, k.mv_data, 32);
          std::memcpy(record + layout::block_heights::height, v.mv_data, 8);
          MDB_val zk = zerokval(), nv{sizeof(record), record};
          check(put_in_order(c_new, &zk, &nv, MDB_APPENDDUP), "Failed to put a record into block_heightr: ");
          check(mdb_cursor_del(c_old, 0), "Failed to delete a record from block_heights: ");
          return true;
        });
    // A crash between the two commits leaves a complete block_heightr and an empty block_heights;
    // the next run then copies nothing and goes on with the drop.
    t.safe.commit();
    begin(t.safe, m_environment);
    check(mdb_drop(t.safe, old, 1), "Failed to delete old block_heights table: ");
    rename_table(t.safe, "block_heightr", m_block_heights, dup_flags, compare_hash32,
                 "Failed to open db handle for block_heights");
    t.safe.commit();
  }

  // Block info: five tables by height merged into one record per block.
  MLOG_INFO(lmdb_log, "migrating block info:");
  begin(t.safe, m_environment);
  MDB_dbi coins;
  // block_coins drives the merge, and its absence marks this step as finished.
  const int probe = mdb_dbi_open(t.safe, "block_coins", 0, &coins);
  if (probe == MDB_NOTFOUND)
  {
    t.safe.abort();
    MLOG_INFO(lmdb_log, "  block_info already migrated");
  }
  else
  {
    // Any other failure of the probe is not taken for a finished step.
    check(probe, "Failed to open db handle for block_coins: ");
    MDB_dbi diffs, hashes, sizes, timestamps;
    lmdb_db_open(t.safe, "block_diffs", 0, diffs, "Failed to open db handle for block_diffs");
    lmdb_db_open(t.safe, "block_hashes", 0, hashes, "Failed to open db handle for block_hashes");
    lmdb_db_open(t.safe, "block_sizes", 0, sizes, "Failed to open db handle for block_sizes");
    lmdb_db_open(t.safe, "block_timestamps", 0, timestamps, "Failed to open db handle for block_timestamps");
    MDB_cursor *c_info, *c_coins, *c_diffs, *c_hashes, *c_sizes, *c_timestamps;
    copy_records(
        t, m_environment, total, 2000,
        [&] {
          check(mdb_cursor_open(t.safe, m_block_info, &c_info), "Failed to open a cursor for block_info: ");
          check(mdb_cursor_open(t.safe, coins, &c_coins), "Failed to open a cursor for block_coins: ");
          check(mdb_cursor_open(t.safe, diffs, &c_diffs), "Failed to open a cursor for block_diffs: ");
          check(mdb_cursor_open(t.safe, hashes, &c_hashes), "Failed to open a cursor for block_hashes: ");
          check(mdb_cursor_open(t.safe, sizes, &c_sizes), "Failed to open a cursor for block_sizes: ");
          check(mdb_cursor_open(t.safe, timestamps, &c_timestamps), "Failed to open a cursor for block_timestamps: ");
          return entries(t.safe, m_block_info, "Failed to query block_info table: ");
        },
        [&] {
          MDB_val k, v;
          int result = mdb_cursor_get(c_coins, &k, &v, MDB_NEXT);
          if (result == MDB_NOTFOUND)
            return false;
          check(result, "Failed to get a record from block_coins: ");
          unsigned char record[layout::block_info_v1::size] = {};
          if (k.mv_size != 8 || v.mv_size != 8)
            throw0(DB_ERROR("Wrong size of a block_coins record"));
          std::memcpy(record + layout::block_info_v1::height, k.mv_data, 8);
          std::memcpy(record + layout::block_info_v1::coins_generated, v.mv_data, 8);
          // Advances one of the other four cursors by one row. The merge relies on the five tables
          // holding a row per block in the same order; they also lose their rows together, so
          // equal steps stay on one block. A table that runs out early throws here, as
          // MDB_NOTFOUND goes through check(). Size 0 skips the size test.
          const auto next = [](MDB_cursor *c, const char *table, std::size_t size) {
            MDB_val key, value;
            check(mdb_cursor_get(c, &key, &value, MDB_NEXT), text("Failed to get a record from ", table).append(": ").c_str());
            if (size && value.mv_size != size)
              throw0(DB_ERROR(text("Wrong size of a record of ", table)));
            return value;
          };
          v = next(c_diffs, "block_diffs", 8);
          std::memcpy(record + layout::block_info_v1::difficulty, v.mv_data, 8);
          v = next(c_hashes, "block_hashes", 32);
          std::memcpy(record + layout::block_info_v1::hash, v.mv_data, 32);
          // Rows of block_sizes are 4 or 8 bytes wide, so the width is settled here; the narrow
          // ones are widened to 64 bits through a uint32_t.
          v = next(c_sizes, "block_sizes", 0);
          std::uint64_t weight;
          if (v.mv_size == 4)
          {
            std::uint32_t narrow;
            std::memcpy(&narrow, v.mv_data, 4);
            weight = narrow;
          }
          else if (v.mv_size == 8)
            std::memcpy(&weight, v.mv_data, 8);
          else
            throw0(DB_ERROR("Wrong size of a record of block_sizes"));
          std::memcpy(record + layout::block_info_v1::weight, &weight, 8);
          v = next(c_timestamps, "block_timestamps", 8);
          std::memcpy(record + layout::block_info_v1::timestamp, v.mv_data, 8);
          MDB_val zk = zerokval(), nv{sizeof(record), record};
          // There is no fallback to insertion as in put_in_order(): a record that does not sort
          // after the last one fails the conversion.
          check(mdb_cursor_put(c_info, &zk, &nv, MDB_APPENDDUP), "Failed to put a record into block_info: ");
          check(mdb_cursor_del(c_coins, 0), "Failed to delete a record from block_coins: ");
          check(mdb_cursor_del(c_diffs, 0), "Failed to delete a record from block_diffs: ");
          check(mdb_cursor_del(c_hashes, 0), "Failed to delete a record from block_hashes: ");
          check(mdb_cursor_del(c_sizes, 0), "Failed to delete a record from block_sizes: ");
          check(mdb_cursor_del(c_timestamps, 0), "Failed to delete a record from block_timestamps: ");
          return true;
        });
    // The transaction is still open from copy_records(), so the five tables disappear in the same
    // commit that stores the last merged records. c_info is left to that commit, which frees it.
    for (MDB_cursor *c : {c_coins, c_diffs, c_hashes, c_sizes, c_timestamps})
      mdb_cursor_close(c);
    check(mdb_drop(t.safe, timestamps, 1), "Failed to delete block_timestamps from the db: ");
    check(mdb_drop(t.safe, sizes, 1), "Failed to delete block_sizes from the db: ");
    check(mdb_drop(t.safe, hashes, 1), "Failed to delete block_hashes from the db: ");
    check(mdb_drop(t.safe, diffs, 1), "Failed to delete block_diffs from the db: ");
    check(mdb_drop(t.safe, coins, 1), "Failed to delete block_coins from the db: ");
    t.safe.commit();
  }

  // Hard-fork versions: the same records in an integer-key table.
  MLOG_INFO(lmdb_log, "migrating hf_versions:");
  begin(t.safe, m_environment);
  check(mdb_dbi_flags(t.safe, m_hf_versions, &flags), "Failed to retrieve hf_versions flags: ");
  if (flags & MDB_INTEGERKEY)
  {
    t.safe.abort();
    MLOG_INFO(lmdb_log, "  hf_versions already migrated");
  }
  else
  {
    const MDB_dbi old = m_hf_versions;
    lmdb_db_open(t.safe, "hf_versionr", MDB_CREATE | MDB_INTEGERKEY, m_hf_versions,
                 "Failed to open db handle for hf_versionr");
    MDB_cursor *c_new, *c_old;
    copy_records(
        t, m_environment, total, 2000,
        [&] {
          check(mdb_cursor_open(t.safe, m_hf_versions, &c_new), "Failed to open a cursor for hf_versionr: ");
          check(mdb_cursor_open(t.safe, old, &c_old), "Failed to open a cursor for hf_versions: ");
          return entries(t.safe, m_hf_versions, "Failed to query hf_versions table: ");
        },
        [&] {
          MDB_val k, v;
          const int result = mdb_cursor_get(c_old, &k, &v, MDB_NEXT);
          if (result == MDB_NOTFOUND)
            return false;
          check(result, "Failed to get a record from hf_versions: ");
          if (k.mv_size != 8)
            throw0(DB_ERROR("Wrong size of a hf_versions key"));
          check(put_in_order(c_new, &k, &v, MDB_APPEND), "Failed to put a record into hf_versionr: ");
          check(mdb_cursor_del(c_old, 0), "Failed to delete a record from hf_versions: ");
          return true;
        });
    t.safe.commit();
    begin(t.safe, m_environment);
    check(mdb_drop(t.safe, old, 1), "Failed to delete old hf_versions table: ");
    rename_table(t.safe, "hf_versionr", m_hf_versions, MDB_INTEGERKEY, nullptr,
                 "Failed to open db handle for hf_versions");
    t.safe.commit();
  }

  // The old output and key image indices go; the transactions below fill
  // new ones.
  MLOG_INFO(lmdb_log, "deleting old indices:");
  // tx_unlocks stands last in the list below and each drop commits by itself, so as long as it
  // exists the deletion is unfinished and runs again. Moving it forward would let an interrupted
  // deletion pass for a finished one.
  if (!table_exists(m_environment, "tx_unlocks"))
    MLOG_INFO(lmdb_log, "  old indices already deleted");
  else
  {
    for (const char *name : {"tx_heights", "output_txs", "output_indices", "output_keys", "spent_keys",
                             "output_amounts", "tx_outputs", "tx_unlocks"})
    {
      MLOG_INFO(lmdb_log, "  " << name << ":");
      begin(t.safe, m_environment);
      MDB_dbi dbi;
      if (mdb_dbi_open(t.safe, name, 0, &dbi) == 0)
      {
        check(mdb_drop(t.safe, dbi, 1), text("Failed to delete ", name).append(": ").c_str());
        t.safe.commit();
      }
      else
        t.safe.abort();
    }
    // mdb_drop() also closed the handles of the dropped tables, so the members are opened again,
    // on empty tables with the flags of the new schema.
    begin(t.safe, m_environment);
    lmdb_db_open(t.safe, "output_txs", MDB_CREATE | dup_flags, m_output_txs, "Failed to open db handle for m_output_txs");
    mdb_set_dupsort(t.safe, m_output_txs, compare_uint64);
    lmdb_db_open(t.safe, "tx_outputs", MDB_CREATE | MDB_INTEGERKEY, m_tx_outputs,
                 "Failed to open db handle for m_tx_outputs");
    lmdb_db_open(t.safe, "spent_keys", MDB_CREATE | dup_flags, m_spent_keys, "Failed to open db handle for m_spent_keys");
    mdb_set_dupsort(t.safe, m_spent_keys, compare_hash32);
    lmdb_db_open(t.safe, "output_amounts", MDB_CREATE | dup_flags, m_output_amounts,
                 "Failed to open db handle for m_output_amounts");
    mdb_set_dupsort(t.safe, m_output_amounts, compare_uint64);
    t.safe.commit();
  }

  // Transactions: stored again block by block through the writers.
  MLOG_INFO(lmdb_log, "migrating txs and outputs:");
  begin(t.safe, m_environment);
  check(mdb_dbi_flags(t.safe, m_txs, &flags), "Failed to retrieve txs flags: ");
  if (flags & MDB_INTEGERKEY)
  {
    t.safe.abort();
    MLOG_INFO(lmdb_log, "  txs already migrated");
  }
  else
  {
    const MDB_dbi old = m_txs;
    mdb_set_compare(t.safe, old, compare_hash32);
    lmdb_db_open(t.safe, "txr", MDB_CREATE | MDB_INTEGERKEY, m_txs, "Failed to open db handle for txr");
    // A run cut short left the height of the first block it did not convert.
    std::uint64_t start = 0;
    MDB_val pk{sizeof("txblk"), const_cast<char *>("txblk")}, pv;
    const int found = mdb_get(t.safe, m_properties, &pk, &pv);
    if (found == 0)
    {
      if (pv.mv_size != sizeof(start))
        throw0(DB_ERROR("Wrong size of the txblk property"));
      std::memcpy(&start, pv.mv_data, sizeof(start));
      MLOG_INFO(lmdb_log, "  resuming at block " << start);
    }
    else if (found != MDB_NOTFOUND)
      throw0(DB_ERROR(lmdb_error("Failed to get a record from props: ", found)));
    // The batch's own estimate reads block weights from records of the
    // current layout, which this schema does not have yet: it is given the
    // bytes the old transactions take per 1000 blocks instead.
    MDB_stat old_stat;
    check(mdb_stat(t.safe, old, &old_stat), "Failed to query txs: ");
    const std::uint64_t old_bytes =
        (old_stat.ms_branch_pages + old_stat.ms_leaf_pages + old_stat.ms_overflow_pages) * old_stat.ms_psize;
    // Average bytes per block times 1000, with 1000 as the least. 2000000000 old bytes over
    // 1000000 blocks give 2000 per block and 2000000 for the batch; with no blocks the division is
    // skipped, and an average that rounds to 0 ends at 1000 as well.
    const std::uint64_t batch_bytes = std::max<std::uint64_t>(total ? old_bytes / total * 1000 : 0, 1000);
    t.safe.commit();

    set_batch_transactions(true);
    batch_start(1000, batch_bytes);
    try
    {
      MDB_cursor *c_blocks = nullptr, *c_txs = nullptr;
      const auto open_cursors = [&](std::uint64_t at) {
        MDB_txn *txn = m_write_txn->m_txn;
        check(mdb_cursor_open(txn, m_blocks, &c_blocks), "Failed to open a cursor for blocks: ");
        check(mdb_cursor_open(txn, old, &c_txs), "Failed to open a cursor for txs: ");
        return at;
      };
      std::uint64_t i = open_cursors(start);
      bool positioned = i == 0;
      while (true)
      {
        // A resumed run starts on a multiple of 1000, where nothing new is to be stored yet; hence
        // the test against start.
        if (i % 1000 == 0 && i != start)
        {
          migration::progress(i, total);
          MDB_val v{sizeof(i), &i};
          // txblk is written in the transaction that holds the blocks below i, so the stored
          // height and the converted rows cannot disagree after a crash. With i at 3000, blocks 0
          // to 2999 are done and a later run begins at 3000.
          check(mdb_put(m_write_txn->m_txn, m_properties, &pk, &v, 0), "Failed to update txblk property: ");
          batch_commit();
          open_cursors(i);
          positioned = false;
        }
        MDB_val k{sizeof(i), &i}, v;
        // A fresh cursor is placed on the block the loop is at; MDB_NEXT
        // would start from the first block again.
        const int result = mdb_cursor_get(c_blocks, &k, &v, positioned ? MDB_NEXT : MDB_SET_KEY);
        positioned = true;
        // With exactly 3000 blocks the lookup of height 3000 after the third commit finds nothing,
        // which ends the loop just as MDB_NEXT does past the last block.
        if (result == MDB_NOTFOUND)
          break;
        check(result, "Failed to get a record from blocks: ");
        std::uint64_t h;
        std::memcpy(&h, k.mv_data, sizeof(h));
        block b;
        if (!parse_and_validate_block_from_blob(blobdata_ref(static_cast<const char *>(v.mv_data), v.mv_size), b))
          throw0(DB_ERROR("Failed to parse block from blob retrieved from the db"));
        // Holds the height of the block whose transactions are being added and goes back to
        // no_replay afterwards, on the error path too.
        m_replay_height = h;
        const blobdata miner_blob = tx_to_blob(b.miner_tx);
        add_transaction(crypto::null_hash, std::make_pair(b.miner_tx, blobdata_ref(miner_blob)));
        for (const crypto::hash &tx_hash : b.tx_hashes)
        {
          MDB_val hk{sizeof(tx_hash), const_cast<crypto::hash *>(&tx_hash)}, hv;
          check(mdb_cursor_get(c_txs, &hk, &hv, MDB_SET), "Failed to get record from txs: ");
          const blobdata_ref blob(static_cast<const char *>(hv.mv_data), hv.mv_size);
          transaction tx;
          if (!parse_and_validate_tx_from_blob(blob, tx))
            throw0(DB_ERROR("Failed to parse tx from blob retrieved from the db"));
          add_transaction(crypto::null_hash, std::make_pair(tx, blob), &tx_hash);
          // blob points into this row, so the delete has to come after add_transaction(). It
          // shares the batch's transaction with the store, so a crash cannot keep one without the
          // other.
          check(mdb_cursor_del(c_txs, 0), "Failed to delete a record from txs: ");
        }
        m_replay_height = no_replay;
        ++i;
      }
      // Under 1000 blocks no chunk stored "txblk": nothing to delete then.
      const int removed = mdb_del(m_write_txn->m_txn, m_properties, &pk, nullptr);
      if (removed && removed != MDB_NOTFOUND)
        throw0(DB_ERROR(lmdb_error("Failed to delete a record from props: ", removed)));
      // The old table goes with the last portion: committed apart, a crash
      // between the two would store every transaction again over ones stored.
      check(mdb_drop(m_write_txn->m_txn, old, 1), "Failed to delete txs from the db: ");
      rename_table(m_write_txn->m_txn, "txr", m_txs, MDB_INTEGERKEY, nullptr, "Failed to open db handle for txs");
      batch_stop();
    }
    catch (...)
    {
      // Only the open portion is rolled back: batches committed earlier stay, and txblk tells the
      // next run where to go on.
      m_replay_height = no_replay;
      if (m_batch_in_progress)
        batch_abort();
      throw;
    }
  }

  // After a crash before this commit the next run finds each step finished and just stores the
  // version.
  begin(t.safe, m_environment);
  migration::write_version(t.safe, m_properties, 1);
  t.safe.commit();
}

// Splits each row of txs into a pruned part, the exact leading bytes of the blob, and the
// remainder, stored under the same id in txs_pruned and txs_prunable; the row is deleted in the
// same transaction. So txs shrinks while the others grow, and version 2 is stored once txs is
// empty.
void BlockchainLMDB::migrate_1_2()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::migrate_1_2");
  MLOG_COLOR(::el::Level::Info, "global", ::el::Color::Yellow,
             "Migrating blockchain from DB version 1 to 2 - this may take a while:");
  MLOG_INFO(lmdb_log, "updating txs_pruned and txs_prunable tables...");

  migration::txn t;
  begin(t.safe, m_environment);
  const std::uint64_t n_txs = entries(t.safe, m_txs, "Failed to query m_txs: ");
  const std::uint64_t n_pruned = entries(t.safe, m_txs_pruned, "Failed to query m_txs_pruned: ");
  const std::uint64_t n_prunable = entries(t.safe, m_txs_prunable, "Failed to query m_txs_prunable: ");
  entries(t.safe, m_txs_prunable_hash, "Failed to query m_txs_prunable_hash: ");
  if (n_pruned != n_prunable)
    throw0(DB_ERROR("Mismatched sizes for txs_pruned and txs_prunable"));

  // Converted transactions leave txs, so only an empty txs means the work is
  // done: as many left as already converted is an interrupted run.
  if (n_txs == 0)
  {
    t.safe.commit();
    MLOG_INFO(lmdb_log, "txs already migrated");
  }
  else
  {
    MLOG_INFO(lmdb_log, "updating txs tables:");
    MDB_cursor *c_pruned, *c_prunable, *c_prunable_hash, *c_txs;
    std::uint64_t i = 0;
    while (true)
    {
      if (i % 1000 == 0)
      {
        if (i)
        {
          migration::progress(i, i + entries(t.safe, m_txs, "Failed to query m_txs: "));
          t.safe.commit();
          begin(t.safe, m_environment);
        }
        check(mdb_cursor_open(t.safe, m_txs_pruned, &c_pruned), "Failed to open a cursor for txs_pruned: ");
        check(mdb_cursor_open(t.safe, m_txs_prunable, &c_prunable), "Failed to open a cursor for txs_prunable: ");
        check(mdb_cursor_open(t.safe, m_txs_prunable_hash, &c_prunable_hash),
              "Failed to open a cursor for txs_prunable_hash: ");
        check(mdb_cursor_open(t.safe, m_txs, &c_txs), "Failed to open a cursor for txs: ");
        // The walk expects ids that run from 0 without gaps, so the number of converted rows is
        // the next id to look up: with 3000 rows in txs_pruned it goes on at id 3000.
        if (!i)
          i = entries(t.safe, m_txs_pruned, "Failed to query m_txs_pruned: ");
      }
      MDB_val k{sizeof(i), &i}, v;
      const int result = mdb_cursor_get(c_txs, &k, &v, MDB_SET);
      if (result == MDB_NOTFOUND)
        break;
      check(result, "Failed to get a record from txs: ");
      const blobdata_ref blob(static_cast<const char *>(v.mv_data), v.mv_size);
      transaction tx;
      if (!parse_and_validate_tx_from_blob(blob, tx))
        throw0(DB_ERROR("Failed to parse tx from blob retrieved from the db"));
      blobdata pruned;
      {
        // Serialises what the pruned row keeps: the prefix and, for a version other than 1 with
        // inputs, the base of the RingCT signatures. The archive writes straight into pruned.
        serialization::binary_archive<true> ar(pruned);
        bool ok = serialization::serialize(ar, static_cast<transaction_prefix &>(tx));
        if (ok && tx.version != 1 && !tx.vin.empty())
          ok = tx.rct_signatures.serialize_rctsig_base(ar, tx.vin.size(), tx.vout.size());
        if (!ok || !ar.good())
          throw0(DB_ERROR("Failed to serialize pruned tx"));
      }
      if (pruned.size() > blob.size())
        throw0(DB_ERROR("Pruned tx is larger than raw tx"));
      // Thanks to this check, joining both rows gives the stored blob byte for byte, so cutting at
      // pruned.size() is enough. For a blob of 2500 bytes and a pruned part of 700, the remainder
      // is 1800 bytes.
      if (std::memcmp(pruned.data(), blob.data(), pruned.size()))
        throw0(DB_ERROR("Pruned tx is not a prefix of the raw tx"));

      MDB_val id{sizeof(i), &i};
      MDB_val pv{pruned.size(), pruned.data()};
      check(mdb_cursor_put(c_pruned, &id, &pv, 0), "Failed to put a record into txs_pruned: ");
      // The remainder is stored even when it is empty, which keeps the row counts of txs_pruned
      // and txs_prunable equal, as the check at the start demands.
      MDB_val rest{blob.size() - pruned.size(), const_cast<char *>(blob.data()) + pruned.size()};
      check(mdb_cursor_put(c_prunable, &id, &rest, 0), "Failed to put a record into txs_prunable: ");
      if (tx.version > 1)
      {
        crypto::hash prunable_hash = get_transaction_prunable_hash(tx);
        MDB_val hv{sizeof(prunable_hash), &prunable_hash};
        check(mdb_cursor_put(c_prunable_hash, &id, &hv, 0), "Failed to put a record into txs_prunable_hash: ");
      }
      check(mdb_cursor_del(c_txs, 0), "Failed to delete a record from txs: ");
      ++i;
    }
    t.safe.commit();
  }

  begin(t.safe, m_environment);
  // A gap in the ids ends the walk early: version 2 holds no row in txs.
  if (const std::uint64_t left = entries(t.safe, m_txs, "Failed to query m_txs: "))
    throw0(DB_ERROR("Conversion to version 2 left " + std::to_string(left) + " transactions in txs"));
  migration::write_version(t.safe, m_properties, 2);
  t.safe.commit();
}

// Appends a long-term weight to each block_info record. Up to major version 9 it is the block's
// own weight; from the first later block on it is capped by the median over the window. The value
// depends on those before it, so blocks must be converted in height order, and an interrupted run
// has to rebuild window and capped first.
void BlockchainLMDB::migrate_3_4()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::migrate_3_4");
  MLOG_COLOR(::el::Level::Info, "global", ::el::Color::Yellow,
             "Migrating blockchain from DB version 3 to 4 - this may take a while:");
  MLOG_INFO(lmdb_log, "migrating block info:");

  // The long-term weights of the last converted blocks, oldest first.
  std::vector<std::uint64_t> window(window_size);
  std::uint64_t oldest = 0, count = 0;
  const auto add = [&](std::uint64_t weight) {
    // Until the ring is full a new weight follows the last one; then it overwrites the oldest.
    // With count 100000 and oldest 0 the weight goes to index 0 and oldest becomes 1.
    window[(oldest + count) % window_size] = weight;
    if (count < window_size)
      ++count;
    else
      oldest = (oldest + 1) % window_size;
  };
  bool capped = false;
  const auto major_version = [&](std::uint64_t height) {
    mdb_read_scope scope(*this);
    MDB_val k{sizeof(height), &height}, v;
    check(mdb_cursor_get(scope.cursor(mdb_table::blocks), &k, &v, MDB_SET), "Failed to query m_blocks: ");
    if (v.mv_size == 0)
      throw0(DB_ERROR("Invalid data from m_blocks"));
    // A block blob starts with its major version, a single byte for values below 128. The byte is
    // copied out before scope ends, while the page can still be read.
    return *static_cast<const std::uint8_t *>(v.mv_data);
  };

  // A run cut short resumes with the window and the flag an uninterrupted
  // run would have at this point.
  if (table_exists(m_environment, "block_infn"))
  {
    migration::txn t;
    begin(t.safe, m_environment);
    MDB_dbi converted;
    lmdb_db_open(t.safe, "block_infn", 0, converted, "Failed to open db handle for block_infn");
    mdb_set_dupsort(t.safe, converted, compare_uint64);
    MDB_cursor *c;
    check(mdb_cursor_open(t.safe, converted, &c), "Failed to open a cursor for block_infn: ");
    std::vector<std::uint64_t> last;
    MDB_val k, v;
    std::uint64_t last_height = 0;
    // The records share the zero key, so MDB_LAST and MDB_PREV step through the duplicates from
    // the highest height down. The walk stops at the start of the table or after window_size
    // records, enough to fill the window.
    for (int result = mdb_cursor_get(c, &k, &v, MDB_LAST); result != MDB_NOTFOUND && last.size() < window_size;
         result = mdb_cursor_get(c, &k, &v, MDB_PREV))
    {
      check(result, "Failed to get a record from block_infn: ");
      if (v.mv_size != layout::block_info_v4::size)
        throw0(DB_ERROR("Wrong size of a block_infn record: " + std::to_string(v.mv_size) + " bytes, " +
                        std::to_string(layout::block_info_v4::size) + " expected"));
      std::uint64_t weight;
      std::memcpy(&weight, static_cast<const char *>(v.mv_data) + layout::block_info_v4::long_term_weight, 8);
      if (last.empty())
        std::memcpy(&last_height, static_cast<const char *>(v.mv_data) + layout::block_info_v1::height, 8);
      last.push_back(weight);
    }
    mdb_cursor_close(c);
    // Nothing was written; the abort also gives up the write transaction before
    // migrate_block_info() begins its own.
    t.safe.abort();
    // last was collected newest first; adding it backwards puts the oldest weight in first, as the
    // window expects.
    for (auto it = last.rbegin(); it != last.rend(); ++it)
      add(*it);
    if (!last.empty() && major_version(last_height) > 9)
      capped = true;
  }

  // migrate_block_info() calls this once per record in the table's order, so window and capped
  // carry over from one call to the next, across its commits too.
  migrate_block_info(4, layout::block_info_v3::size, [&](const MDB_val &v) {
    std::string record(static_cast<const char *>(v.mv_data), layout::block_info_v3::size);
    std::uint64_t height, weight, long_term_weight = 0;
    std::memcpy(&height, static_cast<const char *>(v.mv_data) + layout::block_info_v1::height, 8);
    std::memcpy(&weight, static_cast<const char *>(v.mv_data) + layout::block_info_v1::weight, 8);
    if (!capped && major_version(height) <= 9)
      long_term_weight = weight;
    else
    {
      std::vector<std::uint64_t> weights(count);
      for (std::uint64_t n = 0; n < count; ++n)
        weights[n] = window[(oldest + n) % window_size];
      // The cap is seven fifths of the median, and the median counts as at least 300000. A median
      // of 400000 gives 400000 + 160000 = 560000, so a weight of 600000 is stored as 560000 and
      // one of 100000 unchanged; a median of 250000 is raised to 300000 and caps at 420000.
      const std::uint64_t m = std::max(weights.empty() ? 0 : hoxa::misc_utils::median(weights), weight_floor);
      long_term_weight = std::min(weight, m + 2 * m / 5);
      capped = true;
    }
    // The stored value enters the window, not the raw weight; that is why the window can be
    // rebuilt from block_infn after a stop.
    add(long_term_weight);
    record.append(reinterpret_cast<const char *>(&long_term_weight), 8);
    return record;
  });
}
}  // namespace cryptonote
