// Decoy selection against the test node's decoy scenario: a distribution set
// by the test, synthetic outputs past the real ones, and lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "decoy_node_fixture.h"
#include "hoxa/hex.h"
#include "log_capture.h"
#include "net/http.h"
#include "support/test_node_decoys.h"
#include "wallet/wallet_errors.h"

namespace decoytest
{
// Checks how the wallet picks ring members when the node's answers are honest, odd or false. A
// typical test sets a distribution or clear outputs on the view, hands the node its lies through
// `serve_decoys`, runs the selection with `outcome`, and compares the returned text before looking
// at rings, recorded requests or log lines. Two tests go another way: one calls
// `get_rct_distribution` directly, and the last compares two ways of counting the view's outputs
// without running a selection. Rows of a table share one wallet and node, so recorded requests add
// up from row to row and replies must be set again for each.
const std::vector<std::uint64_t> &pick_bins();
double pick_p_value(const std::vector<std::uint64_t> &picks, std::uint64_t num_rct_outputs, bool valid_only);
} // namespace decoytest

namespace
{
using namespace testnode;
using namespace decoytest;
using tools::wallet2;

// Ring size 16 asks for floor(16 x 1.5 + 1) + 50 = 75 candidates per input. Sixteen inputs make
// 1200, which go out as one request of 1000 and one of 200, while the distribution is fetched once
// for all of them.
TEST_F(DecoyNode, SixteenRingCTInputs)
{
  const auto selected = first_rct(16);
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 15), "");
  ASSERT_EQ(outs.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i)
    check_ring(outs[i], 16, td(selected[i]));
  EXPECT_EQ(node.count("/get_output_distribution.bin"), 1u);
  const auto requests = outs_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].size(), 1000u);
  EXPECT_EQ(requests[1].size(), 200u);
  // 75 per transfer, each section sorted, the own output in it.
  std::vector<cryptonote::get_outputs_out> all = requests[0];
  // The request boundary cuts through a section: the one for t = 13 covers positions 975 to 1049.
  // Joining both requests first makes the offset 75 * t valid for every input.
  all.insert(all.end(), requests[1].begin(), requests[1].end());
  for (std::size_t t = 0; t < 16; ++t)
  {
    const auto b = all.begin() + 75 * t, e = b + 75;
    EXPECT_TRUE(std::is_sorted(b, e, [](const auto &x, const auto &y) { return x.index < y.index; }));
    EXPECT_TRUE(std::any_of(b, e, [&](const auto &x) { return x.index == td(selected[t]).m_global_output_index; }));
    EXPECT_TRUE(std::all_of(b, e, [](const auto &x) { return x.amount == 0; }));
  }
}

// With no fakes each ring holds just the own output, which the wallet can fill in from its own
// records, so neither route may be called.
TEST_F(DecoyNode, RingSizeOneAsksNothing)
{
  const auto selected = first_rct(3);
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 0), "");
  ASSERT_EQ(outs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    check_ring(outs[i], 1, td(selected[i]));
  EXPECT_EQ(node.count("/get_outs.bin"), 0u);
  EXPECT_EQ(node.count("/get_output_distribution.bin"), 0u);
}

TEST_F(DecoyNode, TwentyFiveHundredCandidatesInThreeRequests)
{
  // Ring size 1633: floor(1633 x 1.5 + 1) + 50 = 2500 candidates.
  const auto selected = first_rct(1);
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 1632), "");
  check_ring(outs[0], 1633, td(selected[0]));
  const auto requests = outs_requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].size(), 1000u);
  EXPECT_EQ(requests[1].size(), 1000u);
  EXPECT_EQ(requests[2].size(), 500u);
}

