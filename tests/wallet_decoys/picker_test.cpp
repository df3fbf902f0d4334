// The gamma picker against its tables and, through scipy, against the
// distributions it is meant to follow.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <sstream>

#include "decoys_access.h"
#include "wallet/spend/gamma_picker.h"
#include "wallet/wallet_errors.h"

namespace
{
using decoytest::p_floor;
using decoytest::ref;
using tools::gamma_picker;

// Cumulative counts, one output per block: entry i is i + 1.
std::vector<std::uint64_t> one_per_block(std::size_t blocks)
{
  std::vector<std::uint64_t> v(blocks);
  std::iota(v.begin(), v.end(), 1);
  return v;
}

// Returns the constructor's error text, or an empty string when the offsets are accepted. Another
// exception type is not caught and fails the calling test.
std::string message_of(const std::vector<std::uint64_t> &offsets)
{
  try
  {
    gamma_picker picker(offsets);
    return "";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    return e.what();
  }
}

TEST(GammaPicker, ConstructionTable)
{
  const std::vector<std::uint64_t> empty_last_year = [] {
    // The counts are cumulative, so a constant 50 puts every output in the first block and none in
    // the last 525600, while the total stays above zero.
    std::vector<std::uint64_t> v(525700, 50);
    return v;
  }();
  const std::vector<std::uint64_t> all_zero(30, 0);
  struct row
  {
    const char *name;
    std::vector<std::uint64_t> offsets;
    std::string error;
  } rows[] = {
      {"ten entries", one_per_block(10), "Bad offset calculation"},
      {"eleven entries", one_per_block(11), ""},
      {"no outputs in the range", all_zero, "No rct outputs"},
      {"nothing in the last year", empty_last_year, "No rct outputs in the last year"},
  };
  for (const row &r : rows)
    EXPECT_EQ(message_of(r.offsets), r.error) << r.name;

  const auto eleven = one_per_block(11);
  // The count comes from the entry ten from the end: 11 - 10 = 1, and entry[1] holds 2.
  EXPECT_EQ(gamma_picker(eleven).get_num_rct_outs(), 2u);  // entry[1]
}

TEST(GammaPicker, TwoOutputsPerBlock)
{
  std::vector<std::uint64_t> offsets(100);
  for (std::size_t i = 0; i < offsets.size(); ++i)
    offsets[i] = 2 * (i + 1);
  gamma_picker picker(offsets);
  // Entry 100 - 10 = 90 holds 2 * 91 = 182.
  EXPECT_EQ(picker.get_num_rct_outs(), 182u);
  // 100 blocks of 60 s over 200 outputs make 30 s per output.
  EXPECT_DOUBLE_EQ(picker.get_average_output_time(), 30.0);
  // 95 s after the window: output index 3, target 178, block 88.
  std::set<std::uint64_t> seen;
  // Block 88 holds outputs 176 and 177, and the pick within a block is random; 200 draws make it
  // all but certain that both appear.
  for (int i = 0; i < 200; ++i)
    seen.insert(picker.pick_for_age(695));
  EXPECT_EQ(seen, (std::set<std::uint64_t>{176, 177}));
  // Beyond the newest 182 outputs' span.
  EXPECT_EQ(picker.pick_for_age(600 + 182 * 30), gamma_picker::bad_pick);
  // An age this large fits no integer type, and converting it would be undefined in C++, so it has
  // to be turned away while still a double.
  EXPECT_EQ(picker.pick_for_age(1e300), gamma_picker::bad_pick);
  EXPECT_EQ(picker.pick_for_age(INFINITY), gamma_picker::bad_pick);
}

TEST(GammaPicker, BadPicksAndLastYearAverage)
{
  // Three empty blocks first: an age reaching back to them finds a block
  // without outputs.
  std::vector<std::uint64_t> offsets{0, 0, 0};
  for (std::uint64_t i = 1; i <= 30; ++i)
    offsets.push_back(i);
  gamma_picker picker(offsets);
  const std::uint64_t n = picker.get_num_rct_outs();
  // There are 33 entries, and entry 23 is the 21st block with an output.
  ASSERT_EQ(n, 21u);
  const double t = picker.get_average_output_time();
  // Here t is 60 * 33 / 30 = 66 s. Age index 20 gives target 21 - 1 - 20 = 0, which lands on the
  // empty first block. Adding t / 2 aims at the middle of the slot, so rounding cannot shift the
  // index.
  EXPECT_EQ(picker.pick_for_age(600 + (n - 1) * t + t / 2), gamma_picker::bad_pick);
  // One output newer, the target is 1, which is reached in the first block that has an output,
  // index 0.
  EXPECT_EQ(picker.pick_for_age(600 + (n - 2) * t + t / 2), 0u);

  // Over a year of blocks: only the last 525600 blocks' outputs count.
  std::vector<std::uint64_t> long_chain(525700);
  for (std::size_t i = 0; i < long_chain.size(); ++i)
    long_chain[i] = 1000 + i;
  gamma_picker year(long_chain);
  // Entry 99 is the last one before the year: 526699 - 1099 = 525600 outputs, so 60 s each.
  EXPECT_DOUBLE_EQ(year.get_average_output_time(), 60.0 * 525600 / (long_chain.back() - long_chain[99]));
}

std::string joined(const std::vector<double> &v)
{
  std::ostringstream s;
  // 17 significant digits carry a double through text unchanged, so the script tests the very
  // values drawn.
  s.precision(17);
  for (const double x : v)
    s << x << '\n';
  return s.str();
}

TEST(GammaPickerStatistics, RawDrawsFollowTheGamma)
{
  const auto offsets = one_per_block(20);
  gamma_picker picker(offsets);
  std::vector<double> draws(100000);
  for (double &d : draws)
    d = picker.draw_log_age();
  const auto out = ref("gamma_ks", joined(draws));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GT(std::stod(out[0]), p_floor);
}

TEST(GammaPickerStatistics, TriangularFraction)
{
  std::vector<double> f(100000);
  for (double &x : f)
  {
    x = tools::triangular_fraction();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
  const auto out = ref("frac_ks", joined(f));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_GT(std::stod(out[0]), p_floor);
  // 2/3 is the mean of the density 2x on [0, 1). Over 100000 draws its standard error is below
  // 0.001, well inside the tolerance.
  EXPECT_NEAR(std::stod(out[1]), 2.0 / 3, 0.005);
}
} // namespace

namespace decoytest
{
// Bins of the age index k = floor((age - 600) / 60) for one output per block.
const std::vector<std::uint64_t> &pick_bins()
{
  // Lower edges, which must stay ascending for the binary search and start at 0 so that each k has
  // a bin; the last bin is open-ended.
  static const std::vector<std::uint64_t> bins{0,    1,    2,     3,     5,     8,     12,     15,     20,
                                               30,   50,   80,    130,   200,   350,   600,    1000,   2000,
                                               4000, 8000, 16000, 32000, 64000, 128000, 256000, 400000};
  return bins;
}

// The chi-square p-value of indices picked over one output per block
// (600000 entries), bad picks counted apart unless valid_only.
double pick_p_value(const std::vector<std::uint64_t> &picks, std::uint64_t num_rct_outputs, bool valid_only)
{
  const auto &bins = pick_bins();
  // One counter per bin, plus a last one for bad picks.
  std::vector<std::uint64_t> counts(bins.size() + 1, 0);
  for (const std::uint64_t r : picks)
  {
    if (r == gamma_picker::bad_pick)
    {
      ++counts.back();
      continue;
    }
    // Undoes the pick for one output per block: with 599991 outputs, index 599989 gives k = 0 and
    // 599986 gives k = 3. The min keeps the unsigned subtraction from wrapping.
    const std::uint64_t k = num_rct_outputs - 2 - std::min(r, num_rct_outputs - 2);
    // Finds the first edge above k, and the bin is the one before it: k = 4 stops at edge 5 and
    // counts under edge 3.
    const auto it = std::upper_bound(bins.begin(), bins.end(), k);
    ++counts[static_cast<std::size_t>(it - bins.begin()) - 1];
  }
  std::ostringstream args, in;
  args << "pick_chi2 " << (valid_only ? "valid " : "") << num_rct_outputs;
  for (const std::uint64_t b : bins)
    args << ' ' << b;
  for (const std::uint64_t c : counts)
    in << c << '\n';
  const auto out = ref(args.str(), in.str());
  // No p-value is negative, so -1 marks an answer that was not a single line.
  return out.size() == 1 ? std::stod(out[0]) : -1;
}
} // namespace decoytest

namespace
{
TEST(GammaPickerStatistics, PicksOverOneOutputPerBlock)
{
  const auto offsets = one_per_block(600000);
  gamma_picker picker(offsets);
  ASSERT_EQ(picker.get_num_rct_outs(), 599991u);
  ASSERT_DOUBLE_EQ(picker.get_average_output_time(), 60.0);
  std::vector<std::uint64_t> picks(200000);
  for (std::uint64_t &p : picks)
    p = picker.pick();
  EXPECT_GT(decoytest::pick_p_value(picks, picker.get_num_rct_outs(), false), p_floor);

  // The same test tells an older-leaning picker apart.
  for (std::uint64_t &p : picks)
    if (p != gamma_picker::bad_pick)
      p = p * 9 / 10;
  // Scaling by 9/10 moves the newest index 599989 to 539990, that is from k = 0 to k = 59999,
  // which empties the bins of recent outputs.
  EXPECT_LT(decoytest::pick_p_value(picks, picker.get_num_rct_outs(), false), p_floor);
}

TEST(OutsUnique, CountsDistinctIndicesAndMembers)
{
  using entry = std::tuple<std::uint64_t, crypto::public_key, rct::key>;
  // Index 5 sits in two rings: it counts once among the distinct indices and twice among the three
  // members. The empty ring adds nothing.
  const std::vector<std::vector<entry>> outs{{entry{3, {}, {}}, entry{5, {}, {}}}, {entry{5, {}, {}}}, {}};
  const auto u = tools::outs_unique(outs);
  EXPECT_EQ(u.first, (std::set<std::uint64_t>{3, 5}));
  EXPECT_EQ(u.second, 3u);
}
} // namespace
