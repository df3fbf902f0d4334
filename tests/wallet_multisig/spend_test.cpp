// A 2-of-3 group spends outputs paid to its address, against the test node
// over a testnet node core: info exchanged, a set built by one member and
// completed by another.
#include "hoxa/net/http_client.h"
#include "ringct/rctOps.h"
#include "multisig_fixture.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet_errors.h"

namespace mstest
{
namespace
{
// Both out-parameters are required by the call and dropped here; tests judge a refresh by the
// wallet's transfers afterwards.
void refresh(wallet2 &w)
{
  std::uint64_t fetched = 0;
  bool received = false;
  w.refresh(true, 0, fetched, received);
}

// Keeps wallet order, so entry j is the export of g.wallets[j]; exchange_info depends on that
// index to leave out a member's own.
std::vector<std::string> exports_of(group &g)
{
  std::vector<std::string> out;
  for (auto &w : g.wallets)
    out.push_back(w->export_multisig());
  return out;
}

// Every member imports every other member's export.
void exchange_info(group &g)
{
  // The whole group exports before the first import, so no export comes from a wallet that has
  // already imported in this round.
  const std::vector<std::string> exports = exports_of(g);
  for (std::size_t i = 0; i < g.wallets.size(); ++i)
  {
    std::vector<std::string> others;
    for (std::size_t j = 0; j < g.wallets.size(); ++j)
      if (j != i)
        others.push_back(exports[j]);
    g.wallets[i]->import_multisig(others, true);
  }
}

// The funder's coinbases, unlocked past the core's 60 blocks: built by the
// first test process, every test grows a copy.
struct funded_base
{
  // The lambda's account is random and the lambda does not run where the store already exists, so
  // the account travels in the returned state string and is read back from there in either case.
  funded_base()
  {
    built = testnode::built_once("multisig-spend", [](const std::string &dir) {
      testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::testnet});
      cryptonote::account_base f;
      f.generate();
      chain.add_blocks(2, f.get_keys().m_account_address);
      // Blocks 1 and 2 pay the funder; 78 more on top bury the younger of them deeper than the 60
      // it needs.
      chain.add_blocks(78, testnode::throwaway_address());
      chain.copy_store_to(dir);
      return testnode::state_writer(chain).account(f).str();
    });
    testnode::state_reader r(built);
    funder = r.account();
  }
  testnode::built_store built;
  cryptonote::account_base funder;
};

// A function-local static is made on first use and once per process, and it lives until exit, so
// the fixture may keep a reference into it.
const funded_base &base()
{
  static const funded_base b;
  return b;
}

} // namespace

// Gives each test its own group and chain copy, with two equal outputs already paid to the group
// and seen by all three wallets. The key images are still partial when a test body starts, so a
// test that spends has to run exchange_info first.
class MultisigSpend : public ::testing::Test
{
protected:
  void SetUp() override
  {
    address = g.wallets[0]->get_account().get_keys().m_account_address;
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    // The outputs add up to the coinbase less one percent, which is left as the fee: with 1000
    // mined, the group gets 250 twice, the funder gets back 490, and 10 remain.
    paid = mined / 4;
    const testnode::built_transfer t =
        chain.transfer(funder.get_keys(), 1, 0,
                       {testnode::to(address, paid), testnode::to(address, paid),
                        testnode::to(funder.get_keys().m_account_address, mined - 2 * paid - mined / 100)},
                       funder.get_keys().m_account_address);
    chain.add_block(testnode::throwaway_address(), {t.tx});
    // Puts twelve blocks over the paying one, so the group's outputs have some age when a test
    // spends them.
    chain.add_blocks(12, testnode::throwaway_address());
    ASSERT_TRUE(node.start());
    for (auto &w : g.wallets)
    {
      w->set_offline(false);
      // A zero start height and a zero creation time keep the scan from skipping early blocks as
      // older than the wallet.
      w->set_refresh_from_block_height(0);
      access::account(*w).set_createtime(0);
      // The port is known only once the node has started, so this cannot move ahead of
      // node.start().
      w->set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
      refresh(*w);
      // A fatal failure here makes gtest skip the test body, so the tests may index transfers 0
      // and 1 freely.
      ASSERT_EQ(access::transfers(*w).size(), 2u);
      EXPECT_TRUE(w->has_multisig_partial_key_images());
    }
  }

