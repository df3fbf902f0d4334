// A pays B through the test node over a real node core on testnet: the
// transfer enters the core's pool through "/sendrawtransaction", B sees it
// there, the next block mines it, and both balances follow.
#include "cryptonote_core/cryptonote_core.h"
#include "support/core_chain.h"
#include "transfer_fixture.h"

namespace
{
using namespace transfer_test;

TEST(TransferOnCore, PaidPooledMinedAndBalanced)
{
  cryptonote::account_base alice, bob;
  alice.generate();
  bob.generate();
  testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::testnet});
  chain.add_blocks(3, alice.get_keys().m_account_address);
  chain.add_blocks(80, testnode::throwaway_address());
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_wallet a(alice, node.port()), b(bob, node.port());
  a.refresh();
  b.refresh();
  std::uint64_t mined = 0;
  for (std::uint64_t h = 1; h <= 3; ++h)
    mined += cryptonote::get_outs_money_amount(chain.block_at(h).blk.miner_tx);
  ASSERT_EQ(mined, a.wallet.balance(0, false));
  ASSERT_EQ(0u, b.wallet.balance(0, false));

  const std::uint64_t paid = mined / 7;
  const auto txs = a.wallet.create_transactions_2({testnode::to(bob.get_keys().m_account_address, paid)}, 15,
                                                  a.wallet.adjust_priority(0), {}, 0, {}, {});
  ASSERT_EQ(1u, txs.size());
  a.wallet.commit_tx(txs[0]);
  const crypto::hash id = cryptonote::get_transaction_hash(txs[0].tx);
  EXPECT_TRUE(chain.core().pool_has_tx(id));

  // B's view of the pool holds the payment before any block does.
  b.refresh();
  std::list<std::pair<crypto::hash, wallet2::pool_payment_details>> pool;
  b.wallet.get_unconfirmed_payments(pool, 0);
  ASSERT_EQ(1u, pool.size());
  EXPECT_EQ(id, pool.front().second.m_pd.m_tx_hash);
  EXPECT_EQ(paid, pool.front().second.m_pd.m_amount);

  {
    const auto hold = node.hold_chain();
    ASSERT_EQ(1u, node.mine_pool(chain, testnode::throwaway_address()));
  }
  EXPECT_FALSE(chain.core().pool_has_tx(id));
  a.refresh();
  b.refresh();
  EXPECT_EQ(paid, b.wallet.balance(0, false));
  EXPECT_EQ(mined - paid - txs[0].fee, a.wallet.balance(0, false));
  pool.clear();
  b.wallet.get_unconfirmed_payments(pool, 0);
  EXPECT_TRUE(pool.empty());
}
}  // namespace
