/*
 * Covers the special ways of generating a signature: trial mode, outputs flagged as public, the
 * single-input genRct and the overloads that build their own rings. Trial tests use a device
 * reporting MODE_CREATE_TRIAL and compare the dummy parts with the sizes and verification results
 * of real ones. The public-output tests go through with_flags, which adds one flag per output to
 * the usual arguments. The genRct tests regroup the same inputs by ring member, because that
 * function reads its matrix the other way round.
 */
#include <gtest/gtest.h>

#include "device/test_device.h"
#include "gen_helpers.h"

namespace
{
using gentest::config;
using gentest::generate;
using gentest::make_inputs;
using gentest::thrown;

// One device is shared by the tests in this file, so its call counts carry over from one use to
// the next; a test that reads them has to reset them first.
hwtest::test_device &trial_device()
{
  static hwtest::test_device dev;
  dev.report_mode(hw::device::MODE_CREATE_TRIAL);
  return dev;
}

TEST(ringct_trial, dummy_proofs_have_the_real_sizes)
{
  // Pairs of output count and expected rounds. The count is padded to a power of two and rounds
  // are 6 + log2 of that: 5 pads to 8 and gives 9, 17 pads to 32 and gives 11. Zero outputs are
  // sized like one.
  const std::pair<std::size_t, std::size_t> sizes[] = {{0, 6},  {1, 6},  {2, 7},  {3, 8},  {5, 9},
                                                       {16, 10}, {17, 11}, {32, 11}};
  for (const auto &[n, rounds] : sizes)
  {
    SCOPED_TRACE(n);
    const gentest::simple_inputs in = make_inputs(1, n, 5);
    hwtest::test_device &dev = trial_device();
    dev.reset_counts();
    rct::ctkeyV outSk;
    const rct::rctSig plus = generate(in, config(3, 4), dev, &outSk);
    ASSERT_EQ(1u, plus.p.bulletproofs_plus.size());
    const rct::BulletproofPlus &p = plus.p.bulletproofs_plus[0];
    EXPECT_EQ(n, p.V.size());
    EXPECT_EQ(rounds, p.L.size());
    EXPECT_EQ(rounds, p.R.size());
    // Dummy points and scalars alike are rct::I, whose bytes read as the identity point or as the
    // number one, so each field keeps its normal width.
    for (const rct::key &k : {p.A, p.A1, p.B, p.r1, p.s1, p.d1})
      EXPECT_EQ(rct::I, k);
    EXPECT_EQ(0u, dev.calls("genCommitmentMask"));
    for (std::size_t i = 0; i < n; ++i)
    {
      EXPECT_EQ(rct::I, outSk[i].mask);
      // A mask of one makes the commitment G + amount * H, which is what zeroCommit computes;
      // outSk and outPk therefore still belong together in trial mode.
      EXPECT_EQ(rct::zeroCommit(in.outamounts[i]), plus.outPk[i].mask);
    }
    ASSERT_EQ(1u, plus.p.CLSAGs.size());
    const rct::clsag &c = plus.p.CLSAGs[0];
    // One response per ring member, hence 5 for this ring size. The vector length matters because
    // it decides the serialized size.
    EXPECT_EQ(rct::keyV(5, rct::I), c.s);
    EXPECT_EQ(rct::I, c.c1);
    EXPECT_EQ(rct::I, c.I);
    EXPECT_EQ(rct::I, c.D);
    EXPECT_EQ(0u, dev.calls("clsag_sign"));

    // The older padded Bulletproof gets the same shape.
    const rct::rctSig bp = generate(in, config(3, 3), dev);
    ASSERT_EQ(1u, bp.p.bulletproofs.size());
    EXPECT_EQ(rounds, bp.p.bulletproofs[0].L.size());
    EXPECT_EQ(n, bp.p.bulletproofs[0].V.size());
    EXPECT_EQ(rct::I, bp.p.bulletproofs[0].t);
  }
}

TEST(ringct_trial, dummy_commitments_of_zero_and_one)
{
  gentest::simple_inputs in = make_inputs(1, 2, 2);
  in.outamounts = {0, 1};
  // Restores the balance after the outputs were replaced: 0 + 1 + 30 = 31. The ring still commits
  // to the old share, which does no harm as the trial CLSAG is a dummy.
  in.inamounts = {1 + in.fee};
  const rct::rctSig rv = generate(in, config(3, 4), trial_device());
  // Amount 0 leaves only the mask part, G; amount 1 adds exactly one H.
  EXPECT_EQ(rct::G, rv.outPk[0].mask);
  EXPECT_EQ(rct::addKeys(rct::G, rct::H), rv.outPk[1].mask);
}

TEST(ringct_trial, trial_transaction_has_the_real_size_and_does_not_verify)
{
  // One configuration for each layout: a single padded BulletproofPlus, three separate
  // Bulletproofs with CLSAG, and groups of 2 and 1 with MLSAG.
  const rct::RCTConfig configs[] = {config(3, 4), config(1, 3), config(2, 2)};
  for (const rct::RCTConfig &cfg : configs)
  {
    const gentest::simple_inputs in = make_inputs(2, 3, 16);
    const rct::rctSig real = generate(in, cfg, hw::get_device("default"));
    const rct::rctSig trial = generate(in, cfg, trial_device());
    // Sizes are compared, not bytes, since keys and proofs differ between the two signatures.
    EXPECT_EQ(gentest::serialized(real).size(), gentest::serialized(trial).size());
    EXPECT_FALSE(rct::verRctSemanticsSimple(trial));
    EXPECT_TRUE(rct::verRctSemanticsSimple(real));
    // MLSAG types are signed for real even here.
    EXPECT_EQ(!rct::is_rct_clsag(trial.type), rct::verRctNonSemanticsSimple(trial));
  }
}

TEST(ringct_trial, borromean_proofs_are_real)
{
  const gentest::simple_inputs in = make_inputs(1, 2, 3);
  // Trial mode has no effect on this type: the range proofs and the ring signatures are both
  // genuine, so both checks pass.
  const rct::rctSig rv = generate(in, config(0, 0), trial_device());
  EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));
}

