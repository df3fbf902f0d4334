// Block-template filling and the template backlog over a copy of a real
// testnet store: the pool's rows are real transactions, ready on the tip or
// not, with the weights, fees and relay methods each case stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "crypto/pyref.h"
#include "dns/log_capture.h"
#include "tx_pool_fill/fill_env.h"

namespace
{
using namespace cryptonote;

// A multiple of 2^16 that a 32-bit float holds exactly, so that small fees
// never move the rounded threshold above the coinbase.
constexpr std::uint64_t fixed_reward = std::uint64_t(1) << 40;

txpool_tx_meta_t meta_of(std::uint64_t weight, std::uint64_t fee, relay_method method, std::uint64_t received = 1000)
{
  txpool_tx_meta_t meta{};
  meta.weight = weight;
  meta.fee = fee;
  meta.received_time = received;
  meta.relay_time = ~std::uint64_t(0);
  meta.set_relay_method(method);
  return meta;
}

struct filled
{
  bool ok = false;
  std::vector<crypto::hash> ids;
  std::size_t weight = 0;
  std::uint64_t fee = 0;
  std::uint64_t expected_reward = 0;
  std::string log;
};

class fill : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(TESTNET));
  }

  static filltest::fill_env &env() { return filltest::fill_env::get(); }
  Blockchain &chain() { return node->chain; }
  tx_memory_pool &pool() { return node->pool; }
  crypto::hash id(std::size_t spend) const { return get_transaction_hash(env().spends.at(spend)); }

  void put(const transaction &tx, const txpool_tx_meta_t &meta)
  {
    LockedTXN txn(chain().get_db());
    chain().add_txpool_tx(get_transaction_hash(tx), tx_to_blob(tx), meta);
    ASSERT_TRUE(txn.commit());
  }
  std::uint64_t coins() { return chain().get_db().get_block_already_generated_coins(chain().get_current_blockchain_height() - 1); }

  filled run(std::size_t median, std::uint8_t version, std::uint64_t fixed)
  {
    filled out;
    block bl;
    out.expected_reward = 0x5555;
    dnstest::log_capture log;
    out.ok = pool().fill_block_template(bl, median, coins(), out.weight, out.fee, out.expected_reward, version,
                                        nullptr, fixed);
    out.log = log.text();
    out.ids = bl.tx_hashes;
    return out;
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

TEST_F(fill, an_empty_pool_gives_the_empty_block_reward)
{
  ASSERT_TRUE(pool().init(0, false));
  std::uint64_t reward = 0;
  ASSERT_TRUE(get_block_reward(300000, 0, coins(), reward, 16));
  const filled f = run(300000, 16, 0);
  ASSERT_TRUE(f.ok);
  EXPECT_TRUE(f.ids.empty());
  EXPECT_EQ(0u, f.weight);
  EXPECT_EQ(0u, f.fee);
  EXPECT_EQ(reward, f.expected_reward);
}

// Fee per byte first, then the older transaction; a transaction that does
// not fit in 2 x median - 600 is passed over for a lighter one further down.
TEST_F(fill, takes_the_fee_order_within_twice_the_median_less_the_coinbase)
{
  put(env().spends[0], meta_of(900, 9000, relay_method::broadcast));       // 10 a byte
  put(env().spends[1], meta_of(600, 5400, relay_method::broadcast));       // 9 a byte
  put(env().spends[2], meta_of(500, 4000, relay_method::broadcast, 1000)); // 8 a byte, newer
  put(env().spends[3], meta_of(100, 800, relay_method::broadcast, 900));   // 8 a byte, older
  ASSERT_TRUE(pool().init(0, false));

  // median 1000: at most 1400.
  const filled f = run(1000, 16, fixed_reward);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ((std::vector<crypto::hash>{id(0), id(3)}), f.ids) << f.log;
  EXPECT_EQ(1000u, f.weight);
  EXPECT_EQ(9800u, f.fee);
  EXPECT_EQ(fixed_reward + 9800, f.expected_reward);
  EXPECT_NE(std::string::npos, f.log.find("  would exceed maximum block weight")) << f.log;

  // median 1100: at most 1600, room for the second as well.
  const filled g = run(1100, 16, fixed_reward);
  EXPECT_EQ((std::vector<crypto::hash>{id(0), id(1), id(3)}), g.ids);
  EXPECT_EQ(1600u, g.weight);
}

// A median under 300 leaves no room beside the coinbase's 600 rather than
// wrapping to a limit of almost 2^64.
TEST_F(fill, a_median_too_small_for_the_coinbase_leaves_no_room)
{
  put(env().spends[0], meta_of(100, 9000, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  const filled f = run(299, 16, fixed_reward);
  ASSERT_TRUE(f.ok);
  EXPECT_TRUE(f.ids.empty()) << f.log;
  EXPECT_NE(std::string::npos, f.log.find("current block weight 0/0,")) << f.log;
  EXPECT_EQ(std::vector<crypto::hash>{id(0)}, run(350, 16, fixed_reward).ids);
}

// Up to version 4: at most 130% of the median less 600, filling ends at the
// first fitting transaction once the median is passed, and the expected
// reward is the block reward at the filled weight plus the fees.
TEST_F(fill, up_to_version_4_filling_stops_past_the_median_and_reports_the_reward)
{
  put(env().spends[0], meta_of(10001, 100010, relay_method::broadcast));
  put(env().spends[1], meta_of(5000, 45000, relay_method::broadcast));
  put(env().spends[2], meta_of(100, 800, relay_method::broadcast));
  put(env().spends[3], meta_of(50, 350, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));

  const filled f = run(10000, 4, 0);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(std::vector<crypto::hash>{id(0)}, f.ids);
  EXPECT_EQ(10001u, f.weight);
  EXPECT_EQ(100010u, f.fee);
  std::uint64_t reward = 0;
  ASSERT_TRUE(get_block_reward(10000, 10001, coins(), reward, 4));
  ASSERT_NE(0u, reward);
  EXPECT_EQ(reward + 100010, f.expected_reward);
  EXPECT_NE(std::string::npos, f.log.find("  would exceed median block weight")) << f.log;
  const crypto::hash last = id(3);
  EXPECT_EQ(std::string::npos, f.log.find("Considering <" + testref::hex(&last, sizeof(last)))) << f.log;
}

// The threshold is the best coinbase rounded through a 32-bit float:
// 15000000000000000 becomes 15000000408846336 (numpy agrees), so a fee of
// one less is refused and the fee that reaches it exactly is taken.
TEST_F(fill, a_coinbase_below_the_float_rounded_best_is_refused)
{
  constexpr std::uint64_t best = 15000000000000000;
  const std::vector<std::string> rounded = testref::run_script(VORN_FILL_REF, "float32 15000000000000000");
  ASSERT_EQ(std::vector<std::string>{"15000000408846336"}, rounded);
  const std::uint64_t step = 15000000408846336 - best;

  put(env().spends[0], meta_of(100, step - 1, relay_method::broadcast));
  put(env().spends[1], meta_of(1000, step, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  const filled f = run(300000, 16, best);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(std::vector<crypto::hash>{id(1)}, f.ids);
  EXPECT_EQ(best + step, f.expected_reward);
  EXPECT_NE(std::string::npos, f.log.find("  would decrease coinbase to ")) << f.log;
}

// none, fluff and block always; stem only when the pool mines stem
// transactions; local and forward never; a pruned row never.
TEST_F(fill, takes_by_relay_method_and_skips_pruned_rows)
{
  const relay_method methods[] = {relay_method::none,    relay_method::local,     relay_method::forward,
                                  relay_method::embargo, relay_method::broadcast, relay_method::block};
  for (std::size_t i = 0; i < 6; ++i)
    put(env().spends[i], meta_of(1000, 10000 - 100 * i, methods[i]));
  txpool_tx_meta_t pruned = meta_of(1000, 20000, relay_method::broadcast);
  pruned.pruned = 1;
  put(env().spends[6], pruned);

  for (const bool mine_stem : {false, true})
  {
    SCOPED_TRACE(mine_stem);
    ASSERT_TRUE(pool().init(0, mine_stem));
    const filled f = run(300000, 16, fixed_reward);
    ASSERT_TRUE(f.ok);
    std::vector<crypto::hash> want{id(0)};
    if (mine_stem)
      want.push_back(id(3));
    want.push_back(id(4));
    want.push_back(id(5));
    EXPECT_EQ(want, f.ids);
    EXPECT_NE(std::string::npos, f.log.find("  tx relay method is 1")) << f.log;
    EXPECT_NE(std::string::npos, f.log.find("  tx relay method is 2")) << f.log;
    EXPECT_EQ(!mine_stem, f.log.find("  tx relay method is 3") != std::string::npos) << f.log;
    EXPECT_NE(std::string::npos, f.log.find("  tx is pruned")) << f.log;
  }
}

// Two transactions with a common key image: only the first in the order.
// A transaction whose inputs fail on the tip is left out, and what the
// readiness check learnt is written back to its row all the same.
TEST_F(fill, conflicts_and_unready_rows_are_left_out_and_readiness_is_written_back)
{
  const transaction &twin = env().conflicting;
  put(env().spends[0], meta_of(1000, 9000, relay_method::broadcast));
  // A block's transaction may share the key image in the pool.
  put(twin, meta_of(1000, 12000, relay_method::block));
  put(env().spent_twin, meta_of(1000, 15000, relay_method::broadcast));
  put(env().spends[1], meta_of(1000, 5000, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));

  const crypto::hash unready = get_transaction_hash(env().spent_twin);
  txpool_tx_meta_t before;
  ASSERT_TRUE(chain().get_txpool_tx_meta(unready, before));
  const filled f = run(300000, 16, fixed_reward);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ((std::vector<crypto::hash>{get_transaction_hash(twin), id(1)}), f.ids);
  EXPECT_NE(std::string::npos, f.log.find("  key images already seen")) << f.log;
  EXPECT_NE(std::string::npos, f.log.find("  not ready to go")) << f.log;

  txpool_tx_meta_t after;
  ASSERT_TRUE(chain().get_txpool_tx_meta(unready, after));
  const std::uint64_t height = chain().get_current_blockchain_height();
  EXPECT_EQ(height - 1, after.last_failed_height);
  EXPECT_EQ(chain().get_block_id_by_height(height - 1), after.last_failed_id);
  EXPECT_NE(0, std::memcmp(&before, &after, sizeof(before)));
  // A second filling does not check it again on the same tip.
  const filled g = run(300000, 16, fixed_reward);
  EXPECT_EQ(f.ids, g.ids);
  txpool_tx_meta_t again;
  ASSERT_TRUE(chain().get_txpool_tx_meta(unready, again));
  EXPECT_EQ(0, std::memcmp(&after, &again, sizeof(after)));
}

class backlog : public fill
{
protected:
  std::vector<tx_block_template_backlog_entry> list(bool sensitive)
  {
    std::vector<tx_block_template_backlog_entry> out{{}};
    pool().get_block_template_backlog(out, sensitive);
    return out;
  }
  // The pool table's own order, which the backlog keeps below its limit.
  std::vector<crypto::hash> store_order(relay_category category)
  {
    std::vector<crypto::hash> out;
    chain().for_all_txpool_txes(
        [&](const crypto::hash &txid, const txpool_tx_meta_t &, const blobdata_ref *) {
          out.push_back(txid);
          return true;
        },
        false, category);
    return out;
  }
  static std::vector<crypto::hash> ids_of(const std::vector<tx_block_template_backlog_entry> &l)
  {
    std::vector<crypto::hash> out;
    for (const auto &e : l)
      out.push_back(e.id);
    return out;
  }
};

// Within median + median / 8 the store's order stays and every ready
// transaction is listed; private ones only when asked.
TEST_F(backlog, within_the_limit_keeps_the_store_order)
{
  const std::uint64_t median = chain().get_current_cumulative_block_weight_median();
  const std::uint64_t limit = median + median / 8;
  for (std::size_t i = 0; i < 3; ++i)
    put(env().spends[i], meta_of(limit / 4, 1000 * (i + 1), relay_method::broadcast));
  put(env().spends[3], meta_of(limit / 8, 99999, relay_method::local));
  put(env().spent_twin, meta_of(limit / 8, 99999, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));

  const crypto::hash unready = get_transaction_hash(env().spent_twin);
  const auto ready = [&](std::vector<crypto::hash> ids) {
    ids.erase(std::remove(ids.begin(), ids.end(), unready), ids.end());
    return ids;
  };
  const std::vector<tx_block_template_backlog_entry> pub = list(false);
  EXPECT_EQ(3u, pub.size());
  EXPECT_EQ(ready(store_order(relay_category::broadcasted)), ids_of(pub));
  for (const auto &e : pub)
  {
    EXPECT_EQ(limit / 4, e.weight);
    EXPECT_EQ(e.id == id(0) ? 1000u : e.id == id(1) ? 2000u : 3000u, e.fee);
  }

  const std::vector<tx_block_template_backlog_entry> all = list(true);
  EXPECT_EQ(4u, all.size());
  EXPECT_EQ(ready(store_order(relay_category::all)), ids_of(all));
}

// Above the limit, fee per weight decides, and the list ends with the entry
// that takes the sum past the limit.
TEST_F(backlog, above_the_limit_sorts_by_fee_rate_and_stops_past_it)
{
  const std::uint64_t median = chain().get_current_cumulative_block_weight_median();
  const std::uint64_t limit = median + median / 8;
  const std::uint64_t w = limit / 2 + 1;
  put(env().spends[0], meta_of(w, 2000, relay_method::broadcast));
  put(env().spends[1], meta_of(w, 1000, relay_method::broadcast));
  put(env().spends[2], meta_of(w, 3000, relay_method::broadcast));
  ASSERT_TRUE(pool().init(0, false));
  const std::vector<tx_block_template_backlog_entry> l = list(false);
  EXPECT_EQ((std::vector<crypto::hash>{id(2), id(0)}), ids_of(l));
}
} // namespace
