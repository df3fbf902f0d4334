/*
 * Brings a blockchain database up to schema version 5 one version at a time: migrate() enters at
 * the stored version and runs the later conversions in order. The steps to versions 3, 4 and 5
 * rewrite block_info through migrate_block_info(), which copies widened records to a temporary
 * table, deletes the old ones, then renames the table and stores the version in one transaction.
 * For version 3 it first counts RingCT outputs per height with for_all_outputs(); the other two
 * hand it a conversion function. Work is committed in portions so that an interrupted run can go
 * on.
 */
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/lmdb/db_lmdb_migrate.h"
#include "blockchain_db/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// With MDB_CREATE a first run makes block_infn and a resumed run opens the one it finds.
constexpr int info_flags = MDB_INTEGERKEY | MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED;
using migration::begin;
using migration::check;
}  // namespace

// The cases fall through on purpose: a database at version 3 runs 3 to 4 and then 4 to 5, while
// version 5 or above matches no case and stays untouched.
void BlockchainLMDB::migrate(std::uint32_t oldversion)
{
  // Each step stores the version it reaches, so a run cut short goes on
  // with the first unfinished step at the next opening.
  switch (oldversion)
  {
  case 0:
    migrate_0_1();
    [[fallthrough]];
  case 1:
    migrate_1_2();
    [[fallthrough]];
  case 2:
    migrate_2_3();
    [[fallthrough]];
  case 3:
    migrate_3_4();
    [[fallthrough]];
  case 4:
    migrate_4_5();
    break;
  default:
    break;
  }
}

// Walks the duplicates stored under amount and hands f the height read from each. Answers true
// when the walk reached the end, also when the amount has no record, and false once f has stopped
// it; LMDB errors and short records throw.
bool BlockchainLMDB::for_all_outputs(std::uint64_t amount, const std::function<bool(std::uint64_t height)> &f) const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::for_all_outputs");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  MDB_val k{sizeof(amount), &amount}, v;
  int result = mdb_cursor_get(c, &k, &v, MDB_SET);
  if (result == MDB_NOTFOUND)
    return true;
  if (result)
    throw0(DB_ERROR("Failed to enumerate outputs"));
  while (true)
  {
    if (v.mv_size < layout::output_amounts::plain_size)
      throw0(DB_ERROR("Stored output record has the wrong size"));
    std::uint64_t height;
    std::memcpy(&height, static_cast<const char *>(v.mv_data) + layout::output_amounts::height, sizeof(height));
    if (!f(height))
      return false;
    result = mdb_cursor_get(c, &k, &v, MDB_NEXT_DUP);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR("Failed to enumerate outputs"));
  }
}

