// The older-form builder, the pre-commit sanity check and the commit to the
// test node, up to a payment mined and seen by both wallets.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "assembly_fixture.h"
#include "assembly_ref.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "log_capture.h"
#include "ringct/rctOps.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace assembly_test;
using testnode::to;

// Checks the two steps between choosing inputs and sending: building version 1 transactions with
// digit-sized outputs, and sanity_check, which compares what a finished transaction pays with what
// was asked. It also covers the payment proofs for a single transaction. The sanity tests build a
// sound transaction and then ask for something else or alter a field of the pending record, so the
// failure text shows which rule was hit. Nothing here is committed, so one transfer can be the
// input for every case.
class Legacy : public wallet_on_chain
{
};

// Keeps order and duplicates, so a caller that compares contents alone has to sort the result.
std::vector<std::uint64_t> amounts(const std::vector<cryptonote::tx_destination_entry> &d)
{
  std::vector<std::uint64_t> out;
  for (const auto &e : d)
    out.push_back(e.amount);
  return out;
}

// Each input's ring signature against the members construction was given.
bool ring_signatures_hold(const cryptonote::transaction &tx, const std::vector<cryptonote::tx_source_entry> &sources)
{
  // The ring signatures sign the prefix hash, which leaves out the signatures themselves.
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(tx);
  // The loop indexes signatures and sources by input number, so all three lengths have to agree
  // first.
  if (tx.signatures.size() != tx.vin.size() || sources.size() != tx.vin.size())
    return false;
  for (std::size_t i = 0; i < tx.vin.size(); ++i)
  {
    const auto &in = std::get<cryptonote::txin_to_key>(tx.vin[i]);
    std::vector<crypto::public_key> keys;
    // The keys must be in the order used for signing, since each signature element belongs to one
    // ring position.
    for (const auto &o : sources[i].outputs)
      keys.push_back(rct::rct2pk(o.second.dest));
    // The pointers are gathered in a second pass, once keys has stopped growing. Taking them while
    // still appending could leave them dangling after a reallocation.
    std::vector<const crypto::public_key *> ptrs;
    for (const auto &k : keys)
      ptrs.push_back(&k);
    if (!crypto::check_ring_signature(prefix, in.k_image, ptrs.data(), ptrs.size(), tx.signatures[i].data()))
      return false;
  }
  return true;
}

