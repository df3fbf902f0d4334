// Appending one verified round: all of it or nothing, one notice per round,
// the round's transactions out of the pool.
#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain_rounds/round_fixture.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using roundtest::ids_of;
using roundtest::listen;
using roundtest::notice;
using roundtest::round_env;

class append : public ::testing::TestWithParam<roundtest::network_case>
{
protected:
  void SetUp() override
  {
    env().start_copy(n);
    listen(n.chain, notices);
  }
  const round_env &env() const { return round_env::get(GetParam()); }
  // The next round on this test's chain.
  std::vector<block> next_round(std::vector<std::vector<transaction>> txs = {},
                                const roundtest::member_change &change = nullptr)
  {
    return roundtest::mine_round(builder, n.chain, env().next_time, std::move(txs), 7, change);
  }

  roundtest::node n;
  testnode::chain_builder builder = env().builder;
  std::vector<notice> notices;
};

// The last member's transaction comes from the pool (read, not taken) or
// from the supplement; either way it is not left in the pool afterwards, and
// the listeners hear of the round once, from its first height.
TEST_P(append, three_members_notify_once_and_leave_the_pool)
{
  for (const bool from_pool : {true, false})
  {
    SCOPED_TRACE(from_pool ? "from the pool" : "from the supplement");
    roundtest::node fresh_node;
    env().start_copy(fresh_node);
    std::vector<notice> heard;
    listen(fresh_node.chain, heard);
    testnode::chain_builder b = env().builder;
    const std::vector<block> round =
        roundtest::mine_round(b, fresh_node.chain, env().next_time, {{}, {}, {env().spend}});
    pool_supplement s;
    if (from_pool)
      fresh_node.put_in_pool(env().spend);
    else
      s = roundtest::supplement_of({env().spend});

    ASSERT_TRUE(fresh_node.chain.append_vorn_round(round, s));
    EXPECT_EQ(round_env::base_height + 3, fresh_node.chain.get_current_blockchain_height());
    EXPECT_EQ(get_block_hash(round.back()), fresh_node.chain.get_tail_id());
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(round_env::base_height, heard[0].height);
    EXPECT_EQ(ids_of(round), heard[0].ids);
    EXPECT_TRUE(fresh_node.chain.have_tx(get_transaction_hash(env().spend)));
    EXPECT_FALSE(fresh_node.in_pool(env().spend));
    EXPECT_EQ(0u, fresh_node.pool.get_txpool_weight());
  }
}

// A round whose member at any position is refused leaves the store, the
// pool, the fork state and the listeners as they were; the next good round
// goes in after it.
TEST_P(append, a_failing_round_changes_nothing)
{
  n.put_in_pool(env().spend);
  n.chain.store_blockchain();
  const std::string before = roundtest::dump_chain_tables(n.dir.path());
  const std::uint32_t votes = n.fork_votes();
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();
  const crypto::hash tail = n.chain.get_tail_id();
  for (std::size_t bad = 0; bad < 3; ++bad)
  {
    SCOPED_TRACE(bad);
    testnode::chain_builder b = builder;
    // Each member is mined with its change, so the round itself verifies.
    const std::vector<block> round =
        roundtest::mine_round(b, n.chain, env().next_time, {{}, {}, {env().spend}}, 7,
                              [bad](std::vector<block> &blocks) { blocks[bad].miner_tx.vout[0].amount += 1; });
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.append_vorn_round(round, {}));
    EXPECT_NE(std::string::npos, log.text().find("has incorrect miner transaction")) << log.text();
    EXPECT_EQ(round_env::base_height, n.chain.get_current_blockchain_height());
    EXPECT_EQ(tail, n.chain.get_tail_id());
    EXPECT_TRUE(n.in_pool(env().spend));
    EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
    EXPECT_EQ(votes, n.fork_votes());
    EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
    n.chain.store_blockchain();
    EXPECT_TRUE(before == roundtest::dump_chain_tables(n.dir.path()));
  }
  EXPECT_TRUE(notices.empty());

  const std::vector<block> good = next_round({{}, {}, {env().spend}});
  ASSERT_TRUE(n.chain.append_vorn_round(good, {}));
  EXPECT_EQ(round_env::base_height + 3, n.chain.get_current_blockchain_height());
  EXPECT_FALSE(n.in_pool(env().spend));
  EXPECT_EQ(1u, notices.size());
}