  group g{2, 3};
  const cryptonote::account_base &funder = base().funder;
  cryptonote::account_public_address address{};
  std::uint64_t paid = 0;
  // The node is built over the chain and must be declared after it; destruction in reverse order
  // then ends the node first.
  testnode::core_chain chain{testnode::copy_of(base().built)};
  testnode::test_node node{chain};
};

TEST_F(MultisigSpend, SecondMemberCompletesTheAttemptLeavingOutTheThird)
{
  exchange_info(g);
  for (auto &w : g.wallets)
  {
    // With the other members' exports in, each wallet can form full key images. They belong to the
    // outputs and not to the member, so all wallets must agree with wallet 0.
    EXPECT_FALSE(w->has_multisig_partial_key_images());
    ASSERT_EQ(access::transfers(*w).size(), 2u);
    for (std::size_t n = 0; n < 2; ++n)
      EXPECT_EQ(access::transfers(*w)[n].m_key_image, access::transfers(*g.wallets[0])[n].m_key_image);
  }

  wallet2 &a = *g.wallets[0], &b = *g.wallets[1], &c = *g.wallets[2];
  std::vector<std::vector<wallet2::ring_member_entry>> outs;
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  const std::uint64_t fee = 100000000;
  // Spends transfer 0 alone with 15 decoys. An empty outs lets the call pick the ring itself.
  a.transfer_selected_rct({testnode::to(funder.get_keys().m_account_address, paid / 2)}, {0}, 15, outs, checked, fee,
                          {}, tx, ptx, {rct::RangeProofType::padded_bulletproof, 4}, true);
  // Both others imported: one attempt leaving out each of them.
  ASSERT_EQ(ptx.multisig_sigs.size(), 2u);
  const crypto::public_key b_signer = b.get_multisig_signer_public_key();
  const crypto::public_key c_signer = c.get_multisig_signer_public_key();
  // Finds the attempt that A and B can finish. With two attempts, 1 - leaves_out_c is the other
  // one: if C is ignored in attempt 1, attempt 0 has to ignore B.
  std::size_t leaves_out_c = 0;
  for (std::size_t i = 0; i < 2; ++i)
  {
    ASSERT_EQ(ptx.multisig_sigs[i].ignore.size(), 1u);
    if (ptx.multisig_sigs[i].ignore.count(c_signer))
      leaves_out_c = i;
  }
  EXPECT_TRUE(ptx.multisig_sigs[1 - leaves_out_c].ignore.count(b_signer));
  // A's share alone is below the threshold of two, so the signatures must not verify yet.
  EXPECT_FALSE(testnode::verify_signatures(chain, ptx.tx));

  const std::string text = a.save_multisig_tx(std::vector<wallet2::pending_tx>{ptx});
  ASSERT_FALSE(text.empty());
  // The builder's nonces for the spent output are released.
  EXPECT_TRUE(access::transfers(a)[0].m_multisig_k.empty());

  wallet2::multisig_tx_set set;
  ASSERT_TRUE(b.load_multisig_tx(text, set));
  // The set must travel without the secret nonce k, since a partial signature together with its
  // nonce gives away the signer's key share.
  for (const auto &source : set.m_ptx[0].construction_data.sources)
    EXPECT_EQ(source.multisig_kLRki.k, rct::zero());
  // Taken by value, because signing changes the set in place and the comparison below needs the
  // earlier state.
  const auto left_alone = set.m_ptx[0].multisig_sigs[1 - leaves_out_c];
  // Starts with a null hash, so a size of one holding the real hash afterwards shows that the old
  // content was replaced and not appended to.
  std::vector<crypto::hash> txids{crypto::hash{}};
  ASSERT_TRUE(b.sign_multisig_tx(set, txids));
  ASSERT_EQ(txids.size(), 1u);
  EXPECT_EQ(set.m_signers.size(), 2u);
  const cryptonote::transaction &done = set.m_ptx[0].tx;
  EXPECT_EQ(txids[0], cryptonote::get_transaction_hash(done));
  // The attempt naming B stays as A made it.
  EXPECT_EQ(set.m_ptx[0].multisig_sigs[1 - leaves_out_c].s, left_alone.s);
  EXPECT_TRUE(testnode::verify_signatures(chain, done));
  ASSERT_EQ(done.vin.size(), 1u);
  EXPECT_EQ(std::get<cryptonote::txin_to_key>(done.vin[0]).k_image, access::transfers(a)[0].m_key_image);

  // Refusal order on the completed set.
  EXPECT_EQ(thrown([&] { b.sign_multisig_tx(set, txids); }), "Transaction already signed by this private key");
  EXPECT_EQ(thrown([&] { c.sign_multisig_tx(set, txids); }), "Transaction is already fully signed");

  b.commit_tx(set.m_ptx[0]);
  ASSERT_EQ(node.sent().size(), 1u);
  EXPECT_EQ(node.mine_pool(chain, testnode::throwaway_address()), 1u);
  for (auto &w : g.wallets)
  {
    refresh(*w);
    // C took no part in signing, yet it too must see transfer 0 as spent once the block is
    // scanned.
    EXPECT_TRUE(access::transfers(*w)[0].m_spent);
    EXPECT_FALSE(access::transfers(*w)[1].m_spent);
  }
}

