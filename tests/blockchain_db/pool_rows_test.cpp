// Pool transaction rows and alternative blocks, read back by python3-lmdb.
#include <gtest/gtest.h>

#include <sstream>

#include "hoxa/hex.h"
#include "test_store.h"

namespace storetest
{
namespace
{
using cryptonote::alt_block_data_t;
using cryptonote::DB_ERROR;
using cryptonote::txpool_tx_meta_t;

// The number goes in the last byte, so key(1) is 62 zero digits followed by 01.
crypto::hash hash_of(std::uint8_t b)
{
  crypto::hash h{};
  h.data[31] = b;
  return h;
}

std::string hex(const std::string &s)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()));
}

// Rows of a table as python3-lmdb reads them, key to value, both in hex.
std::map<std::string, std::string> rows(const std::string &dir, const std::string &table)
{
  std::map<std::string, std::string> out;
  std::istringstream in(run_ref("rows " + dir + " " + table));
  std::string k, v;
  // The reader prints "-" for an empty value, since an empty field would be skipped by >> and
  // shift all later pairs. The map keeps one value per key, which fits tables without duplicates.
  while (in >> k >> v)
    out[k] = v == "-" ? "" : v;
  return out;
}

// Returns the message of whatever f throws, or an empty string when it returns normally, so a
// missing exception fails the comparison with the expected text.
std::string thrown(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

// Gives each group of writes a transaction of its own, so that the Python reader, a separate
// process, sees what has been committed.
class PoolRowsTest : public store_fixture
{
protected:
  void write(const std::function<void()> &f)
  {
    store->block_wtxn_start();
    try
    {
      f();
    }
    catch (...)
    {
      // Drops what f wrote before it failed and closes the transaction; the exception then goes
      // on, so thrown can still compare its message.
      store->block_wtxn_abort();
      throw;
    }
    store->block_wtxn_stop();
  }
  std::string key(std::uint8_t b) const
  {
    const crypto::hash h = hash_of(b);
    return hoxa::to_hex::string(hoxa::as_byte_span(h));
  }
};

TEST_F(PoolRowsTest, AddUpdateRemove)
{
  txpool_tx_meta_t meta{};
  meta.weight = 1234;
  meta.set_relay_method(cryptonote::relay_method::local);
  write([&] {
    store->add_txpool_tx(hash_of(1), "blob one", meta);
    store->add_txpool_tx(hash_of(2), "blob two", meta);
  });
  // A second add leaves both rows of the first as they were.
  EXPECT_EQ(thrown([&] { write([&] { store->add_txpool_tx(hash_of(1), "other", txpool_tx_meta_t{}); }); }),
            "Attempting to add txpool tx metadata that's already in the db");
  auto metas = rows(dir.path(), "txpool_meta");
  auto blobs = rows(dir.path(), "txpool_blob");
  ASSERT_EQ(metas.size(), 2u);
  EXPECT_EQ(metas[key(1)].size(), 192u * 2);
  // Offsets into the text count hex digits, hence the doubling. The weight is at byte 64, low byte
  // first: 1234 is 0x4d2 and reads d204.
  EXPECT_EQ(metas[key(1)].substr(64 * 2, 16), "d204000000000000");
  EXPECT_EQ(metas[key(1)].substr(115 * 2, 2), "04");
  EXPECT_EQ(blobs[key(1)], hex("blob one"));

  meta.weight = 99;
  write([&] { store->update_txpool_tx(hash_of(2), meta); });
  // The update replaced the weight in place: 99 is 0x63.
  EXPECT_EQ(rows(dir.path(), "txpool_meta")[key(2)].substr(64 * 2, 16), "6300000000000000");
  const std::string missing =
      thrown([&] { write([&] { store->update_txpool_tx(hash_of(3), meta); }); });
  EXPECT_EQ(missing, std::string("Error finding txpool tx meta to update: ") + mdb_strerror(MDB_NOTFOUND));

  write([&] {
    store->remove_txpool_tx(hash_of(1));
    store->remove_txpool_tx(hash_of(7));  // absent: nothing to do
  });
  metas = rows(dir.path(), "txpool_meta");
  blobs = rows(dir.path(), "txpool_blob");
  EXPECT_EQ(metas.count(key(1)), 0u);
  EXPECT_EQ(blobs.count(key(1)), 0u);
  // Only the row of hash 2 is left in both tables; removing a transaction takes its metadata and
  // its blob together.
  EXPECT_EQ(metas.size(), 1u);
  EXPECT_EQ(blobs.size(), 1u);
  EXPECT_EQ(units(), 0u);
}

// The calls go straight to the store rather than through write, so no transaction is open and both
// must throw before they store anything.
TEST_F(PoolRowsTest, WritersNeedAWriteTransaction)
{
  EXPECT_THROW(store->add_txpool_tx(hash_of(1), "b", txpool_tx_meta_t{}), cryptonote::DB_ERROR_TXN_START);
  EXPECT_THROW(store->add_alt_block(hash_of(1), alt_block_data_t{}, "b"), cryptonote::DB_ERROR_TXN_START);
  EXPECT_TRUE(rows(dir.path(), "txpool_meta").empty());
}

TEST_F(PoolRowsTest, AlternativeBlocks)
{
  const alt_block_data_t data{5, 6, 7, 8, 9};
  write([&] { store->add_alt_block(hash_of(1), data, "block"); });
  EXPECT_EQ(thrown([&] { write([&] { store->add_alt_block(hash_of(1), alt_block_data_t{}, "x"); }); }),
            "Attempting to add alternate block that's already in the db");
  auto alt = rows(dir.path(), "alt_blocks");
  ASSERT_EQ(alt.size(), 1u);
  // The five numbers come first, eight little-endian bytes each, and the block's blob follows at
  // byte 40.
  EXPECT_EQ(alt[key(1)], "0500000000000000060000000000000007000000000000000800000000000000"
                         "0900000000000000" +
                             hex("block"));

  const std::string hex3 = key(3);
  EXPECT_EQ(thrown([&] { write([&] { store->remove_alt_block(hash_of(3)); }); }),
            "Error locating alternate block " + hex3 + " in the db: " + mdb_strerror(MDB_NOTFOUND));
  write([&] { store->remove_alt_block(hash_of(1)); });
  EXPECT_TRUE(rows(dir.path(), "alt_blocks").empty());

  // Dropping inside a batch commits nothing of its own.
  write([&] {
    store->add_alt_block(hash_of(1), data, "a");
    store->add_alt_block(hash_of(2), data, "b");
  });
  ASSERT_TRUE(store->batch_start());
  store->drop_alt_blocks();
  // The abort undoes the drop along with the batch, so both rows are still there.
  store->batch_abort();
  EXPECT_EQ(rows(dir.path(), "alt_blocks").size(), 2u);
  // Outside a batch the drop commits by itself, and the table remains usable for the add that
  // follows.
  store->drop_alt_blocks();
  EXPECT_TRUE(rows(dir.path(), "alt_blocks").empty());
  write([&] { store->add_alt_block(hash_of(4), data, "c"); });
  EXPECT_EQ(rows(dir.path(), "alt_blocks").size(), 1u);
  // Inside a single write transaction a second one would wait for itself.
  store->block_wtxn_start();
  EXPECT_THROW(store->drop_alt_blocks(), cryptonote::DB_ERROR_TXN_START);
  store->block_wtxn_abort();
  EXPECT_EQ(units(), 0u);
}

TEST_F(PoolRowsTest, StakingTestPayload)
{
  const alt_block_data_t data{1, 2, 3, 4, 5};
  // The two lengths lie on either side of the point where a length prefix grows from one byte to
  // two.
  const std::string b127(127, 'b'), t128(128, 't');
  write([&] {
    store->add_twem_test_alt_block(hash_of(1), data, b127, {});
    store->add_twem_test_alt_block(hash_of(2), data, "blk", {t128, "x"});
  });
  auto alt = rows(dir.path(), "alt_blocks");
  const std::string magic_hex = "00" + hex("TWEMALT") + "01";
  // Digit 80 skips the 40 bytes of numbers. What follows is the marker, then each blob behind its
  // length.
  EXPECT_EQ(alt[key(1)].substr(80), magic_hex + "7f" + hex(b127));
  // A length carries seven bits per byte, lowest first, with the top bit set when more follow: 127
  // is 7f, while 128 becomes 80 01.
  EXPECT_EQ(alt[key(2)].substr(80), magic_hex + "03" + hex("blk") + "8001" + hex(t128) + "01" + hex("x"));

  // Empty blobs would be stored but never read back.
  EXPECT_THROW(write([&] { store->add_twem_test_alt_block(hash_of(3), data, "", {}); }), DB_ERROR);
  // An empty blob is refused among the transactions as well as for the block, and write aborts, so
  // the count stays at two.
  EXPECT_THROW(write([&] { store->add_twem_test_alt_block(hash_of(4), data, "b", {"t", ""}); }), DB_ERROR);
  EXPECT_EQ(rows(dir.path(), "alt_blocks").size(), 2u);
}
}  // namespace
}  // namespace storetest
