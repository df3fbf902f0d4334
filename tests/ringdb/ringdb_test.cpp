// The ring database object: opening, storing, reading and removing rings,
// blackballs, and all-or-nothing under failing LMDB calls.
#include <gtest/gtest.h>

#include <functional>

#include "common/varint_data.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "lmdb_faults.h"
#include "log_capture.h"
#include "raw_env.h"
#include "ringdb_test_util.h"
#include "wallet/wallet_errors.h"

using namespace ringdb_test;
using namespace tools::ringdb_format;

namespace
{
// Turns the outcome into a string, so one comparison checks both that an error came and what it
// said. Any other exception type passes through and fails the test.
std::string thrown(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    return e.what();
  }
  return "no error";
}

std::string lmdb(int code) { return mdb_strerror(code); }

// Clears at both ends: the constructor drops what an earlier test left behind, and the destructor
// runs even when an ASSERT returns early.
struct faults_cleared
{
  faults_cleared() { ringdb_faults::clear(); }
  ~faults_cleared() { ringdb_faults::clear(); }
};

// The payload stored for a key image, deciphered, as hex.
std::string stored_payload(db_dir &d, const crypto::key_image &ki, const crypto::chacha_key &key,
                           const std::string &genesis = GENESIS_A)
{
  // The object has to be gone before raw_env opens the same directory, since LMDB forbids two open
  // handles on one environment in a process. The inner scope closes raw_env again before d.open().
  d.db.reset();
  std::string value;
  {
    raw_env raw(d.dir.path());
    // The table key is the enciphered key image. Looking it up by enciphering again works because
    // the same image, key and field number give the same bytes each time.
    value = raw.ring_value(genesis, encrypt(ki, key, 0));
  }
  d.open(genesis);
  if (value == "<none>")
    return value;
  // The number after the slash is the size of the whole stored value, which is larger than the
  // deciphered payload in front of it.
  return hex(decrypt(value, ki, key, 1)) + "/" + std::to_string(value.size());
}

long long ring_count(db_dir &d, const std::string &genesis = GENESIS_A)
{
  // Replaces d.db with a new object, so a reference to the old one must not be kept across this
  // call. The count therefore also shows what survives closing and reopening.
  d.db.reset();
  long long n;
  {
    raw_env raw(d.dir.path());
    n = raw.rings(genesis);
  }
  d.open(genesis);
  return n;
}

long long blackball_count(db_dir &d, const std::string &genesis = GENESIS_A)
{
  d.db.reset();
  long long n;
  {
    raw_env raw(d.dir.path());
    n = raw.blackballs(genesis);
  }
  d.open(genesis);
  return n;
}

// The offsets go in as given, which for a transaction input means relative: a first position and
// then steps.
cryptonote::txin_v to_key(const crypto::key_image &ki, std::vector<std::uint64_t> offsets)
{
  cryptonote::txin_to_key in;
  in.key_offsets = std::move(offsets);
  in.k_image = ki;
  return in;
}

