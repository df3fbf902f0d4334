/*
 * Checks reads of the transaction pool and of alternative blocks. Pool entries live in two tables
 * under one hash, metadata and blob, and the tests filter them by relay category, walk them and
 * leave out either half. Alternative blocks are single rows: a 40-byte record followed by a plain
 * block blob or by a marked payload holding the block and its transactions. Both parts build rows
 * by hand through put_pool and put_alt, then compare the single getters with the walks. Misses,
 * early stops and malformed rows are covered for both.
 */
#include <algorithm>

#include "hoxa/varint.h"
#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
class PoolReads : public chain_fixture
{
protected:
  static txpool_tx_meta_t meta_with(relay_method m, std::uint8_t fill)
  {
    txpool_tx_meta_t meta;
    // Filling every byte first shows that set_relay_method also clears bits left by another
    // method, and gives rows contents that can be told apart.
    std::memset(&meta, fill, sizeof(meta));
    meta.set_relay_method(m);
    return meta;
  }
  // A null meta or blob leaves that table without a row, which is how the half-entries are made.
  void put_pool(const crypto::hash &h, const txpool_tx_meta_t *meta, const std::string *blob)
  {
    store->write([&] {
      if (meta)
        store->put(store->m_txpool_meta, bytes_of(h),
                   std::string(reinterpret_cast<const char *>(meta), sizeof(*meta)));
      if (blob)
        store->put(store->m_txpool_blob, bytes_of(h), *blob);
    });
  }
  // One row per relay method, keyed so that the key comparator's order
  // differs from the order of insertion.
  std::vector<crypto::hash> fill_methods()
  {
    std::vector<crypto::hash> hashes;
    for (int m = 0; m <= 5; ++m)
    {
      crypto::hash h = make_hash(100 + m);
      // Byte 31 falls from 50 to 45 as the method number rises. The returned vector stays in
      // insertion order, so its index is the method number.
      h.data[31] = static_cast<char>(50 - m);
      const txpool_tx_meta_t meta = meta_with(static_cast<relay_method>(m), static_cast<std::uint8_t>(m * 0x21));
      const std::string blob = "blob-" + std::to_string(m);
      put_pool(h, &meta, &blob);
      hashes.push_back(h);
    }
    return hashes;
  }
};

TEST_F(PoolReads, RelayMethodBits)
{
  for (int m = 0; m <= 5; ++m)
    for (const std::uint8_t fill : {0x00, 0xff, 0x5a})
      EXPECT_EQ(static_cast<int>(meta_with(static_cast<relay_method>(m), fill).get_relay_method()), m);
  txpool_tx_meta_t two = meta_with(relay_method::none, 0);
  // A single byte set to 1 in otherwise zero metadata is enough to read as broadcast.
  reinterpret_cast<std::uint8_t *>(&two)[112] = 1;
  EXPECT_EQ(two.get_relay_method(), relay_method::broadcast);
  // Bits of byte 115 outside the method's three stay as they were.
  const txpool_tx_meta_t local = meta_with(relay_method::local, 0xff);
  // The expected byte is 0xe7: bits 8 and 16 are cleared and the others keep the 0xff fill.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&local)[115], 0xff & ~(8 | 16));
}

TEST_F(PoolReads, EmptyPool)
{
  for (int c = 0; c <= 5; ++c)
    EXPECT_EQ(db().get_txpool_tx_count(static_cast<relay_category>(c)), 0u);
  // The visitor would stop the walk at once, so a result of true means that it was not called.
  EXPECT_TRUE(db().for_all_txpool_txes([](const crypto::hash &, const txpool_tx_meta_t &, const std::string_view *) {
    return false;
  }));
  EXPECT_EQ(error_of([&] { db().get_txpool_tx_blob(make_hash(1), relay_category::all); }), "Tx not found in txpool: ");
}

