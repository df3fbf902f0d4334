/*
 * Checks real signature generation by genRctSimple and the range proof functions beneath it. The
 * tests take balanced data from make_inputs, choose a proof kind with config, and compare the
 * resulting type, proof grouping and vector placement before decoding and verifying. Others spoil
 * one part of the inputs and expect a particular error, with a counting test_device showing that
 * no mask was derived before the refusal.
 */
#include <gtest/gtest.h>

#include "device/test_device.h"
#include "gen_helpers.h"
#include "ringct/bulletproofs_plus.h"

namespace
{
using gentest::config;
using gentest::generate;
using gentest::make_inputs;
using gentest::thrown;

// Lists how many outputs each aggregated proof covers, in order. Both proof vectors are read, so
// one expected list serves either kind; a Borromean signature gives an empty list.
std::vector<std::size_t> bp_sizes(const rct::rctSig &rv)
{
  std::vector<std::size_t> v;
  for (const rct::Bulletproof &p : rv.p.bulletproofs)
    v.push_back(p.V.size());
  for (const rct::BulletproofPlus &p : rv.p.bulletproofs_plus)
    v.push_back(p.V.size());
  return v;
}

struct type_row
{
  std::int32_t rpt, bpv;
  std::size_t n_out;
  std::uint8_t type;
  std::vector<std::size_t> groups;  // V sizes of the aggregated proofs
};

TEST(ringct_gen, type_table_and_grouping)
{
  // The first number sets the grouping: 0 and -1 give Borromean whatever the version, 1 and 4 one
  // proof per output, 2 power-of-two groups (7 becomes 4, 2, 1), 3 a single proof for all outputs.
  // The second sets the type: 0 and 4 BulletproofPlus, 3 CLSAG, 2 bulletproof2, 1 bulletproof.
  const type_row rows[] = {
      {0, 9, 2, rct::rct_type_simple, {}},
      {-1, 2, 2, rct::rct_type_simple, {}},
      {0, 5, 1, rct::rct_type_simple, {}},
      {3, 4, 3, rct::rct_type_bulletproof_plus, {3}},
      {3, 0, 2, rct::rct_type_bulletproof_plus, {2}},
      {1, 3, 3, rct::rct_type_clsag, {1, 1, 1}},
      {2, 2, 7, rct::rct_type_bulletproof2, {4, 2, 1}},
      {3, 1, 2, rct::rct_type_bulletproof, {2}},
      {4, 4, 2, rct::rct_type_bulletproof_plus, {1, 1}},
  };
  for (const type_row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.rpt) + "," + std::to_string(r.bpv));
    const gentest::simple_inputs in = make_inputs(2, r.n_out, 4);
    rct::ctkeyV outSk;
    const rct::rctSig rv = generate(in, config(r.rpt, r.bpv), hw::get_device("default"), &outSk);
    EXPECT_EQ(r.type, rv.type);
    EXPECT_EQ(r.groups, bp_sizes(rv));
    // Decides where the pseudo outputs live: Borromean signatures keep them in the base part, the
    // others in the prunable part. The unused vector must stay empty.
    const bool borromean = r.type == rct::rct_type_simple;
    EXPECT_EQ(borromean ? r.n_out : 0u, rv.p.rangeSigs.size());
    EXPECT_EQ(borromean ? 2u : 0u, rv.pseudoOuts.size());
    EXPECT_EQ(borromean ? 0u : 2u, rv.p.pseudoOuts.size());
    EXPECT_EQ(rct::is_rct_clsag(r.type) ? 2u : 0u, rv.p.CLSAGs.size());
    EXPECT_EQ(rct::is_rct_clsag(r.type) ? 0u : 2u, rv.p.MGs.size());
    EXPECT_EQ(in.fee, rv.txnFee);
    EXPECT_EQ(in.message, rv.message);
    ASSERT_EQ(r.n_out, outSk.size());
    // Borromean outputs are left out because this rule, the mask following from the amount key
    // alone, is asserted only for the bulletproof types.
    for (std::size_t i = 0; i < r.n_out && !borromean; ++i)
      EXPECT_EQ(rct::genCommitmentMask(in.amount_keys[i]), outSk[i].mask);
    // Each output decodes back to its amount and mask.
    for (std::size_t i = 0; i < r.n_out; ++i)
    {
      rct::key mask;
      EXPECT_EQ(in.outamounts[i], rct::decodeRctSimple(rv, in.amount_keys[i], static_cast<unsigned>(i), mask,
                                                       hw::get_device("default")));
      EXPECT_EQ(outSk[i].mask, mask);
    }
    // The two calls cover separate halves, so both are needed: the first checks range proofs and
    // the commitment sum, the second the ring signatures.
    EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
    EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));
  }
}