// A coinbase input, a stake claim, a one-member ring and an eleven-member ring.
cryptonote::transaction_prefix four_input_prefix()
{
  cryptonote::transaction_prefix tx;
  tx.vin.push_back(cryptonote::txin_gen{});
  tx.vin.push_back(cryptonote::txin_from_stake{});
  tx.vin.push_back(to_key(key_image(50), {7}));
  tx.vin.push_back(to_key(key_image(51), {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  return tx;
}
} // namespace

TEST(RingdbOpen, CreatesTheDirectoryAndTwoTablesOnce)
{
  test::scratch_dir dir;
  const std::string path = dir.file("a/b/rings");
  {
    tools::ringdb db(path, GENESIS_A);
  }
  {
    tools::ringdb again(path, GENESIS_A);
  }
  raw_env raw(path);
  EXPECT_EQ(raw.rings(GENESIS_A), 0);
  EXPECT_EQ(raw.blackballs(GENESIS_A), 0);
  // -1 means no such table, as opposed to 0 for an empty one: opening for one network creates
  // nothing for another.
  EXPECT_EQ(raw.rings(GENESIS_B), -1);
}

TEST(RingdbOpen, PathsThatAreNotDirectories)
{
  test::scratch_dir dir;
  test::write_file(dir.file("file"), "x");
  {
    // A file: the environment goes into its directory.
    tools::ringdb db(dir.file("file"), GENESIS_A);
  }
  EXPECT_TRUE(boost::filesystem::exists(dir.file("data.mdb")));
  // Below a regular file nothing can be created or opened.
  const std::string below = dir.file("file/rings");
  // The message names the parent, because a path that is not a directory falls back to the
  // directory containing it. Here that parent is itself a regular file, hence ENOTDIR.
  EXPECT_EQ(thrown([&] { tools::ringdb db(below, GENESIS_A); }),
            "Failed to open rings database file '" + dir.file("file") + "': " + lmdb(ENOTDIR));
}

TEST(RingdbOpen, FailingCommitLeavesNoTableAndClosesTheEnvironment)
{
  faults_cleared guard;
  test::scratch_dir dir;
  // Skip 0 picks the next commit, which is the one that ends the opening transaction.
  ringdb_faults::fail_call("mdb_txn_commit", 0, EIO);
  EXPECT_EQ(thrown([&] { tools::ringdb db(dir.path(), GENESIS_A); }),
            "Failed to commit txn creating/opening database: " + lmdb(EIO));
  // The environment was closed: another handle in this process may open it.
  raw_env raw(dir.path());
  // The tables were created inside the transaction that failed, so they vanished with it.
  EXPECT_EQ(raw.rings(GENESIS_A), -1);
  EXPECT_EQ(raw.blackballs(GENESIS_A), -1);
}

TEST(RingdbOpen, CloseTwiceClosesOnce)
{
  db_dir d;
  d.db->close();
  d.db->close();
  // Destroying an object that is already closed must be harmless as well.
  d.db.reset();
  raw_env raw(d.dir.path());
  EXPECT_EQ(raw.rings(GENESIS_A), 0);
}

TEST(RingdbRings, StoredFormAndReadBack)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  const std::string tag = hex(tools::get_varint_data(RING_TAG));
  struct row
  {
    std::vector<std::uint64_t> given;
    bool relative;
    std::string payload;
    std::vector<std::uint64_t> read;
  };
  // Absolute offsets are sorted and stored as differences: 7, 7, 9 becomes 7, 0, 2, so a repeated
  // member survives as a 0. Relative offsets are stored untouched and summed on reading: 19, 5, 9,
  // 8 gives 19, 24, 33, 41. An empty ring is stored as the bare tag and is found again, unlike a
  // missing one.
  const std::vector<row> rows = {
      {{19, 5, 9, 8}, false, tag + "0503010a/20", {5, 8, 9, 19}},
      {{5, 3, 1, 10}, true, tag + "0503010a/20", {5, 8, 9, 19}},
      {{19, 5, 9, 8}, true, tag + "13050908/20", {19, 24, 33, 41}},
      {{7, 7, 9}, false, tag + "070002/19", {7, 7, 9}},
      {{}, false, tag + "/16", {}},
  };
  unsigned n = 0;
  for (const row &r : rows)
  {
    const crypto::key_image ki = key_image(++n);
    EXPECT_TRUE(d.db->set_ring(key, ki, r.given, r.relative));
    EXPECT_EQ(stored_payload(d, ki, key), r.payload) << n;
    // Starts with a stray value to show that a found ring replaces the content instead of being
    // appended to it.
    std::vector<std::uint64_t> out{99};
    EXPECT_TRUE(d.db->get_ring(key, ki, out));
    EXPECT_EQ(out, r.read) << n;
  }
  // Another ring key finds nothing.
  std::vector<std::uint64_t> out{42};
  // A different ring key enciphers the image to a different table key, so this is an ordinary
  // miss; out must keep its old content.
  EXPECT_FALSE(d.db->get_ring(ring_key(2), key_image(1), out));
  EXPECT_EQ(out, std::vector<std::uint64_t>{42});
}

TEST(RingdbRings, ReplacingAndListOrder)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  EXPECT_TRUE(d.db->set_ring(key, key_image(1), {1, 2, 3}, false));
  EXPECT_TRUE(d.db->set_ring(key, key_image(1), {4, 5}, false));
  // The same key image twice in one list is allowed, and the later ring wins: {8, 9} replaces {1}.
  EXPECT_TRUE(d.db->set_rings(key, {{key_image(2), {1}}, {key_image(2), {8, 9}}}, false));
  std::vector<std::vector<std::uint64_t>> outs;
  // Results follow the order of the request, repeats included, and not the order of the table.
  EXPECT_TRUE(d.db->get_rings(key, {key_image(2), key_image(1), key_image(2)}, outs));
  EXPECT_EQ(outs, (std::vector<std::vector<std::uint64_t>>{{8, 9}, {4, 5}, {8, 9}}));
  EXPECT_EQ(ring_count(d), 2);
  EXPECT_TRUE(d.db->set_rings(key, {}, false));
  // outs still holds three rings from the call above, so this shows that an empty request empties
  // it.
  EXPECT_TRUE(d.db->get_rings(key, {}, outs));
  EXPECT_TRUE(outs.empty());
}