// flags holds one entry per output, in output order; true asks for a commitment with mask one.
// outSk may be null when the caller has no use for the masks.
rct::rctSig with_flags(const gentest::simple_inputs &in, const rct::RCTConfig &cfg, hw::device &dev,
                       const std::vector<bool> &flags, rct::ctkeyV *outSk = nullptr)
{
  rct::ctkeyV local;
  return rct::genRctSimpleWithPublicOutputs(in.message, in.inSk, in.destinations, in.inamounts, in.outamounts, in.fee,
                                            in.mixRing, in.amount_keys, in.index, outSk ? *outSk : local, cfg, dev,
                                            flags);
}

TEST(ringct_public, flagged_output_commits_with_mask_one)
{
  const gentest::simple_inputs in = make_inputs(2, 2, 4);
  rct::ctkeyV outSk;
  const rct::rctSig rv = with_flags(in, config(3, 4), hw::get_device("default"), {true, false}, &outSk);
  EXPECT_EQ(rct::rct_type_bulletproof_plus, rv.type);
  // The expected commitment comes from the outside reference, given H and the amount, so it does
  // not rest on the library's own zeroCommit.
  const std::vector<std::string> ref =
      gentest::ref("zerocommit " + gentest::hex(rct::H) + " " + std::to_string(in.outamounts[0]));
  ASSERT_EQ(1u, ref.size());
  EXPECT_EQ(ref[0], gentest::hex(rv.outPk[0].mask));
  EXPECT_EQ(rct::I, outSk[0].mask);
  // The unflagged neighbour keeps its mask derived from the amount key: a flag affects its own
  // output only.
  EXPECT_EQ(rct::genCommitmentMask(in.amount_keys[1]), outSk[1].mask);
  EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));

  // The compact amount carries no mask, so the recipient's check fails on a
  // stake output; the other output decodes.
  EXPECT_EQ("warning, amount decoded incorrectly, will be unable to spend",
            thrown([&] { rct::decodeRctSimple(rv, in.amount_keys[0], 0, hw::get_device("default")); }));
  EXPECT_EQ(in.outamounts[1], rct::decodeRctSimple(rv, in.amount_keys[1], 1, hw::get_device("default")));
}

TEST(ringct_public, refusals_in_order)
{
  gentest::simple_inputs in = make_inputs(2, 2, 4);
  hwtest::test_device dev;
  // The count is checked before anything else, even an empty input list.
  gentest::simple_inputs empty = in;
  empty.inamounts.clear();
  // Three flags for two outputs, on top of the empty amounts: the flag count has to be reported
  // first.
  EXPECT_EQ("Public output mask count mismatch", thrown([&] { with_flags(empty, config(3, 4), dev, {true, true, true}); }));
  EXPECT_EQ("No public output requested", thrown([&] { with_flags(in, config(3, 4), dev, {false, false}); }));
  EXPECT_EQ("Public outputs require padded BulletproofPlus",
            thrown([&] { with_flags(in, config(3, 3), dev, {true, false}); }));
  EXPECT_EQ("Public outputs require padded BulletproofPlus",
            thrown([&] { with_flags(in, config(2, 4), dev, {true, false}); }));
  // Version 0 also produces BulletproofPlus in ordinary generation, but public outputs are refused
  // for it; the accepted configuration here is 3 with version 4.
  EXPECT_EQ("Public outputs require padded BulletproofPlus",
            thrown([&] { with_flags(in, config(3, 0), dev, {false, true}); }));
  hwtest::test_device ledger;
  // Only the reported type changes. That alone must be enough for a refusal, even with a valid
  // configuration and flags.
  ledger.report_type(hw::device::TYPE_LEDGER);
  EXPECT_EQ("Public output construction requires real software signing",
            thrown([&] { with_flags(in, config(3, 4), ledger, {true, false}); }));
  EXPECT_EQ("Public output construction requires real software signing",
            thrown([&] { with_flags(in, config(3, 4), trial_device(), {true, false}); }));
  // None of the refused calls may have derived an output mask on either device.
  EXPECT_EQ(0u, dev.calls("genCommitmentMask"));
  EXPECT_EQ(0u, ledger.calls("genCommitmentMask"));
}