// End to end, the decoys follow the picker's distribution; taking the
// candidates in index order in place of drawing order would fail this.
TEST_F(DecoyNode, DecoysFollowTheGamma)
{
  const auto selected = first_rct(16);
  std::vector<std::uint64_t> decoys;
  std::vector<std::uint64_t> oldest;
  std::unordered_set<std::uint64_t> own;
  for (const auto i : selected)
    own.insert(td(i).m_global_output_index);
  // Forty rounds of 16 rings with 15 decoys each give up to 9600 samples; a decoy that happens to
  // be another selected output is dropped by the `own` test.
  for (int round = 0; round < 40; ++round)
  {
    std::vector<ring> outs;
    ASSERT_EQ(outcome(outs, selected, 15), "");
    for (const auto &r : outs)
      for (const auto &m : r)
        if (!own.count(std::get<0>(m)))
          decoys.push_back(std::get<0>(m));
  }
  // Sorted order would keep the 15 oldest of each section.
  for (const auto &section : outs_requests())
    for (std::size_t b = 0; b + 75 <= section.size(); b += 75)
      for (std::size_t i = 0, kept = 0; i < 75 && kept < 15; ++i)
        if (!own.count(section[b + i].index))
        {
          oldest.push_back(section[b + i].index);
          ++kept;
        }
  // The newest nine blocks are too young to draw from. At one output per block that leaves 600000
  // - 9 = 599991 outputs for the expected distribution.
  const std::uint64_t n = scenario_blocks - 9;
  EXPECT_GT(decoytest::pick_p_value(decoys, n, true), decoytest::p_floor);
  // This is the control: the same statistic must reject the oldest-first choice, otherwise the
  // pass above would say little about the order in which candidates are used.
  EXPECT_LT(decoytest::pick_p_value(oldest, n, true), decoytest::p_floor);
}

struct lie_row
{
  const char *name;
  std::vector<std::uint64_t> distribution;  // empty: the scenario's
  std::function<void(DecoyNode &, decoy_lies &)> lie;
  std::size_t inputs;
  std::size_t fake;
  std::string outcome;
};

// Builds per-block counts, not running totals: blocks not named get 0, and a position named twice
// keeps its last count. Each position must be below `size`, as the write is unchecked.
std::vector<std::uint64_t> blocks_with(std::size_t size, std::vector<std::pair<std::size_t, std::uint64_t>> counts)
{
  std::vector<std::uint64_t> v(size, 0);
  for (const auto &c : counts)
    v[c.first] = c.second;
  return v;
}