TEST_F(MultisigSpend, NoncesBurntByAFailedSigningStayBurnt)
{
  exchange_info(g);
  wallet2 &a = *g.wallets[0], &b = *g.wallets[1];
  std::vector<std::vector<wallet2::ring_member_entry>> outs;
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx first, second;
  a.transfer_selected_rct({testnode::to(funder.get_keys().m_account_address, paid / 2)}, {0}, 15, outs, checked,
                          100000000, {}, tx, first, {rct::RangeProofType::padded_bulletproof, 4}, true);
  // outs still holds the ring chosen for transfer 0; emptied, it is filled afresh for transfer 1.
  outs.clear();
  a.transfer_selected_rct({testnode::to(funder.get_keys().m_account_address, paid / 2)}, {1}, 15, outs, checked,
                          100000000, {}, tx, second, {rct::RangeProofType::padded_bulletproof, 4}, true);
  // The second transaction cannot be rebuilt: its signing fails after the
  // first one's nonces were drawn.
  second.multisig_tx_key_entropy = crypto::secret_key{};
  second.construction_data.extra.push_back(0);
  const std::string text = a.save_multisig_tx(std::vector<wallet2::pending_tx>{first, second});
  wallet2::multisig_tx_set set;
  ASSERT_TRUE(b.load_multisig_tx(text, set));
  std::vector<crypto::hash> txids{crypto::hash{}};
  // Any error will do; the text is not pinned.
  EXPECT_NE(thrown([&] { b.sign_multisig_tx(set, txids); }), "");
  EXPECT_EQ(txids.size(), 1u);
  // A alone stays listed as signer: the failed call must not record B, although it got through the
  // first transaction.
  EXPECT_EQ(set.m_signers.size(), 1u);
  // Signing the first transaction alone now needs fresh nonces.
  set.m_ptx.resize(1);
  // B's nonces for transfer 0 are gone and not put back. Using one nonce for two different
  // challenges would reveal the key share, so a new export is demanded.
  EXPECT_THROW(b.sign_multisig_tx(set, txids), tools::error::multisig_export_needed);
}
} // namespace mstest
