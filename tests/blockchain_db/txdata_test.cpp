// A transaction's own rows, read back by python3-lmdb.
#include <gtest/gtest.h>

#include <sstream>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "test_store.h"

namespace storetest
{
namespace
{
using namespace cryptonote;

// A store with a chosen pruning seed, without writing the property.
class tx_store : public test_store
{
public:
  // Zero means that the store is not pruned; a test sets another value before it adds
  // transactions.
  std::uint32_t seed = 0;
  std::uint32_t get_blockchain_pruning_seed() const override { return seed; }
};

std::string hex(const std::string &s)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()));
}
std::string hex_u64(std::uint64_t v) { return hex(test_store::u64(v)); }

// A multimap keeps rows that share a key, in the order in which they were read; a plain map would
// lose all but one.
std::multimap<std::string, std::string> rows(const std::string &dir, const std::string &table)
{
  std::multimap<std::string, std::string> out;
  std::istringstream in(run_ref("rows " + dir + " " + table));
  std::string k, v;
  while (in >> k >> v)
    out.emplace(k, v == "-" ? "" : v);
  return out;
}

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

// A transaction as read from its blob, so that it knows its unprunable size.
transaction parsed(const transaction &t, blobdata &blob)
{
  blob = tx_to_blob(t);
  transaction out;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a transaction.
  EXPECT_TRUE(parse_and_validate_tx_from_blob(blob, out));
  return out;
}

// One input with a single ring member needs exactly one signature, so the signature lists are
// sized one by one to match; otherwise the transaction could not be written to a blob.
transaction v1_spend(std::uint8_t image, std::uint64_t unlock)
{
  transaction t;
  t.version = 1;
  t.unlock_time = unlock;
  txin_to_key in;
  in.amount = 10;
  in.key_offsets = {1};
  in.k_image.data[0] = image;
  t.vin.push_back(in);
  tx_out o;
  o.amount = 9;
  o.target = txout_to_key{};
  t.vout.push_back(o);
  t.signatures.resize(1);
  t.signatures[0].resize(1);
  return t;
}

// A miner transaction of version 2 with rct type 0, so there are no ring signatures to fill in.
transaction v2_miner(std::uint64_t height)
{
  transaction t;
  t.version = 2;
  t.vin.push_back(txin_gen{height});
  tx_out o;
  o.amount = 5;
  o.target = txout_to_key{};
  t.vout.push_back(o);
  t.rct_signatures.type = 0;
  return t;
}

class TxDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    store = std::make_unique<tx_store>();
    store->open(dir.path(), db_open_fast);
  }
  // Adds one transaction in a write transaction of its own and returns its id. The hash starts
  // with id and the prunable hash with 0xf0 | id, so the rows of id 2 can be told by 02 and f2.
  std::uint64_t add(const transaction &t, const blobdata &blob, std::uint8_t id)
  {
    crypto::hash h{}, ph{};
    h.data[0] = id;
    ph.data[0] = 0xf0 | id;
    store->block_wtxn_start();
    try
    {
      const std::uint64_t r = store->add_transaction_data(h, {t, blob}, h, ph);
      store->block_wtxn_stop();
      return r;
    }
    catch (...)
    {
      // Removes the rows written before the failure; the exception then reaches the test.
      store->block_wtxn_abort();
      throw;
    }
  }
  test::scratch_dir dir;
  std::unique_ptr<tx_store> store;
};

TEST_F(TxDataTest, RowsOfVersionOneAndTwo)
{
  blobdata b1, b2;
  const transaction t1 = parsed(v1_spend(3, 77), b1), t2 = parsed(v2_miner(0), b2);
  ASSERT_GT(t1.unprunable_size.load(), 0u);
  store->add_raw_block("block 0");
  store->add_raw_block("block 1");
  EXPECT_EQ(add(t1, b1, 1), 0u);
  EXPECT_EQ(add(t2, b2, 2), 1u);

  const auto indices = rows(dir.path(), "tx_indices");
  ASSERT_EQ(indices.size(), 2u);
  const std::string first = indices.begin()->second;
  EXPECT_EQ(first.size(), 112u);
  EXPECT_EQ(first.substr(0, 2), "01");
  // The record is 56 bytes: the 32-byte hash, then the transaction id 0, the unlock time 77 and
  // the height 2, which is the number of blocks stored so far.
  EXPECT_EQ(first.substr(64), hex_u64(0) + hex_u64(77) + hex_u64(2));

  const auto pruned = rows(dir.path(), "txs_pruned"), prunable = rows(dir.path(), "txs_prunable");
  for (const auto &[id, blob] : {std::pair<std::uint64_t, const blobdata &>{0, b1}, {1, b2}})
  {
    const std::string k = hex_u64(id);
    // The blob is cut in two at its unprunable size, so the two parts joined must give back every
    // byte.
    EXPECT_EQ(pruned.find(k)->second + prunable.find(k)->second, hex(blob));
  }
  const auto hashes = rows(dir.path(), "txs_prunable_hash");
  ASSERT_EQ(hashes.size(), 1u);  // version 1 has no prunable hash
  EXPECT_EQ(hashes.begin()->first, hex_u64(1));
  EXPECT_EQ(hashes.begin()->second.substr(0, 2), "f2");
  EXPECT_TRUE(rows(dir.path(), "txs_prunable_tip").empty());  // no seed, no tips
}

TEST_F(TxDataTest, TipsOnlyWithASeedAndMeasuredWhenUnknown)
{
  // A seed other than 0 is what makes the store write tip rows.
  store->seed = 0x181;
  for (int i = 0; i < 5; ++i)
    store->add_raw_block("b");
  transaction fresh = v1_spend(4, 0);  // never written nor read: size unknown
  // The blob comes from a second, equal transaction, because writing fresh itself could set the
  // size that has to stay unknown.
  const blobdata blob = tx_to_blob(v1_spend(4, 0));
  ASSERT_EQ(fresh.unprunable_size.load(), 0u);
  EXPECT_EQ(add(fresh, blob, 1), 0u);
  const auto tips = rows(dir.path(), "txs_prunable_tip");
  ASSERT_EQ(tips.size(), 1u);
  // Five blocks are stored, so the tip records height 5.
  EXPECT_EQ(tips.begin()->second, hex_u64(5));
  blobdata again;
  const transaction measured = parsed(v1_spend(4, 0), again);
  // Parsing gives the true unprunable size, and the store must have found the same cut by itself.
  EXPECT_EQ(rows(dir.path(), "txs_pruned").begin()->second, hex(blob.substr(0, measured.unprunable_size)));
}

TEST_F(TxDataTest, Refusals)
{
  blobdata b1;
  const transaction t1 = parsed(v1_spend(3, 0), b1);
  add(t1, b1, 1);
  EXPECT_EQ(thrown([&] { add(t1, b1, 1); }), "Attempting to add transaction that's already in the db (tx id 0)");
  EXPECT_THROW(add(t1, b1, 1), TX_EXISTS);
  // One byte less than the unprunable part, the smallest shortfall that cannot hold it.
  EXPECT_EQ(thrown([&] { add(t1, b1.substr(0, t1.unprunable_size - 1), 2); }),
            "pruned tx size is larger than tx size");
  EXPECT_EQ(rows(dir.path(), "tx_indices").size(), 1u);  // the aborted record went with its transaction
  // Called directly, not through add, so that no write transaction is open.
  EXPECT_THROW(store->add_transaction_data(crypto::hash{}, {t1, b1}, crypto::hash{}, crypto::hash{}),
               DB_ERROR_TXN_START);
  EXPECT_EQ(units(), 0u);
}
}  // namespace
}  // namespace storetest
