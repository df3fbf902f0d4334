// Adopting a branch of rounds: the branch replaces the blocks above its fork
// point only when it carries more work, or as much with a smaller top hash;
// otherwise the old chain stands as it was.
#include <cstring>
#include <functional>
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
using roundtest::notice;
using roundtest::round_env;
using rounds_t = std::vector<Blockchain::vorn_round_data>;

bool hash_below(const crypto::hash &a, const crypto::hash &b)
{
  return std::memcmp(a.data, b.data, sizeof(a.data)) < 0;
}

// A top hash whose first byte lies in the middle half leaves a quarter of
// all hashes below it and a quarter above, so competing rounds on either
// side turn up within a few tries however the old round was drawn.
bool in_middle_band(const crypto::hash &h)
{
  const unsigned char first = static_cast<unsigned char>(h.data[0]);
  return first >= 0x40 && first < 0xc0;
}

// The base chain with round A on top (spend and fresh in its last member),
// and a scratch copy of the base on which branch rounds from the base are
// mined.
class branch : public ::testing::TestWithParam<roundtest::network_case>
{
protected:
  void SetUp() override
  {
    env().start_copy(n);
    env().start_copy(side);
    for (int tries = 0; tries < 64; ++tries)
    {
      old_builder = env().builder;
      old_round = roundtest::mine_round(old_builder, n.chain, t0(), {{}, {}, {env().spend, env().fresh}});
      if (!old_tip_in_middle_band || in_middle_band(get_block_hash(old_round.back())))
        break;
    }
    ASSERT_TRUE(!old_tip_in_middle_band || in_middle_band(get_block_hash(old_round.back())));
    ASSERT_TRUE(n.chain.append_vorn_round(old_round, roundtest::supplement_of({env().spend, env().fresh})));
    old_tip = n.chain.get_tail_id();
    roundtest::listen(n.chain, notices);
  }
  const round_env &env() const { return round_env::get(GetParam()); }
  std::uint64_t t0() const { return env().next_time; }

  // One round on the base, as a fresh miner would mine it.
  std::vector<block> base_round(std::vector<std::vector<transaction>> txs = {})
  {
    testnode::chain_builder b = env().builder;
    return roundtest::mine_round(b, side.chain, t0(), std::move(txs));
  }

  std::string dump()
  {
    n.chain.store_blockchain();
    return roundtest::dump_chain_tables(n.dir.path());
  }

  relay_method relay_of(const transaction &tx) const
  {
    txpool_tx_meta_t meta{};
    EXPECT_TRUE(n.chain.get_txpool_tx_meta(get_transaction_hash(tx), meta));
    return meta.get_relay_method();
  }

  bool old_tip_in_middle_band = false;
  roundtest::node n;
  roundtest::node side;
  testnode::chain_builder old_builder = env().builder;
  std::vector<block> old_round;
  crypto::hash old_tip{};
  std::vector<notice> notices;
};

// Two rounds outweigh one: the branch replaces round A, the listeners hear
// of each round from its own height, and of A's transactions the one the
// branch holds stays on the chain while the other goes back to the pool as
// a transaction to broadcast.
TEST_P(branch, more_work_wins)
{
  testnode::chain_builder b = env().builder;
  const std::vector<block> first = roundtest::mine_round(b, side.chain, t0(), {{}, {}, {env().spend}});
  ASSERT_TRUE(side.chain.append_vorn_round(first, roundtest::supplement_of({env().spend})));
  const std::vector<block> second = roundtest::mine_round(b, side.chain, t0() + 180);
  rounds_t rounds{{first, roundtest::supplement_of({env().spend})}, {second, {}}};

  ASSERT_TRUE(n.chain.adopt_vorn_branch(old_tip, rounds));
  EXPECT_EQ(round_env::base_height + 6, n.chain.get_current_blockchain_height());
  EXPECT_EQ(get_block_hash(second.back()), n.chain.get_tail_id());
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ(round_env::base_height, notices[0].height);
  EXPECT_EQ(ids_of(first), notices[0].ids);
  EXPECT_EQ(round_env::base_height + 3, notices[1].height);
  EXPECT_EQ(ids_of(second), notices[1].ids);
  EXPECT_FALSE(n.chain.have_block(get_block_hash(old_round.back())));

  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env().spend)));
  EXPECT_FALSE(n.in_pool(env().spend));
  EXPECT_FALSE(n.chain.have_tx(get_transaction_hash(env().fresh)));
  ASSERT_TRUE(n.in_pool(env().fresh));
  EXPECT_EQ(relay_method::broadcast, relay_of(env().fresh));
  EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());

  // The adopted branch grows on by the next round.
  const std::vector<block> next = roundtest::mine_round(b, n.chain, t0() + 360, {{}, {}, {env().fresh}});
  ASSERT_TRUE(n.chain.append_vorn_round(next, {}));
  EXPECT_FALSE(n.in_pool(env().fresh));
}

