/*
 * Takes transactions out of the pool, by flushing ids through the chain and by calling `take_tx`
 * directly, and checks that the row, the key images, the weight and the cookie move together. The
 * tests write a row, let `init` index it and then remove it. Transaction b, which spends the same
 * output as a, is the probe for the key-image index: it counts as spent for as long as a is
 * indexed. The last test makes the store refuse one commit and expects nothing to have moved.
 */
#include "dns/log_capture.h"
#include "tx_pool/pool_fixture.h"

namespace
{
using namespace cryptonote;
using pooltest::meta_of;

class take : public pooltest::pool_test
{
};

TEST_F(take, flushing_takes_pool_transactions_out)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const crypto::hash a = get_transaction_hash(txs.a);
  put_tx(txs.a, meta_of(1500, 30000, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  ASSERT_TRUE(pool().have_tx_keyimges_as_spent(txs.b, get_transaction_hash(txs.b)));

  // An empty list succeeds. That a survived it shows further down, where flushing a still raises
  // the cookie.
  EXPECT_TRUE(chain().flush_txes_from_pool({}));
  crypto::hash unknown;
  std::memset(&unknown, 0x66, sizeof(unknown));
  const std::uint64_t cookie = pool().cookie();
  {
    dnstest::log_capture log;
    // An id the pool does not hold is no error, and as nothing is removed the cookie stays.
    EXPECT_TRUE(chain().flush_txes_from_pool({unknown}));
    EXPECT_EQ(cookie, pool().cookie());
  }
  // The unknown id next to a does not stop a from being removed.
  EXPECT_TRUE(chain().flush_txes_from_pool({a, unknown}));
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_FALSE(pool().have_tx(a, relay_category::all));
  EXPECT_EQ(0u, pool().get_txpool_weight());
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(txs.b, get_transaction_hash(txs.b)));
}

TEST_F(take, returns_the_transaction_and_its_flags)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const crypto::hash a = get_transaction_hash(txs.a);
  txpool_tx_meta_t meta = meta_of(1500, 30000, relay_method::broadcast);
  // Set by hand so that the flags handed back below can be traced to the row.
  meta.relayed = 1;
  meta.double_spend_seen = 1;
  put_tx(txs.a, meta);
  ASSERT_TRUE(pool().init(0, false));
  transaction tx;
  blobdata blob;
  std::size_t weight = 0;
  std::uint64_t fee = 0;
  // Each flag starts as the opposite of what is expected, so one that `take_tx` left unwritten
  // would fail the test.
  bool relayed = false, do_not_relay = true, double_spend_seen = false, pruned = true;
  ASSERT_TRUE(pool().take_tx(a, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned));
  EXPECT_EQ(a, get_transaction_hash(tx));
  EXPECT_EQ(tx_to_blob(txs.a), blob);
  EXPECT_EQ(1500u, weight);
  EXPECT_EQ(30000u, fee);
  EXPECT_TRUE(relayed);
  EXPECT_FALSE(do_not_relay);
  EXPECT_TRUE(double_spend_seen);
  EXPECT_FALSE(pruned);

  dnstest::log_capture quiet;
  // The first call removed the row, so this one finds nothing; the trailing true keeps that out of
  // the log, while the call below without it logs the miss.
  EXPECT_FALSE(pool().take_tx(a, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned, true));
  EXPECT_EQ(std::string::npos, quiet.text().find("Failed to find tx_meta in txpool"));
  dnstest::log_capture loud;
  EXPECT_FALSE(pool().take_tx(a, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned));
  EXPECT_NE(std::string::npos, loud.text().find("Failed to find tx_meta in txpool"));
}

// A removal the store does not commit is a failure, and the pool's indexes,
// weight and cookie stay as the rows are.
TEST(take_failure, an_uncommitted_removal_changes_nothing)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const crypto::hash a = get_transaction_hash(txs.a);
  pooltest::failing_pool_of_one fixture;
  ASSERT_NO_FATAL_FAILURE(fixture.open(txs.a, relay_method::broadcast));
  chaintest::node &node = *fixture.node;
  pooltest::failing_commit_store *store = fixture.store;
  const std::uint64_t cookie = fixture.cookie;

  // Arms one failure only, so the `take_tx` at the end of the test can commit.
  store->fail_next = true;
  dnstest::log_capture log;
  EXPECT_FALSE(node.chain.flush_txes_from_pool({a}));
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Failed to remove tx from txpool: ")) << text;
  EXPECT_NE(std::string::npos, text.find("Failed to remove txid <")) << text;
  EXPECT_TRUE(node.pool.have_tx(a, relay_category::all));
  EXPECT_EQ(1500u, node.pool.get_txpool_weight());
  // The key image of a must still be indexed, or b could enter the pool beside it.
  EXPECT_TRUE(node.pool.have_tx_keyimges_as_spent(txs.b, get_transaction_hash(txs.b)));
  EXPECT_EQ(cookie, node.pool.cookie());

  transaction tx;
  blobdata blob;
  std::size_t weight = 0;
  std::uint64_t fee = 0;
  bool relayed, do_not_relay, double_spend_seen, pruned;
  // The same removal now succeeds, which shows that the failed one left the store usable and the
  // row complete.
  EXPECT_TRUE(node.pool.take_tx(a, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned));
  EXPECT_EQ(0u, node.pool.get_txpool_weight());
}
} // namespace
