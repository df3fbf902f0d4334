// Size, weight and fee of a transaction shape.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "wallet/wallet2.h"
#include "wallet/spend/wallet2_estimate.h"
#include "wallet/wallet_errors.h"

namespace
{
using tools::estimate_rct_tx_size;
using tools::estimate_tx_weight;

// Which proofs, signatures and output tags a transaction uses. The fields stand in the order in
// which the estimators take their trailing flags.
struct scheme
{
  bool bulletproof;
  bool clsag;
  bool bulletproof_plus;
  bool view_tags;
};
constexpr scheme current{true, true, true, true};
constexpr scheme bp_mlsag{true, false, false, false};
constexpr scheme borromean{false, false, false, false};

// The ring is given as mixin, the number of decoys, so the ring size is n_inputs' members each at
// mixin + 1: 15 means a ring of 16.
std::uint64_t size_of(int n_inputs, int mixin, int n_outputs, std::size_t extra, scheme s)
{
  return estimate_rct_tx_size(n_inputs, mixin, n_outputs, extra, s.bulletproof, s.clsag, s.bulletproof_plus,
                              s.view_tags);
}

std::uint64_t weight_of(int n_inputs, int mixin, int n_outputs, std::size_t extra, scheme s)
{
  return estimate_tx_weight(true, n_inputs, mixin, n_outputs, extra, s.bulletproof, s.clsag, s.bulletproof_plus,
                            s.view_tags);
}

TEST(Estimate, SizesAndWeightsOfKnownShapes)
{
  struct row
  {
    const char *what;
    int n_inputs, mixin, n_outputs;
    std::size_t extra;
    scheme s;
    std::uint64_t size, weight;
  };
  // The first row adds up as 8 + 2 x 71 for the inputs + 2 x 38 for the outputs + 44 extra + 643
  // range proof + 2 x 576 signatures + 2 view tags + 2 x 32 + 2 x 8 + 2 x 32 + 4 = 2215. Up to 2
  // outputs the weight equals the size; 3 outputs add a clawback, 1679 + 460 = 2139.
  const row rows[] = {
      {"2 in, ring 16, 2 out", 2, 15, 2, 44, current, 2215, 2215},
      {"1 in, ring 16, 3 out: clawback 460", 1, 15, 3, 44, current, 1679, 2139},
      {"bulletproofs, MLSAG, ring 11", 2, 10, 2, 44, bp_mlsag, 2609, 2609},
      {"borromean, MLSAG, ring 5", 1, 4, 2, 0, borromean, 12953, 12953},
      // Too large for 32-bit products, still exact: 857 + 679 x inputs.
      {"2^31 - 1 inputs, ring 16", INT_MAX, 15, 2, 44, current, 857 + 679ull * INT_MAX, 857 + 679ull * INT_MAX},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(size_of(r.n_inputs, r.mixin, r.n_outputs, r.extra, r.s), r.size);
    EXPECT_EQ(weight_of(r.n_inputs, r.mixin, r.n_outputs, r.extra, r.s), r.weight);
  }
}

TEST(Estimate, RangeProofTermAndClawback)
{
  // The single aggregated proof, read against Borromean's 6176 per output.
  struct proof_row
  {
    bool bulletproof, bulletproof_plus;
    int n_outputs;
    std::uint64_t term;
  };
  // The aggregated proof grows with the logarithm of the output count, two 32-byte elements per
  // doubling: 579 + 64 = 643 and 675 + 64 = 739. The term stays the same for 0 and 1 outputs.
  const proof_row proofs[] = {
      {true, false, 0, 675}, {true, false, 1, 675}, {true, false, 2, 739},
      {false, true, 0, 579}, {false, true, 1, 579}, {false, true, 2, 643},
      {true, true, 2, 643}, // plus wins
  };
  for (const proof_row &p : proofs)
  {
    SCOPED_TRACE(std::to_string(p.n_outputs) + (p.bulletproof_plus ? " plus" : ""));
    const scheme s{p.bulletproof, false, p.bulletproof_plus, false};
    // Both shapes differ only in the range proof, so the subtraction cancels the rest. It is
    // unsigned and wraps when Borromean is larger, and adding the 6176 per output brings it back:
    // for 2 outputs 643 - 12352 + 12352 = 643.
    EXPECT_EQ(size_of(1, 0, p.n_outputs, 0, s) - size_of(1, 0, p.n_outputs, 0, borromean) + 6176ull * p.n_outputs,
              p.term);
  }

  struct clawback_row
  {
    int n_outputs;
    std::uint64_t plus, bulletproof;
  };
  // Output counts are padded to a power of two, so 3 and 4 agree, as do 5 and 8. For 3 outputs
  // with plus: 4 x 320 less the 704 bytes of the aggregated proof is 576, and four fifths of it,
  // rounded down, is 460.
  const clawback_row clawbacks[] = {{3, 460, 537},   {4, 460, 537},   {5, 1433, 1664},
                                    {8, 1433, 1664}, {9, 3430, 3968}, {16, 3430, 3968}};
  for (const clawback_row &c : clawbacks)
  {
    SCOPED_TRACE(c.n_outputs);
    // The plus flag alone is enough for the clawback, whether or not the plain bulletproof flag is
    // set too.
    const scheme plus_alone{false, true, true, true};
    EXPECT_EQ(weight_of(2, 15, c.n_outputs, 44, current) - size_of(2, 15, c.n_outputs, 44, current), c.plus);
    EXPECT_EQ(weight_of(2, 15, c.n_outputs, 44, plus_alone) - size_of(2, 15, c.n_outputs, 44, plus_alone), c.plus);
    EXPECT_EQ(weight_of(2, 10, c.n_outputs, 44, bp_mlsag) - size_of(2, 10, c.n_outputs, 44, bp_mlsag),
              c.bulletproof);
  }
  // Borromean proofs are not aggregated: nothing to claw back.
  EXPECT_EQ(weight_of(1, 4, 9, 0, borromean), size_of(1, 4, 9, 0, borromean));
  // Before RingCT the weight is the size: 80 bytes per ring member, the
  // extra and a view tag per output.
  EXPECT_EQ(estimate_tx_weight(false, 2, 2, 3, 44, false, false, false, false), 2 * 3 * 80 + 44u);
  EXPECT_EQ(estimate_tx_weight(false, 2, 2, 3, 44, false, false, false, true), 2 * 3 * 80 + 44 + 3u);
}

TEST(Estimate, LogLinesOfTheSizeAndClawback)
{
  test::log_capture capture("wallet.wallet2:DEBUG");
  // The saved figures fit 32 bytes per input, 64 per ring member of each input and 32 per output:
  // 64 + 2048 + 64 = 2176 here, and 32 + 320 + 64 = 416 for the Borromean shape.
  weight_of(2, 15, 2, 44, current);
  weight_of(1, 15, 3, 44, current);
  size_of(1, 4, 2, 0, borromean);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2",
                          "estimated bulletproof plus rct tx size for 2 inputs with ring size 16 and 2 outputs: "
                          "2215 (2176 saved)"),
            1u);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2", "clawback on size 1679: 460"), 1u);
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2",
                          "estimated borromean rct tx size for 1 inputs with ring size 5 and 2 outputs: 12953 "
                          "(416 saved)"),
            1u);
}