TEST(RingdbRings, GetRingsWithOneMissingIsFalseAndKeepsTheDatabaseUsable)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  EXPECT_TRUE(d.db->set_rings(key, {{key_image(1), {3, 4}}, {key_image(3), {5}}}, false));
  std::vector<std::vector<std::uint64_t>> outs;
  EXPECT_FALSE(d.db->get_rings(key, {key_image(1), key_image(2), key_image(3)}, outs));
  // Reading stops at the first missing image: the ring of image 1 is already in outs, while image
  // 3 is never reached although it exists.
  EXPECT_EQ(outs, (std::vector<std::vector<std::uint64_t>>{{3, 4}}));
  // The aborted transaction released the writer lock.
  EXPECT_TRUE(d.db->set_ring(key, key_image(2), {6}, false));
  EXPECT_TRUE(d.db->get_rings(key, {key_image(1), key_image(2), key_image(3)}, outs));
}

TEST(RingdbRings, OlderLayoutAndBrokenRecords)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(5);
  d.db.reset();
  {
    raw_env raw(d.dir.path(), false);
    // The older layout has no tag and enciphers the value with field number 0, where the current
    // one uses 1. Reading must accept both: 5, 3 comes back as 5, 8.
    raw.put_ring_value(GENESIS_A, encrypt(key_image(1), key, 0),
                       encrypt(tools::get_varint_data(5u) + tools::get_varint_data(3u), key_image(1), key, 0));
    // The two broken values are caught at different points: an empty one by the size check, which
    // removal applies too, and the 7-byte one during deciphering.
    raw.put_ring_value(GENESIS_A, encrypt(key_image(2), key, 0), "");
    raw.put_ring_value(GENESIS_A, encrypt(key_image(3), key, 0), "1234567");
    raw.commit();
  }
  d.open();
  std::vector<std::uint64_t> out;
  EXPECT_TRUE(d.db->get_ring(key, key_image(1), out));
  EXPECT_EQ(out, (std::vector<std::uint64_t>{5, 8}));
  EXPECT_EQ(thrown([&] { d.db->get_ring(key, key_image(2), out); }), "Invalid ring data size");
  EXPECT_EQ(thrown([&] { d.db->remove_rings(key, std::vector<crypto::key_image>{key_image(2)}); }),
            "Invalid ring data size");
  EXPECT_EQ(thrown([&] { d.db->get_ring(key, key_image(3), out); }), "Bad ciphertext text");
}

TEST(RingdbRings, DebugLinesOfAFoundRing)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  d.db->set_ring(key, key_image(1), {5, 3, 1, 10}, true);
  // Starts after set_ring, so the counts below cover the lines of the read alone.
  test::log_capture capture("wallet.ringdb:DEBUG");
  std::vector<std::uint64_t> out;
  EXPECT_TRUE(d.db->get_ring(key, key_image(1), out));
  const crypto::key_image ki = key_image(1);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.ringdb", "Found ring for key image <" + hex(&ki, 32) + ">:"), 1u);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.ringdb", "Relative: 5 3 1 10"), 1u);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.ringdb", "Absolute: 5 8 9 19"), 1u);
}

