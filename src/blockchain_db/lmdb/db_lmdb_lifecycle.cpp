/*
 * Brings the LMDB environment up and down and empties it on request. open() prepares the folder
 * and data file, then open_environment() sizes the memory map, opens the tables in one transaction
 * and lets the stored version decide: a current store is committed, an older one migrated, a newer
 * one left closed. m_environment and m_open carry the state between calls, and m_open is set only
 * after the table handles are committed. Shutting down needs the reverse order: batch and write
 * transaction first, then the reads of all threads, then the environment.
 */
#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "blockchain_db/log_categories.h"
#include "common/startup.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The table format's version, written into new and reset stores. Raising it sends existing stores
// through migrate() on their next writable open, so migrate() must know the new step.
constexpr std::uint32_t current_version = 5;
// One GiB, in bytes. A smaller map is raised to this on open.
constexpr std::uint64_t minimum_map_size = 1073741824;
}  // namespace

bool disable_ntfs_compression(const boost::filesystem::path &path)
{
  // No compressed attribute to clear here; a path that is not there is still
  // reported as on the platform that has one.
  struct stat st;
  if (::stat(path.string().c_str(), &st) != 0)
  {
    // Copied at once, because building the log line may itself change errno.
    const int error = errno;
    MLOG_ERROR(lmdb_log, "Failed to get " << path.string() << " file attributes. Error: " << error);
    return false;
  }
  return true;
}

// Touches no file: the environment exists only after open(). The registry is created here, so
// end_all_reads() can use it even when an open fails early.
BlockchainLMDB::BlockchainLMDB(bool batch_transactions)
    : m_batch_enabled(batch_transactions), m_thread_registry(std::make_shared<mdb_thread_registry>())
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::BlockchainLMDB");
}

// The caller owns the returned object and must delete it. Batch transactions are enabled.
BlockchainDB *new_db() { return new BlockchainLMDB(true); }

// Both steps catch their exceptions, since one leaving a destructor would end the program. An
// unfinished batch is dropped, not committed.
BlockchainLMDB::~BlockchainLMDB()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::~BlockchainLMDB");
  if (m_batch_in_progress)
  {
    try
    {
      batch_abort();
    }
    catch (...)
    {
    }
  }
  if (m_open)
  {
    try
    {
      close();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(lmdb_log, "Failed to close the chain store: " << e.what());
    }
  }
  m_thread_info.reset();
}

// The list must follow the order of the mdb_table enumerators, as the enumerator's value is the
// index. An enumerator added without its entry would leave a null member pointer in the last slot.
MDB_dbi BlockchainLMDB::table_handle(mdb_table t) const
{
  static constexpr MDB_dbi BlockchainLMDB::*handles[mdb_table_count] = {
      &BlockchainLMDB::m_blocks,          &BlockchainLMDB::m_block_heights,     &BlockchainLMDB::m_block_info,
      &BlockchainLMDB::m_output_txs,      &BlockchainLMDB::m_output_amounts,    &BlockchainLMDB::m_txs,
      &BlockchainLMDB::m_txs_pruned,      &BlockchainLMDB::m_txs_prunable,      &BlockchainLMDB::m_txs_prunable_hash,
      &BlockchainLMDB::m_txs_prunable_tip, &BlockchainLMDB::m_tx_indices,       &BlockchainLMDB::m_tx_outputs,
      &BlockchainLMDB::m_spent_keys,      &BlockchainLMDB::m_txpool_meta,       &BlockchainLMDB::m_txpool_blob,
      &BlockchainLMDB::m_alt_blocks,      &BlockchainLMDB::m_hf_versions,       &BlockchainLMDB::m_properties,
  };
  return this->*handles[static_cast<std::size_t>(t)];
}

