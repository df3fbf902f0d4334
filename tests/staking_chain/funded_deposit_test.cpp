// The funded-deposit rule over a ledger of the fake chain's outputs: every
// step's refusal, in order, with the ledger calls each one may make.
#include <gtest/gtest.h>

#include <functional>

#include "chain_fixture.h"

namespace
{
using namespace chainfix;
using ts::result;

int code(result r) { return static_cast<int>(r); }

// The builder shuffles outputs: the stake is wherever it landed.
cryptonote::txout_to_stake &stake_of(cryptonote::transaction &tx)
{
  // Returns a reference into the transaction, so a test that writes through it changes the
  // transaction itself.
  for (auto &o : tx.vout)
    if (auto *s = std::get_if<cryptonote::txout_to_stake>(&o.target))
      return *s;
  throw std::runtime_error("no stake output");
}

class FundedDeposit : public ::testing::Test
{
protected:
  // Built on first use and then shared by the tests of this class, since mining and signing are
  // repeated work. The deposits below are const for the same reason: a test that needs a different
  // one edits a copy.
  static staked_chain &fixture()
  {
    static staked_chain f;
    return f;
  }
  static const cryptonote::transaction &one_input()
  {
    static const cryptonote::transaction tx = fixture().deposit();
    return tx;
  }
  static const cryptonote::transaction &two_inputs()
  {
    static const cryptonote::transaction tx = fixture().two_input_deposit();
    return tx;
  }

  // gtest makes a new object of this class for each test, so the counters start at 0 and the
  // locked, staked and spent sets start empty. Within one test they carry over from call to call
  // unless reset.
  ledger_script script{fixture().chain};

