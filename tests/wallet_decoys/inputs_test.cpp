// Input selection over hand-made owned outputs: relatedness, the preferred
// single output or pair, and the least related next input.
#include <gtest/gtest.h>

#include <sstream>

#include "decoys_access.h"
#include "net/http.h"

namespace
{
using decoytest::access;
using tools::wallet2;
using td_t = wallet2::transfer_details;

// The tx value goes into the first byte of the transaction hash, which is what sets transactions
// apart here: equal values stand for outputs of one transaction.
td_t output(std::uint64_t amount, std::uint64_t height, std::uint8_t tx, cryptonote::subaddress_index sub = {0, 0})
{
  td_t td;
  td.m_amount = amount;
  td.m_block_height = height;
  td.m_txid.data[0] = tx;
  td.m_rct = true;
  td.m_subaddr_index = sub;
  return td;
}

struct box
{
  box(std::vector<td_t> transfers)
  {
    access::transfers(w) = std::move(transfers);
    // Against height 1000, outputs at heights 100 to 500 count as unlocked, while the one at 995
    // is still too young to spend.
    access::chain_height(w) = 1000;
  }
  wallet2 w{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

TEST(InputSelection, RelatednessTable)
{
  const struct
  {
    // The heights pin the edges of each step: 2 and 9 blocks apart both give 0.2, and 10 blocks
    // apart already gives 0.0.
    std::uint64_t h0, h1;
    bool same_tx;
    float r;
  } rows[] = {
      {100, 300, true, 1.0f}, {100, 100, false, 0.9f}, {100, 101, false, 0.8f}, {101, 100, false, 0.8f},
      {100, 102, false, 0.2f}, {109, 100, false, 0.2f}, {100, 110, false, 0.0f}, {0, 5000000, false, 0.0f},
  };
  box b({});
  for (const auto &r : rows)
  {
    const td_t a = output(1, r.h0, 1), c = output(1, r.h1, r.same_tx ? 1 : 2);
    EXPECT_EQ(b.w.get_output_relatedness(a, c), r.r) << r.h0 << " " << r.h1;
    // Swapping the arguments must not change the result, so a height difference has to be taken
    // without wrapping below zero.
    EXPECT_EQ(b.w.get_output_relatedness(c, a), r.r);
  }
}

TEST(InputSelection, PreferredPicks)
{
  const std::set<std::uint32_t> main{0};
  auto frozen = output(100, 100, 1);
  frozen.m_frozen = true;
  auto spent = output(100, 100, 2);
  spent.m_spent = true;
  auto partial = output(100, 100, 3);
  partial.m_key_image_partial = true;
  // 60 plus the 50 it is offered with would cover 100, so the partial key image is what rules the
  // pair out.
  auto partial_half = output(60, 100, 3);
  partial_half.m_key_image_partial = true;
  auto locked = output(100, 995, 4);
  auto plain = output(100, 100, 5);
  plain.m_rct = false;
  // Two of these always make exactly 100 and no two share a transaction, which leaves the heights
  // alone to decide the pair.
  auto halves = [](std::uint64_t h0, std::uint64_t h1, std::uint64_t h2) {
    return std::vector<td_t>{output(50, h0, 1), output(50, h1, 2), output(50, h2, 3)};
  };
  auto same_tx = std::vector<td_t>{output(50, 100, 7), output(50, 100, 7)};
  auto two_subs = std::vector<td_t>{output(50, 100, 1, {0, 0}), output(50, 300, 2, {0, 1})};
  struct row
  {
    const char *name;
    std::vector<td_t> transfers;
    // Outputs with amounts outside below..above are passed over: with above at 300, the 500 at
    // index 0 is skipped and the 200 at index 1 is picked.
    std::uint64_t below, above;
    std::set<std::uint32_t> subs;
    // Positions in transfers, in the order expected back; empty means no single output or pair
    // qualifies.
    std::vector<std::size_t> picks;
  } rows[] = {
      {"covering output above the range, then one in range", {output(500, 100, 1), output(200, 300, 2)}, 0, 300,
       main, {1}},
      {"heights 100, 101, 200: 0.8 then 0.0", halves(100, 101, 200), 0, UINT64_MAX, main, {0, 2}},
      {"only 1 block apart", halves(100, 101, 100), 0, UINT64_MAX, main, {0, 1}},
      {"first of equal relatedness", halves(100, 100, 100), 0, UINT64_MAX, main, {0, 1}},
      {"one transaction is never a pair", same_tx, 0, UINT64_MAX, main, {}},
      {"two subaddresses are never a pair", two_subs, 0, UINT64_MAX, {0, 1}, {}},
      {"frozen, spent, locked, pre-RingCT", {frozen, spent, locked, plain}, 0, UINT64_MAX, main, {}},
      {"partial key image alone", {partial}, 0, UINT64_MAX, main, {0}},
      {"partial key image not in a pair", {partial_half, output(50, 300, 9)}, 0, UINT64_MAX, main, {}},
      {"other subaddress", {output(100, 100, 1, {0, 3})}, 0, UINT64_MAX, main, {}},
      {"other account", {output(100, 100, 1, {1, 0})}, 0, UINT64_MAX, main, {}},
      {"partners looked for per subaddress",
       {output(10, 100, 1, {0, 0}), output(95, 300, 2, {0, 1}), output(20, 300, 3, {0, 0}),
        output(90, 500, 4, {0, 1})},
       0, UINT64_MAX, {0, 1}, {1, 3}},
      {"pair member below the range", {output(60, 100, 1), output(10, 300, 2), output(40, 300, 3)}, 20,
       UINT64_MAX, main, {0, 2}},
  };
  for (row &r : rows)
  {
    box b(r.transfers);
    access::ignore_below(b.w) = r.below;
    access::ignore_above(b.w) = r.above;
    // Asks for 100 from account 0. In the per-subaddress row, 10 and 20 fall short in subaddress
    // 0, while 95 and 90 in subaddress 1 cover it, hence {1, 3}.
    EXPECT_EQ(b.w.pick_preferred_rct_inputs(100, 0, r.subs), r.picks) << r.name;
  }
}

TEST(InputSelection, PopBestValue)
{
  box b({output(5, 100, 1), output(7, 200, 2), output(9, 300, 3), output(4, 301, 4), output(4, 500, 5)});
  std::vector<std::size_t> unused{0, 1, 2};
  // With nothing selected yet there is no relatedness to tell candidates apart, so the smallest
  // amount, 5 at index 0, wins.
  EXPECT_EQ(b.w.pop_best_value(unused, {}, true), 0u);
  // The last element fills the hole left by the popped one, so the order of unused is not kept:
  // {0, 1, 2} becomes {2, 1}.
  EXPECT_EQ(unused, (std::vector<std::size_t>{2, 1}));

  // Least related to the selected output 2 (height 300): 0 and 4 (0.0), the
  // smaller amount, earlier of equals.
  unused = {3, 0, 4, 1};
  EXPECT_EQ(b.w.pop_best_value(unused, {2}, true), 4u);
  EXPECT_EQ(unused, (std::vector<std::size_t>{3, 0, 1}));
  unused = {3, 1};
  // Output 3 is one block from height 300 and output 1 is 100 blocks away, so 7 is taken before 4.
  EXPECT_EQ(b.w.pop_best_value(unused, {2}, true), 1u);  // 0.0 beats 0.8 despite the amount

}

TEST(InputSelection, SelectTransfersStopsWhenCovered)
{
  box b({output(5, 100, 1), output(7, 200, 2), output(9, 300, 3)});
  std::vector<std::size_t> selected;
  // No amount reaches 10 alone and the smallest pair makes 12, so two picks are needed whichever
  // come first.
  const std::uint64_t found = b.w.select_transfers(10, {0, 1, 2}, selected);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(found, access::transfers(b.w)[selected[0]].amount() + access::transfers(b.w)[selected[1]].amount());
  selected.clear();
  // Falling short is no error: everything is taken and 5 + 7 + 9 = 21 is returned, so a caller
  // must compare the result with what it needed.
  EXPECT_EQ(b.w.select_transfers(100, {0, 1, 2}, selected), 21u);
  EXPECT_EQ(selected.size(), 3u);
}

TEST(InputSelection, RandomPopIsUniform)
{
  std::vector<td_t> transfers;
  // Distinct amounts, transactions 20 blocks apart: a leaning towards small, large or early
  // outputs would show up in the counts.
  for (std::uint8_t i = 0; i < 8; ++i)
    transfers.push_back(output(10 + i, 100 + 20 * i, i));
  box b(transfers);
  std::vector<std::uint64_t> counts(8, 0);
  for (int n = 0; n < 40000; ++n)
  {
    // Rebuilt each round because the pop removes its pick; a uniform choice gives each index about
    // 5000 of the 40000 rounds.
    std::vector<std::size_t> unused{0, 1, 2, 3, 4, 5, 6, 7};
    ++counts[b.w.pop_best_value(unused, {}, false)];
  }
  std::ostringstream in;
  for (const auto c : counts)
    in << c << '\n';
  const auto out = decoytest::ref("uniform_chi2", in.str());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GT(std::stod(out[0]), decoytest::p_floor);
}
} // namespace