TEST_F(DecoyNode, Lies)
{
  std::uint64_t max_own = 0;
  for (const auto i : first_rct(1))
    max_own = std::max(max_own, td(i).m_global_output_index);
  // Makes a reply handler that applies `change` to the wallet's outputs and leaves the decoys
  // alone. `change` is captured by value because the handler outlives this call. The key is
  // compared before the change, so a row may replace the key itself.
  const auto own_out = [](DecoyNode &f, std::function<void(outs_cmd::outkey &)> change) {
    return [&f, change](outs_cmd::response &r) {
      for (auto &o : r.outs)
        if (f.is_own_key(o.key))
          change(o);
    };
  };
  // The distributions sit on the edges of the wallet's checks, with counts that the node adds up.
  // After 100, adding UINT64_MAX wraps the total to 99, a decrease. A total equal to `max_own`
  // covers indices 0 to max_own - 1 and so misses the own output. In 525700 blocks, block 0 lies
  // 100 blocks before the last 525600, which then add nothing. In 530000 blocks, position 529980
  // is inside that year and old enough to spend, while block 0 is outside it.
  const auto lie_rows = std::vector<lie_row>{
      {"own output locked", {}, [&](DecoyNode &f, decoy_lies &l) {
         l.outs = own_out(f, [](outs_cmd::outkey &o) { o.unlocked = false; });
       }, 1, 15, "Daemon response did not include the requested real output"},
      {"own output with another key", {}, [&](DecoyNode &f, decoy_lies &l) {
         l.outs = own_out(f, [](outs_cmd::outkey &o) { o.key = decoy_chain::synthetic_key(3); });
       }, 1, 15, "Daemon response did not include the requested real output"},
      {"own output with another commitment", {}, [&](DecoyNode &f, decoy_lies &l) {
         l.outs = own_out(f, [](outs_cmd::outkey &o) { o.mask = decoy_chain::synthetic_commitment(3); });
       }, 1, 15, "Daemon response did not include the requested real output"},
      {"999 outs for 1000", {}, [](DecoyNode &, decoy_lies &l) {
         // Ring size 700 needs floor(700 x 1.5 + 1) + 50 = 1101 candidates, so the first request
         // is a full 1000 and the second 101. Only the full one loses an entry.
         l.outs = [](outs_cmd::response &r) {
           if (r.outs.size() == 1000)
             r.outs.pop_back();
         };
       }, 1, 699, "daemon returned wrong response for get_outs.bin, wrong amounts count = 999, expected 1000"},
      {"10 entries", std::vector<std::uint64_t>(10, 100), nullptr, 1, 15, "Not enough rct outputs"},
      {"a count that wraps", blocks_with(20, {{0, 100}, {5, UINT64_MAX}}), nullptr, 1, 15,
       "Daemon reports non-monotonic rct output distribution"},
      {"last entry at max_rct_index", blocks_with(20, {{0, max_own}}), nullptr, 1, 15,
       "Daemon reports suspicious number of rct outputs"},
      {"nothing in the last 525600 blocks", blocks_with(525700, {{0, 600000}}), nullptr, 1, 15,
       "No rct outputs in the last year"},
      // Nearly every age maps to the two young outputs; the gamma's tail
      // (ages over 182 days, about 5%) reaches the old ones and fills the
      // ring within the draw budget.
      {"77 outputs, two under a year old", blocks_with(530000, {{0, 75}, {530000 - 20, 2}}), nullptr, 1, 15, ""},
      {"two distributions", {}, [](DecoyNode &, decoy_lies &l) {
         l.distribution = [](dist_cmd::response &r) { r.distributions.push_back(r.distributions[0]); };
       }, 1, 15, "Could not obtain output distribution."},
      {"bad compressed_data", {}, [](DecoyNode &, decoy_lies &l) {
         // The length is given explicitly because the data contains a zero byte, at which
         // construction from a plain C string would stop.
         l.distribution = [](dist_cmd::response &r) { r.distributions[0].compressed_data = std::string("\x80\x00", 2); };
       }, 1, 15, "Could not obtain output distribution."},
  };
  for (const lie_row &row : lie_rows)
  {
    // Set for every row, so that a short or lying distribution from one row does not reach the
    // next. Rows with a null `lie` are served with empty `lies`, leaving the distribution as their
    // only oddity.
    view.set_distribution(row.distribution.empty() ? std::vector<std::uint64_t>(scenario_blocks, 1)
                                                   : row.distribution);
    decoy_lies lies;
    if (row.lie)
      row.lie(*this, lies);
    serve_decoys(node, view, lies);
    std::vector<ring> outs;
    EXPECT_EQ(outcome(outs, first_rct(row.inputs), row.fake), row.outcome) << row.name;
  }
}

// A distribution no longer than the spendable age is refused, and the log
// names the condition by the constant.
TEST_F(DecoyNode, ShortDistributionLogsTheSpendableAge)
{
  // Ten entries is the boundary case: the condition is `<=`, so a list equal in length to the
  // spendable age is still refused.
  view.set_distribution(std::vector<std::uint64_t>(10, 100));
  serve_decoys(node, view, decoy_lies{});
  test::log_capture log("wallet.wallet2:ERROR");
  std::vector<ring> outs;
  EXPECT_EQ(outcome(outs, first_rct(1), 15), "Not enough rct outputs");
  EXPECT_EQ(log.count(el::Level::Error, "wallet.wallet2",
                      "rct_offsets.size() <= CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE. THROW EXCEPTION: "
                      "error::get_output_distribution"),
            1u);
}
} // namespace

