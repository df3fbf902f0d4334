// Template filling of staking deposits on a native staking chain: the
// rewards the deposits of one template promise come out of the staking
// reserve left at the tip, which each case sets on its copy of the store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dns/log_capture.h"
#include "tx_pool_fill/staking_env.h"

namespace
{
using namespace cryptonote;
using stakingenv::staking_env;

constexpr std::uint64_t fixed_reward = std::uint64_t(1) << 40;

struct reserve_case
{
  std::uint64_t reserve;
  // Which of the three deposits, in fee order, the template takes.
  bool first, second, third;
  // Whether the chain's own input check refuses the 1000-reward deposits.
  bool refused_by_inputs;
};

class staking_fill : public ::testing::TestWithParam<reserve_case>
{
protected:
  static const staking_env &env() { return staking_env::get(); }

  void start(std::uint64_t reserve)
  {
    env().copy_to(dir.path());
    stakingenv::set_tip_reserve(dir.path(), reserve);
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(FAKECHAIN, &staking_env::options()));
    ASSERT_EQ(reserve, node->chain.twem_staking_reserve());
    ASSERT_TRUE(node->chain.allows_twem_staking_pool(stakingenv::native_version));
  }

  void put(const transaction &tx, std::uint64_t fee)
  {
    txpool_tx_meta_t meta{};
    meta.weight = 1000;
    meta.fee = fee;
    meta.received_time = 1000;
    meta.relay_time = ~std::uint64_t(0);
    meta.set_relay_method(relay_method::broadcast);
    LockedTXN txn(node->chain.get_db());
    node->chain.add_txpool_tx(get_transaction_hash(tx), tx_to_blob(tx), meta);
    ASSERT_TRUE(txn.commit());
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

// Deposits promising 1000, 1000 and 330 in fee order: a deposit that the
// reserve left by those before it cannot pay is passed over without a word,
// and one further down that still fits is taken.
TEST_P(staking_fill, deposits_share_the_reserve_left_at_the_tip)
{
  const reserve_case c = GetParam();
  start(c.reserve);
  put(env().pool_1000_first, 30000);
  put(env().pool_1000_second, 20000);
  put(env().pool_330, 10000);
  ASSERT_TRUE(node->pool.init(0, false));

  block bl;
  std::size_t weight = 0;
  std::uint64_t fee = 0, expected = 0;
  const std::uint64_t coins =
      node->chain.get_db().get_block_already_generated_coins(node->chain.get_current_blockchain_height() - 1);
  dnstest::log_capture log;
  ASSERT_TRUE(node->pool.fill_block_template(bl, 300000, coins, weight, fee, expected, stakingenv::native_version,
                                             nullptr, fixed_reward));

  std::vector<crypto::hash> want;
  std::uint64_t want_fee = 0;
  if (c.first)
  {
    want.push_back(get_transaction_hash(env().pool_1000_first));
    want_fee += 30000;
  }
  if (c.second)
  {
    want.push_back(get_transaction_hash(env().pool_1000_second));
    want_fee += 20000;
  }
  if (c.third)
  {
    want.push_back(get_transaction_hash(env().pool_330));
    want_fee += 10000;
  }
  EXPECT_EQ(want, bl.tx_hashes) << log.text();
  EXPECT_EQ(want.size() * 1000, weight);
  EXPECT_EQ(want_fee, fee);
  EXPECT_EQ(fixed_reward + want_fee, expected);
  EXPECT_EQ(c.refused_by_inputs, log.text().find("  not ready to go") != std::string::npos) << log.text();
  EXPECT_EQ(std::string::npos, log.text().find("  key images already seen")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(reserves, staking_fill,
                         ::testing::Values(reserve_case{2330, true, true, true, false},
                                           reserve_case{2329, true, true, false, false},
                                           reserve_case{1500, true, false, true, false},
                                           reserve_case{1000, true, false, false, false},
                                           reserve_case{999, false, false, true, true}),
                         [](const ::testing::TestParamInfo<reserve_case> &info) {
                           return "reserve_" + std::to_string(info.param.reserve);
                         });
} // namespace