  result validate(const cryptonote::transaction &tx, std::vector<ts::lock_candidate> &out)
  {
    // script.fn() gives a new ledger each time, but its functions point back to the same script,
    // so calls are added to the same counters.
    return ts::validate_funded_deposit(tx, fixture().ctx(), full_reserve, script.fn(), out);
  }
  result validate(const cryptonote::transaction &tx)
  {
    std::vector<ts::lock_candidate> out;
    return validate(tx, out);
  }
};

TEST_F(FundedDeposit, SignedDepositsPass)
{
  for (const cryptonote::transaction *tx : {&one_input(), &two_inputs()})
  {
    std::vector<ts::lock_candidate> out;
    ASSERT_EQ(code(result::ok), code(validate(*tx, out)));
    ASSERT_EQ(out.size(), 1u);
    // Each input has a ring of 16 and each member is read once. The counter is not reset between
    // the two deposits: it stands at 16 after the first and at 16 + 32 = 48 after the second.
    EXPECT_EQ(script.reads % 16, 0);
  }
  std::vector<ts::lock_candidate> out;
  ASSERT_EQ(code(result::ok), code(validate(one_input(), out)));
  EXPECT_EQ(out[0].principal, 100000000u);
  // 30 days on 100000000 earn 1000000, which is 1%.
  EXPECT_EQ(out[0].reward, 1000000u);
  EXPECT_EQ(out[0].term_days, 30u);
}

TEST_F(FundedDeposit, EmptyLedgerFunctionBeforeAnything)
{
  // 17 inputs alone would be refused as malformed, as the next test shows. Getting invalid_terms
  // here proves that the ledger's functions are looked at before the shape.
  cryptonote::transaction many = one_input();
  many.vin.resize(17, many.vin[0]);
  std::vector<ts::lock_candidate> out;
  ts::funding_ledger half = script.fn();
  half.key_image_spent = nullptr;
  EXPECT_EQ(code(result::invalid_terms), code(ts::validate_funded_deposit(many, fixture().ctx(), full_reserve, half, out)));
  half = script.fn();
  half.read_output = nullptr;
  EXPECT_EQ(code(result::invalid_terms), code(ts::validate_funded_deposit(one_input(), fixture().ctx(), full_reserve, half, out)));
}

TEST_F(FundedDeposit, ShapeAndProofRefusals)
{
  // Each row makes one change to a valid deposit. The counts follow from its shape: two outputs of
  // 64 bits need log2(2 * 64) = 7 rounds in the range proof, so one L fewer is 6 and one R more is
  // 8; a ring of 16 loses one response or offset to become 15. In the overflow row the offsets
  // before the third already sum to more than 0, so adding UINT64_MAX passes 64 bits.
  struct
  {
    const char *what;
    result expected;
    std::function<void(cryptonote::transaction &)> change;
  } cases[] = {
    {"17 inputs", result::malformed, [](auto &tx) { tx.vin.resize(17, tx.vin[0]); }},
    {"one output", result::malformed, [](auto &tx) { tx.vout.resize(1); }},
    {"17 outputs", result::malformed, [](auto &tx) { tx.vout.resize(17, tx.vout[0]); }},
    {"extra 1061", result::malformed, [](auto &tx) { tx.extra.resize(1061); }},
    // 1060 bytes pass the shape; the signature no longer covers the prefix.
    {"extra 1060", ts::result::invalid_ringct, [](auto &tx) { tx.extra.resize(1060); }},
    {"ring signatures", result::malformed, [](auto &tx) { tx.signatures.resize(1); }},
    {"bad term", result::malformed,
     [](auto &tx) { stake_of(tx).term_days = 20; }},
    {"two proofs", result::malformed,
     [](auto &tx) { tx.rct_signatures.p.bulletproofs_plus.push_back(tx.rct_signatures.p.bulletproofs_plus[0]); }},
    {"L of 6", result::malformed, [](auto &tx) { tx.rct_signatures.p.bulletproofs_plus[0].L.pop_back(); }},
    {"R of 8", result::malformed,
     [](auto &tx) { tx.rct_signatures.p.bulletproofs_plus[0].R.push_back(rct::key{}); }},
    {"base pseudo-out", result::malformed, [](auto &tx) { tx.rct_signatures.pseudoOuts.push_back(rct::key{}); }},
    {"MLSAG", result::malformed, [](auto &tx) { tx.rct_signatures.p.MGs.resize(1); }},
    {"CLSAG count", result::malformed, [](auto &tx) { tx.rct_signatures.p.CLSAGs.push_back(tx.rct_signatures.p.CLSAGs[0]); }},
    {"ecdh count", result::malformed, [](auto &tx) { tx.rct_signatures.ecdhInfo.pop_back(); }},
    {"15 responses", result::malformed, [](auto &tx) { tx.rct_signatures.p.CLSAGs[0].s.pop_back(); }},
    {"15 offsets", result::malformed,
     [](auto &tx) { std::get<cryptonote::txin_to_key>(tx.vin[0]).key_offsets.pop_back(); }},
    {"amount", result::malformed, [](auto &tx) { std::get<cryptonote::txin_to_key>(tx.vin[0]).amount = 1; }},
    {"later offset 0", result::malformed,
     [](auto &tx) { std::get<cryptonote::txin_to_key>(tx.vin[0]).key_offsets[5] = 0; }},
    {"offset sum overflow", result::overflow,
     [](auto &tx) { std::get<cryptonote::txin_to_key>(tx.vin[0]).key_offsets[2] = UINT64_MAX; }},
    {"index at the count", ts::result::missing_output,
     [](auto &tx) { std::get<cryptonote::txin_to_key>(tx.vin[0]).key_offsets[15] += 100000; }},
    {"CLSAG broken", ts::result::invalid_ringct, [](auto &tx) { tx.rct_signatures.p.CLSAGs[0].s[3].bytes[0] ^= 1; }},
  };
  for (const auto &c : cases)
  {
    // A fresh copy for each row, so that changes do not add up and the shared deposit stays valid.
    cryptonote::transaction tx = one_input();
    c.change(tx);
    // Three entries are put in beforehand to show that a refused deposit neither clears the
    // caller's list nor adds to it.
    std::vector<ts::lock_candidate> out(3);
    EXPECT_EQ(code(c.expected), code(validate(tx, out))) << c.what;
    EXPECT_EQ(out.size(), 3u) << c.what;
  }
}

TEST_F(FundedDeposit, OutputRuleRefusalsReadNoLedger)
{
  cryptonote::transaction tx = one_input();
  stake_of(tx).term_days = 20;
  EXPECT_EQ(code(result::malformed), code(validate(tx)));
  // Neither counter ever goes down, so a sum of 0 means that both are 0.
  EXPECT_EQ(script.reads + script.spent_checks, 0);
}

TEST_F(FundedDeposit, KeyImagesAreNewAndStrictlyDescending)
{
  cryptonote::transaction dup = two_inputs();
  auto &a = std::get<cryptonote::txin_to_key>(dup.vin[0]);
  auto &b = std::get<cryptonote::txin_to_key>(dup.vin[1]);
  // Equal images also break the strictly descending order, yet the result names the duplicate, so
  // that case is told apart from a wrong order.
  b.k_image = a.k_image;
  EXPECT_EQ(code(ts::result::duplicate_key_image), code(validate(dup)));

  cryptonote::transaction swapped = two_inputs();
  // The CLSAG and the pseudo-output move along with their input, so each still stands at its
  // input's position and the images are out of order. The refusal is malformed, not
  // invalid_ringct, so the order is judged before the signatures.
  std::swap(swapped.vin[0], swapped.vin[1]);
  std::swap(swapped.rct_signatures.p.CLSAGs[0], swapped.rct_signatures.p.CLSAGs[1]);
  std::swap(swapped.rct_signatures.p.pseudoOuts[0], swapped.rct_signatures.p.pseudoOuts[1]);
  EXPECT_EQ(code(result::malformed), code(validate(swapped)));

  // The spent check comes before that input's ring is read.
  script.reads = script.spent_checks = 0;
  // The first input passes its spent check and has its 16 members read. The second fails its spent
  // check, so the walk ends with 16 reads and 2 checks, not 32 reads.
  script.mark_spent(std::get<cryptonote::txin_to_key>(two_inputs().vin[1]).k_image);
  EXPECT_EQ(code(ts::result::double_spend), code(validate(two_inputs())));
  EXPECT_EQ(script.reads, 16);
  EXPECT_EQ(script.spent_checks, 2);
}

TEST_F(FundedDeposit, RingMembersMustBeMatureNonStakeOutputs)
{
  const auto &in = std::get<cryptonote::txin_to_key>(one_input().vin[0]);
  // Offsets are relative, so the global index of the third member is the sum of the first three:
  // offsets 5, 2, 4 would give 11.
  std::uint64_t third = in.key_offsets[0] + in.key_offsets[1] + in.key_offsets[2];
  script.locked = {third};
  EXPECT_EQ(code(ts::result::locked_output), code(validate(one_input())));
  script.locked.clear();
  // A stake output in a ring gives the same result as a locked one, even though the ledger reports
  // it as unlocked here.
  script.staked = {third};
  EXPECT_EQ(code(ts::result::locked_output), code(validate(one_input())));
  script.staked.clear();
  // A failure of the view behind the ledger is a refusal, not an exception.
  script.throw_at = third;
  EXPECT_EQ(code(result::invalid_terms), code(validate(one_input())));
}
}  // namespace