namespace
{
crypto::public_key key_from_hex(const std::string &h)
{
  crypto::public_key k;
  // A non-fatal check, since GoogleTest's ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(k), h));
  return k;
}

// P + T, T of order 2: on the curve but outside the main subgroup; the
// wallet passes such decoys over and completes the ring with others.
TEST_F(DecoyNode, DecoysOutsideTheMainSubgroup)
{
  const auto points = decoytest::ref("subgroup_lie");
  ASSERT_EQ(points.size(), 2u);
  const crypto::public_key p = key_from_hex(points[0]), bad = key_from_hex(points[1]);
  // Confirms the premise before the wallet is involved: one point passes the subgroup check and
  // the other fails it, so a later rejection of `bad` can be put down to that property.
  ASSERT_TRUE(rct::isInMainSubgroup(rct::pk2rct(p)));
  ASSERT_FALSE(rct::isInMainSubgroup(rct::pk2rct(bad)));
  for (const bool in_key : {true, false})
  {
    // The fixture passes the same set to every call; emptying it makes the commitment pass start
    // without keys kept from the key pass.
    checked_keys.clear();
    // The handlers are given by position: distribution, outs, histogram, then one that sees route
    // and body. This one spoils every second output, so about half of each section's 75 candidates
    // stay usable, enough for 15 decoys. The wallet's outputs are spared, because changing them
    // would end the call with the missing real output error instead.
    serve_decoys(node, view, decoy_lies{nullptr, [&, in_key](outs_cmd::response &r) {
                                           for (std::size_t i = 0; i < r.outs.size(); i += 2)
                                             if (!is_own_key(r.outs[i].key))
                                             {
                                               if (in_key)
                                                 r.outs[i].key = bad;
                                               else
                                                 r.outs[i].mask = rct::pk2rct(bad);
                                             }
                                         },
                                         nullptr});
    test::log_capture log("*:WARNING");
    const auto selected = first_rct(2);
    std::vector<ring> outs;
    ASSERT_EQ(outcome(outs, selected, 15), "") << in_key;
    for (std::size_t t = 0; t < 2; ++t)
    {
      check_ring(outs[t], 16, td(selected[t]));
      for (const auto &m : outs[t])
      {
        EXPECT_NE(std::get<1>(m), bad);
        EXPECT_NE(std::get<2>(m), rct::pk2rct(bad));
      }
    }
    std::size_t warnings = 0;
    for (const auto &r : log.records())
      if (r.text.find(in_key ? "Key <" : "Commitment <") == 0 &&
          r.text.find("is not in the main subgroup") != std::string::npos)
        ++warnings;
    EXPECT_GT(warnings, 0u) << in_key;
    // A rejected key must not be remembered as checked, or a later call given the same set could
    // accept it.
    EXPECT_EQ(checked_keys.count(bad), 0u);
  }
}

TEST_F(DecoyNode, HistogramLies)
{
  // One owned output taken as pre-RingCT: its amount goes to the histogram.
  const std::size_t idx = first_rct(1)[0];
  access::transfers(w)[idx].m_rct = false;
  const std::uint64_t amount = td(idx).amount();
  // Returns a handler that discards the node's real answer and writes a complete JSON reply. It
  // copies the numbers, as `unlocked` and `recent` are gone once this call returns.
  const auto histogram = [&](std::uint64_t unlocked, std::uint64_t recent) {
    return [=](std::string &body) {
      body = R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","untrusted":false,"credits":0,"top_hash":"",)"
             R"("histogram":[{"amount":)" +
             std::to_string(amount) + R"(,"total_instances":)" + std::to_string(unlocked) +
             R"(,"unlocked_instances":)" + std::to_string(unlocked) + R"(,"recent_instances":)" +
             std::to_string(recent) + "}]}}";
    };
  };
  // Both rows contradict themselves: 6 recent outputs cannot be among 5 unlocked ones, and a count
  // of 0 is impossible when the wallet itself owns an output of that amount.
  const struct
  {
    std::uint64_t unlocked, recent;
    std::string outcome;
  } rows[] = {
      {5, 6, "histogram reports more recent outs than outs for " + std::to_string(amount)},
      {0, 0, "histogram reports no unlocked outputs for " + std::to_string(amount) + ", not even ours"},
  };
  for (const auto &r : rows)
  {
    serve_decoys(node, view, decoy_lies{nullptr, nullptr, histogram(r.unlocked, r.recent)});
    std::vector<ring> outs;
    EXPECT_EQ(outcome(outs, {idx}, 15), r.outcome);
  }
  // The only selected input counts as pre-RingCT, so the RingCT distribution is not needed.
  EXPECT_EQ(node.count("/get_output_distribution.bin"), 0u);
}
} // namespace