// A round whose last member holds two transactions that spend one key image
// is refused, both from the supplement or the first one from the pool: the
// store, its pool rows and the pool stay as they were.
TEST_P(append, two_spends_of_one_key_image_in_the_last_member)
{
  const std::uint64_t first = env().builder.block_at(1).blk.miner_tx.vout[0].amount;
  const transaction again =
      chaintest::pay_away(env().builder, env().alice.get_keys(), 1, first / 3, first - first / 3 - first / 100);
  ASSERT_EQ(std::get<txin_to_key>(again.vin[0]).k_image, std::get<txin_to_key>(env().spend.vin[0]).k_image);
  const std::vector<block> round = next_round({{}, {}, {env().spend, again}});
  for (const bool from_pool : {false, true})
  {
    SCOPED_TRACE(from_pool ? "the first from the pool" : "both from the supplement");
    if (from_pool)
      n.put_in_pool(env().spend);
    n.chain.store_blockchain();
    const std::string before = roundtest::dump_chain_tables(n.dir.path());
    const std::uint64_t weight = n.pool.get_txpool_weight();

    EXPECT_FALSE(n.chain.append_vorn_round(
        round, roundtest::supplement_of(from_pool ? std::vector<transaction>{again}
                                                  : std::vector<transaction>{env().spend, again})));
    EXPECT_EQ(round_env::base_height, n.chain.get_current_blockchain_height());
    EXPECT_FALSE(n.chain.have_tx(get_transaction_hash(env().spend)));
    EXPECT_FALSE(n.chain.have_tx(get_transaction_hash(again)));
    EXPECT_EQ(from_pool, n.in_pool(env().spend));
    EXPECT_FALSE(n.in_pool(again));
    EXPECT_EQ(weight, n.pool.get_txpool_weight());
    EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
    EXPECT_TRUE(notices.empty());
    n.chain.store_blockchain();
    EXPECT_TRUE(before == roundtest::dump_chain_tables(n.dir.path()));
  }
}

// A round that does not verify as a whole never reaches the block entry: a
// member whose proof no longer matches it, a member before the last with a
// transaction, no members at all.
TEST_P(append, an_unverified_round_is_refused)
{
  n.put_in_pool(env().fresh);
  std::vector<block> changed = next_round();
  changed[1].timestamp += 1;
  changed[1].invalidate_hashes();
  testnode::chain_builder b = env().builder;
  const std::vector<block> early_tx = roundtest::mine_round(b, n.chain, env().next_time, {{}, {env().fresh}, {}});
  const crypto::hash tail = n.chain.get_tail_id();
  for (const std::vector<block> &round : {changed, early_tx, std::vector<block>{}})
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.append_vorn_round(round, {}));
    EXPECT_EQ(std::string::npos, log.text().find("BLOCK SUCCESSFULLY ADDED"));
    EXPECT_EQ(tail, n.chain.get_tail_id());
    EXPECT_TRUE(n.in_pool(env().fresh));
  }
  EXPECT_TRUE(notices.empty());
}

// A commit that fails drops the batch before it throws: the round is not
// kept, and the fork state and weight limit follow the store again rather
// than the three blocks it was told of.
TEST_P(append, a_failed_commit_rebuilds_the_state)
{
  const std::uint32_t votes = n.fork_votes();
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();
  const crypto::hash tail = n.chain.get_tail_id();
  const std::vector<block> round = next_round();
  n.store->fail_commit = true;
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.append_vorn_round(round, {}));
    EXPECT_NE(std::string::npos, log.text().find("Failed to commit VORN round: injected commit failure"));
  }
  EXPECT_EQ(tail, n.chain.get_tail_id());
  EXPECT_EQ(round_env::base_height, n.chain.get_current_blockchain_height());
  EXPECT_EQ(votes, n.fork_votes());
  EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
  EXPECT_TRUE(notices.empty());

  // The same round goes in once the store commits again.
  ASSERT_TRUE(n.chain.append_vorn_round(round, {}));
  EXPECT_EQ(votes + 3, n.fork_votes());
}

