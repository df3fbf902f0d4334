// Deposits Alice's wallet prepares against the test node over a copy of the
// regtest node core chain: each test sends into a copy of its own, and what
// it commits enters the core's pool.
#include <cstring>

#include "device/test_device.h"
#include "pyref.h"
#include "ringct/rctOps.h"
#include "staking_fixture.h"

namespace
{
using namespace stakingtest;

const std::string invalid = "The amount or staking term is invalid.";

class deposit : public core_staking_wallet
{
protected:
  // With inputs of one piece each, amount_for(8) is seven and a half pieces: seven inputs cannot
  // pay it, and eight leave half a piece for the fee and the change.
  std::uint64_t amount_for(std::size_t inputs) const { return (inputs - 1) * c.piece + c.piece / 2; }

  // What every deposit must hold, whatever its term and inputs.
  void check(const wallet2::pending_tx &ptx, std::uint64_t amount, std::uint16_t term, std::size_t inputs)
  {
    SCOPED_TRACE(std::to_string(term) + " days, " + std::to_string(inputs) + " inputs");
    const cryptonote::transaction &tx = ptx.tx;
    // A fatal assertion leaves only this helper, so the calling test runs on after it.
    ASSERT_EQ(inputs, tx.vin.size());
    std::size_t stakes = 0;
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
      if (const auto *s = std::get_if<cryptonote::txout_to_stake>(&tx.vout[i].target))
      {
        ++stakes;
        EXPECT_EQ(amount, s->principal);
        EXPECT_EQ(term, s->term_days);
        // zeroCommit uses a fixed, publicly known mask, so anyone can recompute the commitment
        // from the principal and see that the two agree.
        EXPECT_EQ(rct::zeroCommit(amount), tx.rct_signatures.outPk[i].mask);
      }
    EXPECT_EQ(1u, stakes);
    // The chain wants key images strictly descending.
    for (std::size_t i = 1; i < tx.vin.size(); ++i)
      EXPECT_GT(std::memcmp(&std::get<cryptonote::txin_to_key>(tx.vin[i - 1]).k_image,
                            &std::get<cryptonote::txin_to_key>(tx.vin[i]).k_image, 32),
                0);
    // The fee signed is the fee quoted, and the quote covers the signed weight.
    EXPECT_EQ(ptx.fee, cryptonote::get_tx_fee(tx));
    EXPECT_GE(ptx.fee, tools::weight_fee(cryptonote::get_transaction_weight(tx),
                                         w().get_base_fee(w().adjust_priority(0)), w().get_fee_quantization_mask()));
    // Entry 0 is the stake, addressed to Alice herself, and entry 1 is the change. The recorded
    // construction data must keep this order and agree with the signed transaction.
    ASSERT_EQ(2u, ptx.construction_data.splitted_dsts.size());
    EXPECT_EQ(amount, ptx.construction_data.splitted_dsts[0].amount);
    EXPECT_EQ(c.alice.get_keys().m_account_address, ptx.construction_data.splitted_dsts[0].addr);
    EXPECT_EQ(ptx.change_dts.amount, ptx.construction_data.splitted_dsts[1].amount);
    EXPECT_EQ(ptx.change_dts.addr, ptx.construction_data.splitted_dsts[1].addr);
    EXPECT_EQ(tx.extra, ptx.construction_data.extra);
    EXPECT_TRUE(ptx.additional_tx_keys.empty());
    // A fresh transaction key, not the candidate's.
    EXPECT_NE(0, std::memcmp(&ptx.tx_key, &deposit_seam::candidate_key, sizeof(crypto::secret_key)));
    // Deriving the public key again shows that the secret key kept in ptx is the one behind the
    // key published in extra.
    crypto::public_key tx_pub;
    ASSERT_TRUE(crypto::secret_key_to_public_key(ptx.tx_key, tx_pub));
    EXPECT_EQ(cryptonote::get_tx_pub_key_from_extra(tx), tx_pub);
    std::vector<ts::lock_candidate> candidates;
    // Runs the chain's own output rule under a version 17 context made with the id of block 0, so
    // the wallet and the chain are held to the same reading of a stake output.
    EXPECT_EQ(ts::result::ok,
              ts::validate_deposit_outputs(tx, ts::make_context(cryptonote::FAKECHAIN, c.chain.block_at(0).id, 17, 0),
                                           ts::staking_reserve, candidates));
    EXPECT_TRUE(testnode::verify_signatures(c.chain, tx));
  }
};

// min_inputs sets the number of inputs, giving twenty deposits from five terms and four counts.
// None is committed, so each pass can select the same outputs again.
TEST_F(deposit, every_term_at_one_two_eight_and_sixteen_inputs)
{
  for (const std::uint16_t term : {10, 30, 90, 180, 365})
    for (const std::size_t inputs : {1, 2, 8, 16})
    {
      // Cleared on each pass, since the count of one call below is for this deposit alone.
      deposit_seam::calls.clear();
      deposit_seam::min_inputs = inputs;
      const std::uint64_t amount = amount_for(inputs);
      const wallet2::pending_tx ptx = w().prepare_twem_deposit(amount, term);
      check(ptx, amount, term, inputs);
      ASSERT_EQ(1u, deposit_seam::calls.size());
      const deposit_seam::call &call = deposit_seam::calls[0];
      EXPECT_EQ(1u, call.destinations);
      // Fifteen decoys and the real output make the ring of 16.
      EXPECT_EQ(15u, call.fake_outputs);
      EXPECT_EQ(0u, call.account);
      EXPECT_EQ(amount, call.amount);
      // The weight placeholder: one extra nonce of 32 zero bytes.
      std::vector<std::uint8_t> placeholder{2, 32};
      // The tag byte 2, the length byte 32 and 32 zeros make 34 bytes. The placeholder gives the
      // candidate's extra its size while the fee is being estimated.
      placeholder.resize(34, 0);
      EXPECT_EQ(placeholder, call.extra);
    }
}

TEST_F(deposit, the_commitment_outside_and_the_node_takes_it)
{
  deposit_seam::min_inputs = 8;
  const std::uint64_t amount = amount_for(8);
  const wallet2::pending_tx ptx = w().prepare_twem_deposit(amount, 30);
  check(ptx, amount, 30, 8);
  // The amount goes out as a decimal line, and the first result must equal the commitment in hex.
  // This checks the wallet's commitment against a calculation made outside it.
  const auto out = testref::run("commits", std::to_string(amount) + "\n");
  for (std::size_t i = 0; i < ptx.tx.vout.size(); ++i)
    if (std::holds_alternative<cryptonote::txout_to_stake>(ptx.tx.vout[i].target))
    {
      EXPECT_EQ(out.at(0), hoxa::to_hex::string(hoxa::as_byte_span(ptx.tx.rct_signatures.outPk[i].mask)));
    }
  w().commit_tx(ptx);
  ASSERT_EQ(1u, node.sent().size());
}

// The same contract through the wallet's own transfer creation: every term,
// inputs as that call picks them, and the node takes each deposit.
TEST_F(deposit, every_term_through_transfer_creation)
{
  // The wrapper passes the call on before it reads min_inputs, so the number of inputs is the
  // wallet's choice. That is why check is given the actual count, after it has been held to the
  // range 1 to 16.
  deposit_seam::current = deposit_seam::mode::real;
  for (const std::uint16_t term : {10, 30, 90, 180, 365})
    for (const std::size_t inputs : {1, 2, 8})
    {
      const std::uint64_t amount = amount_for(inputs);
      const wallet2::pending_tx ptx = w().prepare_twem_deposit(amount, term);
      ASSERT_GE(ptx.tx.vin.size(), 1u);
      ASSERT_LE(ptx.tx.vin.size(), 16u);
      check(ptx, amount, term, ptx.tx.vin.size());
    }
  const std::uint64_t amount = amount_for(2);
  w().commit_tx(w().prepare_twem_deposit(amount, 90));
  ASSERT_EQ(1u, node.sent().size());
}

TEST_F(deposit, refusals_before_transfer_creation)
{
  // 10 and 365 are accepted terms, so 1, 11, 364 and 366 probe close to them, and 0 is the empty
  // case.
  for (const std::uint16_t term : {0, 1, 11, 364, 366})
    EXPECT_EQ(invalid, failure([&] { w().prepare_twem_deposit(100000000, term); })) << term;
  // The amounts refused are the largest 64-bit value, a tiny one and zero, each with a term that
  // is accepted elsewhere.
  EXPECT_EQ(invalid, failure([&] { w().prepare_twem_deposit(~0ull, 365); }));
  EXPECT_EQ(invalid, failure([&] { w().prepare_twem_deposit(303, 10); }));
  EXPECT_EQ(invalid, failure([&] { w().prepare_twem_deposit(0, 30); }));
  EXPECT_TRUE(deposit_seam::calls.empty());

  // From here the amount and term are valid and one wallet property at a time is wrong, then put
  // back, so each refusal has a single cause. The unchanged request count shows that the refusal
  // comes before the node is asked anything.
  const std::size_t before = node.requests().size();
  access::watch_only(w()) = true;
  EXPECT_EQ("Opening or withdrawing a stake requires a full software signing wallet.",
            failure([&] { w().prepare_twem_deposit(100000000, 30); }));
  access::watch_only(w()) = false;
  access::multisig(w()) = true;
  EXPECT_EQ("Opening or withdrawing a stake requires a full software signing wallet.",
            failure([&] { w().prepare_twem_deposit(100000000, 30); }));
  access::multisig(w()) = false;
  access::device_type(w()) = hw::device::TYPE_LEDGER;
  EXPECT_EQ("Opening or withdrawing a stake requires a full software signing wallet.",
            failure([&] { w().prepare_twem_deposit(100000000, 30); }));
  access::device_type(w()) = hw::device::TYPE_SOFTWARE;
  EXPECT_EQ(before, node.requests().size());
  EXPECT_TRUE(deposit_seam::calls.empty());
}

TEST_F(deposit, candidates_of_the_wrong_shape)
{
  // Two candidates mean that the deposit does not fit in one transaction.
  deposit_seam::current = deposit_seam::mode::split;
  EXPECT_EQ("Use a smaller deposit that fits in one transaction.",
            failure([&] { w().prepare_twem_deposit(amount_for(1), 30); }));
  deposit_seam::current = deposit_seam::mode::sources;
  // 0 and 17 lie just outside the accepted 1 to 16 sources, and both get the same message.
  for (const std::size_t n : {std::size_t{0}, std::size_t{17}})
  {
    deposit_seam::fake_sources = n;
    EXPECT_EQ("This deposit requires more than 16 ring inputs.",
              failure([&] { w().prepare_twem_deposit(amount_for(1), 30); }))
        << n;
  }
}

// Both opening and withdrawing must be refused before a node request or a candidate is made. The
// withdrawal names a deposit that is on the chain, so the wallet's state is the cause of the
// refusal.
TEST_F(deposit, a_background_syncing_wallet_never_signs)
{
  // As starting background sync leaves it: the spend key forgotten.
  access::background_syncing(w()) = true;
  access::account(w()).forget_spend_key();
  const std::size_t before = node.requests().size();
  const std::string refusal = "Opening or withdrawing a stake requires a full software signing wallet.";
  EXPECT_EQ(refusal, failure([&] { w().prepare_twem_deposit(amount_for(1), 30); }));
  EXPECT_EQ(refusal, failure([&] { w().prepare_twem_withdrawal(hex_of(c.txid_of(c.deposit)), c.deposit.out); }));
  EXPECT_EQ(before, node.requests().size());
  EXPECT_TRUE(deposit_seam::calls.empty());
}

// Lock, real mode, open, close, mode none, unlock: on success and when the
// signing fails inside.
TEST_F(deposit, the_device_session)
{
  hwtest::test_device dev;
  cryptonote::account_base &account = access::account(w());
  // Kept so that the account can be given its own device back at the end.
  hw::device &before = account.get_keys().get_device();
  account.get_keys_mutable().set_device(dev);
  // Reduces the device journal to the calls that open and close a session, dropping the key and
  // signature work between them.
  const auto session = [&dev] {
    std::vector<std::string> kept;
    for (const std::string &op : dev.journal())
      if (op == "lock" || op == "unlock" || op == "set_mode" || op == "open_tx" || op == "close_tx")
        kept.push_back(op);
    return kept;
  };
  // Compared with the end of the journal only, because signing the candidate uses the same device
  // first and leaves entries of its own. The size assertions keep the step back from end() within
  // the vector.
  const std::vector<std::string> expected{"lock", "set_mode", "open_tx", "close_tx", "set_mode", "unlock"};
  deposit_seam::min_inputs = 2;
  dev.reset_counts();
  EXPECT_EQ("no failure", failure([&] { w().prepare_twem_deposit(amount_for(2), 30); }));
  const auto ok_session = session();
  ASSERT_GE(ok_session.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(ok_session.end() - 6, ok_session.end()));
  EXPECT_EQ(hw::device::MODE_NONE, dev.get_mode());
  // Half the ring signatures are the candidate's, half the deposit's.
  const std::size_t signatures = dev.calls("clsag_sign");
  // Two inputs are signed once in the candidate and once in the deposit, which makes four.
  ASSERT_EQ(4u, signatures);

  dev.reset_counts();
  // Half of four is two, which puts the failure after the candidate's two signatures and inside
  // the deposit's own session. The tail must still show the close, the mode reset and the unlock.
  dev.script("clsag_sign", hwtest::test_device::action::raise, signatures / 2);
  EXPECT_NE("no failure", failure([&] { w().prepare_twem_deposit(amount_for(2), 30); }));
  dev.clear_scripts();
  const auto failed = session();
  ASSERT_GE(failed.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(failed.end() - 6, failed.end()));
  EXPECT_EQ(hw::device::MODE_NONE, dev.get_mode());

  dev.reset_counts();
  dev.script("open_tx", hwtest::test_device::action::refuse);
  EXPECT_EQ("Cannot open staking signer.", failure([&] { w().prepare_twem_deposit(amount_for(2), 30); }));
  dev.clear_scripts();
  // A session that never opened has no close_tx, but the mode must still be reset and the lock
  // released, which leaves five entries instead of six.
  const std::vector<std::string> unopened{"lock", "set_mode", "open_tx", "set_mode", "unlock"};
  const auto refused = session();
  ASSERT_GE(refused.size(), unopened.size());
  EXPECT_EQ(unopened, std::vector<std::string>(refused.end() - 5, refused.end()));
  // dev ends with this test body while the wallet belongs to the fixture, so the account must not
  // go on referring to it.
  account.get_keys_mutable().set_device(before);
}
} // namespace