namespace
{
// A node past the segregation height (1400): pre-fork and post-fork kinds
// drawn from the gamma picker, the pre-fork ones below L.
TEST_F(DecoyNode, SegregationKinds)
{
  // The list begins 1296 blocks before the fork, at height 104, so the entry for the fork height
  // is at position 1296.
  constexpr std::uint64_t fork = 1400, start = fork - 1296;
  access::nettype(w) = cryptonote::FAKECHAIN;
  access::segregation_height(w) = fork;
  access::segregate_pre_fork_outputs(w) = false;
  access::key_reuse_mitigation2(w) = true;
  const auto selected = first_rct(1);
  const std::uint64_t own = td(selected[0]).m_global_output_index;
  // Running totals that rise evenly and reach exactly `at_fork` at the fork's position, with one
  // more entry after it. For 550000, v[648] is 275000, v[1296] is 550000 and v[1297] is 550424
  // after integer division.
  const auto ramp = [](std::uint64_t at_fork) {
    std::vector<std::uint64_t> v(fork + 2 - start);
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = at_fork * i / (fork - start);
    return v;
  };
  // The last row's 1296 entries end at position 1295, one short of the fork's entry. That is why
  // `list[fork - start]` is read further down only for rows that succeed.
  const struct
  {
    const char *name;
    std::uint64_t start_height;
    std::vector<std::uint64_t> list;
    std::string outcome;
  } rows[] = {
      // No output before the fork: the pre-fork draws never find one, and
      // the draw budget ends them.
      {"L = 0", start, ramp(0), own == 0 ? "not enough outs: 0=1" : "not enough outs: 0=2"},
      {"L = 550000", start, ramp(550000), ""},
      {"start above the fork", fork + 1, ramp(300000), "Distribution start_height too high"},
      {"too short", start, std::vector<std::uint64_t>(1296, 0), "Distribution size too small"},
  };
  for (const auto &r : rows)
  {
    const std::string reply = distribution_reply({{0, r.list}}, r.start_height);
    // Only the JSON-RPC distribution is replaced; the gamma picker still gets the binary one over
    // all 600000 blocks. `reply` is captured by reference and has to live until `outcome` returns.
    serve_decoys(node, view, decoy_lies{nullptr, nullptr, nullptr, [&](const std::string &route, std::string &body) {
                                          if (route == "json_rpc:get_output_distribution")
                                            body = reply;
                                          else if (route == "json_rpc:get_info")
                                          {
                                            // Overwrites the height in the node's own answer, from
                                            // the key up to the next comma or brace, leaving the
                                            // other fields intact. At 5000 the node is well past
                                            // the fork at 1400.
                                            const auto at = body.find("\"height\":");
                                            if (at != std::string::npos)
                                              body.replace(at, body.find_first_of(",}", at) - at,
                                                           "\"height\":5000");
                                          }
                                        }});
    // The wallet may still hold the height it learned during the first refresh; without this it
    // could go on using that instead of 5000.
    access::forget_node_info(w);
    const std::size_t asked = outs_requests().size();
    std::vector<ring> outs;
    EXPECT_EQ(outcome(outs, selected, 15), r.outcome) << r.name;
    if (r.outcome.empty())
    {
      check_ring(outs[0], 16, td(selected[0]));
      // A ring whose median index is too old fails the sanity check and is
      // drawn again (up to three times); the last request made the ring.
      const auto requests = outs_requests();
      ASSERT_GE(requests.size(), asked + 1);
      ASSERT_LE(requests.size(), asked + 3);
      const std::uint64_t L = r.list[fork - start];
      const auto below = std::count_if(requests.back().begin(), requests.back().end(),
                                       [&](const auto &o) { return o.index < L && o.index != own; });
      // Both kinds must show up among the 75 candidates: at least 12 below L, and at most 63,
      // which leaves 12 or more that are at or above L or are the own output. The own output is
      // not counted as a draw.
      EXPECT_GE(below, 12) << r.name;
      EXPECT_LE(below, 75 - 12) << r.name;
    }
  }
}
} // namespace