TEST(ringct_gen, thirty_seven_outputs_group_as_16_16_4_1)
{
  const gentest::simple_inputs in = make_inputs(1, 37, 2);
  hwtest::test_device dev;
  // In trial mode the proofs are dummies, yet their V sizes still show the grouping. Each step
  // takes the largest power of two that fits, up to 16: 37 leaves 21, then 5, then 1, then 0.
  dev.report_mode(hw::device::MODE_CREATE_TRIAL);
  const rct::rctSig rv = generate(in, config(2, 3), dev);
  EXPECT_EQ((std::vector<std::size_t>{16, 16, 4, 1}), bp_sizes(rv));
}

TEST(ringct_gen, unsupported_bp_versions)
{
  const gentest::simple_inputs in = make_inputs(1, 1, 2);
  auto &dev = hw::get_device("default");
  EXPECT_EQ("Unsupported BP version: 5", thrown([&] { generate(in, config(1, 5), dev); }));
  EXPECT_EQ("Unsupported BP version: -1", thrown([&] { generate(in, config(3, -1), dev); }));
  // Borromean ignores the version.
  EXPECT_EQ(rct::rct_type_simple, generate(in, config(0, 5), dev).type);
}

TEST(ringct_gen, argument_checks_in_order)
{
  // spoil damages otherwise valid inputs. Several rows break two things at once, so the text shows
  // which check runs first.
  struct row
  {
    const char *text;
    std::function<void(gentest::simple_inputs &)> spoil;
  };
  const row rows[] = {
      {"Empty inamounts",
       [](gentest::simple_inputs &in) {
         // Both lists are emptied so that their lengths still agree and only the emptiness can be
         // reported.
         in.inamounts.clear();
         in.inSk.clear();
       }},
      {"Different number of inamounts/inSk", [](gentest::simple_inputs &in) { in.inSk.pop_back(); }},
      {"Different number of amounts/destinations",
       [](gentest::simple_inputs &in) {
         // Leaves 1 amount, 0 amount keys and 2 destinations. Both comparisons with destinations
         // would fail, and the amounts must be the one reported.
         in.outamounts.pop_back();
         in.amount_keys.clear();
       }},
      {"Different number of amount_keys/destinations", [](gentest::simple_inputs &in) { in.amount_keys.pop_back(); }},
      {"Different number of index/inSk",
       [](gentest::simple_inputs &in) {
         // index and mixRing both disagree with inSk here; the index check has to win.
         in.index.pop_back();
         in.mixRing.clear();
       }},
      {"Different number of mixRing/inSk", [](gentest::simple_inputs &in) { in.mixRing.pop_back(); }},
      {"Bad index into mixRing", [](gentest::simple_inputs &in) { in.index[1] = 4; }},
  };
  for (const row &r : rows)
  {
    gentest::simple_inputs in = make_inputs(2, 2, 4);
    r.spoil(in);
    hwtest::test_device dev;
    EXPECT_EQ(r.text, thrown([&] { generate(in, config(3, 4), dev); }));
    // Refusal must come before any work on the outputs, and deriving their masks is part of that
    // work.
    EXPECT_EQ(0u, dev.calls("genCommitmentMask"));
  }
}