// Opens every table inside the caller's transaction. The handles become usable by other
// transactions only once that one commits.
void BlockchainLMDB::open_tables(MDB_txn *txn, bool read_only)
{
  // A read-only transaction can't create tables, so the flag is left out there.
  const unsigned int policy_flags = read_only ? 0 : MDB_CREATE;
  m_twem_policy.tables_open = false;
  int r = mdb_dbi_open(txn, "twem_policy_states_v1", policy_flags, &m_twem_policy.states);
  // A store that lacks the first policy table can still be opened read-only: the policy is then
  // marked as not open and the other two tables are not tried. Any other failure throws.
  if (!(r == MDB_NOTFOUND && read_only))
  {
    twem_policy::db_check(r, "Open TWEM emission snapshots");
    twem_policy::db_check(mdb_dbi_open(txn, "twem_policy_locks_v1", policy_flags, &m_twem_policy.locks),
                          "Open TWEM locks");
    twem_policy::db_check(mdb_dbi_open(txn, "twem_policy_undo_v1", policy_flags, &m_twem_policy.undo),
                          "Open TWEM undo");
    // Set only after all three tables opened; reset() relies on this flag before it touches their
    // handles.
    m_twem_policy.tables_open = true;
  }

  const int integer = MDB_CREATE | MDB_INTEGERKEY;
  // Many rows of one fixed size, kept sorted under one integer key. Lookups by hash or height then
  // search within the duplicates instead of among the keys.
  const int dup = MDB_CREATE | MDB_INTEGERKEY | MDB_DUPSORT | MDB_DUPFIXED;
  lmdb_db_open(txn, "blocks", integer, m_blocks, "Failed to open db handle for m_blocks");
  lmdb_db_open(txn, "block_info", dup, m_block_info, "Failed to open db handle for m_block_info");
  lmdb_db_open(txn, "block_heights", dup, m_block_heights, "Failed to open db handle for m_block_heights");
  lmdb_db_open(txn, "txs", integer, m_txs, "Failed to open db handle for m_txs");
  lmdb_db_open(txn, "txs_pruned", integer, m_txs_pruned, "Failed to open db handle for m_txs_pruned");
  lmdb_db_open(txn, "txs_prunable", integer, m_txs_prunable, "Failed to open db handle for m_txs_prunable");
  lmdb_db_open(txn, "txs_prunable_hash", dup, m_txs_prunable_hash, "Failed to open db handle for m_txs_prunable_hash");
  // This table stays unopened in a read-only store, so its comparator below is skipped under the
  // same condition.
  if (!read_only)
    lmdb_db_open(txn, "txs_prunable_tip", dup, m_txs_prunable_tip, "Failed to open db handle for m_txs_prunable_tip");
  lmdb_db_open(txn, "tx_indices", dup, m_tx_indices, "Failed to open db handle for m_tx_indices");
  lmdb_db_open(txn, "tx_outputs", integer, m_tx_outputs, "Failed to open db handle for m_tx_outputs");
  lmdb_db_open(txn, "output_txs", dup, m_output_txs, "Failed to open db handle for m_output_txs");
  lmdb_db_open(txn, "output_amounts", dup, m_output_amounts, "Failed to open db handle for m_output_amounts");
  lmdb_db_open(txn, "spent_keys", dup, m_spent_keys, "Failed to open db handle for m_spent_keys");
  lmdb_db_open(txn, "txpool_meta", MDB_CREATE, m_txpool_meta, "Failed to open db handle for m_txpool_meta");
  lmdb_db_open(txn, "txpool_blob", MDB_CREATE, m_txpool_blob, "Failed to open db handle for m_txpool_blob");
  lmdb_db_open(txn, "alt_blocks", MDB_CREATE, m_alt_blocks, "Failed to open db handle for m_alt_blocks");
  if (!read_only)
    lmdb_db_open(txn, "hf_starting_heights", MDB_CREATE, m_hf_starting_heights,
                 "Failed to open db handle for m_hf_starting_heights");
  lmdb_db_open(txn, "hf_versions", integer, m_hf_versions, "Failed to open db handle for m_hf_versions");
  lmdb_db_open(txn, "properties", MDB_CREATE, m_properties, "Failed to open db handle for m_properties");

  // LMDB does not store custom comparators in the file, so they must be set on each open before a
  // table's rows are read or written. Changing one for existing data would make lookups miss rows
  // that are there.
  mdb_set_dupsort(txn, m_spent_keys, compare_hash32);
  mdb_set_dupsort(txn, m_block_heights, compare_hash32);
  mdb_set_dupsort(txn, m_tx_indices, compare_hash32);
  mdb_set_dupsort(txn, m_output_amounts, compare_uint64);
  mdb_set_dupsort(txn, m_output_txs, compare_uint64);
  mdb_set_dupsort(txn, m_block_info, compare_uint64);
  if (!read_only)
    mdb_set_dupsort(txn, m_txs_prunable_tip, compare_uint64);
  mdb_set_compare(txn, m_txs_prunable, compare_uint64);
  mdb_set_dupsort(txn, m_txs_prunable_hash, compare_uint64);
  mdb_set_compare(txn, m_txpool_meta, compare_hash32);
  mdb_set_compare(txn, m_txpool_blob, compare_hash32);
  mdb_set_compare(txn, m_alt_blocks, compare_hash32);
  mdb_set_compare(txn, m_properties, compare_string);
}