namespace
{
// One owned output taken as pre-RingCT, of its own amount at index `own`
// among `count` outputs, `recent` of them recent.
struct clear_case
{
  std::uint64_t count, recent, own;
};

TEST_F(DecoyNode, PreRingCTPlanning)
{
  const std::size_t idx = first_rct(1)[0];
  // A reference into the wallet's own list, so the changes to `m_rct` and to the index in each row
  // are what the selection sees.
  auto &t = access::transfers(w)[idx];
  t.m_rct = false;
  const std::uint64_t amount = t.amount();
  // Without the 50 extra candidates of RingCT inputs, ring size 16 asks for floor(16 x 1.5 + 1) =
  // 25. Recent outputs are those with the highest indices: with 1000 outputs and 3 recent, 997 to
  // 999, so 998 is recent and 5 is not. Owning a recent one lowers the recent share from 3 to 2
  // and raises the full-chain share from 22 to 23.
  const struct
  {
    const char *name;
    clear_case c;
    std::string makeup;  // the Info line
    std::string outcome;
  } rows[] = {
      // 25 requested: 12 recent, capped to 3, one less when the own output is recent.
      {"recent, own old", {1000, 3, 5}, "Fake output makeup: 25 requested: 3 recent, 0 pre-fork, 0 post-fork, 22 full-chain", ""},
      {"recent, own recent", {1000, 3, 998}, "Fake output makeup: 25 requested: 2 recent, 0 pre-fork, 0 post-fork, 23 full-chain", ""},
      {"no recent", {1000, 0, 5}, "Fake output makeup: 25 requested: 0 recent, 0 pre-fork, 0 post-fork, 25 full-chain", ""},
      {"few outputs", {20, 0, 7}, "Fake output makeup: 25 requested: 0 recent, 0 pre-fork, 0 post-fork, 25 full-chain", ""},
      {"too few outputs", {10, 0, 7}, "Fake output makeup: 25 requested: 0 recent, 0 pre-fork, 0 post-fork, 25 full-chain",
       "not enough outs: " + std::to_string(amount) + "=10"},
  };
  for (const auto &r : rows)
  {
    t.m_global_output_index = r.c.own;
    view.set_clear_outputs(amount, r.c.count);
    // The node must return the wallet's key at the pretended index, or the real output would not
    // be recognised. A pre-RingCT output has no hidden mask, so its commitment is `zeroCommit` of
    // the amount.
    view.plant(amount, r.c.own, t.get_public_key(), rct::zeroCommit(amount));
    serve_decoys(node, view, decoy_lies{nullptr, nullptr, [&](std::string &body) {
                                          body = R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","untrusted":false,)"
                                                 R"("credits":0,"top_hash":"","histogram":[{"amount":)" +
                                                 std::to_string(amount) + R"(,"total_instances":)" +
                                                 std::to_string(r.c.count) + R"(,"unlocked_instances":)" +
                                                 std::to_string(r.c.count) + R"(,"recent_instances":)" +
                                                 std::to_string(r.c.recent) + "}]}}";
                                        }});
    test::log_capture log("wallet.wallet2:INFO");
    const std::size_t asked = outs_requests().size();
    std::vector<ring> outs;
    EXPECT_EQ(outcome(outs, {idx}, 15), r.outcome) << r.name;
    EXPECT_EQ(log.count(el::Level::Info, "wallet.wallet2", r.makeup), 1u) << r.name;
    const auto requests = outs_requests();
    ASSERT_EQ(requests.size(), asked + 1) << r.name;
    const auto &section = requests.back();
    ASSERT_EQ(section.size(), 25u);
    EXPECT_TRUE(std::all_of(section.begin(), section.end(), [&](const auto &o) { return o.amount == amount; }));
    if (r.c.count <= 25)
    {
      // Every output once, then the last one repeated.
      for (std::uint64_t i = 0; i < 25; ++i)
        EXPECT_EQ(section[i].index, std::min(i, r.c.count - 1)) << r.name;
    }
    if (r.outcome.empty())
    {
      ASSERT_EQ(outs.size(), 1u);
      ASSERT_EQ(outs[0].size(), 16u);
      EXPECT_TRUE(std::any_of(outs[0].begin(), outs[0].end(), [&](const auto &m) {
        return std::get<0>(m) == r.c.own && std::get<2>(m) == rct::zeroCommit(amount);
      }));
    }
  }
  EXPECT_EQ(node.count("/get_output_distribution.bin"), 0u);
}
} // namespace