TEST(ringct_gen, one_input_pseudo_output_is_outputs_plus_fee)
{
  const gentest::simple_inputs in = make_inputs(1, 3, 3);
  const rct::rctSig rv = generate(in, config(3, 4), hw::get_device("default"));
  rct::keyV C;
  for (const rct::ctkey &o : rv.outPk)
    C.push_back(o.mask);
  ASSERT_EQ(1u, rv.p.pseudoOuts.size());
  // With a single input the pseudo output has to carry the whole balance: the sum of the output
  // commitments plus fee * H. The fee has no mask, so it enters as a bare multiple of H.
  EXPECT_EQ(rct::addKeys(rct::addKeys(C), rct::scalarmultH(rct::d2h(in.fee))), rv.p.pseudoOuts[0]);
}

TEST(ringct_gen, unbalanced_amounts_still_sign_and_fail_the_sum)
{
  gentest::simple_inputs in = make_inputs(2, 2, 3);
  // One extra unit of fee breaks only the commitment sum. Each ring signature still matches its
  // own pseudo output, so signing works and the non-semantic half passes.
  in.fee += 1;
  const rct::rctSig rv = generate(in, config(3, 4), hw::get_device("default"));
  EXPECT_FALSE(rct::verRctSemanticsSimple(rv));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));
}

TEST(ringct_gen, device_calls_of_real_generation)
{
  const gentest::simple_inputs in = make_inputs(2, 3, 4);
  hwtest::test_device dev;
  // Counts follow the shape of the transaction: one mask and one encoded amount for each of 3
  // outputs, one CLSAG for each of 2 inputs, and a single prehash for the whole signature.
  generate(in, config(3, 4), dev);
  EXPECT_EQ(3u, dev.calls("genCommitmentMask"));
  EXPECT_EQ(3u, dev.calls("ecdhEncode"));
  EXPECT_EQ(2u, dev.calls("clsag_sign"));
  EXPECT_EQ(1u, dev.calls("mlsag_prehash"));
}

TEST(ringct_gen, prove_range_refuses_mismatched_keys)
{
  hwtest::test_device dev;
  // Both output vectors start with a marker, so the checks at the end can show that a refused call
  // leaves them as they were.
  rct::keyV C{rct::I}, masks{rct::I};
  const rct::keyV keys{rct::skGen()};
  const std::vector<std::uint64_t> amounts{1, 2};
  EXPECT_EQ("Invalid amounts/sk sizes", thrown([&] {
              rct::proveRangeBulletproofPlus(C, masks, amounts, hoxa::span<const rct::key>(keys.data(), 1), dev);
            }));
  EXPECT_EQ(0u, dev.calls("genCommitmentMask"));
  EXPECT_EQ(rct::keyV{rct::I}, C);
  EXPECT_EQ(rct::keyV{rct::I}, masks);
}

TEST(ringct_gen, real_proofs_have_key_determined_masks)
{
  const rct::keyV keys{rct::skGen(), rct::skGen()};
  const std::vector<std::uint64_t> amounts{5, 6};
  auto &dev = hw::get_device("default");
  rct::keyV C1, m1, C2, m2;
  // Two runs with the same amounts and keys must agree on masks and commitments but differ in A,
  // which depends on fresh randomness.
  const rct::Bulletproof p1 = rct::proveRangeBulletproof(C1, m1, amounts, {keys.data(), 2}, dev);
  const rct::Bulletproof p2 = rct::proveRangeBulletproof(C2, m2, amounts, {keys.data(), 2}, dev);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(C1, C2);
  EXPECT_EQ(p1.V, C1);
  EXPECT_NE(p1.A, p2.A);
  EXPECT_EQ(rct::genCommitmentMask(keys[1]), m1[1]);
  EXPECT_TRUE(rct::verBulletproof(p1));
}
} // namespace