// Returning without an exception does not mean the store is open: version refusals only log and
// return. Callers must check is_open() afterwards.
void BlockchainLMDB::open(const std::string &filename, int db_flags)
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::open");
  if (m_open)
    throw0(DB_OPEN_FAILURE("Attempted to open db, but it's already open"));

  namespace fs = boost::filesystem;
  const fs::path direc(filename);
  if (!fs::exists(direc))
  {
    boost::system::error_code ec;
    if (!fs::create_directories(direc, ec))
      throw0(DB_OPEN_FAILURE(std::string("Failed to create directory ").append(filename).c_str()));
  }
  const fs::path parent = direc.parent_path();
  // LMDB files one level up suggest a store kept in the parent folder. Stopping here avoids
  // starting a second, empty chain beside it.
  if (!parent.empty() && (fs::exists(parent / "data.mdb") || fs::exists(parent / "lock.mdb")))
  {
    MLOG_WARNING(lmdb_log, "Found existing LMDB files in " << parent.string());
    MLOG_WARNING(lmdb_log, "Move data.mdb and/or lock.mdb to " << filename << ", or delete them, and then restart");
    throw DB_ERROR("Database could not be opened");
  }
  if (!disable_ntfs_compression(direc))
    MLOG_WARNING(lmdb_log, "Failed to disable NTFS compression on folder: " << filename << ". Error: " << errno);
  const fs::path data_file = direc / "data.mdb";
  // An empty file is created first so that the compression check below has a file to look at
  // before LMDB opens it.
  if (!fs::exists(data_file))
    std::ofstream(data_file.string(), std::ios::out | std::ios::binary).close();
  if (!disable_ntfs_compression(data_file))
    throw DB_ERROR("Database file is NTFS compressed and compression could not be disabled");
  const auto hdd = tools::is_hdd(filename.c_str());
  // The test has two parts because the drive type may be unknown, in which case nothing is logged.
  if (hdd && *hdd)
    MLOG_COLOR(::el::Level::Warning, "global", ::el::Color::Red,
               "The blockchain is on a rotating drive: this will be very slow, use an SSD if possible");

  m_db_folder = filename;
  try
  {
    open_environment(filename, db_flags);
  }
  catch (...)
  {
    // No half-open store: a failure anywhere, a migration's included, leaves
    // it closed.
    m_open = false;
    // Read transactions must end before their environment is closed. The environment may already
    // be null here, either because it was never created or because close_soft() closed it.
    end_all_reads();
    if (m_environment)
      mdb_env_close(m_environment);
    m_environment = nullptr;
    throw;
  }
}