TEST_F(Legacy, DigitPiecesDustAndChange)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const std::uint64_t held = amount_of({sel});
  const std::uint64_t fee = 100000000;
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  cryptonote::account_public_address dust_addr = c.carol.get_keys().m_account_address;
  struct row
  {
    const char *name;
    // The change before dust is taken out; change_left is what remains of it as real change.
    std::uint64_t change;
    bool add_to_fee;
    std::uint64_t dust, change_left;
  };
  // With a threshold of 200000, change of 1234567 splits into 7, 60, 500, 4000, 30000, 200000 and
  // 1000000. A piece equal to the threshold still counts as dust, so dust is 234567 and 1000000 is
  // left. For 150000 both pieces, 50000 and 100000, are dust and no change remains.
  const row rows[] = {
      {"change 1234567: dust 234567", 1234567, true, 234567, 1000000},
      {"change 150000: all dust", 150000, true, 150000, 0},
      {"no change", 0, true, 0, 0},
      {"dust paid to an address", 1234567, false, 234567, 1000000},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // Working backwards from the held amount makes the builder arrive at exactly the row's change.
    const std::uint64_t pay = held - fee - r.change;
    auto outs = rings({sel});
    std::unordered_set<crypto::public_key> checked;
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    // The dust address matters only when dust is paid out, so the rows that add it to the fee pass
    // an empty one.
    const tools::tx_dust_policy policy(200000, r.add_to_fee, r.add_to_fee ? cryptonote::account_public_address{}
                                                                          : dust_addr);
    w().transfer_selected({to(bob, pay)}, {sel}, 15, outs, checked, fee, {}, &tools::detail::digit_split_strategy,
                          policy, tx, ptx, false);
    EXPECT_EQ(1u, tx.version);
    EXPECT_TRUE(ring_signatures_hold(tx, ptx.construction_data.sources));
    for (const auto &o : tx.vout)
      EXPECT_TRUE(cryptonote::is_valid_decomposed_amount(o.amount)) << o.amount;
    EXPECT_EQ(r.dust, ptx.dust);
    // Dust given to the fee raises it, here 100000000 + 234567 = 100234567. Dust paid to an
    // address becomes outputs and the fee stays as asked.
    EXPECT_EQ(r.add_to_fee ? fee + r.dust : fee, ptx.fee);
    EXPECT_EQ(r.add_to_fee, ptx.dust_added_to_fee);
    EXPECT_EQ(r.change_left, ptx.change_dts.amount);
    EXPECT_EQ(r.change_left, ptx.construction_data.change_dts.amount);
    // Payee pieces, change pieces, paid dust.
    std::vector<std::uint64_t> expected;
    std::uint64_t order = 1;
    // Peels off decimal digits from the lowest up and skips zeros, so 105 would give 5 and 100.
    for (std::uint64_t v = pay; v; v /= 10, order *= 10)
      if (v % 10)
        expected.push_back((v % 10) * order);
    // One entry is enough because the change left in these rows is 0 or 1000000. A row that leaves
    // more than one nonzero digit would need the loop above here as well.
    if (r.change_left)
      expected.push_back(r.change_left);
    // These literals are the digits of 234567, the one paid dust in the table; a new row with
    // other dust needs other pieces.
    if (!r.add_to_fee && r.dust)
      for (const std::uint64_t d : {7, 60, 500, 4000, 30000, 200000})
        expected.push_back(d);
    // Construction leaves the payees in output order.
    std::vector<std::uint64_t> split = amounts(ptx.construction_data.splitted_dsts);
    std::sort(expected.begin(), expected.end());
    std::sort(split.begin(), split.end());
    EXPECT_EQ(expected, split);
    std::uint64_t out_total = 0;
    for (const auto &o : tx.vout)
      out_total += o.amount;
    // Nothing is lost on the way: the outputs and the final fee together equal the input,
    // whichever way the dust went.
    EXPECT_EQ(held - ptx.fee, out_total);
    EXPECT_FALSE(ptx.construction_data.use_rct);
    EXPECT_EQ(rct::RangeProofType::borromean, ptx.construction_data.rct_config.range_proof_type);
    EXPECT_EQ(0, ptx.construction_data.rct_config.bp_version);
    EXPECT_EQ(std::vector<std::uint64_t>{sel}, ptx.selected_transfers);
  }

  // Ring and destination are otherwise ordinary, so the multisig flag is what brings about the
  // refusal.
  access::multisig(w()) = true;
  auto outs = rings({sel});
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  const std::string what = failure<tools::error::wallet_internal_error>([&] {
    w().transfer_selected({to(bob, 1)}, {sel}, 15, outs, checked, fee, {}, &tools::detail::digit_split_strategy,
                          tools::tx_dust_policy(200000, true, {}), tx, ptx, false);
  });
  EXPECT_NE(std::string::npos, what.find("Multisig wallets cannot spend non rct outputs")) << what;
  access::multisig(w()) = false;
}

class Sanity : public wallet_on_chain
{
};