TEST(ringct_full, one_input_verifies_in_both_modes)
{
  const gentest::simple_inputs in = make_inputs(1, 2, 3);
  // [member][input]
  rct::ctkeyM matrix;
  // Turns the ring of one input into a matrix with a row per member and a single column.
  for (const rct::ctkey &m : in.mixRing[0])
    matrix.push_back({m});
  std::vector<rct::zqv_amount> amounts = in.outamounts;
  // genRct has no fee argument; one amount more than there are destinations means that the last
  // one is the fee.
  amounts.push_back(in.fee);
  rct::ctkeyV outSk;
  const rct::rctSig rv = rct::genRct(in.message, in.inSk, in.destinations, amounts, matrix, in.amount_keys,
                                     in.index[0], outSk, config(0, 0), hw::get_device("default"));
  EXPECT_EQ(rct::rct_type_full, rv.type);
  EXPECT_EQ(in.fee, rv.txnFee);
  // The second argument selects the half to check: true for range proofs, false for the MLSAG.
  EXPECT_TRUE(rct::verRct(rv, true));
  EXPECT_TRUE(rct::verRct(rv, false));
  EXPECT_EQ(in.outamounts[1], rct::decodeRct(rv, in.amount_keys[1], 1, hw::get_device("default")));

  // A broken MLSAG passes the semantic mode only.
  rct::rctSig broken = rv;
  broken.p.MGs[0].cc = rct::skGen();
  EXPECT_TRUE(rct::verRct(broken, true));
  EXPECT_FALSE(rct::verRct(broken, false));
}

TEST(ringct_full, checks_in_order)
{
  const gentest::simple_inputs in = make_inputs(2, 2, 3);
  rct::ctkeyM matrix(3);
  // Two columns, one per input, so each shape is consistent and only the limit to a single input
  // remains to be hit in the last call.
  for (std::size_t m = 0; m < 3; ++m)
    matrix[m] = {in.mixRing[0][m], in.mixRing[1][m]};
  auto &dev = hw::get_device("default");
  rct::ctkeyV outSk;
  const auto run = [&](const std::vector<rct::zqv_amount> &amounts, const rct::keyV &keys, unsigned index,
                       const rct::ctkeyM &ring, const rct::ctkeyV &sk) {
    return thrown([&] { rct::genRct(in.message, sk, in.destinations, amounts, ring, keys, index, outSk, config(0, 0), dev); });
  };
  // With 2 destinations, 2 amounts (no fee) or 3 (fee last) are valid; a single one is neither.
  EXPECT_EQ("Different number of amounts/destinations", run({1}, in.amount_keys, 0, matrix, in.inSk));
  EXPECT_EQ("Different number of amount_keys/destinations", run({1, 2}, {}, 0, matrix, in.inSk));
  // The rows are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ("Bad index into mixRing", run({1, 2, 3}, in.amount_keys, 3, matrix, in.inSk));
  // One secret key against two columns is a size mismatch, reported before the limit on the number
  // of inputs.
  EXPECT_EQ("Bad mixRing size", run({1, 2}, in.amount_keys, 0, matrix, {in.inSk[0]}));
  EXPECT_EQ("genRct is not suitable for 2+ rings", run({1, 2}, in.amount_keys, 0, matrix, in.inSk));
}

TEST(ringct_ring_builders, both_overloads_verify)
{
  const gentest::simple_inputs in = make_inputs(2, 2, 3);
  // These overloads take just the real public keys and add the decoys themselves, so the real
  // member is picked out of each prepared ring.
  rct::ctkeyV inPk;
  for (std::size_t i = 0; i < 2; ++i)
    inPk.push_back(in.mixRing[i][in.index[i]]);
  auto &dev = hw::get_device("default");
  const rct::rctSig simple = rct::genRctSimple(in.message, in.inSk, inPk, in.destinations, in.inamounts,
                                               in.outamounts, in.amount_keys, in.fee, 3, config(3, 4), dev);
  // The mixin counts decoys: 3 of them and the real member make rings of 4. The outer size is the
  // number of inputs here.
  EXPECT_EQ(2u, simple.mixRing.size());
  EXPECT_EQ(4u, simple.mixRing[0].size());
  EXPECT_TRUE(rct::verRctSemanticsSimple(simple));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(simple));

  const gentest::simple_inputs one = make_inputs(1, 2, 3);
  std::vector<rct::zqv_amount> amounts = one.outamounts;
  amounts.push_back(one.fee);
  const rct::rctSig full = rct::genRct(one.message, one.inSk, {one.mixRing[0][one.index[0]]}, one.destinations,
                                       amounts, one.amount_keys, 2, config(0, 0), dev);
  // In the full type the outer size counts ring members instead, 2 decoys and the real one.
  EXPECT_EQ(3u, full.mixRing.size());
  EXPECT_TRUE(rct::verRct(full, true));
  EXPECT_TRUE(rct::verRct(full, false));
}
} // namespace