TEST(RingdbRings, TransactionInputs)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  EXPECT_TRUE(d.db->add_rings(key, four_input_prefix()));
  // Of the four inputs just the eleven-member ring is stored: the first two carry no ring, and a
  // ring of one member is skipped.
  EXPECT_EQ(ring_count(d), 1);
  std::vector<std::uint64_t> out;
  EXPECT_TRUE(d.db->get_ring(key, key_image(51), out));
  // The running sums of 100, 1, 2, ... 10: 100, 101, 103, 106 and so on up to 155.
  EXPECT_EQ(out, (std::vector<std::uint64_t>{100, 101, 103, 106, 110, 115, 121, 128, 136, 145, 155}));
  EXPECT_FALSE(d.db->get_ring(key, key_image(50), out));

  // Puts a ring under the one-member input's image by hand. Removal passes over such inputs just
  // as adding does, so this ring must still be there afterwards.
  EXPECT_TRUE(d.db->set_ring(key, key_image(50), {7, 9}, false));
  EXPECT_TRUE(d.db->remove_rings(key, four_input_prefix()));
  EXPECT_FALSE(d.db->get_ring(key, key_image(51), out));
  EXPECT_TRUE(d.db->get_ring(key, key_image(50), out));
  EXPECT_TRUE(d.db->add_rings(key, cryptonote::transaction_prefix{}));
}

TEST(RingdbRings, RemovingByKeyImages)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  d.db->set_rings(key, {{key_image(1), {1}}, {key_image(2), {2}}, {key_image(3), {3}}}, false);
  // The type is spelled out because remove_rings also takes a transaction, and bare braces would
  // not say which is meant.
  EXPECT_TRUE(d.db->remove_rings(key, std::vector<crypto::key_image>{}));
  // Image 9 was never stored, and the second 1 is already gone within the same transaction; both
  // are passed over without an error.
  EXPECT_TRUE(d.db->remove_rings(key, {key_image(1), key_image(9), key_image(1), key_image(3)}));
  EXPECT_EQ(ring_count(d), 1);
  std::vector<std::uint64_t> out;
  EXPECT_TRUE(d.db->get_ring(key, key_image(2), out));
}

TEST(RingdbBlackballs, Operations)
{
  db_dir d;
  EXPECT_FALSE(d.db->blackballed({5, 10}));
  EXPECT_TRUE(d.db->blackball(std::vector<output>{}));
  EXPECT_TRUE(d.db->blackball(output{5, 10}));
  // Listing an output again succeeds but adds nothing, so the count below is 3: {5, 10}, {5, 12}
  // and {0, 1}.
  EXPECT_TRUE(d.db->blackball(output{5, 10}));
  EXPECT_TRUE(d.db->blackball(std::vector<output>{{5, 12}, {5, 10}, {0, 1}}));
  EXPECT_EQ(blackball_count(d), 3);
  EXPECT_TRUE(d.db->blackballed({5, 10}));
  // The two numbers are not interchangeable: the first is the table key and the second the value
  // under it.
  EXPECT_FALSE(d.db->blackballed({10, 5}));
  EXPECT_TRUE(d.db->unblackball({5, 10}));
  EXPECT_FALSE(d.db->blackballed({5, 10}));
  // Both outputs share the key 5, so removing one must delete a single duplicate and not the whole
  // key.
  EXPECT_TRUE(d.db->blackballed({5, 12}));
  // Unlike removing an unknown ring, removing an output that is not listed is an error.
  EXPECT_EQ(thrown([&] { d.db->unblackball({5, 10}); }), "Failed to query blackballs table: " + lmdb(MDB_NOTFOUND));
  EXPECT_EQ(blackball_count(d), 2);
  // The new list takes the place of the old one, and a repeat inside it is accepted.
  EXPECT_TRUE(d.db->replace_blackballs({{7, 7}, {7, 7}}));
  EXPECT_FALSE(d.db->blackballed({5, 12}));
  EXPECT_TRUE(d.db->blackballed({7, 7}));
  EXPECT_TRUE(d.db->clear_blackballs());
  // Clearing a table that is already empty succeeds too.
  EXPECT_TRUE(d.db->clear_blackballs());
  EXPECT_FALSE(d.db->blackballed({7, 7}));
}

TEST(RingdbBlackballs, NetworksDoNotMeet)
{
  db_dir d;
  const crypto::chacha_key key = ring_key(1);
  d.db->blackball(output{1, 2});
  d.db->set_ring(key, key_image(1), {4, 5}, false);
  d.open(GENESIS_B);
  EXPECT_FALSE(d.db->blackballed({1, 2}));
  std::vector<std::uint64_t> out;
  EXPECT_FALSE(d.db->get_ring(key, key_image(1), out));
  d.db->blackball(output{3, 4});
  // Both networks live in one environment, so clearing under one must leave the other's outputs
  // alone, as the last check confirms.
  EXPECT_TRUE(d.db->clear_blackballs());
  d.open(GENESIS_A);
  EXPECT_TRUE(d.db->blackballed({1, 2}));
}