TEST_F(PoolReads, Categories)
{
  const auto hashes = fill_methods();
  // methods 0..5 in each category.
  const bool table[5][6] = {
      {false, false, false, false, true, true},
      {false, true, true, true, true, true},
      {true, false, false, false, true, true},
      {true, true, true, true, true, true},
      {false, false, false, false, false, false},
  };
  for (int c = 0; c <= 4; ++c)
  {
    const auto category = static_cast<relay_category>(c);
    std::uint64_t expected = 0;
    for (int m = 0; m <= 5; ++m)
    {
      expected += table[c][m];
      EXPECT_EQ(db().txpool_has_tx(hashes[m], category), table[c][m]) << c << " " << m;
      EXPECT_EQ(matches_category(static_cast<relay_method>(m), category), table[c][m]);
      // A lookup that fails the category filter has to leave the caller's blob as it was.
      blobdata blob = "kept";
      EXPECT_EQ(db().get_txpool_tx_blob(hashes[m], blob, category), table[c][m]);
      EXPECT_EQ(blob, table[c][m] ? "blob-" + std::to_string(m) : "kept");
    }
    EXPECT_EQ(db().get_txpool_tx_count(category), expected) << c;
    std::uint64_t walked = 0;
    EXPECT_TRUE(db().for_all_txpool_txes(
        [&](const crypto::hash &, const txpool_tx_meta_t &meta, const std::string_view *blob) {
          EXPECT_TRUE(table[c][static_cast<int>(meta.get_relay_method())]);
          EXPECT_FALSE(blob->empty());
          ++walked;
          return true;
        },
        true, category));
    EXPECT_EQ(walked, expected);
  }
  txpool_tx_meta_t meta = meta_with(relay_method::none, 0);
  EXPECT_TRUE(db().get_txpool_tx_meta(hashes[2], meta));
  // Rebuilds the row stored for method 2 with the same 0x42 fill, so the comparison covers all 192
  // bytes and not just the named fields.
  const txpool_tx_meta_t forward = meta_with(relay_method::forward, 2 * 0x21);
  EXPECT_EQ(std::memcmp(&meta, &forward, 192), 0);
  const txpool_tx_meta_t before = meta;
  // A miss returns false and leaves the previous metadata in place.
  EXPECT_FALSE(db().get_txpool_tx_meta(make_hash(999), meta));
  EXPECT_EQ(std::memcmp(&meta, &before, 192), 0);
  EXPECT_EQ(db().get_txpool_tx_blob(hashes[4], relay_category::broadcasted), "blob-4");
  EXPECT_EQ(error_of([&] { db().get_txpool_tx_blob(hashes[0], relay_category::broadcasted); }),
            "Tx not found in txpool: ");
}