// Throws on LMDB failures, but returns quietly with m_open false when the stored version can't be
// used.
void BlockchainLMDB::open_environment(const std::string &filename, int db_flags)
{
  int result = mdb_env_create(&m_environment);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to create lmdb environment: ", result)));
  // open_tables() opens up to 22 named tables, so 10 slots are spare. This limit and the reader
  // limit must be set before mdb_env_open().
  if ((result = mdb_env_set_maxdbs(m_environment, 32)))
    throw0(DB_ERROR(lmdb_error("Failed to set max number of dbs: ", result)));
  const unsigned threads = tools::get_max_concurrency();
  // LMDB allows 126 readers by default, which is 110 threads plus the 16 spare. At 111 threads the
  // limit is raised to 127.
  if (threads > 110 && (result = mdb_env_set_maxreaders(m_environment, threads + 16)))
    throw0(DB_ERROR(lmdb_error("Failed to set max number of readers: ", result)));

  unsigned int mdb_flags = MDB_NORDAHEAD;
  if (db_flags & db_open_fast)
    mdb_flags |= MDB_NOSYNC;
  // This assignment replaces the flags chosen so far, and the read-only one below replaces them
  // again. Read-only therefore wins when several modes are given.
  if (db_flags & db_open_fastest)
    mdb_flags = MDB_NORDAHEAD | MDB_WRITEMAP | MDB_MAPASYNC | MDB_NOSYNC;
  if (db_flags & db_open_read_only)
    mdb_flags = MDB_RDONLY;
  if (db_flags & db_open_salvage)
    throw0(DB_OPEN_FAILURE("This LMDB cannot open the previous snapshot of the data file"));
  const bool read_only = (mdb_flags & MDB_RDONLY) != 0;

  if ((result = mdb_env_open(m_environment, filename.c_str(), mdb_flags, 0644)))
    throw0(DB_ERROR(lmdb_error("Failed to open lmdb environment: ", result)));

  MDB_envinfo mei;
  mdb_env_info(m_environment, &mei);
  // The map may only be resized while this process has no transaction active, so both size checks
  // come before the one begun below.
  if (mei.me_mapsize < minimum_map_size)
  {
    if ((result = mdb_env_set_mapsize(m_environment, minimum_map_size)))
      throw0(DB_ERROR(lmdb_error("Failed to set max memory map size: ", result)));
    mdb_env_info(m_environment, &mei);
    MLOG_INFO(lmdb_log, "LMDB memory map size: " << mei.me_mapsize);
  }
  if (need_resize())
  {
    MLOG_WARNING(lmdb_log, "LMDB memory map needs to be resized, doing that now.");
    do_resize();
  }

  mdb_txn_safe txn;
  if ((result = mdb_txn_begin(m_environment, nullptr, read_only ? MDB_RDONLY : 0, txn)))
    throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));
  open_tables(txn, read_only);
  // The last argument deletes the table instead of emptying it, so a writable open discards the
  // starting heights that open_tables() has just opened or created.
  if (!read_only && (result = mdb_drop(txn, m_hf_starting_heights, 1)) && result != MDB_NOTFOUND)
    throw0(DB_ERROR(lmdb_error("Failed to drop m_hf_starting_heights: ", result)));

  MDB_stat db_stats;
  if ((result = mdb_stat(txn, m_blocks, &db_stats)))
    throw0(DB_ERROR(lmdb_error("Failed to query m_blocks: ", result)));
  MLOG_DEBUG(lmdb_log, "Setting m_height to: " << db_stats.ms_entries);

  // Ends the transaction before its environment. Nulling the pointer keeps the handler in open()
  // from closing the environment a second time.
  const auto close_soft = [&] {
    txn.abort();
    mdb_env_close(m_environment);
    m_environment = nullptr;
  };
  // The key is 8 bytes, the closing NUL included; reset() builds it the same way.
  MDB_val k{sizeof("version"), const_cast<char *>("version")};
  MDB_val v;
  // Only a missing row means no version: any other failure is the store's.
  const int version_read = mdb_get(txn, m_properties, &k, &v);
  if (version_read != 0 && version_read != MDB_NOTFOUND)
  {
    close_soft();
    throw0(DB_ERROR(lmdb_error("Failed to read the database version: ", version_read)));
  }
  // A version row of another size is treated like a missing one: refused below if blocks exist,
  // overwritten if the store is empty and writable.
  if (version_read == 0 && v.mv_size == sizeof(std::uint32_t))
  {
    std::uint32_t version;
    std::memcpy(&version, v.mv_data, sizeof(version));
    if (version > current_version)
    {
      MLOG_WARNING(lmdb_log, "Existing lmdb database was made by a later version ("
                                 << version << "). We don't know how it will change yet.");
      close_soft();
      MLOG_FATAL(lmdb_log, "Existing lmdb database is incompatible with this version.");
      MLOG_FATAL(lmdb_log, "Please delete the existing database and resync.");
      return;
    }
    if (version < current_version)
    {
      if (read_only)
      {
        close_soft();
        MLOG_FATAL(lmdb_log,
                   "Existing lmdb database needs to be converted, which cannot be done on a read-only database.");
        MLOG_FATAL(lmdb_log, "Please run rivedar once to convert the database.");
        return;
      }
      // Committing publishes the table handles and releases LMDB's single writer lock before
      // migrate() starts. m_open is set early for the migration, and the handler in open() clears
      // it again if that throws.
      txn.commit();
      m_open = true;
      migrate(version);
      return;
    }
  }
  else if (db_stats.ms_entries > 0)
  {
    close_soft();
    MLOG_FATAL(lmdb_log, "Existing lmdb database is incompatible with this version.");
    MLOG_FATAL(lmdb_log, "Please delete the existing database and resync.");
    return;
  }

  // A store without blocks gets the current version, since there is no older data to convert.
  if (!read_only && db_stats.ms_entries == 0)
  {
    std::uint32_t version = current_version;
    MDB_val vv{sizeof(version), &version};
    if (mdb_put(txn, m_properties, &k, &vv, 0))
    {
      close_soft();
      MLOG_ERROR(lmdb_log, "Failed to write version to database.");
      return;
    }
  }
  // A read-only open commits as well, because aborting would close the handles just opened.
  txn.commit();
  m_open = true;
}

