// Staking against the test node over a real node core on the regtest chain:
// the wallet's deposit enters the core's pool at version 17 and a round
// mines it, the clock moves past its term, and the claim the wallet builds
// pays principal and reward once the core has taken it.
#include "cryptonote_core/node/cryptonote_core.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "staking_fixture.h"
#include "support/core_chain.h"

namespace
{
using namespace stakingtest;

cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response stake_state(std::uint16_t port, const crypto::hash &txid,
                                                              std::uint64_t index)
{
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(port), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::request req{};
  req.txid = hex_of(txid);
  req.output_index = index;
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response resp;
  hoxa::json_rpc::error error;
  EXPECT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_twem_stake", req, resp, error, client,
                                                    std::chrono::seconds(10)));
  return resp;
}

TEST(StakingOnCore, DepositAtVersion17AndItsClaimPaid)
{
  deposit_seam::reset();
  deposit_seam::current = deposit_seam::mode::real;
  cryptonote::account_base alice;
  alice.generate();
  testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::regtest});
  chain.add_blocks(6, alice.get_keys().m_account_address);
  // Past the coinbases' 60-block lock, with enough unlocked outputs for rings.
  chain.add_blocks(81, testnode::throwaway_address());
  ASSERT_EQ(17, chain.version_at(chain.height() - 1));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_wallet a(alice, node.port(), cryptonote::FAKECHAIN);
  a.refresh();
  std::uint64_t mined = 0;
  for (std::uint64_t h = 1; h <= 6; ++h)
    mined += cryptonote::get_outs_money_amount(chain.block_at(h).blk.miner_tx);
  ASSERT_EQ(mined, a.wallet.balance(0, false));

  const std::uint64_t principal = mined / 5;
  const wallet2::pending_tx deposit = a.wallet.prepare_twem_deposit(principal, 10);
  a.wallet.commit_tx(deposit);
  const crypto::hash deposit_id = cryptonote::get_transaction_hash(deposit.tx);
  ASSERT_TRUE(chain.core().pool_has_tx(deposit_id));
  {
    const auto hold = node.hold_chain();
    ASSERT_EQ(1u, node.mine_pool(chain, testnode::throwaway_address()));
  }
  a.refresh();
  const std::vector<wallet2::twem_stake_position> positions = a.wallet.twem_owned_stakes();
  ASSERT_EQ(1u, positions.size());
  const wallet2::twem_stake_position &p = positions[0];
  EXPECT_EQ(deposit_id, p.deposit_txid);
  EXPECT_EQ(principal, p.principal);
  EXPECT_EQ(chain.height() - 1, p.height);
  EXPECT_EQ(mined - principal - deposit.fee, a.wallet.balance(0, false));

  // The core's lock: opened at its clock, the reward not yet claimable.
  const auto opened = stake_state(node.port(), deposit_id, p.output_index);
  ASSERT_TRUE(opened.found);
  std::uint64_t reward = 0;
  ASSERT_TRUE(ts::stake_reward(principal, 10, reward));
  EXPECT_EQ(std::to_string(reward), opened.agreed_reward_atomic);
  EXPECT_EQ(opened.opened_at + 10 * ts::seconds_per_day, opened.unlock_at);
  EXPECT_FALSE(opened.reward_claimable);

  // The chain's clock is the median of its newest 60 timestamps: twenty
  // rounds, so eleven rounds past the jump carry it past the term.
  chain.advance(10 * ts::seconds_per_day);
  {
    const auto hold = node.hold_chain();
    chain.add_blocks(33, testnode::throwaway_address());
  }
  a.refresh();
  ASSERT_TRUE(stake_state(node.port(), deposit_id, p.output_index).reward_claimable);

  const std::uint64_t before = a.wallet.balance(0, false);
  const wallet2::pending_tx claim = a.wallet.prepare_twem_withdrawal(hex_of(deposit_id), p.output_index);
  a.wallet.commit_tx(claim);
  ASSERT_TRUE(chain.core().pool_has_tx(cryptonote::get_transaction_hash(claim.tx)));
  {
    const auto hold = node.hold_chain();
    ASSERT_EQ(1u, node.mine_pool(chain, testnode::throwaway_address()));
  }
  a.refresh();
  EXPECT_EQ(before + principal + reward - claim.fee, a.wallet.balance(0, false));
  EXPECT_TRUE(stake_state(node.port(), deposit_id, p.output_index).settled);
  deposit_seam::reset();
}
}  // namespace
