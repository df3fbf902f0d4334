// Claims of matured stakes on a native staking chain: a claim that pays
// principal and reward is admitted and survives the sweep of invalid
// claims; one in the early form (no reward) no longer balances once the term
// has passed, and a second claim of a stake the chain already settled no
// longer finds it open: both are flushed, with their rows and indexes.
#include <gtest/gtest.h>

#include <memory>

#include "dns/log_capture.h"
#include "tx_pool_admission/admission_fixture.h"
#include "tx_pool_fill/staking_env.h"

namespace
{
using namespace cryptonote;
using admittest::id_of;
using stakingenv::staking_env;

class staking_claims : public ::testing::Test
{
protected:
  static const staking_env &env() { return staking_env::get(); }

  void SetUp() override
  {
    env().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(FAKECHAIN, &staking_env::options()));
    ASSERT_TRUE(node->pool.init(0, false));
  }

  // Stores a row as the pool would have while the claim still held.
  void put(const transaction &tx)
  {
    const blobdata blob = tx_to_blob(tx);
    txpool_tx_meta_t meta{};
    meta.weight = get_transaction_weight(tx, blob.size());
    meta.fee = get_tx_fee(tx);
    meta.received_time = 1000;
    meta.relay_time = ~std::uint64_t(0);
    meta.set_relay_method(relay_method::broadcast);
    LockedTXN txn(node->chain.get_db());
    node->chain.add_txpool_tx(id_of(tx), blob, meta);
    ASSERT_TRUE(txn.commit());
  }

  bool in_pool(const transaction &tx) { return node->pool.have_tx(id_of(tx), relay_category::all); }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

TEST_F(staking_claims, the_chain_checks_each_claim_as_the_sweep_does)
{
  const auto passes = [&](const transaction &claim) {
    transaction copy = claim;
    std::uint64_t height = 0;
    crypto::hash id{};
    tx_verification_context tvc{};
    return node->chain.check_tx_inputs(copy, height, id, tvc, false);
  };
  EXPECT_TRUE(passes(env().claim_a));
  EXPECT_FALSE(passes(env().claim_b_early));
  EXPECT_FALSE(passes(env().claim_c_again));
}

TEST_F(staking_claims, a_matured_claim_is_admitted_and_invalid_claims_are_flushed)
{
  const admittest::outcome a = admittest::admit(node->pool, env().claim_a, relay_method::broadcast,
                                                stakingenv::native_version);
  ASSERT_TRUE(a.ok) << a.log << admittest::flags_of(a.tvc);
  put(env().claim_b_early);
  put(env().claim_c_again);
  ASSERT_TRUE(node->pool.init(0, false));
  ASSERT_TRUE(in_pool(env().claim_b_early));
  ASSERT_TRUE(in_pool(env().claim_c_again));
  const std::uint64_t weight_before = node->pool.get_txpool_weight();

  node->pool.remove_invalid_staking_claims();

  EXPECT_TRUE(in_pool(env().claim_a));
  EXPECT_FALSE(in_pool(env().claim_b_early));
  EXPECT_FALSE(in_pool(env().claim_c_again));
  EXPECT_EQ(1u, node->chain.get_txpool_tx_count(true));
  const auto weight_of = [](const transaction &tx) { return get_transaction_weight(tx, tx_to_blob(tx).size()); };
  EXPECT_EQ(weight_before - weight_of(env().claim_b_early) - weight_of(env().claim_c_again),
            node->pool.get_txpool_weight());

  // The flushed claims' outpoints are free again: a claim of stake B that
  // pays its reward is admitted, one of A's again is still refused.
  const testnode::chain_builder &builder = env().builder;
  const transaction b_claim =
      builder.withdraw(env().alice.get_keys(), env().stake_of(env().deposit_b), stakingenv::mined_reward, 300000).tx;
  const admittest::outcome b = admittest::admit(node->pool, b_claim, relay_method::broadcast,
                                                stakingenv::native_version);
  EXPECT_TRUE(b.ok) << b.log << admittest::flags_of(b.tvc);

  const transaction a_again =
      builder.withdraw(env().alice.get_keys(), env().stake_of(env().deposit_a), stakingenv::mined_reward, 400000).tx;
  const admittest::outcome again = admittest::admit(node->pool, a_again, relay_method::broadcast,
                                                    stakingenv::native_version);
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.tvc.m_double_spend) << admittest::flags_of(again.tvc);

  // A second sweep finds nothing more to flush.
  node->pool.remove_invalid_staking_claims();
  EXPECT_TRUE(in_pool(env().claim_a));
  EXPECT_TRUE(in_pool(b_claim));
}
} // namespace
