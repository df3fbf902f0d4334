/*
 * Exercises the pool's upkeep passes: revalidation under a given version, pruning by weight and
 * removal of stuck transactions. Rows get in either by real admission or by being put straight
 * into the store, after which init makes the pool take them up. The tests then compare the stored
 * rows with what the pool keeps in memory: total weight, spent key images and the cookie that
 * signals a change. Time comes from a settable clock, so ages are exact to the second.
 */
#include <cstring>
#include <sstream>

#include "tx_pool_admission/admission_fixture.h"

namespace
{
using namespace cryptonote;
using admittest::admission_env;
using admittest::id_of;
using pooltest::meta_of;

constexpr std::time_t t0 = 1700000000;

// A prefix-only transaction spending one key image of its own, for rows
// whose rank is set by the metadata alone.
transaction spender(std::uint8_t seed)
{
  // There are no signatures or proofs here, so such a transaction is put into the store rather
  // than admitted. The seed fills every byte of the key image and of the output key, so different
  // seeds give different ids and key images that do not clash.
  transaction tx;
  tx.version = 2;
  txin_to_key in;
  in.key_offsets = {1};
  std::memset(&in.k_image, seed, sizeof(in.k_image));
  tx.vin.push_back(in);
  tx_out out;
  txout_to_key target;
  std::memset(&target.key, seed, sizeof(target.key));
  out.target = target;
  tx.vout.push_back(out);
  return tx;
}

class revalidate : public admittest::admission
{
protected:
  void SetUp() override
  {
    // The clock is set before the base set-up runs, so nothing in the fixture sees another time.
    chaintest::test_now = t0;
    admittest::admission::SetUp();
  }
  // The clock is global to the test program; resetting it keeps the fixed time out of later tests.
  void TearDown() override { chaintest::test_now = 0; }

