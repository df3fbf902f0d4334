// Claims of Alice's deposits against the test node over a regtest node
// core: the core's stake locks and clock judge them, and each test sends
// into a copy of the chain of its own.
#include "common/log_capture.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "device/test_device.h"
#include "pyref.h"
#include "staking_fixture.h"

namespace
{
using namespace stakingtest;

class withdrawal : public core_staking_wallet
{
protected:
  // The clock the core judges a claim sent now by.
  static std::uint64_t chain_time(testnode::core_chain &chain)
  {
    return ts::chain_funding_view(chain.core().get_blockchain_storage().get_db()).chain_time();
  }
  // Jumps the clock of a fresh copy of the built chain and grows it by
  // twelve rounds, so that the median of its newest timestamps, the clock a
  // claim is judged by, reads t. A probe copy finds where the jump lands; the
  // median moves with the jump.
  void jump_to(testnode::core_chain &copy, std::uint64_t t)
  {
    const std::uint64_t jump = 30 * ts::seconds_per_day;
    if (!reached)
    {
      testnode::core_chain probe(testnode::copy_of(built_core_store()));
      probe.advance(jump);
      probe.add_blocks(36, testnode::throwaway_address());
      reached = chain_time(probe);
    }
    copy.advance(jump + t - reached);
    copy.add_blocks(36, testnode::throwaway_address());
    EXPECT_EQ(t, chain_time(copy));
  }
  const wallet2::twem_stake_position &pos(const testnode::output_ref &r)
  {
    return access::positions(w()).at(wallet2::twem_stake_position::key_of(c.txid_of(r), r.out));
  }
  wallet2::pending_tx withdraw(const testnode::output_ref &r)
  {
    return w().prepare_twem_withdrawal(hex_of(c.txid_of(r)), r.out);
  }
  std::uint64_t python_payout(std::uint64_t principal, int term, std::uint64_t fee, bool claimable)
  {
    const auto out = testref::run("payouts", std::to_string(principal) + " " + std::to_string(term) + " " +
                                                 std::to_string(fee) + " " + (claimable ? "1" : "0") + "\n");
    return std::stoull(out.at(0));
  }
  // The claim pays Alice's primary address with its one output.
  void expect_pays_primary(const cryptonote::transaction &tx)
  {
    const cryptonote::account_keys &keys = c.alice.get_keys();
    crypto::key_derivation d;
    ASSERT_TRUE(crypto::generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx), keys.m_view_secret_key, d));
    crypto::public_key expected;
    ASSERT_TRUE(crypto::derive_public_key(d, 0, keys.m_account_address.m_spend_public_key, expected));
    const auto &out = std::get<cryptonote::txout_to_tagged_key>(tx.vout.at(0).target);
    EXPECT_EQ(expected, out.key);
    crypto::view_tag tag;
    crypto::derive_view_tag(d, 0, tag);
    EXPECT_EQ(tag.data, out.view_tag.data);
  }

  // Where the probe's jump put the clock (0: not probed yet).
  std::uint64_t reached = 0;
};

TEST_F(withdrawal, before_the_term_pays_the_principal_less_the_fee)
{
  const wallet2::pending_tx ptx = withdraw(c.deposit);
  const cryptonote::transaction &tx = ptx.tx;
  EXPECT_EQ(3u, tx.version);
  EXPECT_EQ(0u, tx.unlock_time);
  EXPECT_EQ(rct::type_none, tx.rct_signatures.type);
  EXPECT_TRUE(tx.signatures.empty());
  ASSERT_EQ(1u, tx.vin.size());
  ASSERT_EQ(1u, tx.vout.size());
  EXPECT_EQ(33u, tx.extra.size());
  EXPECT_EQ(ptx.fee, tx.staking_fee);
  EXPECT_EQ(python_payout(c.deposit_principal, 30, ptx.fee, false), tx.vout[0].amount);
  EXPECT_GE(ptx.fee, tools::weight_fee(cryptonote::get_transaction_weight(tx), w().get_base_fee(w().adjust_priority(0)),
                                       w().get_fee_quantization_mask()));
  expect_pays_primary(tx);
  ASSERT_EQ(1u, ptx.dests.size());
  EXPECT_EQ(tx.vout[0].amount, ptx.dests[0].amount);
  EXPECT_EQ(c.alice.get_keys().m_account_address, ptx.dests[0].addr);
  EXPECT_EQ(1u, ptx.construction_data.dests.size());
  EXPECT_TRUE(ptx.selected_transfers.empty());
  EXPECT_TRUE(ptx.additional_tx_keys.empty());
  // The authorization verifies under the stake key for the message of the
  // wallet's network and genesis at version 17.
  crypto::hash message;
  ASSERT_TRUE(ts::claim_message(tx, ts::make_context(cryptonote::FAKECHAIN, c.chain.block_at(0).id, 17, 0), message));
  EXPECT_TRUE(crypto::check_signature(message, pos(c.deposit).stake_output_key,
                                      std::get<cryptonote::txin_from_stake>(tx.vin[0]).authorization));
  crypto::public_key tx_pub;
  ASSERT_TRUE(crypto::secret_key_to_public_key(ptx.tx_key, tx_pub));
  EXPECT_EQ(cryptonote::get_tx_pub_key_from_extra(tx), tx_pub);
  // The node takes it.
  w().commit_tx(ptx);
  ASSERT_EQ(1u, node.sent().size());
  EXPECT_EQ(cryptonote::get_transaction_hash(tx), cryptonote::get_transaction_hash(node.sent()[0]));
  EXPECT_TRUE(chain.core().pool_has_tx(cryptonote::get_transaction_hash(tx)));
}