// After the commit the round stays whatever fails: a listener that throws is
// logged and the result is still true.
TEST_P(append, a_failure_after_the_commit_keeps_the_round)
{
  n.chain.add_block_notify([](std::uint64_t, hoxa::span<const block>) { throw std::runtime_error("listener down"); });
  const std::vector<block> round = next_round();
  dnstest::log_capture log;
  EXPECT_TRUE(n.chain.append_vorn_round(round, {}));
  EXPECT_NE(std::string::npos,
            log.text().find("VORN round committed, but post-commit reconciliation failed: listener down"));
  EXPECT_EQ(get_block_hash(round.back()), n.chain.get_tail_id());
  EXPECT_EQ(1u, notices.size());
}

// The verified round slot names a member only while its round is written:
// after a round whose first member failed for a passing reason, and after a
// round that went in, a member presented on its own is refused as not
// belonging to a verified round.
TEST_P(append, the_round_slot_is_empty_between_rounds)
{
  const auto alone_is_refused = [&](const block &member) {
    block_verification_context bvc{};
    dnstest::log_capture log;
    EXPECT_FALSE(n.add_block(member, bvc));
    EXPECT_TRUE(bvc.m_bad_pow);
    EXPECT_NE(std::string::npos, log.text().find("VORN block requires a complete, verified HTP round"));
  };
  const std::vector<block> round = next_round();
  n.store->fail_add = true;
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.append_vorn_round(round, {}));
    EXPECT_NE(std::string::npos, log.text().find("injected block write failure"));
  }
  alone_is_refused(round[0]);
  EXPECT_EQ(round_env::base_height, n.chain.get_current_blockchain_height());

  ASSERT_TRUE(n.chain.append_vorn_round(round, {}));
  const std::vector<block> next = roundtest::mine_round(builder, n.chain, env().next_time + 180);
  alone_is_refused(next[0]);
  EXPECT_EQ(round_env::base_height + 3, n.chain.get_current_blockchain_height());
}

// The branch rules: always on the fake chain, from height 10000 on the main
// network (or once its store reaches past it), never where they are off.
TEST_P(append, branch_rules_by_height)
{
  const bool fake = GetParam().nettype == FAKECHAIN;
  EXPECT_EQ(fake, n.chain.use_twem_branch(0));
  EXPECT_EQ(fake, n.chain.use_twem_branch(9999));
  EXPECT_TRUE(n.chain.use_twem_branch(10000));
}

ROUNDS_ON_EACH_NETWORK(append);

// Testnet and stagenet grow by proof of work: rounds and branches are
// refused there without touching the chain.
TEST(rounds_elsewhere, testnet_and_stagenet_refuse)
{
  const round_env &env = round_env::get(roundtest::networks[0]);
  roundtest::node mainnet;
  env.start_copy(mainnet);
  testnode::chain_builder b = env.builder;
  const std::vector<block> round = roundtest::mine_round(b, mainnet.chain, env.next_time);
  for (const network_type nettype : {TESTNET, STAGENET})
  {
    SCOPED_TRACE(static_cast<int>(nettype));
    roundtest::node n;
    ASSERT_TRUE(n.start({"classic", nettype, 0}));
    const crypto::hash tail = n.chain.get_tail_id();
    std::vector<notice> heard;
    listen(n.chain, heard);
    EXPECT_FALSE(n.chain.append_vorn_round(round, {}));
    std::vector<Blockchain::vorn_round_data> rounds{{round, {}}};
    EXPECT_FALSE(n.chain.adopt_vorn_branch(tail, rounds));
    EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
    EXPECT_EQ(tail, n.chain.get_tail_id());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(n.chain.use_twem_branch(10000));
  }
}

// On the main network the branch rules start at height 10000; a store of
// exactly 10000 blocks does not yet bring them below it.
TEST(branch_rules, the_main_network_at_the_fork_height)
{
  testnode::chain_builder builder(MAINNET, [t = std::uint64_t(1600000000)]() mutable { return t += 60; });
  builder.add_blocks(9999, testnode::throwaway_address());
  chaintest::temp_dir dir;
  {
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, builder, 0, 10000, chaintest::unit_difficulties(10000));
    store->close();
  }
  chaintest::node n(dir.path());
  ASSERT_TRUE(n.start(MAINNET));
  ASSERT_EQ(10000u, n.chain.get_current_blockchain_height());
  EXPECT_FALSE(n.chain.use_twem_branch(0));
  EXPECT_FALSE(n.chain.use_twem_branch(9999));
  EXPECT_TRUE(n.chain.use_twem_branch(10000));
}
} // namespace