void BlockchainLMDB::migrate_block_info(std::uint32_t target, std::size_t old_size,
                                        const std::function<std::string(const MDB_val &)> &convert)
{
  migration::txn t;
  begin(t.safe, m_environment);
  MDB_stat db_stats;
  check(mdb_stat(t.safe, m_blocks, &db_stats), "Failed to query m_blocks: ");
  const std::uint64_t blockchain_height = db_stats.ms_entries;
  std::vector<std::uint64_t> distribution;
  if (target == 3)
  {
    MLOG_DEBUG(lmdb_log, "enumerating rct outputs...");
    distribution.assign(blockchain_height, 0);
    const bool walked = for_all_outputs(0, [&](std::uint64_t height) {
      if (height >= blockchain_height)
      {
        MLOG_ERROR(lmdb_log, "Output found claiming height >= blockchain height");
        return false;
      }
      ++distribution[height];
      return true;
    });
    if (!walked)
      throw0(DB_ERROR("Failed to build rct output distribution"));
    // The running sum turns counts per height into totals up to and including that height: counts
    // 1, 0, 2 become 1, 1, 3.
    for (std::size_t k = 1; k < distribution.size(); ++k)
      distribution[k] += distribution[k - 1];
  }

  // From here m_block_info is the new table, and o_block_info keeps the handle of the old one
  // until it is dropped.
  const MDB_dbi o_block_info = m_block_info;
  lmdb_db_open(t.safe, "block_infn", info_flags, m_block_info, "Failed to open db handle for block_infn");
  mdb_set_dupsort(t.safe, m_block_info, compare_uint64);

  MDB_cursor *c_new = nullptr, *c_old = nullptr;
  std::uint64_t i = 0;
  while (true)
  {
    // Committing every 1000 records bounds the size of a transaction. A commit frees its cursors,
    // so both are opened anew; as converted records are deleted, a fresh MDB_NEXT finds the first
    // one left.
    if (i % 1000 == 0)
    {
      if (i)
      {
        migration::progress(i, blockchain_height);
        t.safe.commit();
        begin(t.safe, m_environment);
      }
      check(mdb_cursor_open(t.safe, m_block_info, &c_new), "Failed to open a cursor for block_infn: ");
      check(mdb_cursor_open(t.safe, o_block_info, &c_old), "Failed to open a cursor for block_info: ");
      if (!i)
      {
        MDB_stat st;
        check(mdb_stat(t.safe, m_block_info, &st), "Failed to query m_block_info: ");
        // Records left in block_infn by an interrupted run count as done: with 3000 there, i
        // starts at 3000 and the next commit comes at 4000.
        i = st.ms_entries;
      }
    }
    MDB_val k, v;
    int result = mdb_cursor_get(c_old, &k, &v, MDB_NEXT);
    if (result == MDB_NOTFOUND)
    {
      t.safe.commit();
      break;
    }
    check(result, "Failed to get a record from block_info: ");
    // Records of another layout are refused rather than read past their end
    // or converted a second time.
    if (v.mv_size != old_size)
      throw0(DB_ERROR("Wrong size of a block_info record: " + std::to_string(v.mv_size) + " bytes, " +
                      std::to_string(old_size) + " expected"));
    std::uint64_t height;
    std::memcpy(&height, v.mv_data, sizeof(height));
    std::string record;
    if (target == 3)
    {
      if (height >= blockchain_height)
        throw0(DB_ERROR("Bad height in block_info record"));
      record.assign(static_cast<const char *>(v.mv_data), old_size);
      record.append(reinterpret_cast<const char *>(&distribution[height]), sizeof(std::uint64_t));
    }
    else
    {
      record = convert(v);
    }
    MDB_val zk = zerokval();
    MDB_val nv{record.size(), const_cast<char *>(record.data())};
    check(mdb_cursor_put(c_new, &zk, &nv, MDB_APPENDDUP), "Failed to put a record into block_infn: ");
    // Put and delete share a transaction, so after a commit a block's record is in exactly one of
    // the two tables.
    check(mdb_cursor_del(c_old, 0), "Failed to delete a record from block_info: ");
    ++i;
  }

  begin(t.safe, m_environment);
  check(mdb_drop(t.safe, o_block_info, 1), "Failed to delete old block_info table: ");
  rename_table(t.safe, "block_infn", m_block_info, info_flags, compare_uint64, "Failed to open db handle for block_infn");
  // The version goes with the rename: a crash between the two would run this
  // conversion again over records already converted.
  migration::write_version(t.safe, m_properties, target);
  t.safe.commit();
}

void BlockchainLMDB::migrate_2_3()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::migrate_2_3");
  MLOG_COLOR(::el::Level::Info, "global", ::el::Color::Yellow,
             "Migrating blockchain from DB version 2 to 3 - this may take a while:");
  MLOG_INFO(lmdb_log, "migrating block info:");
  // For target 3 the output total is appended without a conversion function, so the null one is
  // never called.
  migrate_block_info(3, layout::block_info_v1::size, nullptr);
}

void BlockchainLMDB::migrate_4_5()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::migrate_4_5");
  MLOG_COLOR(::el::Level::Info, "global", ::el::Color::Yellow,
             "Migrating blockchain from DB version 4 to 5 - this may take a while:");
  MLOG_INFO(lmdb_log, "migrating block info:");
  migrate_block_info(5, layout::block_info_v4::size, [](const MDB_val &v) {
    const char *old = static_cast<const char *>(v.mv_data);
    // The zero fill supplies the high half of the difficulty, which the old record lacks.
    std::string record(layout::block_info::size, '\0');
    // Height, timestamp, coins, weight and the difficulty as the low half;
    // behind the high half, the hash, cumulative RingCT outputs and long-term weight.
    std::memcpy(&record[layout::block_info::height], old + layout::block_info_v1::height, layout::block_info_v1::hash);
    std::memcpy(&record[layout::block_info::hash], old + layout::block_info_v1::hash,
                layout::block_info_v4::size - layout::block_info_v1::hash);
    return record;
  });
}
}  // namespace cryptonote
