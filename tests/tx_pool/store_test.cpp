#include <stdexcept>

#include "dns/log_capture.h"
#include "tx_pool/pool_fixture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;
using pooltest::meta_of;

class pool_store : public pooltest::pool_test
{
};

TEST_F(pool_store, fee_order)
{
  crypto::hash low{}, high{};
  high.data[0] = 1;
  low.data[31] = 0xff;
  const txCompare before;
  struct order_case
  {
    tx_by_fee_and_receive_time_entry first, second;
  };
  const order_case cases[] = {
      {{{2.0, 50}, high}, {{1.0, 10}, low}},
      {{{1.0, 10}, high}, {{1.0, 50}, low}},
      // Byte 0 decides before byte 31.
      {{{1.0, 10}, low}, {{1.0, 10}, high}},
  };
  for (const order_case &c : cases)
  {
    EXPECT_TRUE(before(c.first, c.second));
    EXPECT_FALSE(before(c.second, c.first));
  }
  EXPECT_FALSE(before(cases[0].first, cases[0].first));
}

// Rows the chain already holds, rows that do not parse and staking rows the
// chain does not allow are deleted; the others are indexed with their
// weight.
TEST_F(pool_store, init_drops_what_cannot_stay)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const chain_env &env = chain_env::get();
  const transaction &in_chain = env.builder.block_at(env.transfer_height).txs.at(0);
  put_tx(txs.a, meta_of(1500, 30000, relay_method::broadcast));
  put_tx(in_chain, meta_of(1700, 30000, relay_method::broadcast));
  crypto::hash garbage_id;
  std::memset(&garbage_id, 0x42, sizeof(garbage_id));
  put_row(garbage_id, "\x02\x01not a transaction", meta_of(1800, 30000, relay_method::broadcast));
  put_tx(txs.stake, meta_of(1900, 30000, relay_method::broadcast));
  ASSERT_EQ(4u, chain().get_txpool_tx_count(true));

  const std::uint64_t cookie = pool().cookie();
  dnstest::log_capture log;
  ASSERT_TRUE(pool().init(0, false));
  EXPECT_NE(std::string::npos, log.text().find("Failed to parse tx from txpool, removing"));
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_EQ(1u, chain().get_txpool_tx_count(true));
  txpool_tx_meta_t meta;
  EXPECT_TRUE(chain().get_txpool_tx_meta(get_transaction_hash(txs.a), meta));
  EXPECT_EQ(1500u, pool().get_txpool_weight());
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(txs.b, get_transaction_hash(txs.b)));
}

// A block's transaction joins the key-image set of a public one, never the
// other way round: rows not kept by a block are registered first whatever
// their order in the table.
TEST_F(pool_store, init_registers_block_rows_last)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  for (const bool a_kept : {false, true})
  {
    SCOPED_TRACE(a_kept);
    chaintest::temp_dir fresh;
    chain_env::get().copy_to(fresh.path());
    node = std::make_unique<chaintest::node>(fresh.path());
    ASSERT_TRUE(node->start(TESTNET));
    put_tx(txs.a, meta_of(1500, 30000, a_kept ? relay_method::block : relay_method::broadcast, a_kept));
    put_tx(txs.b, meta_of(1600, 30000, a_kept ? relay_method::broadcast : relay_method::block, !a_kept));
    ASSERT_TRUE(pool().init(0, false));
    EXPECT_EQ(3100u, pool().get_txpool_weight());
    EXPECT_EQ(2u, chain().get_txpool_tx_count(true));
  }
}

// A spend that cannot be registered fails init and deletes no row, not even
// one the chain already holds.
TEST_F(pool_store, init_failure_deletes_nothing)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const chain_env &env = chain_env::get();
  put_tx(txs.a, meta_of(1500, 30000, relay_method::broadcast));
  put_tx(txs.b, meta_of(1600, 30000, relay_method::broadcast));
  put_tx(env.builder.block_at(env.transfer_height).txs.at(0), meta_of(1700, 30000, relay_method::broadcast));
  const std::uint64_t cookie = pool().cookie();
  dnstest::log_capture log;
  EXPECT_FALSE(pool().init(0, false));
  EXPECT_NE(std::string::npos, log.text().find("Failed to insert spent inputs from txpool tx"));
  EXPECT_EQ(3u, chain().get_txpool_tx_count(true));
  EXPECT_EQ(cookie, pool().cookie());
}

TEST_F(pool_store, counts_by_category)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  put_tx(txs.a, meta_of(1500, 30000, relay_method::broadcast));
  crypto::hash hidden;
  std::memset(&hidden, 0x61, sizeof(hidden));
  put_row(hidden, tx_to_blob(txs.b), meta_of(1600, 30000, relay_method::embargo));
  EXPECT_EQ(2u, pool().get_transactions_count(true));
  EXPECT_EQ(1u, pool().get_transactions_count(false));
}

// A failed commit is reported, and the batch is abandoned, not kept open.
TEST(locked_txn, failed_commit_is_reported)
{
  chaintest::temp_dir dir;
  pooltest::failing_commit_store store;
  store.open(dir.path(), db_open_fast);
  crypto::hash id;
  std::memset(&id, 0x11, sizeof(id));
  {
    LockedTXN txn(store);
    store.add_txpool_tx(id, "blob", meta_of(10, 10, relay_method::broadcast));
    store.fail_next = true;
    dnstest::log_capture log;
    EXPECT_FALSE(txn.commit());
    EXPECT_NE(std::string::npos, log.text().find("LockedTXN::commit filtering exception: map full"));
  }
  EXPECT_EQ(1, store.aborts);
  EXPECT_EQ(0u, store.get_txpool_tx_count(relay_category::all));
  LockedTXN again(store);
  store.add_txpool_tx(id, "blob", meta_of(10, 10, relay_method::broadcast));
  EXPECT_TRUE(again.commit());
  EXPECT_EQ(1u, store.get_txpool_tx_count(relay_category::all));
  store.close();
}

// Inside a caller's batch the guard neither commits nor aborts.
TEST(locked_txn, joins_an_open_batch)
{
  chaintest::temp_dir dir;
  pooltest::failing_commit_store store;
  store.open(dir.path(), db_open_fast);
  crypto::hash id;
  std::memset(&id, 0x12, sizeof(id));
  ASSERT_TRUE(store.batch_start());
  {
    LockedTXN txn(store);
    store.add_txpool_tx(id, "blob", meta_of(10, 10, relay_method::broadcast));
    EXPECT_TRUE(txn.commit());
  }
  {
    LockedTXN txn(store);
  }
  EXPECT_EQ(0, store.aborts);
  store.batch_stop();
  EXPECT_EQ(1u, store.get_txpool_tx_count(relay_category::all));
  store.close();
}
} // namespace
