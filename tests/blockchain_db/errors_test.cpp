/*
 * Checks the text, log level and type of the errors the LMDB store raises. Expected library text
 * comes from mdb_strerror or from the output of run_ref, so the tests fix the wording around it,
 * down to spaces and colons. The throw functions run under a log capture, which shows that
 * throwing does not depend on the log level.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "blockchain_db/lmdb/db_lmdb_errors.h"
#include "common/log_capture.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::run_ref;

namespace
{
std::vector<std::string> lines(const std::string &text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}
}  // namespace

TEST(StoreErrors, LmdbErrorAppendsLibraryTextWithoutSeparator)
{
  const int codes[] = {MDB_NOTFOUND, MDB_MAP_FULL, MDB_MAP_RESIZED, MDB_CORRUPTED, EIO, ENOENT};
  std::string args;
  for (int c : codes)
    args += " " + std::to_string(c);
  // One run answers for the whole list, a line per code in the same order, so texts[i] belongs to
  // codes[i].
  const auto texts = lines(run_ref("strerror" + args));
  // A fatal check, because the loop below uses positions in texts to index codes.
  ASSERT_EQ(texts.size(), std::size(codes));
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(lmdb_error("Failed to query m_blocks: ", codes[i]), "Failed to query m_blocks: " + texts[i]);
}

TEST(StoreErrors, TableOpenFailureCarriesHint)
{
  test::scratch_dir dir;
  MDB_env *env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  // LMDB takes the limit on named tables only before the environment is opened.
  mdb_env_set_maxdbs(env, 4);
  ASSERT_EQ(mdb_env_open(env, dir.path().c_str(), 0, 0644), 0);
  MDB_txn *txn = nullptr;
  // With a read-only transaction and flags of 0 the table is not created, so the open meets
  // MDB_NOTFOUND.
  ASSERT_EQ(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), 0);
  MDB_dbi dbi = 0;
  const std::string expected = std::string("Failed to open db handle for m_blocks : ") + mdb_strerror(MDB_NOTFOUND) +
                               " - you may want to start with --db-salvage";
  try
  {
    lmdb_db_open(txn, "blocks", 0, dbi, "Failed to open db handle for m_blocks");
    ADD_FAILURE() << "no exception";
  }
  catch (const DB_OPEN_FAILURE &e)
  {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  mdb_txn_abort(txn);
  mdb_env_close(env);
}

TEST(StoreErrors, ThrowFunctionsLogAtTheirLevelAndAlwaysThrow)
{
  {
    test::log_capture log("blockchain.db.lmdb:INFO");
    EXPECT_THROW(throw0(DB_ERROR("zero")), DB_ERROR);
    EXPECT_THROW(throw1(TX_EXISTS("one")), TX_EXISTS);
    EXPECT_EQ(log.count(el::Level::Warning, "blockchain.db.lmdb", "zero"), 1u);
    EXPECT_EQ(log.count(el::Level::Info, "blockchain.db.lmdb", "one"), 1u);
  }
  {
    // At ERROR both the warning of throw0 and the info line of throw1 are filtered out, yet the
    // exceptions must still leave.
    test::log_capture log("blockchain.db.lmdb:ERROR");
    EXPECT_THROW(throw0(DB_ERROR("zero")), DB_ERROR);
    EXPECT_THROW(throw1(BLOCK_DNE("one")), BLOCK_DNE);
    EXPECT_TRUE(log.records().empty());
  }
}

// Every class is caught as itself and as the base, and by no sibling.
TEST(StoreErrors, FamilyCatchRelations)
{
  // The narrower handler stands first: handlers are tried in order, so a DB_EXCEPTION handler
  // above it would take a DB_ERROR too. False therefore means the base was caught and DB_ERROR was
  // not.
  const auto caught_as_db_error = [](const auto &e) {
    try
    {
      throw1(e);
    }
    catch (const DB_ERROR &)
    {
      return true;
    }
    catch (const DB_EXCEPTION &)
    {
      return false;
    }
  };
  EXPECT_TRUE(caught_as_db_error(DB_ERROR("x")));
  EXPECT_FALSE(caught_as_db_error(DB_ERROR_TXN_START("x")));
  EXPECT_FALSE(caught_as_db_error(DB_OPEN_FAILURE("x")));
  EXPECT_FALSE(caught_as_db_error(BLOCK_DNE("x")));
  EXPECT_FALSE(caught_as_db_error(BLOCK_PARENT_DNE("x")));
  EXPECT_FALSE(caught_as_db_error(BLOCK_EXISTS("x")));
  EXPECT_FALSE(caught_as_db_error(TX_DNE("x")));
  EXPECT_FALSE(caught_as_db_error(TX_EXISTS("x")));
  EXPECT_FALSE(caught_as_db_error(OUTPUT_DNE("x")));
  EXPECT_FALSE(caught_as_db_error(KEY_IMAGE_EXISTS("x")));

  try
  {
    throw1(BLOCK_DNE("Attempted to retrieve non-existent block height"));
  }
  catch (const BLOCK_DNE &e)
  {
    EXPECT_STREQ(e.what(), "Attempted to retrieve non-existent block height");
  }
}