namespace
{
TEST_F(DecoyNode, RctDistributionReply)
{
  view.set_distribution({2, 2, 2});
  // Marker values that no honest reply here would give. Success must overwrite both; in the
  // failing rows they show that the caller's variables are left untouched.
  std::uint64_t start = 7;
  std::vector<std::uint64_t> dist{9};
  ASSERT_TRUE(w.get_rct_distribution(start, dist));
  EXPECT_EQ(start, 0u);
  // Block counts of 2, 2 and 2 come back as running totals.
  EXPECT_EQ(dist, (std::vector<std::uint64_t>{2, 4, 6}));

  const struct
  {
    const char *name;
    std::function<void(dist_cmd::response &)> lie;
    std::string warning;  // empty: none
  } rows[] = {
      {"two distributions", [](dist_cmd::response &r) { r.distributions.push_back(r.distributions[0]); },
       "Failed to request output distribution: not the expected single result"},
      {"amount 5", [](dist_cmd::response &r) { r.distributions[0].amount = 5; },
       "Failed to request output distribution: results are not for amount 0"},
      {"status", [](dist_cmd::response &r) { r.status = "Failed"; }, ""},
      {"bad compressed_data", [](dist_cmd::response &r) { r.distributions[0].compressed_data = std::string("\x80\x00", 2); }, ""},
  };
  for (const auto &r : rows)
  {
    serve_decoys(node, view, decoy_lies{r.lie, nullptr, nullptr, nullptr});
    test::log_capture log("wallet.wallet2:WARNING");
    // Set again because the successful call above has replaced the markers.
    start = 7;
    dist = {9};
    EXPECT_FALSE(w.get_rct_distribution(start, dist)) << r.name;
    EXPECT_EQ(start, 7u) << r.name;
    EXPECT_EQ(dist, std::vector<std::uint64_t>{9}) << r.name;
    if (!r.warning.empty())
    {
      EXPECT_EQ(log.count(el::Level::Warning, "wallet.wallet2", r.warning), 1u) << r.name;
    }
  }
}
// The node counts the synthetic outputs per height without making them, as
// reading each one would: the real outputs, the synthetic ones beyond them,
// planted ones among and just past both, and a clear amount.
TEST_F(DecoyNode, OutputsPerHeightAsReadOneByOne)
{
  const chain_view &plain_view = view;
  // The qualified name bypasses virtual dispatch and runs the base class version, which serves as
  // the reference for the faster count in `decoy_chain`.
  const auto read_one_by_one = [&](std::uint64_t amount, std::uint64_t last) {
    return plain_view.chain_view::outputs_per_height(amount, last);
  };
  const std::uint64_t top = view.height() - 1;
  // Probes upward from index 0 until an output is missing, so `real` is both the number of real
  // outputs and the first free index.
  std::uint64_t real = 0;
  while (world().chain.output(0, real))
    ++real;
  const auto key = decoy_chain::synthetic_key(1);
  const auto mask = decoy_chain::synthetic_commitment(1);
  // A single block carries the whole total, chosen to be nothing, fewer than the real outputs, and
  // 1000 more than them. With 40 real outputs that would be 0, 20 and 1040.
  for (const std::uint64_t synthetic : {std::uint64_t(0), real / 2, real + 1000})
  {
    view.set_distribution({synthetic});
    for (const std::uint64_t last : {std::uint64_t(0), top / 2, top})
      EXPECT_EQ(view.outputs_per_height(0, last), read_one_by_one(0, last)) << synthetic << " " << last;
  }
  // The loop leaves a total of real + 1000, so the last existing index is real + 999. The plants
  // cover an index among the real outputs, two directly after the end, and one beyond a gap of
  // three.
  view.plant(0, 1, key, mask);
  view.plant(0, real + 1000, key, mask);
  view.plant(0, real + 1001, key, mask);
  view.plant(0, real + 1005, key, mask);
  EXPECT_EQ(view.outputs_per_height(0, top), read_one_by_one(0, top));
  view.set_clear_outputs(200000000, 50);
  // Fifty clear outputs occupy indices 0 to 49, so index 50 is the first one past them.
  view.plant(200000000, 50, key, mask);
  EXPECT_EQ(view.outputs_per_height(200000000, top), read_one_by_one(200000000, top));
}
} // namespace