// Reaches into the records of other threads under the registry's lock. Values those threads still
// hold from LMDB become invalid, so they must be done reading.
void BlockchainLMDB::end_all_reads()
{
  std::lock_guard<std::mutex> guard(m_thread_registry->lock);
  for (mdb_threadinfo *info : m_thread_registry->records)
    info->end_read();
}

// Throws if the store is not open, through sync(), so a second call is an error and not a no-op.
void BlockchainLMDB::close()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::close");
  if (m_batch_in_progress)
  {
    MLOG_TRACE(lmdb_log, "close() first calling batch_abort() due to active batch transaction");
    batch_abort();
  }
  // A single write transaction left open ends here, before its environment.
  if (m_write_txn && !m_batch_in_progress)
  {
    delete m_write_txn;
    set_write_txn(nullptr);
    // The cursors belonged to the transaction just ended and must not be used by a later one.
    m_write_cursors.clear();
  }
  // The flush has to happen while the environment exists, as the fast modes may have left
  // committed data unwritten.
  sync();
  m_thread_info.reset();
  // Every other thread's read transaction ends here too: a record left with a
  // transaction of a closed environment would renew freed memory later.
  end_all_reads();
  mdb_env_close(m_environment);
  m_environment = nullptr;
  m_open = false;
}

void BlockchainLMDB::sync()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::sync");
  require_open(m_open);
  if (is_read_only())
    return;
  // The 1 forces the flush to disk even when the environment was opened with MDB_NOSYNC.
  const int result = mdb_env_sync(m_environment, 1);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to sync database: ", result)));
}

// Safe mode on means both flags are cleared, hence the negated argument. Switching it on flushes
// nothing by itself; sync() does that.
void BlockchainLMDB::safesyncmode(bool onoff)
{
  MLOG_INFO(lmdb_log, "switching safe mode " << (onoff ? "on" : "off"));
  // A closed store has no environment to change; it reports nothing either.
  if (m_environment)
    mdb_env_set_flags(m_environment, MDB_NOSYNC | MDB_MAPASYNC, !onoff);
}

// Takes no lock and so returns false; the only effect is the exception when the store is closed.
// unlock() likewise has nothing to release.
bool BlockchainLMDB::lock()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::lock");
  require_open(m_open);
  return false;
}

void BlockchainLMDB::unlock()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::unlock");
  require_open(m_open);
}

