// The chain object lends its kept replay states to every replay over its
// store: rounds appended, popped, replaced and branches adopted or refused
// leave the replay through them equal to the full replay, and popping cuts
// them back.
#include "blockchain_rounds/round_fixture.h"
#include "htp_replay/replay_answers.h"

namespace
{
using namespace replaytest;
using roundtest::round_env;
using rounds_t = std::vector<Blockchain::vorn_round_data>;

std::uint64_t highest_kept(BlockchainDB &db)
{
  const auto kept = attached_states(db);
  if (!kept)
    return 0;
  const std::shared_lock<std::shared_mutex> guard(kept->lock);
  return kept->entries.empty() ? 0 : kept->entries.rbegin()->first;
}

TEST(HtpReplayChain, RoundsPopsAndBranches)
{
  const round_env &env = round_env::get(roundtest::networks[0]);
  roundtest::node n, side, third;
  env.start_copy(n);
  env.start_copy(side);
  env.start_copy(third);
  BlockchainDB &db = n.chain.get_db();
  ASSERT_TRUE(attached_states(db));
  const auto same = [&](const std::string &what) {
    const crypto::hash tip = n.chain.get_tail_id();
    const std::string full = replayed_fully(db, tip);
    EXPECT_NE(full, "false") << what;
    EXPECT_EQ(replayed(db, tip), full) << what;
    EXPECT_EQ(highest_kept(db), n.chain.get_current_blockchain_height()) << what;
  };
  same("base");

  testnode::chain_builder ours = env.builder;
  std::uint64_t t = env.next_time;
  for (const std::uint32_t mask : {7u, 3u, 7u})
  {
    const std::vector<block> round = roundtest::mine_round(ours, n.chain, t, {}, mask);
    ASSERT_TRUE(n.chain.append_vorn_round(round, {}));
    same("appended " + std::to_string(mask));
    t += 180;
  }

  // Popping cuts the kept states back to the new tip.
  ASSERT_TRUE(n.chain.pop_blocks(3));
  EXPECT_LE(highest_kept(db), n.chain.get_current_blockchain_height());
  same("popped");
  ours.pop_to(n.chain.get_current_blockchain_height());
  const std::vector<block> replaced = roundtest::mine_round(ours, n.chain, t + 30);
  ASSERT_TRUE(n.chain.append_vorn_round(replaced, {}));
  same("replaced");

  // Four full rounds from the base outweigh the three above it.
  testnode::chain_builder theirs = env.builder;
  rounds_t branch;
  for (std::uint64_t i = 0, ts = env.next_time + 7; i < 4; ++i, ts += 180)
  {
    const std::vector<block> round = roundtest::mine_round(theirs, side.chain, ts);
    ASSERT_TRUE(side.chain.append_vorn_round(round, {}));
    branch.push_back({round, {}});
  }
  ASSERT_TRUE(n.chain.adopt_vorn_branch(n.chain.get_tail_id(), branch));
  EXPECT_EQ(n.chain.get_tail_id(), side.chain.get_tail_id());
  same("adopted");

  // One round from the base does not: the chain stands as it was.
  testnode::chain_builder lone = env.builder;
  rounds_t weaker{{roundtest::mine_round(lone, third.chain, env.next_time + 11), {}}};
  const crypto::hash tip = n.chain.get_tail_id();
  EXPECT_FALSE(n.chain.adopt_vorn_branch(tip, weaker));
  EXPECT_EQ(tip, n.chain.get_tail_id());
  same("refused branch");

  // The adopted branch grows on.
  const std::vector<block> next = roundtest::mine_round(theirs, n.chain, env.next_time + 7 + 4 * 180);
  ASSERT_TRUE(n.chain.append_vorn_round(next, {}));
  same("grown");

  // A genesis reset empties the store and drops every kept state, whatever
  // the genesis write after it answers.
  n.chain.reset_and_set_genesis_block(env.builder.block_at(0).blk);
  EXPECT_LE(n.chain.get_current_blockchain_height(), 1u);
  EXPECT_EQ(highest_kept(db), 0u);

  // Once the chain lets its store go, no replay over it keeps anything.
  n.chain.deinit();
  EXPECT_FALSE(attached_states(db));
}
}  // namespace