  // Swaps the stored bytes of a transaction but keeps its id and metadata, so the row still has
  // its old weight, fee and times while its content no longer matches. The pool is not told, and
  // its indexes stay as they were built from the readable row.
  void replace_blob(const crypto::hash &id, const blobdata &blob)
  {
    txpool_tx_meta_t m;
    // The metadata is read first because removing the row takes it away too.
    ASSERT_TRUE(chain().get_txpool_tx_meta(id, m));
    // Removal and re-adding share one store transaction, so the row is never committed as missing.
    LockedTXN txn(chain().get_db());
    chain().remove_txpool_tx(id);
    chain().add_txpool_tx(id, blob, m);
    ASSERT_TRUE(txn.commit());
  }
  std::string dump() { return admittest::run_ref("meta " + dir.path()); }
};

// Every transaction passes: nothing dropped, every record byte for byte
// the one it had, the cookie moved.
TEST_F(revalidate, keeps_passing_transactions_unchanged)
{
  const admission_env &txs = admission_env::get();
  ASSERT_TRUE(add(txs.a, relay_method::forward).ok);
  // The records get different receive times, and validation runs later still, so a pass that
  // rewrote a record with the current time would show up in the dump.
  chaintest::test_now = t0 + 30;
  ASSERT_TRUE(add(txs.c, relay_method::local, 0, std::nullopt, true).ok);
  ASSERT_TRUE(add(txs.in_chain, relay_method::block).ok);
  const std::string before = dump();
  const std::uint64_t weight = pool().get_txpool_weight();
  const std::uint64_t cookie = pool().cookie();

  chaintest::test_now = t0 + 90;
  dnstest::log_capture log;
  EXPECT_EQ(0u, pool().validate(version));
  std::ostringstream line;
  line << "Validating txpool contents for v" << static_cast<unsigned>(version);
  EXPECT_NE(std::string::npos, log.text().find(line.str())) << log.text();
  EXPECT_EQ(before, dump());
  EXPECT_EQ(weight, pool().get_txpool_weight());
  // The cookie moves here although nothing was dropped, unlike a prune that removes nothing.
  EXPECT_GT(pool().cookie(), cookie);
  // The key image is asked for through b, which spends one that a also spends; b itself was never
  // added.
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
}

// Under rules the transactions fail, they are dropped and counted; pruned
// rows are neither taken out nor counted.
TEST_F(revalidate, drops_what_fails_and_skips_pruned_rows)
{
  const admission_env &txs = admission_env::get();
  txpool_tx_meta_t pruned = meta_of(2000, 40000, relay_method::broadcast);
  pruned.pruned = 1;
  put_tx(txs.c, pruned);
  // The pruned row was written to the store directly, so init has to run before the pool counts
  // its weight.
  ASSERT_TRUE(pool().init(0, false));
  ASSERT_TRUE(add(txs.a, relay_method::broadcast).ok);

  dnstest::log_capture log;
  // The transaction was admitted under the fixture's version and fails under version 1. The result
  // is 1 and not 2 because the pruned row is passed over.
  EXPECT_EQ(1u, pool().validate(1));
  std::ostringstream line;
  line << "Failed to re-validate tx " << id_of(txs.a) << " for v1, dropped";
  EXPECT_NE(std::string::npos, log.text().find(line.str())) << log.text();
  EXPECT_FALSE(pool().have_tx(id_of(txs.a), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(txs.c), relay_category::all));
  // Just the pruned row's 2000 is left, so the weight of the dropped transaction was subtracted in
  // full.
  EXPECT_EQ(2000u, pool().get_txpool_weight());
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
}

// A revalidation the store does not commit leaves the rows as they were;
// the indexes follow the rows.
TEST(revalidate_failure, an_uncommitted_pass_keeps_the_pool)
{
  const admission_env &txs = admission_env::get();
  admittest::failing_node f;
  chaintest::node &node = f.node;
  pooltest::failing_commit_store *store = f.store;
  const std::uint8_t version = f.version;
  ASSERT_TRUE(admittest::admit(node.pool, txs.a, relay_method::broadcast, version).ok);
  const std::uint64_t weight = node.pool.get_txpool_weight();

  // Set after the admission, whose own commit has to succeed, so that the failure hits the commit
  // of the validation pass.
  store->fail_next = true;
  dnstest::log_capture log;
  // The same transaction fails version 1 in the test above, so 0 means that a removal which was
  // not committed is not counted.
  EXPECT_EQ(0u, node.pool.validate(1));
  EXPECT_TRUE(node.pool.have_tx(id_of(txs.a), relay_category::all));
  EXPECT_EQ(weight, node.pool.get_txpool_weight());
  EXPECT_TRUE(node.pool.have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
  EXPECT_EQ(1u, node.chain.get_txpool_tx_count(true));
}

// Lowest fee per byte first, the later of equal fees first; a block's
// transaction and the best one stay whatever the weight.
TEST_F(revalidate, prune_order)
{
  // With 1000 bytes each, the fees per byte are low 1, late 2, early 2, kept 0.5 and best 9. Late
  // and early tie, and their receive times of 200 and 100 decide. Kept has the lowest rate of all,
  // so only its link to a block can save it.
  const transaction low = spender(1), late = spender(2), early = spender(3), kept = spender(4), best = spender(5);
  put_tx(low, meta_of(1000, 1000, relay_method::broadcast, false, 100));
  put_tx(late, meta_of(1000, 2000, relay_method::broadcast, false, 200));
  put_tx(early, meta_of(1000, 2000, relay_method::embargo, false, 100));
  put_tx(kept, meta_of(1000, 500, relay_method::block, true, 100));
  put_tx(best, meta_of(1000, 9000, relay_method::broadcast, false, 100));
  ASSERT_TRUE(pool().init(0, false));
  ASSERT_EQ(5000u, pool().get_txpool_weight());

  std::uint64_t cookie = pool().cookie();
  {
    dnstest::log_capture log;
    // From 5000, dropping low leaves 4000, still above 3500; dropping late leaves 3000 and the
    // pass stops. Early survives although it pays the same rate as late.
    pool().prune(3500);
    EXPECT_FALSE(pool().have_tx(id_of(low), relay_category::all));
    EXPECT_FALSE(pool().have_tx(id_of(late), relay_category::all));
    EXPECT_TRUE(pool().have_tx(id_of(early), relay_category::all));
    EXPECT_EQ(3000u, pool().get_txpool_weight());
    EXPECT_EQ(3u, chain().get_txpool_tx_count(true));
    std::ostringstream line;
    line << "Pruned tx " << id_of(low) << " from txpool: weight: 1000, fee/byte: 1";
    EXPECT_NE(std::string::npos, log.text().find(line.str())) << log.text();
    EXPECT_LT(log.text().find(line.str()), log.text().find(std::string("Pruning tx ") + [&] {
      std::ostringstream s;
      s << id_of(late);
      return s.str();
    }()));
    EXPECT_GT(pool().cookie(), cookie);
  }

  cookie = pool().cookie();
  // A limit of 1 cannot be met. Prune takes its target from this maximum when called with 0,
  // removes early and ends at 2000 with the two transactions it must not drop, which it reports as
  // 2000/1.
  pool().set_txpool_max_weight(1);
  dnstest::log_capture log;
  pool().prune(0);
  EXPECT_FALSE(pool().have_tx(id_of(early), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(kept), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(best), relay_category::all));
  EXPECT_EQ(2000u, pool().get_txpool_weight());
  EXPECT_NE(std::string::npos, log.text().find("Pool weight after pruning is larger than limit: 2000/1"))
      << log.text();
  EXPECT_GT(pool().cookie(), cookie);

  // Nothing left to prune: the cookie stays.
  cookie = pool().cookie();
  pool().prune(0);
  EXPECT_EQ(cookie, pool().cookie());
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(early, crypto::hash{}));
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(best, crypto::hash{}));
}