TEST_F(Sanity, PaysWhatWasAsked)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  const cryptonote::account_public_address carol = c.carol.get_keys().m_account_address;
  const std::uint64_t X = 5000000000, Y = 7000000000;
  // The transaction really pays dsts; what the caller claims to have asked for is passed to
  // sanity_check separately.
  const auto built = [&](std::vector<cryptonote::tx_destination_entry> dsts, std::uint64_t fee) {
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    build(dsts, {sel}, fee, tx, ptx);
    return ptx;
  };
  const std::string bob_text = cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, bob);

  struct row
  {
    const char *name;
    // paid goes into the transaction and asked goes to the check. The indexes in subtract refer to
    // asked and name the destinations that bear the fee.
    std::vector<cryptonote::tx_destination_entry> paid, asked;
    tools::unique_index_container subtract;
    std::string what;  // empty: passes
  };
  // The fee of 1001 shared by two allows each to fall short by 501, half of it rounded up, so X -
  // 501 passes and X - 502 fails. Amounts asked for one address are added up, hence X + Y =
  // 12000000000 for Bob. In the last row the share exceeds the 100 asked, and the requirement
  // stops at 0 instead of wrapping around.
  const std::vector<row> rows{
      {"plain", {to(bob, X)}, {to(bob, X)}, {}, ""},
      {"fee 1001 out of {0, 1}: 501 each", {to(bob, X - 501), to(carol, Y - 501)}, {to(bob, X), to(carol, Y)}, {0, 1},
       ""},
      {"one less than the share allows", {to(bob, X - 502), to(carol, Y - 501)}, {to(bob, X), to(carol, Y)}, {0, 1},
       "Total received by " + bob_text + ": " + cryptonote::print_money(X - 502) + ", expected " +
           cryptonote::print_money(X - 501)},
      {"one address twice", {to(bob, X), to(bob, Y)}, {to(bob, X), to(bob, Y)}, {}, ""},
      {"one address twice, one paid", {to(bob, X), to(carol, Y)}, {to(bob, X), to(bob, Y)}, {},
       "Total received by " + bob_text + ": " + cryptonote::print_money(X) + ", expected " +
           cryptonote::print_money(X + Y)},
      {"an amount below its share requires 0", {to(carol, Y)}, {to(bob, 100), to(carol, Y)}, {0}, ""},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const std::vector<wallet2::pending_tx> ptxs{built(r.paid, 1001)};
    // The helper returns the exception's text, or "no failure" when nothing is thrown, which is
    // what the passing rows compare against.
    const std::string what = failure<tools::error::wallet_internal_error>(
        [&] { EXPECT_TRUE(w().sanity_check(ptxs, r.asked, r.subtract)); });
    if (r.what.empty())
      EXPECT_EQ("no failure", what);
    else
      EXPECT_NE(std::string::npos, what.find(r.what)) << what;
  }

  // The change: a foreign address with nothing on it is skipped, with an
  // amount it is refused; short change is a short payment.
  std::vector<wallet2::pending_tx> ptxs{built({to(bob, X)}, 1001)};
  ptxs[0].change_dts.addr = carol;
  // The real change is saved here because the field is set to zero below and the short-change case
  // needs the figure.
  const std::uint64_t change = ptxs[0].change_dts.amount;
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] { w().sanity_check(ptxs, {to(bob, X)}, {}); })
                .find("Change address is not ours"));
  ptxs[0].change_dts.amount = 0;
  EXPECT_TRUE(w().sanity_check(ptxs, {to(bob, X)}, {}));
  ptxs = {built({to(bob, X)}, 1001)};
  // The record now claims one unit more than the transaction pays back, so Alice's own address is
  // treated like any underpaid destination.
  ptxs[0].change_dts.amount = change + 1;
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] { w().sanity_check(ptxs, {to(bob, X)}, {}); })
                .find(", expected " + cryptonote::print_money(change + 1)));
  // A proof that cannot be made counts nothing: a transaction key that is not the one used.
  ptxs = {built({to(bob, X)}, 1001)};
  // The transaction still pays Bob, but without its key that cannot be proven, so the received
  // total is reported as 0.
  ptxs[0].tx_key = crypto::null_skey;
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] { w().sanity_check(ptxs, {to(bob, X)}, {}); })
                .find("Total received by " + bob_text + ": " + cryptonote::print_money(std::uint64_t{0})));

  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] { w().sanity_check({}, {to(bob, X)}, {}); })
                .find("No transactions"));
  // Two transactions without subtracted fees would be an ordinary split payment. The single index
  // in the last argument is what makes the call fail.
  ptxs = {built({to(bob, X)}, 1001), built({to(bob, X)}, 1001)};
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] { w().sanity_check(ptxs, {to(bob, X)}, {0}); })
                .find("feature subtractfeefrom not supported for split transactions"));
}

// The proofs over a transaction object, both ways.
TEST_F(Sanity, TxProofsRoundTrip)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  build({to(bob, 5000000000)}, {sel}, 1001, tx, ptx);
  // Passing the transaction key gives a proof from the sender's side, bound to the message "m".
  const std::string proof = w().get_tx_proof(tx, ptx.tx_key, ptx.additional_tx_keys, bob, false, "m");
  EXPECT_EQ(0u, proof.find("OutProofV2"));
  // The prefix has 10 characters and each key adds 132, so a transaction without additional keys
  // gives 142.
  EXPECT_EQ(10u + 132u * (1 + ptx.additional_tx_keys.size()), proof.size());
  std::uint64_t received = 0;
  EXPECT_TRUE(w().check_tx_proof(tx, bob, false, "m", proof, received));
  EXPECT_EQ(5000000000u, received);
  // The 7 is a marker: a proof that does not hold, here because of the message "n", returns false
  // and must leave the output value untouched.
  received = 7;
  EXPECT_FALSE(w().check_tx_proof(tx, bob, false, "n", proof, received));
  EXPECT_EQ(7u, received);
  // A wrong length is an exception, while a proof of the right length that does not verify just
  // returns false.
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>(
                [&] { w().check_tx_proof(tx, bob, false, "m", proof + "x", received); })
                .find("Wrong signature size"));
  // Alice's own change, proven inbound with her view key.
  const std::string in = w().get_tx_proof(tx, crypto::null_skey, {}, c.alice.get_keys().m_account_address, false, "m");
  EXPECT_EQ(0u, in.find("InProofV2"));
  EXPECT_TRUE(w().check_tx_proof(tx, c.alice.get_keys().m_account_address, false, "m", in, received));
  EXPECT_EQ(ptx.change_dts.amount, received);
  // Carol gets nothing from this transaction, so making the proof already fails, even with the
  // right keys.
  EXPECT_NE(std::string::npos,
            failure<tools::error::wallet_internal_error>([&] {
              w().get_tx_proof(tx, ptx.tx_key, ptx.additional_tx_keys, c.carol.get_keys().m_account_address, false,
                               "m");
            }).find("No funds received in this tx."));
}
} // namespace
