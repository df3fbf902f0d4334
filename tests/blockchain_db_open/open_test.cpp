// Opening a store: the flag word, policy tables, schema versions, the
// parent-directory check, the smallest map and the reader slots.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <functional>

#include "common/log_capture.h"
#include "logging/loggers.h"
#include "open_seams.h"
#include "test_store.h"

namespace opentest
{
namespace
{
using namespace cryptonote;
using storetest::test_store;

constexpr std::uint64_t gib = 1ull << 30;

constexpr auto raw = &storetest::raw_change;

MDB_dbi table(MDB_txn *txn, const char *name)
{
  MDB_dbi dbi = 0;
  EXPECT_EQ(mdb_dbi_open(txn, name, MDB_CREATE, &dbi), 0) << name;
  return dbi;
}

// The last argument 1 deletes the table itself and not just its rows, so a later open without
// MDB_CREATE does not find it.
void drop(MDB_txn *txn, const char *name) { EXPECT_EQ(mdb_drop(txn, table(txn, name), 1), 0) << name; }

// Overwrites the version row in place and leaves the other tables as they are, so a store can
// claim any version without having its layout.
void put_version(MDB_txn *txn, std::uint32_t version)
{
  const MDB_dbi props = table(txn, "properties");
  // LMDB wants the comparison set before the table's data is touched in this process, and it must
  // be the one the rows were sorted with.
  mdb_set_compare(txn, props, BlockchainLMDB::compare_string);
  MDB_val k{8, const_cast<char *>("version")}, v{4, &version};
  EXPECT_EQ(mdb_put(txn, props, &k, &v, 0), 0);
}

// Removes the row but keeps the properties table; a store that has no version row fails the
// expectation.
void drop_version(MDB_txn *txn)
{
  const MDB_dbi props = table(txn, "properties");
  mdb_set_compare(txn, props, BlockchainLMDB::compare_string);
  MDB_val k{8, const_cast<char *>("version")};
  EXPECT_EQ(mdb_del(txn, props, &k, nullptr), 0);
}

// Creates a store at the current version and lets it go out of scope, so that raw changes or
// another open can follow on the same directory.
void made_with_flags_2(const std::string &dir)
{
  test_store s;
  s.open(dir, db_open_fast);
  ASSERT_TRUE(s.is_open());
}

// Gives the stored number as text, or "absent" when the read fails. The value is copied out while
// the scope lives, since LMDB's pointer is good only during the transaction.
std::string version_of(test_store &s)
{
  mdb_read_scope scope(s);
  MDB_val k{8, const_cast<char *>("version")}, v;
  if (mdb_get(scope.txn(), s.m_properties, &k, &v) != 0)
    return "absent";
  return std::to_string(*static_cast<const std::uint32_t *>(v.mv_data));
}

std::uint64_t map_size(MDB_env *env)
{
  MDB_envinfo info;
  mdb_env_info(env, &info);
  return info.me_mapsize;
}

// One row of the table that the Cases test runs: prepare builds the directory, open is called with
// flags, then the outcome, the log lines and the finished store are compared.
struct open_case
{
  const char *name;
  // Prepares the chain directory inside the scratch directory.
  std::function<void(const std::string &chain, const std::string &parent)> prepare;
  int flags;
  // "open", "closed", or the class and text of what open throws.
  std::string outcome;
  // Each line must be logged exactly once under blockchain.db.lmdb; further lines in the log do
  // not fail the case.
  std::vector<std::pair<el::Level, std::string>> lines;
  // Checks on the store afterwards.
  std::function<void(test_store &)> check;
};

// Turns the expected exception types into "class text" and gives an empty string when nothing was
// thrown. Any other exception passes through and fails the test.
std::string outcome_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const DB_OPEN_FAILURE &e)
  {
    return std::string("DB_OPEN_FAILURE ") + e.what();
  }
  catch (const DB_ERROR &e)
  {
    return std::string("DB_ERROR ") + e.what();
  }
  catch (const twem_policy::storage_error &e)
  {
    return std::string("storage_error ") + e.what();
  }
  return "";
}

