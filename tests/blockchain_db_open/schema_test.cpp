// A freshly opened store as LMDB's own tools see it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "test_store.h"

namespace opentest
{
namespace
{
// Opens a new store, closes it, and checks the resulting file with mdb_stat and mdb_dump instead
// of the store's own reading code. The expected tables and flags sit in one map, which supplies
// both the list of names to find and the header to expect for each. Every tool run goes through a
// helper that records a failed exit status against its command, while the test carries on with
// whatever was printed.
std::string tool(const std::string &command)
{
  int status = 0;
  const std::string out = test::run_command(command, &status);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// The tables and the flags LMDB stored for each, as mdb_dump names them.
const std::map<std::string, std::set<std::string>> &schema()
{
  // Only flags that are switched on appear here, spelled as the dump header prints them, so an
  // empty set means a plain table with byte-string keys.
  static const std::set<std::string> none, integer{"integerkey=1"},
      dupfixed{"integerkey=1", "duplicates=1", "dupsort=1", "dupfixed=1"};
  static const std::map<std::string, std::set<std::string>> tables{
      {"twem_policy_states_v1", none}, {"twem_policy_locks_v1", none}, {"twem_policy_undo_v1", none},
      {"blocks", integer},             {"block_info", dupfixed},      {"block_heights", dupfixed},
      {"txs", integer},                {"txs_pruned", integer},       {"txs_prunable", integer},
      {"txs_prunable_hash", dupfixed}, {"txs_prunable_tip", dupfixed}, {"tx_indices", dupfixed},
      {"tx_outputs", integer},         {"output_txs", dupfixed},      {"output_amounts", dupfixed},
      {"spent_keys", dupfixed},        {"txpool_meta", none},         {"txpool_blob", none},
      {"alt_blocks", none},            {"hf_versions", integer},      {"properties", none},
  };
  return tables;
}

TEST(StoreSchema, FreshOpenAsLmdbToolsSeeIt)
{
  test::scratch_dir base;
  const std::string dir = base.file("chain");
  {
    // The inner scope ends the store's life before the tools open the same directory.
    storetest::test_store s;
    s.open(dir, cryptonote::db_open_fast);
    ASSERT_TRUE(s.is_open());
    unsigned flags = 0;
    mdb_env_get_flags(s.environment(), &flags);
    // Equality, not a bit test: an additional environment flag fails as well.
    EXPECT_EQ(flags, static_cast<unsigned>(MDB_NORDAHEAD | MDB_NOSYNC));
  }

  std::set<std::string> listed;
  std::istringstream stat(tool("mdb_stat -a " + dir));
  // The main database is left out because it is LMDB's own directory of the named tables; 10 is
  // the length of "Status of ".
  for (std::string line; std::getline(stat, line);)
    if (line.rfind("Status of ", 0) == 0 && line != "Status of Main DB")
      listed.insert(line.substr(10));
  std::set<std::string> expected;
  for (const auto &t : schema())
    expected.insert(t.first);
  EXPECT_EQ(listed.size(), 21u);
  EXPECT_EQ(listed, expected);  // hf_starting_heights created and dropped again

  for (const auto &[table, flags] : schema())
  {
    std::istringstream dump(tool("mdb_dump -s " + table + " " + dir));
    std::set<std::string> header_flags;
    std::string type;
    // Stopping at HEADER=END keeps row data from being mistaken for flags.
    for (std::string line; std::getline(dump, line) && line != "HEADER=END";)
    {
      // Lines ending in "=1" are the set flags; others, such as the map size or the format, are
      // passed over.
      if (line.size() > 2 && line.compare(line.size() - 2, 2, "=1") == 0)
        header_flags.insert(line);
      if (line.rfind("type=", 0) == 0)
        type = line;
    }
    EXPECT_EQ(header_flags, flags) << table;
    EXPECT_EQ(type, "type=btree") << table;
  }

  const std::string properties = tool("mdb_dump -p -s properties " + dir);
  const std::string data = properties.substr(properties.find("HEADER=END\n") + 11);
  // With -p, unprintable bytes appear as a backslash and two hex digits. The sole row is the key
  // "version" with its terminating zero, holding 5 as a four-byte little-endian integer.
  EXPECT_EQ(data, " version\\00\n \\05\\00\\00\\00\nDATA=END\n");
}
}  // namespace
}  // namespace opentest
