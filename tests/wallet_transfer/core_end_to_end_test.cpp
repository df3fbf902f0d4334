// A pays B through the test node over a real node core on testnet: the
// transfer enters the core's pool through "/sendrawtransaction", B sees it
// there, the next block mines it, and both balances follow. On the main
// network a heavier branch of rounds, adopted by the core itself, takes the
// round that paid B away again.
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/node/cryptonote_core.h"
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

// Two rounds from the fork point outweigh the one round that paid B (its
// coinbases and A's payment): B's wallet finds the reorganisation, drops
// what the old round gave it and sees the payment back in the pool.
TEST(TransferOnCore, HeavierBranchOfRoundsReorganisesTheWallet)
{
  cryptonote::account_base alice, bob;
  alice.generate();
  bob.generate();
  testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::main_network});
  chain.add_block(alice.get_keys().m_account_address);
  chain.add_blocks(78, testnode::throwaway_address());
  // The copy the branch grows on: the store on disk whole first.
  chain.restart();
  testnode::core_chain side(testnode::copy_of(chain));
  const std::uint64_t fork = chain.height();
  ASSERT_EQ(fork, side.height());

  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_wallet a(alice, node.port(), 8, cryptonote::MAINNET), b(bob, node.port(), 8, cryptonote::MAINNET);
  a.refresh();
  const std::uint64_t paid = a.wallet.balance(0, false) / 5;
  ASSERT_GT(paid, 0u);
  const auto txs = a.wallet.create_transactions_2({testnode::to(bob.get_keys().m_account_address, paid)}, 15,
                                                  a.wallet.adjust_priority(0), {}, 0, {}, {});
  ASSERT_EQ(1u, txs.size());
  a.wallet.commit_tx(txs[0]);
  const crypto::hash id = cryptonote::get_transaction_hash(txs[0].tx);
  std::size_t outputs = 1;
  {
    const auto hold = node.hold_chain();
    ASSERT_EQ(std::vector<crypto::hash>{id}, chain.add_block(bob.get_keys().m_account_address).blk.tx_hashes);
    for (std::uint64_t h = fork; h < chain.height(); ++h)
      outputs += chain.block_at(h).blk.miner_tx.vout.size();
  }
  b.refresh();
  // The three coinbases' outputs and the payment.
  std::vector<wallet2::transfer_details> received;
  b.wallet.get_transfers(received);
  ASSERT_EQ(outputs, received.size());
  const crypto::hash old_top = access::chain(b.wallet)[fork + 2];

  std::vector<cryptonote::Blockchain::vorn_round_data> rounds(2);
  side.add_blocks(6, testnode::throwaway_address());
  for (std::size_t r = 0; r < rounds.size(); ++r)
    for (std::uint64_t h = fork + 3 * r; h < fork + 3 * r + 3; ++h)
      rounds[r].blocks.push_back(side.block_at(h).blk);
  {
    const auto hold = node.hold_chain();
    ASSERT_TRUE(chain.core().get_blockchain_storage().adopt_vorn_branch(old_top, rounds));
  }
  ASSERT_EQ(fork + 6, chain.height());
  EXPECT_EQ(side.block_at(fork + 5).id, chain.block_at(fork + 5).id);
  EXPECT_TRUE(chain.core().pool_has_tx(id));

  b.refresh();
  EXPECT_EQ(fork + 6, access::chain(b.wallet).size());
  for (std::uint64_t h = fork; h < fork + 6; ++h)
    EXPECT_EQ(chain.block_at(h).id, access::chain(b.wallet)[h]) << h;
  received.clear();
  b.wallet.get_transfers(received);
  EXPECT_TRUE(received.empty());
  std::list<std::pair<crypto::hash, wallet2::pool_payment_details>> pool;
  b.wallet.get_unconfirmed_payments(pool, 0);
  ASSERT_EQ(1u, pool.size());
  EXPECT_EQ(id, pool.front().second.m_pd.m_tx_hash);
  EXPECT_EQ(paid, pool.front().second.m_pd.m_amount);
}
}  // namespace