// A call that fails after its transaction began leaves both tables as they were.
TEST(RingdbFaults, FailingItemsLeaveTheTablesAsTheyWere)
{
  faults_cleared guard;
  const crypto::chacha_key key = ring_key(1);
  const ring_list before = {{key_image(1), {1, 2}}, {key_image(2), {3}}, {key_image(3), {4}},
                            {key_image(4), {5}}, {key_image(5), {6}}};
  const std::vector<output> listed = {{1, 1}, {1, 2}};
  struct row
  {
    const char *what;
    const char *function;
    // How many calls of the function succeed before the failing one.
    int skip;
    std::function<void(tools::ringdb &)> call;
    std::string message;
  };
  // The faults in the middle of a list strike after earlier items have changed the tables inside
  // the transaction. In the first row image 1 already holds {9} when the put for image 7 fails,
  // yet it must read {1, 2} afterwards. The commit rows fail once all items are done.
  const std::vector<row> rows = {
      {"second of three rings", "mdb_put", 1,
       [&](tools::ringdb &db) { db.set_rings(key, {{key_image(1), {9}}, {key_image(7), {9}}, {key_image(8), {9}}}, false); },
       "Failed to set ring for key image in LMDB table: " + lmdb(EIO)},
      {"ring commit", "mdb_txn_commit", 0,
       [&](tools::ringdb &db) { db.set_ring(key, key_image(2), {9}, false); },
       "Failed to commit txn setting ring to database: " + lmdb(EIO)},
      {"transaction rings commit", "mdb_txn_commit", 0,
       [&](tools::ringdb &db) { db.add_rings(key, four_input_prefix()); },
       "Failed to commit txn adding ring to database: " + lmdb(EIO)},
      {"third of five removals", "mdb_del", 2,
       [&](tools::ringdb &db) {
         db.remove_rings(key, {key_image(1), key_image(2), key_image(3), key_image(4), key_image(5)});
       },
       "Failed to remove ring to database: " + lmdb(EIO)},
      {"removal commit", "mdb_txn_commit", 0,
       [&](tools::ringdb &db) { db.remove_rings(key, std::vector<crypto::key_image>{key_image(1)}); },
       "Failed to commit txn removing ring to database: " + lmdb(EIO)},
      {"third blackball of a list", "mdb_cursor_put", 2,
       [&](tools::ringdb &db) { db.blackball(std::vector<output>{{2, 1}, {2, 2}, {2, 3}}); },
       "Failed to query blackballs table: " + lmdb(EIO)},
      {"second blackball of a replacement", "mdb_cursor_put", 1,
       [&](tools::ringdb &db) { db.replace_blackballs({{3, 1}, {3, 2}}); },
       "Failed to query blackballs table: " + lmdb(EIO)},
      {"replacement commit", "mdb_txn_commit", 0,
       [&](tools::ringdb &db) { db.replace_blackballs({{3, 1}}); },
       "Failed to commit txn blackballing output to database: " + lmdb(EIO)},
      {"clear commit", "mdb_txn_commit", 0, [&](tools::ringdb &db) { db.clear_blackballs(); },
       "Failed to commit txn blackballing output to database: " + lmdb(EIO)},
      {"unblackball commit", "mdb_txn_commit", 0, [&](tools::ringdb &db) { db.unblackball({1, 1}); },
       "Failed to commit txn blackballing output to database: " + lmdb(EIO)},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    db_dir d;
    ASSERT_TRUE(d.db->set_rings(key, before, false));
    ASSERT_TRUE(d.db->blackball(listed));
    // Armed after the tables are filled, so the calls made for that do not use up the skip.
    ringdb_faults::fail_call(r.function, r.skip, EIO);
    EXPECT_EQ(thrown([&] { r.call(*d.db); }), r.message);
    // Cleared before the checks, because the count helpers reopen the database, and that commits a
    // transaction which an unfired plan could hit.
    ringdb_faults::clear();
    std::vector<std::vector<std::uint64_t>> outs;
    std::vector<crypto::key_image> kis;
    for (const auto &ring : before)
      kis.push_back(ring.first);
    EXPECT_TRUE(d.db->get_rings(key, kis, outs));
    EXPECT_EQ(outs, (std::vector<std::vector<std::uint64_t>>{{1, 2}, {3}, {4}, {5}, {6}}));
    // Still five: images 7 and 8 of the first row and image 51 of the transaction row must not
    // have got in.
    EXPECT_EQ(ring_count(d), 5);
    EXPECT_EQ(blackball_count(d), 2);
    EXPECT_TRUE(d.db->blackballed({1, 1}));
    EXPECT_TRUE(d.db->blackballed({1, 2}));
  }
}