// Empties the chain in one transaction, so a failure at any table throws before the commit and the
// old contents remain.
void BlockchainLMDB::reset()
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::reset");
  require_open(m_open);
  mdb_txn_safe txn;
  int result = mdb_txn_begin_adopting(m_environment, nullptr, 0, txn);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to create a transaction for the db: ", result)));
  // These tables are emptied but kept, with their handles still valid. Tables not named here or
  // below, such as the transaction pool's, keep their rows.
  const std::pair<MDB_dbi, const char *> tables[] = {
      {m_blocks, "Failed to drop m_blocks: "},
      {m_block_info, "Failed to drop m_block_info: "},
      {m_block_heights, "Failed to drop m_block_heights: "},
      {m_txs_pruned, "Failed to drop m_txs_pruned: "},
      {m_txs_prunable, "Failed to drop m_txs_prunable: "},
      {m_txs_prunable_hash, "Failed to drop m_txs_prunable_hash: "},
      {m_txs_prunable_tip, "Failed to drop m_txs_prunable_tip: "},
      {m_tx_indices, "Failed to drop m_tx_indices: "},
      {m_tx_outputs, "Failed to drop m_tx_outputs: "},
      {m_output_txs, "Failed to drop m_output_txs: "},
      {m_output_amounts, "Failed to drop m_output_amounts: "},
      {m_spent_keys, "Failed to drop m_spent_keys: "},
  };
  for (const auto &t : tables)
    if ((result = mdb_drop(txn, t.first, 0)))
      throw0(DB_ERROR(lmdb_error(t.second, result)));
  (void)mdb_drop(txn, m_hf_starting_heights, 0);
  if ((result = mdb_drop(txn, m_hf_versions, 0)))
    throw0(DB_ERROR(lmdb_error("Failed to drop m_hf_versions: ", result)));
  if ((result = mdb_drop(txn, m_properties, 0)))
    throw0(DB_ERROR(lmdb_error("Failed to drop m_properties: ", result)));
  if (m_twem_policy.tables_open)
  {
    twem_policy::db_check(mdb_drop(txn, m_twem_policy.states, 0), "Reset TWEM policy table");
    twem_policy::db_check(mdb_drop(txn, m_twem_policy.locks, 0), "Reset TWEM policy table");
    twem_policy::db_check(mdb_drop(txn, m_twem_policy.undo, 0), "Reset TWEM policy table");
  }
  // Emptying the properties removed the version row. Without a new one, the next open would refuse
  // the store as soon as it held blocks.
  std::uint32_t version = current_version;
  MDB_val k{sizeof("version"), const_cast<char *>("version")};
  MDB_val v{sizeof(version), &version};
  if ((result = mdb_put(txn, m_properties, &k, &v, 0)))
    throw0(DB_ERROR(lmdb_error("Failed to write version to database: ", result)));
  txn.commit();
  // The running weight figures are cleared only after the commit, so a failed reset leaves them
  // matching the blocks still stored.
  m_recent_weight_sum = 0;
  m_recent_block_count = 0;
}

// Builds the names from the folder given to the last open() without checking that the files exist.
std::vector<std::string> BlockchainLMDB::get_filenames() const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::get_filenames");
  const boost::filesystem::path folder(m_db_folder);
  return {(folder / "data.mdb").string(), (folder / "lock.mdb").string()};
}

// Works on the folder passed in, not on the opened one, and leaves lock.mdb in place. A file that
// is already gone counts as removed and gives true.
bool BlockchainLMDB::remove_data_file(const std::string &folder) const
{
  const std::string filename = folder + "/data.mdb";
  try
  {
    boost::filesystem::remove(filename);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(lmdb_log, "Failed to remove " << filename << ": " << e.what());
    return false;
  }
  return true;
}

std::string BlockchainLMDB::get_db_name() const
{
  MLOG_TRACE(lmdb_log, "BlockchainLMDB::get_db_name");
  return "lmdb";
}

void BlockchainLMDB::check_hard_fork_info() {}

// Asks the environment for its flags instead of remembering the open mode, so it needs an
// environment and throws without one.
bool BlockchainLMDB::is_read_only() const
{
  unsigned int flags;
  const int result = mdb_env_get_flags(m_environment, &flags);
  if (result)
    throw0(DB_ERROR(lmdb_error("Error getting database environment info: ", result)));
  return (flags & MDB_RDONLY) != 0;
}

// Gives the size of the data file, not of the memory map. Any error, a missing file included,
// gives 0.
std::uint64_t BlockchainLMDB::get_database_size() const
{
  boost::system::error_code ec;
  const auto size = boost::filesystem::file_size(boost::filesystem::path(m_db_folder) / "data.mdb", ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}
}  // namespace cryptonote