unsigned env_flags(test_store &s)
{
  unsigned flags = 0;
  mdb_env_get_flags(s.environment(), &flags);
  return flags;
}

const std::pair<el::Level, std::string> conversion_needed[] = {
    {el::Level::Fatal, "Existing lmdb database needs to be converted, which cannot be done on a read-only database."},
    {el::Level::Fatal, "Please run rivedar once to convert the database."}};
const std::pair<el::Level, std::string> incompatible[] = {
    {el::Level::Fatal, "Existing lmdb database is incompatible with this version."},
    {el::Level::Fatal, "Please delete the existing database and resync."}};

// Builds the cases in three kinds of outcome: a store that opens, one that open leaves closed
// after logging why, and one where open throws. Closed and thrown are kept apart because callers
// see them differently.
std::vector<open_case> cases()
{
  // Leaves the chain directory missing, so that open has to make it; the read-only cases need a
  // store made beforehand.
  const auto fresh = [](const std::string &, const std::string &) {};
  const auto existing = [](const std::string &chain, const std::string &) { made_with_flags_2(chain); };
  // Compares the whole flag word, so an extra flag fails the case as well as a missing one.
  const auto flags_are = [](unsigned expected) {
    return [expected](test_store &s) { EXPECT_EQ(env_flags(s), expected); };
  };
  const unsigned fastest = MDB_NORDAHEAD | MDB_WRITEMAP | MDB_MAPASYNC | MDB_NOSYNC;
  return {
      {"flags 6: fastest wins over fast", fresh, 6, "open", {}, flags_are(fastest)},
      {"flags 7: fastest wins over safe and fast", fresh, 7, "open", {}, flags_are(fastest)},
      {"flags 12: read-only wins", existing, 12, "open", {}, flags_are(MDB_RDONLY)},
      {"flags 24: no previous snapshot in this LMDB",
       existing,
       24,
       "DB_OPEN_FAILURE This LMDB cannot open the previous snapshot of the data file",
       {{el::Level::Warning, "This LMDB cannot open the previous snapshot of the data file"}},
       nullptr},
      {"read-only store written before the policy tables",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         // With all three tables gone the store opens with tables_open false, and a lock lookup
         // answers false instead of throwing.
         raw(chain, 0, [](MDB_txn *txn) {
           drop(txn, "twem_policy_states_v1");
           drop(txn, "twem_policy_locks_v1");
           drop(txn, "twem_policy_undo_v1");
         });
       },
       db_open_read_only,
       "open",
       {},
       [](test_store &s) {
         EXPECT_FALSE(s.m_twem_policy.tables_open);
         twem_policy::stored_lock lock;
         EXPECT_FALSE(s.get_twem_stake_lock(twem_policy::outpoint_bytes{}, lock));
       }},
      {"read-only store with snapshots but no locks table",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         // Only one table is dropped here, so the store no longer passes for one from before the
         // policy tables, and the missing table is an error.
         raw(chain, 0, [](MDB_txn *txn) { drop(txn, "twem_policy_locks_v1"); });
       },
       db_open_read_only,
       "storage_error Open TWEM locks: MDB_NOTFOUND: No matching key/data pair found",
       {},
       nullptr},
      {"version 4, read-only",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         // A read-only open cannot convert, so the store stays closed with the two fatal lines and
         // nothing is thrown.
         raw(chain, 0, [](MDB_txn *txn) { put_version(txn, 4); });
       },
       db_open_read_only,
       "closed",
       {conversion_needed[0], conversion_needed[1]},
       nullptr},
      {"version 4, writable: migrated",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         // The same store as in the case above, but writable: the conversion runs during open and
         // leaves version 5.
         raw(chain, 0, [](MDB_txn *txn) { put_version(txn, 4); });
       },
       db_open_fast,
       "open",
       {},
       [](test_store &s) { EXPECT_EQ(version_of(s), "5"); }},
      {"version 6",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         raw(chain, 0, [](MDB_txn *txn) { put_version(txn, 6); });
       },
       db_open_fast,
       "closed",
       {{el::Level::Warning,
         "Existing lmdb database was made by a later version (6). We don't know how it will change yet."},
        incompatible[0],
        incompatible[1]},
       nullptr},
      {"blocks without a version",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         raw(chain, 0, [](MDB_txn *txn) {
           // A single row at height 0 is enough to make the store count as holding blocks. Its
           // content is not a real block, and open does not mind: VersionReadErrorIsAStoreError
           // opens a store with the same row.
           std::uint64_t h = 0;
           MDB_val k{8, &h}, v{4, const_cast<char *>("blob")};
           const MDB_dbi blocks = table(txn, "blocks");
           EXPECT_EQ(mdb_put(txn, blocks, &k, &v, 0), 0);
           drop_version(txn);
         });
       },
       db_open_fast,
       "closed",
       {incompatible[0], incompatible[1]},
       nullptr},
      {"no blocks and no version, read-only: nothing written",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         // With no blocks the missing version is no sign of an old store, so it opens; being
         // read-only, it must leave the row absent.
         raw(chain, 0, drop_version);
       },
       db_open_read_only,
       "open",
       {},
       [](test_store &s) { EXPECT_EQ(version_of(s), "absent"); }},
      {"no blocks and no version, writable: version written",
       [](const std::string &chain, const std::string &) {
         made_with_flags_2(chain);
         raw(chain, 0, drop_version);
       },
       db_open_fast,
       "open",
       {},
       [](test_store &s) { EXPECT_EQ(version_of(s), "5"); }},
      {"lock.mdb in the parent directory",
       [](const std::string &, const std::string &parent) { test::write_file(parent + "/lock.mdb", ""); },
       db_open_fast,
       "DB_ERROR Database could not be opened",
       {},
       nullptr},
      {"a 512 MiB map is raised to 1 GiB",
       [](const std::string &chain, const std::string &) {
         // LMDB does not create the directory of an environment, and these cases do not go through
         // made_with_flags_2, which would.
         boost::filesystem::create_directories(chain);
         // Creating a table gives the transaction something to commit, and LMDB records the map
         // size in the file with that commit.
         raw(chain, gib / 2, [](MDB_txn *txn) { table(txn, "scratch"); });
       },
       db_open_fast,
       "open",
       {{el::Level::Info, "LMDB memory map size: 1073741824"}},
       [](test_store &s) { EXPECT_EQ(map_size(s.environment()), gib); }},
      {"a 3 GiB map stays",
       [](const std::string &chain, const std::string &) {
         boost::filesystem::create_directories(chain);
         // Above the 1 GiB minimum, so open must neither shrink the map nor set it to the minimum.
         raw(chain, 3 * gib, [](MDB_txn *txn) { table(txn, "scratch"); });
       },
       db_open_fast,
       "open",
       {},
       [](test_store &s) { EXPECT_EQ(map_size(s.environment()), 3 * gib); }},
  };
}