TEST_F(PoolReads, WalkOrderAndStops)
{
  auto hashes = fill_methods();
  // Sorts with the comparator of the database itself, because plain byte order of the hashes need
  // not match the order of the walk.
  std::sort(hashes.begin(), hashes.end(), [](const crypto::hash &a, const crypto::hash &b) {
    MDB_val va{32, const_cast<char *>(a.data)}, vb{32, const_cast<char *>(b.data)};
    return BlockchainLMDB::compare_hash32(&va, &vb) < 0;
  });
  std::vector<std::string> walked;
  EXPECT_TRUE(db().for_all_txpool_txes(
      [&](const crypto::hash &h, const txpool_tx_meta_t &, const std::string_view *blob) {
        // With blobs switched off the visitor still gets a valid pointer, to an empty view.
        EXPECT_TRUE(blob->empty());
        walked.push_back(hex(h));
        return true;
      },
      false, relay_category::all));
  // Must be an ASSERT, since the loop below indexes walked up to 5.
  ASSERT_EQ(walked.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(walked[i], hex(hashes[i]));
  int calls = 0;
  // The visitor returns true on its first call and false on its second. The walk must stop there,
  // with four rows left, and report false.
  EXPECT_FALSE(db().for_all_txpool_txes(
      [&](const crypto::hash &, const txpool_tx_meta_t &, const std::string_view *) { return ++calls < 2; }, false,
      relay_category::all));
  EXPECT_EQ(calls, 2);
}

TEST_F(PoolReads, HalfRows)
{
  const txpool_tx_meta_t meta = meta_with(relay_method::local, 0);
  const std::string blob = "orphan";
  const crypto::hash meta_only = make_hash(1), blob_only = make_hash(2);
  put_pool(meta_only, &meta, nullptr);
  put_pool(blob_only, nullptr, &blob);
  blobdata out = "kept";
  EXPECT_FALSE(db().get_txpool_tx_blob(meta_only, out, relay_category::all));
  EXPECT_EQ(out, "kept");
  // Category all finds the blob without any metadata, whereas relayable needs the metadata to
  // decide and so reports a miss.
  EXPECT_TRUE(db().get_txpool_tx_blob(blob_only, out, relay_category::all));
  EXPECT_EQ(out, "orphan");
  EXPECT_FALSE(db().get_txpool_tx_blob(blob_only, out, relay_category::relayable));
  // Each table holds one row, under different hashes; the count must not add the two halves up to
  // 2.
  EXPECT_EQ(db().get_txpool_tx_count(relay_category::all), 1u);
  const auto walk = [&](bool blobs, relay_category c) {
    return error_of([&] {
      db().for_all_txpool_txes([](const crypto::hash &, const txpool_tx_meta_t &, const std::string_view *) { return true; },
                               blobs, c);
    });
  };
  EXPECT_EQ(walk(true, relay_category::all), "Failed to find txpool tx blob to match metadata");
  // The local row is filtered out before its blob is looked up, so the missing blob does no harm.
  // Without blobs, as in the next check, no lookup takes place.
  EXPECT_EQ(walk(true, relay_category::broadcasted), "none");
  EXPECT_EQ(walk(false, relay_category::all), "none");
  EXPECT_EQ(units(), 0u);
}

TEST_F(PoolReads, ShortMetadataThrows)
{
  const crypto::hash h = make_hash(3);
  // Metadata is 192 bytes, so a 100-byte row must be refused. The broadcasted category is used
  // below because filtering on it has to read the metadata.
  store->write([&] { store->put(store->m_txpool_meta, bytes_of(h), std::string(100, '\0')); });
  txpool_tx_meta_t meta;
  EXPECT_EQ(error_of([&] { db().get_txpool_tx_meta(h, meta); }), "Stored txpool metadata has the wrong size");
  EXPECT_THROW(db().txpool_has_tx(h, relay_category::broadcasted), DB_ERROR);
  EXPECT_THROW(db().get_txpool_tx_count(relay_category::broadcasted), DB_ERROR);
}

// Alternative blocks.
class AltReads : public chain_fixture
{
protected:
  // The explicit length is needed because the marker starts with a zero byte, at which a plain C
  // string would end.
  static std::string magic() { return std::string("\0TWEMALT", 8); }
  // A payload field is a varint length followed by that many bytes. Lengths carry 7 bits per byte,
  // so the 200-byte transaction below takes a two-byte length.
  static std::string field(const std::string &bytes)
  {
    std::string out;
    hoxa::write_varint(std::back_inserter(out), bytes.size());
    return out + bytes;
  }
  // Five 64-bit words, 40 bytes in all. The first is the height, the second the cumulative weight
  // and the fifth the generated coins, so height 7 yields 7, 70 and 7000.
  static std::string data_of(std::uint64_t height)
  {
    return u64(height) + u64(height * 10) + u64(height * 100) + u64(1) + u64(height * 1000);
  }
  void put_alt(const crypto::hash &h, const std::string &value)
  {
    store->write([&] { store->put(store->m_alt_blocks, bytes_of(h), value); });
  }
};

TEST_F(AltReads, EmptyTable)
{
  EXPECT_EQ(store->get_alt_block_count(), 0u);
  EXPECT_FALSE(store->get_alt_block(make_hash(1), nullptr, nullptr));
  std::vector<std::string> txs{"old"};
  // Unlike the blob getters, this one empties its output even when the hash is not found.
  EXPECT_FALSE(store->get_twem_test_alt_transactions(make_hash(1), txs));
  EXPECT_TRUE(txs.empty());
  EXPECT_TRUE(store->for_all_alt_blocks(
      [](const crypto::hash &, const alt_block_data_t &, const std::string_view *) { return false; }, true));
}

TEST_F(AltReads, PlainAndPayloadRows)
{
  const std::string block_blob = "block-bytes";
  const crypto::hash plain = make_hash(1), payload = make_hash(2), bare = make_hash(3), v2 = make_hash(4),
                     empty_payload = make_hash(5);
  // Five shapes of row: no marker, a payload with two transactions, the marker with no version
  // byte, an unknown version 2, and a payload with a block but no transactions. Only version 1 is
  // unpacked; the other tails come back whole as the block blob.
  put_alt(plain, data_of(7) + block_blob);
  put_alt(payload, data_of(8) + magic() + '\x01' + field(block_blob) + field("tx-one") + field(std::string(200, 't')));
  put_alt(bare, data_of(9) + magic());
  put_alt(v2, data_of(10) + magic() + '\x02' + field(block_blob));
  put_alt(empty_payload, data_of(11) + magic() + '\x01' + field(block_blob));
  EXPECT_EQ(store->get_alt_block_count(), 5u);

  alt_block_data_t data{};
  blobdata blob;
  EXPECT_TRUE(store->get_alt_block(plain, &data, &blob));
  EXPECT_EQ(data.height, 7u);
  EXPECT_EQ(data.already_generated_coins, 7000u);
  EXPECT_EQ(blob, block_blob);
  std::vector<std::string> txs;
  // False here means that the row has no payload, not that it is missing: get_alt_block has just
  // found it.
  EXPECT_FALSE(store->get_twem_test_alt_transactions(plain, txs));
  EXPECT_TRUE(txs.empty());
  EXPECT_FALSE(store->get_alt_block_record(plain, nullptr, &blob, &txs));
  EXPECT_EQ(blob, block_blob);

  EXPECT_TRUE(store->get_alt_block(payload, &data, &blob));
  EXPECT_EQ(data.cumulative_weight, 80u);
  EXPECT_EQ(blob, block_blob);
  EXPECT_TRUE(store->get_twem_test_alt_transactions(payload, txs));
  EXPECT_EQ(txs, (std::vector<std::string>{"tx-one", std::string(200, 't')}));
  // True with an empty list sets a payload without transactions apart from a plain row. The two
  // entries of the previous call must be gone.
  EXPECT_TRUE(store->get_twem_test_alt_transactions(empty_payload, txs));
  EXPECT_TRUE(txs.empty());

  EXPECT_TRUE(store->get_alt_block(bare, nullptr, &blob));
  EXPECT_EQ(blob, magic());
  EXPECT_TRUE(store->get_alt_block(v2, nullptr, &blob));
  EXPECT_EQ(blob, magic() + '\x02' + field(block_blob));
  EXPECT_TRUE(store->get_alt_block(v2, nullptr, nullptr));
  EXPECT_FALSE(store->get_alt_block(make_hash(99), nullptr, nullptr));

  // A map keyed by hash keeps the checks independent of the order in which the rows are walked.
  std::map<std::string, std::string> walked;
  EXPECT_TRUE(store->for_all_alt_blocks(
      [&](const crypto::hash &h, const alt_block_data_t &d, const std::string_view *b) {
        walked[hex(h)] = std::to_string(d.height) + ":" + std::string(b->data(), b->size());
        return true;
      },
      true));
  EXPECT_EQ(walked[hex(plain)], "7:" + block_blob);
  EXPECT_EQ(walked[hex(payload)], "8:" + block_blob);
  EXPECT_EQ(walked[hex(bare)], "9:" + magic());
  int calls = 0;
  EXPECT_FALSE(store->for_all_alt_blocks(
      [&](const crypto::hash &, const alt_block_data_t &, const std::string_view *b) {
        EXPECT_TRUE(b->empty());
        return ++calls < 2;
      },
      false));
  EXPECT_EQ(calls, 2);
}

TEST_F(AltReads, MalformedPayloads)
{
  const std::string bad = "Invalid offline TWEM alternative block payload";
  const std::string head = magic() + '\x01';
  // first_bad tells which readers fail. get_alt_block with a blob and the walk with blobs parse
  // just the first field, while the transaction getter parses them all. Lengths of zero and
  // lengths padded with a zero group are invalid. Nine 7-bit groups fill 63 bits, so a tenth byte
  // above 1 overflows 64. Lengths are built apart from the text after them because "\x05abc" would
  // be read as one long hex escape.
  struct payload_case
  {
    const char *name;
    std::string first;  // the first field as stored
    bool first_bad;
  } cases[] = {
      {"nothing after the version", "", true},
      {"length 0", std::string("\x00", 1), true},
      {"zero byte after the first", std::string("\x80\x00", 2), true},
      {"length past the end", std::string("\x05", 1) + "abc", true},
      {"cut off inside the length", std::string("\x85", 1), true},
      {"tenth byte above 1", std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", 10), true},
      {"good first, bad second", field("blk") + std::string("\x00", 1), false},
      {"good first, second past the end", field("blk") + std::string("\x09", 1) + "x", false},
  };
  for (const auto &c : cases)
  {
    const crypto::hash h = make_hash(c.name[0] * 131 + c.first.size());
    put_alt(h, data_of(1) + head + c.first);
    blobdata blob;
    std::vector<std::string> txs;
    EXPECT_EQ(error_of([&] { store->get_alt_block(h, nullptr, &blob); }), c.first_bad ? bad : "none") << c.name;
    EXPECT_EQ(error_of([&] { store->get_twem_test_alt_transactions(h, txs); }), bad) << c.name;
    // With no blob asked for the payload is not parsed, so even a broken one is reported as found.
    EXPECT_EQ(error_of([&] { store->get_alt_block(h, nullptr, nullptr); }), "none") << c.name;
    const auto walk = [&](bool blobs) {
      return error_of([&] {
        store->for_all_alt_blocks([](const crypto::hash &, const alt_block_data_t &, const std::string_view *) { return true; },
                                  blobs);
      });
    };
    EXPECT_EQ(walk(true), c.first_bad ? bad : "none") << c.name;
    EXPECT_EQ(walk(false), "none") << c.name;
    // The walks cover the whole table, so a row left here would make the next case fail for the
    // wrong reason.
    store->write([&] { store->del(store->m_alt_blocks, bytes_of(h)); });
  }
  // Nine groups and a tenth of 1: the largest 64-bit length, which no
  // payload can hold, still reads as a length.
  const crypto::hash big = make_hash(4242);
  // The length is 2^64 - 1. Adding it to an offset would wrap round, so the bounds check must
  // still refuse it.
  put_alt(big, data_of(1) + head + std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10));
  blobdata blob;
  EXPECT_EQ(error_of([&] { store->get_alt_block(big, nullptr, &blob); }), bad);
  EXPECT_EQ(units(), 0u);
}

TEST_F(AltReads, ShortRecord)
{
  const crypto::hash h = make_hash(6);
  // One byte short of the 40-byte record. The size is checked even when no output is wanted, and
  // the getter and the walk each have their own message.
  put_alt(h, std::string(39, 'r'));
  EXPECT_EQ(error_of([&] { store->get_alt_block(h, nullptr, nullptr); }), "Record size is less than expected");
  EXPECT_EQ(error_of([&] {
              store->for_all_alt_blocks(
                  [](const crypto::hash &, const alt_block_data_t &, const std::string_view *) { return true; }, false);
            }),
            "Invalid alt_blocks key or record size");
  EXPECT_EQ(units(), 0u);
}
}  // namespace
