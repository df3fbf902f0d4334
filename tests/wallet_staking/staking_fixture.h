// The staking wallet tests' fixture and the transfer creation stand-in.
#pragma once

#include <gtest/gtest.h>

#include "staking_chain.h"

// The transfer creation stand-in of this program (create_seam.cpp).
namespace deposit_seam
{
enum class mode
{
  build,    // one candidate, as transfer creation makes it
  split,    // the same candidate twice
  sources,  // one candidate holding `fake_sources` empty inputs
  real,     // the wallet's own transfer creation
};
struct call
{
  std::size_t destinations = 0;
  std::size_t fake_outputs = 0;
  std::vector<std::uint8_t> extra;
  std::uint32_t account = 0;
  std::uint64_t amount = 0;
};
extern mode current;
extern std::size_t fake_sources;
extern std::vector<call> calls;
// The transaction key of the last candidate built.
extern crypto::secret_key candidate_key;
// Fewest inputs to take, whatever the amount needs.
extern std::size_t min_inputs;
// Ring of 16 around a global amount-0 output index.
extern std::function<std::vector<tools::wallet2::ring_member_entry>(std::uint64_t)> ring_for;
void reset();
} // namespace deposit_seam

namespace stakingtest
{
// Alice's wallet refreshed from a node serving the shared chain.
class staking_wallet : public ::testing::Test
{
protected:
  void SetUp() override
  {
    deposit_seam::reset();
    deposit_seam::ring_for = [this](std::uint64_t own) { return c.ring_for(own); };
    node.set_fee(1);
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
  }
  void TearDown() override { deposit_seam::reset(); }

  wallet2 &w() { return a->wallet; }

  staking_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
};

// Alice's wallet refreshed from a node over a copy of the regtest core
// chain: what a test sends or mines stays in its own copy.
class core_staking_wallet : public ::testing::Test
{
protected:
  void SetUp() override
  {
    deposit_seam::reset();
    deposit_seam::ring_for = [this](std::uint64_t own) { return c.ring_for(own); };
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port(), cryptonote::FAKECHAIN);
    a->refresh();
  }
  void TearDown() override { deposit_seam::reset(); }

  wallet2 &w() { return a->wallet; }

  const core_staking_chain &c = shared_core_chain();
  testnode::core_chain chain{testnode::copy_of(built_core_store())};
  testnode::test_node node{chain};
  std::unique_ptr<node_wallet> a;
};
} // namespace stakingtest
