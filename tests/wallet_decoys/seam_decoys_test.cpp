// Decoy selection over the in-memory ring database of this program: stored
// rings reused and mended, blackballs, failed sanity checks.
#include "decoy_node_fixture.h"
#include "log_capture.h"
#include "ringdb_seam.h"

namespace
{
using namespace testnode;
using namespace decoytest;
using tools::wallet2;

struct DecoySeam : DecoyNode
{
  void SetUp() override
  {
    ringdb_seam::fake() = {};
    ringdb_seam::fake().active = true;
    DecoyNode::SetUp();
  }
  void TearDown() override { ringdb_seam::fake() = {}; }
  static std::vector<std::uint64_t> indices(const ring &r)
  {
    std::vector<std::uint64_t> v;
    for (const auto &m : r)
      v.push_back(std::get<0>(m));
    return v;
  }
};

TEST_F(DecoySeam, RingsAreStoredAndReused)
{
  const auto selected = first_rct(2);
  const std::string own0 = std::to_string(td(selected[0]).m_global_output_index);
  std::vector<ring> first, second;
  {
    // The real spend's index is written at Debug only.
    test::log_capture log("wallet.wallet2:DEBUG");
    ASSERT_EQ(outcome(first, selected, 15), "");
    EXPECT_EQ(log.count(el::Level::Debug, "wallet.wallet2", "Selecting real output: " + own0 + " for 0.00000000"),
              1u);
  }
  auto &rings = ringdb_seam::fake().rings;
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[td(selected[0]).m_key_image], indices(first[0]));
  EXPECT_EQ(rings[td(selected[1]).m_key_image], indices(first[1]));
  {
    test::log_capture log("wallet.wallet2:DEBUG");
    ASSERT_EQ(outcome(second, selected, 15), "");
    EXPECT_EQ(log.count(el::Level::Debug, "wallet.wallet2", "This is the real output"), 2u);
  }
  EXPECT_EQ(indices(second[0]), indices(first[0]));
  EXPECT_EQ(indices(second[1]), indices(first[1]));

  // Ring size 1 stores the own index alone.
  ringdb_seam::fake().rings.clear();
  ASSERT_EQ(outcome(first, selected, 0), "");
  EXPECT_EQ(rings[td(selected[0]).m_key_image], std::vector<std::uint64_t>{td(selected[0]).m_global_output_index});

  // A stored ring longer than the ring asked for.
  ASSERT_EQ(outcome(second, selected, 15), "");
  EXPECT_EQ(outcome(second, selected, 10),
            "An output in this transaction was previously spent on another chain with ring size 16, it cannot be "
            "spent now with ring size 11 as it is smaller: use a higher ring size");
}

// A stored ring that lost the own output (a reorganisation moved it) gets
// it back, so the output can still be spent, with the stored members kept.
TEST_F(DecoySeam, StoredRingWithoutTheOwnOutputSpends)
{
  const auto selected = first_rct(1);
  const auto &own = td(selected[0]);
  std::vector<std::uint64_t> stale;
  // Recent members, so the ring passes the sanity check.
  for (std::uint64_t i = 1; stale.size() < 15; ++i)
    stale.push_back(scenario_blocks - 1000 * i);
  ringdb_seam::fake().rings[own.m_key_image] = stale;
  test::log_capture log("wallet.wallet2:DEBUG");
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 15), "");
  check_ring(outs[0], 16, own);
  auto expected = stale;
  expected.push_back(own.m_global_output_index);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(indices(outs[0]), expected);
  // The real spend's index stays out of the Info and Warning lines.
  const std::string idx = std::to_string(own.m_global_output_index);
  EXPECT_EQ(log.count(el::Level::Debug, "wallet.wallet2",
                      "Known ring does not include the spent output: " + idx +
                          ", there may have been a reorg that moved the spent output's position in the chain"),
            1u);
  for (const auto &r : log.records())
    if (r.level == el::Level::Info || r.level == el::Level::Warning)
    {
      EXPECT_EQ(r.text.find("Selecting real output"), std::string::npos);
      EXPECT_EQ(r.text.find("This is the real output"), std::string::npos);
      EXPECT_EQ(r.text.find("Known ring does not include"), std::string::npos);
    }
}

TEST_F(DecoySeam, BlackballsUntilUsableOutputsRunOut)
{
  view.set_distribution(std::vector<std::uint64_t>(1000, 1));
  const auto selected = first_rct(1);
  const std::uint64_t own = td(selected[0]).m_global_output_index;
  auto &balls = ringdb_seam::fake().blackballs;
  for (std::uint64_t i = 0; i < 1000; ++i)
    if (i != own && i % 20 != 3)
      balls.emplace(0, i);
  test::log_capture log("wallet.wallet2:INFO");
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 15), "");
  check_ring(outs[0], 16, td(selected[0]));
  EXPECT_EQ(log.count(el::Level::Info, "wallet.wallet2",
                      "Not enough output not marked as spent, we'll allow outputs marked as spent"),
            1u);

  // Plenty of outputs: no blackballed one is asked for.
  view.set_distribution(std::vector<std::uint64_t>(scenario_blocks, 1));
  ringdb_seam::fake().rings.clear();
  balls.clear();
  for (std::uint64_t i = scenario_blocks - 20000; i < scenario_blocks; ++i)
    balls.emplace(0, i);
  const std::size_t before = node.requests().size();
  ASSERT_EQ(outcome(outs, selected, 15), "");
  const auto requests = outs_requests();
  ASSERT_FALSE(requests.empty());
  for (const auto &o : requests.back())
    EXPECT_EQ(balls.count({0, o.index}), 0u) << o.index;
  EXPECT_GT(node.requests().size(), before);
}

// Outputs crowded into the newest blocks, beyond the picker's range: every
// ring looks too old, the stored rings are removed and the draw repeated.
TEST_F(DecoySeam, ThreeFailedSanityChecks)
{
  auto crowded = std::vector<std::uint64_t>(scenario_blocks, 1);
  for (std::size_t i = scenario_blocks - 9; i < scenario_blocks; ++i)
    crowded[i] = 300000;
  view.set_distribution(crowded);
  std::vector<ring> outs;
  EXPECT_EQ(outcome(outs, first_rct(2), 15), "Transaction sanity check failed");
  EXPECT_EQ(ringdb_seam::fake().unset_calls, 3u);
  EXPECT_EQ(node.count("/get_output_distribution.bin"), 1u);
  EXPECT_EQ(node.count("/get_outs.bin"), 3u);
}
} // namespace
