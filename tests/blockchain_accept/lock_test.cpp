#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "blockchain_accept/accept_fixture.h"
#include "hoxa/debug.h"

namespace
{
using namespace cryptonote;
using accepttest::accept_env;

// The genesis reset adds a block, which takes the pool lock: it must take it
// before the chain lock, as add_new_block does, or the two wait for each
// other. The test lock delay widens the window between the two locks.
TEST(lock_order, genesis_reset_beside_add_new_block_both_end)
{
  accepttest::node n;
  ASSERT_TRUE(n.start());
  const block genesis = accept_env::get().builder.block_at(0).blk;
  const block first = accept_env::get().builder.block_at(1).blk;
  hoxa::debug::set_test_dbg_lock_sleep(2);

  auto resets = std::async(std::launch::async, [&] {
    for (int i = 0; i < 20; ++i)
      n.chain.reset_and_set_genesis_block(genesis);
  });
  auto adds = std::async(std::launch::async, [&] {
    for (int i = 0; i < 100; ++i)
    {
      block_verification_context bvc{};
      n.chain.add_new_block(i % 2 ? genesis : first, bvc);
    }
  });
  const auto limit = std::chrono::seconds(120);
  if (resets.wait_for(limit) != std::future_status::ready || adds.wait_for(limit) != std::future_status::ready)
  {
    // Threads stuck on each other's lock cannot be joined.
    std::fprintf(stderr, "genesis reset and add_new_block deadlocked\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  hoxa::debug::set_test_dbg_lock_sleep(0);
  resets.get();
  adds.get();

  // The chain ends holding the genesis, maybe block 1 after it.
  EXPECT_EQ(genesis.prev_id, crypto::null_hash);
  EXPECT_EQ(accept_env::get().builder.block_at(0).id, n.chain.get_block_id_by_height(0));
  EXPECT_TRUE(n.chain.reset_and_set_genesis_block(genesis));
  EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
}
} // namespace