TEST(StoreOpen, Cases)
{
  reset_seams();
  // The node's logging setup keeps a fatal line from ending the process.
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  for (const open_case &c : cases())
  {
    SCOPED_TRACE(c.name);
    test::scratch_dir base;
    const std::string chain = base.file("chain");
    c.prepare(chain, base.path());
    test_store s;
    // Starts after prepare, so lines logged while the store was being made are not counted.
    test::log_capture log("blockchain.db.lmdb:INFO,global:INFO");
    const std::string thrown = outcome_of([&] { s.open(chain, c.flags); });
    // A throw decides the outcome by itself; without one, is_open tells "open" from "closed".
    const std::string outcome = thrown.empty() ? (s.is_open() ? "open" : "closed") : thrown;
    EXPECT_EQ(outcome, c.outcome);
    for (const auto &[level, text] : c.lines)
      EXPECT_EQ(log.count(level, "blockchain.db.lmdb", text), 1u) << text;
    // Whether open threw or only refused, it must leave no environment behind.
    if (c.outcome != "open")
    {
      EXPECT_FALSE(s.is_open());
      EXPECT_EQ(s.environment(), nullptr);
    }
    // Skipped when the store did not open, so a failed case reports its outcome instead of reading
    // from a null environment.
    if (c.check && s.is_open())
      c.check(s);
  }
}

