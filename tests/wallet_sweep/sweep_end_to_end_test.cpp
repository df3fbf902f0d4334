// A sweeps forty outputs of one subaddress to B under a small weight limit,
// then one output by its key image; a testnet node core takes them into its
// pool and mines them, both wallets refresh, and the balances follow the
// chain's own ledger of what each wallet was paid and sent.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "sweep_fixture.h"
#include "wallet_assembly/view_decode.h"

namespace
{
using namespace sweep_test;

constexpr std::size_t paid_outputs = 40;

// Carol pays forty outputs to Alice's (0, 1) and one to her (0, 2) in three
// transfers, once her coinbases have waited out the core's 60-block lock.
struct forty_chain
{
  cryptonote::account_base alice, bob, carol;
  testnode::core_chain chain{testnode::core_chain_options{testnode::core_mode::testnet}};
  std::uint64_t part = 0;
  std::uint64_t single = 0;

  forty_chain()
  {
    alice.generate();
    bob.generate();
    carol.generate();
    chain.add_blocks(3, carol.get_keys().m_account_address);
    chain.add_blocks(78, testnode::throwaway_address());
    std::vector<cryptonote::transaction> txs;
    std::size_t paid = 0;
    for (std::uint64_t h = 1; h <= 3; ++h)
    {
      const std::uint64_t mined = chain.block_at(h).blk.miner_tx.vout[0].amount;
      part = mined / 40;
      single = mined / 20;
      std::vector<cryptonote::tx_destination_entry> dests;
      std::uint64_t spent = 0;
      for (std::size_t n = 0; n < 14 && paid < paid_outputs; ++n, ++paid)
      {
        dests.push_back(testnode::to(address_of(alice, {0, 1}), part, true));
        spent += part;
      }
      if (h == 3)
      {
        dests.push_back(testnode::to(address_of(alice, {0, 2}), single, true));
        spent += single;
      }
      dests.push_back(testnode::to(carol.get_keys().m_account_address, mined - spent - mined / 100));
      txs.push_back(chain.transfer(carol.get_keys(), h, 0, dests, carol.get_keys().m_account_address).tx);
    }
    chain.add_block(testnode::throwaway_address(), txs);
    chain.add_blocks(12, testnode::throwaway_address());
  }
};

// What the outside decoder finds for B in tx.
std::uint64_t decoded_for(const cryptonote::transaction &tx, const cryptonote::account_keys &keys)
{
  std::uint64_t total = 0;
  for (const auto &found :
       view_decode::decode(DECODE_REF_SCRIPT, tx, keys.m_view_secret_key, keys.m_account_address.m_spend_public_key))
    total += found.second;
  return total;
}

using balances = std::map<std::uint32_t, std::uint64_t>;

TEST(SweepEndToEnd, FortyOutputsInSeveralTransactionsThenOneByKeyImage)
{
  forty_chain c;
  testnode::test_node node(c.chain);
  ASSERT_TRUE(node.start());
  node_wallet a(c.alice, node.port(), 20000), b(c.bob, node.port());
  a.refresh();
  b.refresh();
  // The ledger: forty parts at (0, 1), one single at (0, 2); B has nothing.
  EXPECT_EQ((balances{{1, paid_outputs * c.part}, {2, c.single}}), a.wallet.balance_per_subaddress(0, false));
  EXPECT_EQ(paid_outputs * c.part + c.single, a.wallet.unlocked_balance(0, false));
  EXPECT_EQ(0u, b.wallet.balance_all(false));

  const unsigned outs_before = node.count("/get_outs.bin");
  const std::vector<wallet2::pending_tx> ptxs =
      a.wallet.create_transactions_all(0, c.bob.get_keys().m_account_address, false, 1, 15, 1, {}, 0, {1});
  ASSERT_GT(ptxs.size(), 1u);
  // Rings are fetched for each transaction's first trial only (a fetch
  // takes one or two requests), never for the fee rebuilds or final builds.
  const unsigned fetches = node.count("/get_outs.bin") - outs_before;
  EXPECT_GE(fetches, ptxs.size());
  EXPECT_LE(fetches, 2 * ptxs.size());
  std::uint64_t fees = 0, inputs = 0;
  for (const wallet2::pending_tx &ptx : ptxs)
  {
    EXPECT_LT(cryptonote::get_transaction_weight(ptx.tx), 20000u);
    EXPECT_TRUE(testnode::verify_signatures(c.chain, ptx.tx));
    EXPECT_EQ(0u, ptx.change_dts.amount);
    fees += ptx.fee;
    inputs += ptx.selected_transfers.size();
  }
  EXPECT_EQ(paid_outputs, inputs);

  a.wallet.commit_tx(ptxs);
  ASSERT_EQ(ptxs.size(), node.sent().size());
  // Sent, not mined: the strict view still holds the outputs, the other
  // view has only the sends' change entry at the main address.
  EXPECT_EQ((balances{{1, paid_outputs * c.part}, {2, c.single}}), a.wallet.balance_per_subaddress(0, true));
  EXPECT_EQ((balances{{0, 0}, {2, c.single}}), a.wallet.balance_per_subaddress(0, false));

  EXPECT_EQ(ptxs.size(), node.mine_pool(c.chain, testnode::throwaway_address()));
  c.chain.add_blocks(10, testnode::throwaway_address());
  a.refresh();
  b.refresh();
  EXPECT_EQ((balances{{2, c.single}}), a.wallet.balance_per_subaddress(0, false));
  EXPECT_EQ((balances{{2, c.single}}), a.wallet.balance_per_subaddress(0, true));
  EXPECT_EQ(paid_outputs * c.part - fees, b.wallet.balance(0, false));
  EXPECT_EQ(paid_outputs * c.part - fees, b.wallet.unlocked_balance(0, false));
  std::uint64_t decoded = 0;
  for (const wallet2::pending_tx &ptx : ptxs)
    decoded += decoded_for(ptx.tx, c.bob.get_keys());
  EXPECT_EQ(paid_outputs * c.part - fees, decoded);

  // The single output of (0, 2) by its key image.
  const std::vector<std::size_t> at2 = a.at({0, 2});
  ASSERT_EQ(1u, at2.size());
  const crypto::key_image ki = a.transfers()[at2[0]].m_key_image;
  const std::vector<wallet2::pending_tx> single =
      a.wallet.create_transactions_single(ki, c.bob.get_keys().m_account_address, false, 2, 15, 1, {});
  ASSERT_EQ(1u, single.size());
  a.wallet.commit_tx(single);
  EXPECT_EQ(1u, node.mine_pool(c.chain, testnode::throwaway_address()));
  c.chain.add_blocks(10, testnode::throwaway_address());
  a.refresh();
  b.refresh();
  EXPECT_EQ(0u, a.wallet.balance_all(false));
  EXPECT_EQ(0u, a.wallet.balance_all(true));
  EXPECT_EQ(paid_outputs * c.part - fees + c.single - single[0].fee, b.wallet.balance(0, false));
  EXPECT_EQ(c.single - single[0].fee, decoded_for(single[0].tx, c.bob.get_keys()));
  // Nothing is left to sweep.
  EXPECT_TRUE(a.wallet.create_transactions_single(ki, c.bob.get_keys().m_account_address, false, 1, 15, 1, {}).empty());
}
} // namespace