// A tie needs branch rounds on both sides of round A's top hash.
class branch_tie : public branch
{
protected:
  branch_tie() { old_tip_in_middle_band = true; }
};

// As much work as round A: the branch wins only with a top hash below A's,
// compared as unsigned bytes. Losing, the old round and its transactions are
// back on the chain and nothing went to the pool.
TEST_P(branch_tie, equal_work_ties_on_the_smaller_top_hash)
{
  std::vector<block> lower, higher;
  for (int tries = 0; tries < 64 && (lower.empty() || higher.empty()); ++tries)
  {
    std::vector<block> candidate = base_round();
    (hash_below(get_block_hash(candidate.back()), old_tip) ? lower : higher) = std::move(candidate);
  }
  ASSERT_FALSE(lower.empty());
  ASSERT_FALSE(higher.empty());

  const std::string before = dump();
  const std::uint32_t votes = n.fork_votes();
  rounds_t lose{{higher, {}}};
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.adopt_vorn_branch(old_tip, lose));
    EXPECT_EQ(std::string::npos, log.text().find("VORN branch"));
  }
  EXPECT_EQ(old_tip, n.chain.get_tail_id());
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env().spend)));
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env().fresh)));
  EXPECT_EQ(0u, n.pool.get_transactions_count(true));
  EXPECT_EQ(votes, n.fork_votes());
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(before == dump());

  rounds_t win{{lower, {}}};
  ASSERT_TRUE(n.chain.adopt_vorn_branch(old_tip, win));
  EXPECT_EQ(get_block_hash(lower.back()), n.chain.get_tail_id());
  EXPECT_EQ(round_env::base_height + 3, n.chain.get_current_blockchain_height());
  for (const transaction &tx : {env().spend, env().fresh})
  {
    EXPECT_FALSE(n.chain.have_tx(get_transaction_hash(tx)));
    ASSERT_TRUE(n.in_pool(tx));
    EXPECT_EQ(relay_method::broadcast, relay_of(tx));
  }
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(round_env::base_height, notices[0].height);
}

// Less work than the chain above the fork point: one round against two.
TEST_P(branch, less_work_loses)
{
  const std::vector<block> second = roundtest::mine_round(old_builder, n.chain, t0() + 180);
  ASSERT_TRUE(n.chain.append_vorn_round(second, {}));
  const crypto::hash tip = n.chain.get_tail_id();
  notices.clear();
  const std::string before = dump();

  rounds_t rounds{{base_round(), {}}};
  EXPECT_FALSE(n.chain.adopt_vorn_branch(tip, rounds));
  EXPECT_EQ(tip, n.chain.get_tail_id());
  EXPECT_EQ(round_env::base_height + 6, n.chain.get_current_blockchain_height());
  EXPECT_EQ(0u, n.pool.get_transactions_count(true));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(before == dump());
}

// Every block above the genesis stores its round's work: the periodic
// difficulty recalculation, from the checkpoints or from a given height,
// leaves the stored cumulative difficulties as they were, and a branch
// lighter than the chain above the fork point still loses.
TEST_P(branch, recalculation_keeps_round_work)
{
  const std::vector<block> second = roundtest::mine_round(old_builder, n.chain, t0() + 180);
  ASSERT_TRUE(n.chain.append_vorn_round(second, {}));
  const crypto::hash tip = n.chain.get_tail_id();
  notices.clear();
  const std::string before = dump();
  const difficulty_type next = n.chain.get_difficulty_for_next_block();

  EXPECT_EQ(0u, n.chain.recalculate_difficulties());
  EXPECT_EQ(0u, n.chain.recalculate_difficulties(1));
  EXPECT_TRUE(before == dump());
  EXPECT_EQ(next, n.chain.get_difficulty_for_next_block());

  rounds_t rounds{{base_round(), {}}};
  EXPECT_FALSE(n.chain.adopt_vorn_branch(tip, rounds));
  EXPECT_EQ(tip, n.chain.get_tail_id());
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(before == dump());
}

// During the switch a branch block's transactions come from its supplement
// only: one that is merely in the pool makes the branch fail, the old chain
// and the pool staying as they were; offered with the branch, it goes in
// and leaves the pool.
TEST_P(branch, the_pool_is_not_read_during_the_switch)
{
  n.put_in_pool(env().other);
  testnode::chain_builder b = env().builder;
  const std::vector<block> first = roundtest::mine_round(b, side.chain, t0(), {{}, {}, {env().other}});
  ASSERT_TRUE(side.chain.append_vorn_round(first, roundtest::supplement_of({env().other})));
  const std::vector<block> second = roundtest::mine_round(b, side.chain, t0() + 180);
  const std::string before = dump();

  rounds_t without{{first, {}}, {second, {}}};
  EXPECT_FALSE(n.chain.adopt_vorn_branch(old_tip, without));
  EXPECT_EQ(old_tip, n.chain.get_tail_id());
  EXPECT_TRUE(n.in_pool(env().other));
  EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(before == dump());

  rounds_t with{{first, roundtest::supplement_of({env().other})}, {second, {}}};
  ASSERT_TRUE(n.chain.adopt_vorn_branch(old_tip, with));
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env().other)));
  EXPECT_FALSE(n.in_pool(env().other));
  EXPECT_TRUE(n.in_pool(env().spend));
  EXPECT_TRUE(n.in_pool(env().fresh));
}