TEST_F(withdrawal, after_the_term_adds_the_reward)
{
  const std::uint64_t unlock_at = w().twem_stake_state(pos(c.deposit)).unlock_at;
  ASSERT_GT(unlock_at, 0u);
  {
    const auto hold = node.hold_chain();
    jump_to(chain, unlock_at);
  }
  a->refresh();
  const wallet2::pending_tx ptx = withdraw(c.deposit);
  EXPECT_EQ(python_payout(c.deposit_principal, 30, ptx.fee, true), ptx.tx.vout.at(0).amount);
  w().commit_tx(ptx);
  EXPECT_EQ(1u, node.sent().size());
  // One second earlier the node refuses the same claim: it pays the reward too early.
  testnode::core_chain early(testnode::copy_of(built_core_store()));
  jump_to(early, unlock_at - 1);
  testnode::test_node strict(early);
  ASSERT_TRUE(strict.start());
  node_wallet other(c.alice, strict.port(), cryptonote::FAKECHAIN);
  other.refresh();
  EXPECT_NE("no failure", failure([&] { other.wallet.commit_tx(ptx); }));
  EXPECT_TRUE(strict.sent().empty());
}

TEST_F(withdrawal, a_subaddress_deposit_pays_the_primary_address)
{
  EXPECT_EQ(1u, pos(c.sub_deposit).subaddr_index.minor);
  const wallet2::pending_tx ptx = withdraw(c.sub_deposit);
  expect_pays_primary(ptx.tx);
  EXPECT_EQ(python_payout(c.sub_principal, 90, ptx.fee, false), ptx.tx.vout.at(0).amount);
}

TEST_F(withdrawal, two_calls_two_transactions_the_position_unchanged)
{
  const wallet2::pending_tx one = withdraw(c.deposit), two = withdraw(c.deposit);
  EXPECT_NE(cryptonote::get_transaction_hash(one.tx), cryptonote::get_transaction_hash(two.tx));
  EXPECT_EQ(crypto::null_hash, pos(c.deposit).withdrawal_txid);
  EXPECT_EQ(3u, w().twem_owned_stakes().size());
}

TEST_F(withdrawal, refusals)
{
  std::string upper = hex_of(c.txid_of(c.deposit));
  for (char &ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ("Deposit is not owned by this wallet.",
            failure([&] { w().prepare_twem_withdrawal(upper, c.deposit.out); }));
  EXPECT_EQ("Deposit is not owned by this wallet.",
            failure([&] { w().prepare_twem_withdrawal(hex_of(c.txid_of(c.deposit)), c.deposit.out + 100); }));
  // The smallest ten-day stake cannot pay a fee of at least its principal.
  EXPECT_EQ("The network fee would consume the entire payout.", failure([&] { withdraw(c.small_deposit); }));

  node.set_stake_hook([](auto &r) { r.settled = true; });
  EXPECT_EQ("This deposit is already settled on chain.", failure([&] { withdraw(c.deposit); }));
  node.set_stake_hook(nullptr);

  const std::string key = wallet2::twem_stake_position::key_of(c.txid_of(c.deposit), c.deposit.out);
  access::positions(w())[key].withdrawal_txid.data[5] = 1;
  EXPECT_EQ("This deposit was already withdrawn.", failure([&] { withdraw(c.deposit); }));
}

TEST_F(withdrawal, a_zero_base_fee_is_no_estimate)
{
  node.set_fee(0);
  node.set_fee_levels({0, 0, 0, 0});
  EXPECT_EQ("Invalid staking fee estimate.", failure([&] { withdraw(c.deposit); }));
}

TEST_F(withdrawal, only_a_software_signer)
{
  access::watch_only(w()) = true;
  const std::size_t before = node.requests().size();
  EXPECT_EQ("Opening or withdrawing a stake requires a full software signing wallet.",
            failure([&] { withdraw(c.deposit); }));
  EXPECT_EQ(before, node.requests().size());
  access::watch_only(w()) = false;
  node.set_info_hook([](auto &info) { info.twem_staking_active = false; });
  EXPECT_EQ("Native staking is not active on this chain.", failure([&] { withdraw(c.deposit); }));
}

// A device that cannot leave its mode while a refusal unwinds: the refusal
// reaches the caller, the failure is logged and the lock is released.
TEST_F(withdrawal, a_failing_mode_reset_while_refusing)
{
  hwtest::test_device dev;
  cryptonote::account_base &account = access::account(w());
  hw::device &before = account.get_keys().get_device();
  account.get_keys_mutable().set_device(dev);
  dev.script("set_mode", hwtest::test_device::action::raise, 1);
  test::log_capture log("device:ERROR");
  EXPECT_EQ("The network fee would consume the entire payout.", failure([&] { withdraw(c.small_deposit); }));
  dev.clear_scripts();
  account.get_keys_mutable().set_device(before);
  std::vector<std::string> session;
  for (const std::string &op : dev.journal())
    if (op == "lock" || op == "unlock" || op == "set_mode")
      session.push_back(op);
  const std::vector<std::string> expected{"lock", "set_mode", "set_mode", "unlock"};
  ASSERT_GE(session.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(session.end() - 4, session.end()));
  EXPECT_EQ(2u, dev.calls("set_mode"));
  EXPECT_EQ(1u, log.count(el::Level::Error, "device", "Failed to reset the key device's mode"));
}
} // namespace