// A failed read of the version on a store holding blocks is the store's
// error, with LMDB's text: the store is not called incompatible, and opens
// once the read succeeds.
TEST(StoreOpen, VersionReadErrorIsAStoreError)
{
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  // One system error and one of LMDB's own codes; mdb_strerror gives the text for both.
  for (const int code : {EIO, MDB_CORRUPTED})
  {
    SCOPED_TRACE(code);
    reset_seams();
    test::scratch_dir base;
    const std::string chain = base.file("chain");
    made_with_flags_2(chain);
    raw(chain, 0, [](MDB_txn *txn) {
      std::uint64_t h = 0;
      MDB_val k{8, &h}, v{4, const_cast<char *>("blob")};
      EXPECT_EQ(mdb_put(txn, table(txn, "blocks"), &k, &v, 0), 0);
    });
    test_store s;
    test::log_capture log("blockchain.db.lmdb:INFO");
    // Armed only now, after the store has been prepared, so that it hits the version read of the
    // open below. It is spent there, which lets the second open succeed.
    fail_version_read = code;
    EXPECT_EQ(outcome_of([&] { s.open(chain, db_open_fast); }),
              std::string("DB_ERROR Failed to read the database version: ") + mdb_strerror(code));
    EXPECT_FALSE(s.is_open());
    EXPECT_EQ(s.environment(), nullptr);
    // The advice to delete the database must not appear for what may be a passing read error.
    EXPECT_EQ(log.count(incompatible[1].first, "blockchain.db.lmdb", incompatible[1].second), 0u);
    s.open(chain, db_open_fast);
    EXPECT_TRUE(s.is_open());
  }
  reset_seams();
}

TEST(StoreOpen, ParentDirectoryWarnings)
{
  test::scratch_dir base;
  const std::string chain = base.file("chain");
  test::write_file(base.file("data.mdb"), "");
  test_store s;
  test::log_capture log("blockchain.db.lmdb:INFO");
  // An empty data.mdb in the parent is enough: the check goes by the file's presence, warns twice
  // and then throws.
  EXPECT_THROW(s.open(chain, db_open_fast), DB_ERROR);
  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb", "Found existing LMDB files in " + base.path()), 1u);
  EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb",
                      "Move data.mdb and/or lock.mdb to " + chain + ", or delete them, and then restart"),
            1u);
  EXPECT_TRUE(boost::filesystem::is_directory(chain));  // made before the check
}

// The library default of 126 readers stays up to a concurrency of 110.
TEST(StoreOpen, ReaderSlotsFollowConcurrencyAbove110)
{
  // The slots are the concurrency plus 16 once that passes 126: 110 gives 126 either way, 111
  // gives 127 and 200 gives 216.
  for (const auto &[threads, readers] : {std::pair<unsigned, unsigned>{110, 126}, {111, 127}, {200, 216}})
  {
    SCOPED_TRACE(threads);
    // Must be set before open, which is when the store sizes its reader table.
    reported_concurrency = threads;
    test::scratch_dir dir;
    test_store s;
    s.open(dir.path(), db_open_fast);
    unsigned slots = 0;
    mdb_env_get_maxreaders(s.environment(), &slots);
    EXPECT_EQ(slots, readers);
  }
  reset_seams();
}
}  // namespace
}  // namespace opentest
