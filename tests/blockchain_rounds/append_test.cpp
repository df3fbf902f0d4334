// Appending one verified round: all of it or nothing, one notice per round,
// the round's transactions out of the pool.
#include <string>
#include <vector>

#include "blockchain_rounds/round_fixture.h"
#include "cryptonote_core/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using roundtest::round_env;

struct notice
{
  std::uint64_t height;
  std::vector<crypto::hash> ids;
};

class append : public ::testing::TestWithParam<roundtest::network_case>
{
protected:
  void SetUp() override
  {
    round_env::get(GetParam()).start_copy(n);
    builder = env().builder;
    n.chain.add_block_notify([this](std::uint64_t height, hoxa::span<const block> blocks) {
      notice e{height, {}};
      for (const block &b : blocks)
        e.ids.push_back(get_block_hash(b));
      notices.push_back(e);
    });
  }
  const round_env &env() const { return round_env::get(GetParam()); }

  roundtest::node n;
  testnode::chain_builder builder{GetParam().nettype};
  std::vector<notice> notices;
};

std::vector<crypto::hash> ids_of(const std::vector<block> &blocks)
{
  std::vector<crypto::hash> out;
  for (const block &b : blocks)
    out.push_back(get_block_hash(b));
  return out;
}

// The last member's transactions come from the pool (read, not taken) or
// from the supplement; either way none is left in the pool afterwards, and
// the listeners hear of the round once, from its first height.
TEST_P(append, three_members_notify_once_and_leave_the_pool)
{
  for (const bool from_pool : {true, false})
  {
    SCOPED_TRACE(from_pool ? "from the pool" : "from the supplement");
    roundtest::node fresh_node;
    env().start_copy(fresh_node);
    std::vector<notice> heard;
    fresh_node.chain.add_block_notify([&](std::uint64_t height, hoxa::span<const block> blocks) {
      notice e{height, {}};
      for (const block &b : blocks)
        e.ids.push_back(get_block_hash(b));
      heard.push_back(e);
    });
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

INSTANTIATE_TEST_SUITE_P(networks, append, ::testing::ValuesIn(roundtest::networks), roundtest::network_name);
} // namespace