TEST_F(revalidate, prune_keeps_a_lone_transaction)
{
  const transaction lone = spender(9);
  // The fee per byte is close to zero, yet the transaction stays: being alone, it is also the best
  // one. The pass only logs that the limit is exceeded, and the cookie does not move.
  put_tx(lone, meta_of(5000, 1, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  const std::uint64_t cookie = pool().cookie();
  dnstest::log_capture log;
  pool().prune(1);
  EXPECT_TRUE(pool().have_tx(id_of(lone), relay_category::all));
  EXPECT_EQ(5000u, pool().get_txpool_weight());
  EXPECT_NE(std::string::npos, log.text().find("Pool weight after pruning is larger than limit: 5000/1"))
      << log.text();
  EXPECT_EQ(cookie, pool().cookie());
}

// Admission prunes to the maximum weight after storing.
TEST_F(revalidate, admission_prunes_to_the_maximum)
{
  const admission_env &txs = admission_env::get();
  const transaction cheap = spender(7);
  put_tx(cheap, meta_of(1000, 1, relay_method::broadcast));
  // The limit equals the weight of the cheap row, so the pool is exactly full and not over.
  // Admitting one more takes it over the limit, and the row paying 0.001 per byte goes first.
  ASSERT_TRUE(pool().init(1000, false));
  const admittest::outcome o = add(txs.a, relay_method::broadcast);
  ASSERT_TRUE(o.ok) << o.log;
  EXPECT_FALSE(pool().have_tx(id_of(cheap), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(txs.a), relay_category::all));
  EXPECT_EQ(meta(txs.a).weight, pool().get_txpool_weight());
}

// A pass that meets an unreadable row commits what it finished: the store
// and the indexes agree on every transaction.
TEST_F(revalidate, prune_stopped_by_an_unreadable_row_commits_its_removals)
{
  const transaction low = spender(1), middle = spender(2), best = spender(3);
  put_tx(low, meta_of(1000, 1000, relay_method::broadcast));
  put_tx(middle, meta_of(1000, 2000, relay_method::broadcast));
  put_tx(best, meta_of(1000, 3000, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  // Done after init, so the pool has already indexed this row while it could be read.
  replace_blob(id_of(middle), "\x02\x01not a transaction");

  dnstest::log_capture log;
  // Low goes first and brings 3000 down to 2000. Middle is next by rate but does not parse, which
  // ends the pass above its target of 500. The removal of low must still be committed; otherwise
  // its row would remain in the store while its weight and key image were gone from memory.
  pool().prune(500);
  EXPECT_NE(std::string::npos, log.text().find("Failed to parse tx from txpool")) << log.text();
  EXPECT_FALSE(pool().have_tx(id_of(low), relay_category::all));
  EXPECT_EQ(2u, chain().get_txpool_tx_count(true));
  EXPECT_EQ(2000u, pool().get_txpool_weight());
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(low, crypto::hash{}));
  txpool_tx_meta_t m;
  EXPECT_FALSE(chain().get_txpool_tx_meta(id_of(low), m));
}

// Stuck after 259200 s, a block's transaction after 604800 s; expired
// transactions come back only with a block.
TEST_F(revalidate, expiry)
{
  const admission_env &txs = admission_env::get();
  ASSERT_TRUE(add(txs.a, relay_method::broadcast).ok);
  ASSERT_TRUE(add(txs.in_chain, relay_method::block).ok);
  const std::uint64_t kept_weight = meta(txs.in_chain).weight;

  std::uint64_t cookie = pool().cookie();
  // An age equal to the limit is not yet stuck; the transaction goes one second later.
  chaintest::test_now = t0 + 259200;
  EXPECT_TRUE(pool().remove_stuck_transactions());
  EXPECT_TRUE(pool().have_tx(id_of(txs.a), relay_category::all));
  EXPECT_EQ(cookie, pool().cookie());

  chaintest::test_now = t0 + 259201;
  {
    dnstest::log_capture log;
    EXPECT_TRUE(pool().remove_stuck_transactions());
    std::ostringstream line;
    line << "Tx " << id_of(txs.a) << " removed from tx pool due to outdated, age: 259201";
    EXPECT_NE(std::string::npos, log.text().find(line.str())) << log.text();
  }
  EXPECT_FALSE(pool().have_tx(id_of(txs.a), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(txs.in_chain), relay_category::all));
  EXPECT_EQ(kept_weight, pool().get_txpool_weight());
  EXPECT_GT(pool().cookie(), cookie);

  // Expiry is remembered: the transaction that was accepted at the start is now refused when
  // broadcast, but accepted when it comes with a block.
  const admittest::outcome refused = add(txs.a, relay_method::broadcast);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ("10000000000000", admittest::flags_of(refused.tvc));
  EXPECT_TRUE(add(txs.a, relay_method::block).ok);

  chaintest::test_now = t0 + 604800;
  ASSERT_TRUE(pool().remove_stuck_transactions());
  EXPECT_TRUE(pool().have_tx(id_of(txs.in_chain), relay_category::all));
  // The first block transaction is now 604801 s old and goes. The other came back at t0 + 259201,
  // so its age is 345600 s: past the ordinary limit, but within the longer one for a block's
  // transactions.
  chaintest::test_now = t0 + 604801;
  ASSERT_TRUE(pool().remove_stuck_transactions());
  EXPECT_FALSE(pool().have_tx(id_of(txs.in_chain), relay_category::all));
  EXPECT_TRUE(pool().have_tx(id_of(txs.a), relay_category::all));
}

// A clock stepped back makes no transaction old: nothing is banned.
TEST_F(revalidate, clock_stepped_back_bans_nothing)
{
  const admission_env &txs = admission_env::get();
  ASSERT_TRUE(add(txs.a, relay_method::broadcast).ok);
  const std::uint64_t cookie = pool().cookie();
  // The receive time now lies 3600 s ahead of the clock. An unsigned subtraction would wrap to a
  // huge age and make the transaction look stuck.
  chaintest::test_now = t0 - 3600;
  EXPECT_TRUE(pool().remove_stuck_transactions());
  EXPECT_TRUE(pool().have_tx(id_of(txs.a), relay_category::all));
  EXPECT_EQ(cookie, pool().cookie());
  // Taking it out and adding it again shows that its id was not banned, since an expired
  // transaction is refused on broadcast.
  take_out(txs.a);
  const admittest::outcome again = add(txs.a, relay_method::broadcast);
  EXPECT_TRUE(again.ok) << again.log;
}

// A stuck row whose prefix does not parse goes from the store as well, and
// its key images are free again.
TEST_F(revalidate, unreadable_stuck_row_is_deleted)
{
  const admission_env &txs = admission_env::get();
  ASSERT_TRUE(add(txs.a, relay_method::broadcast).ok);
  // The key images can no longer be read from the row, so the removal has to free them without
  // parsing it.
  replace_blob(id_of(txs.a), "\x02\x01not a transaction");
  chaintest::test_now = t0 + 259201;
  dnstest::log_capture log;
  EXPECT_TRUE(pool().remove_stuck_transactions());
  EXPECT_NE(std::string::npos, log.text().find("Failed to parse tx from txpool")) << log.text();
  EXPECT_EQ(0u, chain().get_txpool_tx_count(true));
  EXPECT_EQ(0u, pool().get_txpool_weight());
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
  // Admitting b is the practical proof: it spends a key image of the deleted transaction and would
  // be refused if that were still marked as spent.
  EXPECT_TRUE(add(txs.b, relay_method::broadcast).ok);
}
} // namespace