// Refusals before anything is opened, each on its own: no rounds, a first
// round without blocks, a tip that moved on, a fork at the genesis, a pure
// extension of the tip, a first block that does not link below the fork
// point, and a fork point inside a round.
TEST_P(branch, refusals)
{
  const std::vector<block> good = base_round();
  const auto with_first = [&](const std::function<void(block &)> &change) {
    std::vector<block> blocks = good;
    change(blocks[0]);
    blocks[0].invalidate_hashes();
    return rounds_t{{blocks, {}}};
  };
  testnode::chain_builder extending = old_builder;
  const std::vector<block> extension = roundtest::mine_round(extending, n.chain, t0() + 180);
  const crypto::hash below_fork = n.chain.get_block_id_by_height(round_env::base_height);

  struct refusal
  {
    const char *name;
    crypto::hash tip;
    rounds_t rounds;
  };
  std::vector<refusal> cases = {
      {"no rounds", old_tip, {}},
      {"an empty first round", old_tip, {{{}, {}}, {good, {}}}},
      {"a stale tip", n.chain.get_block_id_by_height(round_env::base_height - 1), {{good, {}}}},
      {"a fork at the genesis", old_tip, with_first([](block &b) { b.miner_tx.vin[0] = txin_gen{0}; })},
      {"a pure extension", old_tip, {{extension, {}}}},
      {"not linking", old_tip, with_first([](block &b) { b.prev_id = crypto::null_hash; })},
      {"inside a round", old_tip, with_first([&](block &b) {
         b.miner_tx.vin[0] = txin_gen{round_env::base_height + 1};
         b.prev_id = below_fork;
       })},
  };
  const std::string before = dump();
  for (refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.adopt_vorn_branch(c.tip, c.rounds));
    EXPECT_EQ(std::string::npos, log.text().find("VORN branch"));
    EXPECT_EQ(std::string::npos, log.text().find("Popping"));
    EXPECT_EQ(old_tip, n.chain.get_tail_id());
    EXPECT_EQ(round_env::base_height + 3, n.chain.get_current_blockchain_height());
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(0u, n.pool.get_transactions_count(true));
  EXPECT_TRUE(before == dump());

  // The good branch itself passes the refusals and ties on its hash.
  rounds_t rounds{{good, {}}};
  EXPECT_EQ(hash_below(get_block_hash(good.back()), old_tip), n.chain.adopt_vorn_branch(old_tip, rounds));
}

// A branch that wins but whose commit fails: the old chain stands, the fork
// state follows it again, and nothing went to the pool. After the commit,
// a listener that throws is logged and the branch stays.
TEST_P(branch, failures_before_and_after_the_commit)
{
  testnode::chain_builder b = env().builder;
  const std::vector<block> first = roundtest::mine_round(b, side.chain, t0());
  ASSERT_TRUE(side.chain.append_vorn_round(first, {}));
  const std::vector<block> second = roundtest::mine_round(b, side.chain, t0() + 180);
  const std::string before = dump();
  const std::uint32_t votes = n.fork_votes();
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();

  rounds_t rounds{{first, {}}, {second, {}}};
  n.store->fail_commit = true;
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.adopt_vorn_branch(old_tip, rounds));
    EXPECT_NE(std::string::npos, log.text().find("VORN branch validation: injected commit failure"));
  }
  EXPECT_EQ(old_tip, n.chain.get_tail_id());
  EXPECT_EQ(votes, n.fork_votes());
  EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
  EXPECT_EQ(0u, n.pool.get_transactions_count(true));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(before == dump());

  n.chain.add_block_notify([](std::uint64_t, hoxa::span<const block>) { throw std::runtime_error("listener down"); });
  dnstest::log_capture log;
  EXPECT_TRUE(n.chain.adopt_vorn_branch(old_tip, rounds));
  EXPECT_NE(std::string::npos, log.text().find("Committed VORN branch notification: listener down"));
  EXPECT_EQ(get_block_hash(second.back()), n.chain.get_tail_id());
  EXPECT_TRUE(n.in_pool(env().spend));
  EXPECT_TRUE(n.in_pool(env().fresh));
}

ROUNDS_ON_EACH_NETWORK(branch);
ROUNDS_ON_EACH_NETWORK(branch_tie);
} // namespace