TEST(Estimate, FeesPerByteRoundedToTheMaskOrPerStartedKilobyte)
{
  using tools::wallet2;
  // Weight 2215 at 30 per byte is 66450, rounded up to the mask.
  EXPECT_EQ(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, 30, 10000), 70000u);
  EXPECT_EQ(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, 30, 1), 66450u);
  // A fee that is already a multiple of the mask is not raised by another step.
  EXPECT_EQ(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, 30, 66450), 66450u);
  // The clawback is paid for: weight 2139.
  EXPECT_EQ(wallet2::estimate_fee(true, true, 1, 15, 3, 44, true, true, true, true, 10, 1), 21390u);
  // Per kB: size 2215 starts 3 kB; the clawback plays no part.
  EXPECT_EQ(wallet2::estimate_fee(false, true, 2, 15, 2, 44, true, true, true, true, 200000, 10000), 600000u);
  // Size 1679 starts 2 kB, hence 400000.
  EXPECT_EQ(wallet2::estimate_fee(false, true, 1, 15, 3, 44, true, true, true, true, 200000, 10000), 400000u);
  // Pre-RingCT 1024 bytes is one kB, 1025 two.
  EXPECT_EQ(wallet2::estimate_fee(false, false, 1, 11, 0, 64, false, false, false, false, 1000, 1), 1000u);
  // One input with a ring of 12 takes 12 x 80 = 960 bytes, so 64 bytes of extra reach 1024 exactly
  // and 65 start the second kB.
  EXPECT_EQ(wallet2::estimate_fee(false, false, 1, 11, 0, 65, false, false, false, false, 1000, 1), 2000u);
}

TEST(Estimate, ShapesBeyond64BitsAreRefused)
{
  using tools::wallet2;
  using tools::error::wallet_internal_error;
  // Each of these wrapped in 32-bit products; now it is refused outright.
  EXPECT_THROW(size_of(INT_MAX, INT_MAX - 1, 2, 44, current), wallet_internal_error);
  // Inputs times ring members come to about 2^62 here, and the 32 or more bytes for each member
  // push the product past 2^64.
  EXPECT_THROW(size_of(INT_MAX, INT_MAX - 1, 2, 44, bp_mlsag), wallet_internal_error);
  EXPECT_THROW(estimate_tx_weight(false, INT_MAX, INT_MAX - 1, 2, 44, false, false, false, false),
               wallet_internal_error);
  EXPECT_THROW(size_of(1, 15, 2, SIZE_MAX, current), wallet_internal_error);
  // A fee beyond 64 bits, and rounding past the top.
  EXPECT_THROW(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, UINT64_MAX / 1000, 1),
               wallet_internal_error);
  EXPECT_THROW(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, 1, UINT64_MAX),
               wallet_internal_error);
  EXPECT_THROW(wallet2::estimate_fee(false, true, 2, 15, 2, 44, true, true, true, true, UINT64_MAX, 1),
               wallet_internal_error);
  // No multiple of a zero mask exists to round up to, so it is refused instead of being divided
  // by.
  EXPECT_THROW(wallet2::estimate_fee(true, true, 2, 15, 2, 44, true, true, true, true, 30, 0),
               wallet_internal_error);
  // Counts below what a shape can hold.
  EXPECT_THROW(size_of(-1, 15, 2, 0, current), wallet_internal_error);
  // Mixin -2 would be a ring of -1 members, whereas -1 is still a ring of 0.
  EXPECT_THROW(size_of(1, -2, 2, 0, current), wallet_internal_error);
  EXPECT_THROW(size_of(1, 15, -1, 0, current), wallet_internal_error);
  // A ring of 0 members (no minimum before the first fork) still has a size.
  EXPECT_EQ(size_of(1, -1, 2, 0, borromean), 8 + 39 + 76 + 2 * 6176 + 32 + 32 + 16 + 64 + 4u);
}
} // namespace
