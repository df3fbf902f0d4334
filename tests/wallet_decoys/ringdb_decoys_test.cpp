// Decoy selection with a ring database: stored rings reused and mended,
// blackballed outputs avoided while others remain.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "decoy_node_fixture.h"
#include "device/test_device.h"
#include "log_capture.h"
#include "scratch_dir.h"

namespace
{
using namespace testnode;
using namespace decoytest;
using tools::wallet2;

struct DecoyRingdb : DecoyNode
{
  test::scratch_dir dir;
  void SetUp() override
  {
    DecoyNode::SetUp();
    ASSERT_TRUE(w.set_ring_database(dir.path()));
  }
  std::vector<std::uint64_t> indices(const ring &r)
  {
    std::vector<std::uint64_t> v;
    for (const auto &m : r)
      v.push_back(std::get<0>(m));
    return v;
  }
};

TEST_F(DecoyRingdb, StoredRingsAreReused)
{
  const auto selected = first_rct(2);
  std::vector<ring> first, second;
  ASSERT_EQ(outcome(first, selected, 15), "");
  std::vector<std::uint64_t> stored;
  ASSERT_TRUE(w.get_ring(td(selected[0]).m_key_image, stored));
  EXPECT_EQ(stored, indices(first[0]));
  ASSERT_EQ(outcome(second, selected, 15), "");
  EXPECT_EQ(indices(second[0]), indices(first[0]));
  EXPECT_EQ(indices(second[1]), indices(first[1]));
}

// A stored ring that lost the own output (a reorganisation moved it) gets
// it back, and the spend goes through with a full ring.
TEST_F(DecoyRingdb, StoredRingWithoutTheOwnOutputSpends)
{
  const auto selected = first_rct(1);
  const auto &own = td(selected[0]);
  std::vector<std::uint64_t> stale;
  // Recent members, so the ring passes the sanity check and is kept.
  for (std::uint64_t i = 1; stale.size() < 15; ++i)
    if (scenario_blocks - 1000 * i != own.m_global_output_index)
      stale.push_back(scenario_blocks - 1000 * i);
  ASSERT_TRUE(w.set_ring(own.m_key_image, stale, false));
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 15), "");
  check_ring(outs[0], 16, own);
  const std::vector<std::uint64_t> members = indices(outs[0]);
  for (const auto i : stale)
    EXPECT_NE(std::find(members.begin(), members.end(), i), members.end());
}

// With a small chain nearly all blackballed: the draws avoid them until the
// usable count is reached, then take them.
TEST_F(DecoyRingdb, BlackballsUntilUsableOutsRunOut)
{
  view.set_distribution(std::vector<std::uint64_t>(120, 1));
  const auto selected = first_rct(1);
  const std::uint64_t own = td(selected[0]).m_global_output_index;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> balls;
  for (std::uint64_t i = 0; i < 111; ++i)
    if (i != own && i % 10 != 3)
      balls.emplace_back(0, i);
  ASSERT_TRUE(w.set_blackballed_outputs(balls));
  test::log_capture log("wallet.wallet2:INFO");
  std::vector<ring> outs;
  ASSERT_EQ(outcome(outs, selected, 15), "");
  check_ring(outs[0], 16, td(selected[0]));
  EXPECT_EQ(log.count(el::Level::Info, "wallet.wallet2",
                      "Not enough output not marked as spent, we'll allow outputs marked as spent"),
            1u);

  // Plenty of outputs: no blackballed one enters a ring.
  view.set_distribution(std::vector<std::uint64_t>(scenario_blocks, 1));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> recent;
  for (std::uint64_t i = scenario_blocks - 3000; i < scenario_blocks; ++i)
    recent.emplace_back(0, i);
  ASSERT_TRUE(w.set_blackballed_outputs(recent));
  ASSERT_EQ(outcome(outs, selected, 15), "");
  for (const auto i : indices(outs[0]))
    EXPECT_LT(i, scenario_blocks - 3000);
}

// A key device that cannot give the ring database's key: the spend plans
// without stored rings, with no database open and with one.
TEST_F(DecoyNode, RefusedRingKeyLeavesThePlanWithoutStoredRings)
{
  test::scratch_dir dir;
  hwtest::test_device device;
  access::account(w).get_keys_mutable().set_device(device);
  device.script("generate_chacha_key", hwtest::test_device::action::refuse);
  const auto selected = first_rct(1);
  for (const bool open : {false, true})
  {
    SCOPED_TRACE(open);
    if (open)
    {
      ASSERT_TRUE(w.set_ring_database(dir.path()));
    }
    device.reset_counts();
    std::vector<ring> outs;
    EXPECT_EQ(outcome(outs, selected, 15), "");
    ASSERT_EQ(outs.size(), 1u);
    check_ring(outs[0], 16, td(selected[0]));
    EXPECT_GE(device.calls("generate_chacha_key"), 1u);
  }
  access::account(w).get_keys_mutable().set_device(hw::get_device("default"));
}
} // namespace