TEST(RingdbFaults, MapGrowth)
{
  faults_cleared guard;
  db_dir d;
  d.db.reset();
  std::uint64_t initial;
  {
    raw_env raw(d.dir.path());
    initial = raw.map_size();
  }
  d.open();
  // The first call finds less than 100 MiB free and grows the map by that much; the second finds
  // enough room, so the map grows once.
  d.db->blackball(output{1, 1});
  d.db->blackball(output{1, 2});
  d.db.reset();
  {
    raw_env raw(d.dir.path());
    EXPECT_EQ(raw.map_size(), initial + 104857600);
  }
  d.open();
  // A need beyond the free room grows by the need.
  ring_list big;
  for (unsigned i = 0; i < 2; ++i)
    big.emplace_back(key_image(i), std::vector<std::uint64_t>(1000000, 1));
  EXPECT_TRUE(d.db->set_rings(ring_key(1), big, true));
  d.db.reset();
  {
    raw_env raw(d.dir.path());
    // The need comes to 64 bytes a member: 2 rings of 1,000,000 members make 128,000,000, more
    // than the usual step of 104,857,600, so the larger number is used.
    EXPECT_EQ(raw.map_size(), initial + 104857600 + 128000000);
  }
}

TEST(RingdbFaults, NoFreeSpaceFailsBeforeAnyTransaction)
{
  faults_cleared guard;
  const crypto::chacha_key key = ring_key(1);
  struct row
  {
    const char *what;
    std::function<void(tools::ringdb &)> call;
    std::string message;
  };
  // Two of the calls below report the failure without LMDB's text, so the rows need two forms of
  // the message.
  const std::string with_text = "Failed to set env map size: " + lmdb(ENOSPC);
  // Reading is among the rows because get_rings makes room in the map before its transaction, just
  // as the writing calls do.
  const std::vector<row> rows = {
      {"set_rings", [&](tools::ringdb &db) { db.set_ring(key, key_image(1), {1}, false); }, with_text},
      {"get_rings", [&](tools::ringdb &db) { std::vector<std::uint64_t> o; db.get_ring(key, key_image(1), o); }, with_text},
      {"add_rings", [&](tools::ringdb &db) { db.add_rings(key, four_input_prefix()); }, "Failed to set env map size"},
      {"remove_rings", [&](tools::ringdb &db) { db.remove_rings(key, four_input_prefix()); }, "Failed to set env map size"},
      {"blackball", [&](tools::ringdb &db) { db.blackball(output{1, 1}); }, with_text},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    db_dir d; // a new environment has less than 100 MiB of map
    // Slightly over 1 MiB: far too little for a growth of 100 MiB, and shown as 1 MB in the log
    // line.
    ringdb_faults::set_free_space(1048576 + 4096);
    test::log_capture capture("wallet.ringdb:ERROR");
    // Opening the database has already committed, so the count is compared with this value and not
    // with 0.
    const int commits = ringdb_faults::calls("mdb_txn_commit");
    EXPECT_EQ(thrown([&] { r.call(*d.db); }), r.message);
    EXPECT_EQ(ringdb_faults::calls("mdb_txn_commit"), commits);
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.ringdb",
                            "!! WARNING: Insufficient free space to extend database !!: 1 MB available"),
              1u);
    // Has to happen within the loop, so the next row opens its database with the real free space.
    ringdb_faults::clear();
  }
}

TEST(RingdbFaults, UnknownFreeSpaceStillGrows)
{
  faults_cleared guard;
  db_dir d;
  // An empty value makes the query itself fail. That is treated differently from too little space:
  // it is logged as a warning, and the write goes ahead.
  ringdb_faults::set_free_space(std::nullopt);
  test::log_capture capture("wallet.ringdb:WARNING");
  EXPECT_TRUE(d.db->blackball(output{1, 1}));
  EXPECT_EQ(capture.count(el::Level::Warning, "wallet.ringdb", "Unable to query free disk space."), 1u);
}
