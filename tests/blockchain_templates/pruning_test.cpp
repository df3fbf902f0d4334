#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "blockchain/chain_env.h"
#include "common/pruning.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace
{
using namespace cryptonote;

using pruning = chaintest::testnet_suite;

// Whether another thread can take the pool lock within a second.
bool pool_lock_free(const tx_memory_pool &pool)
{
  auto taken = std::async(std::launch::async, [&pool] {
    pool.lock();
    pool.unlock();
  });
  return taken.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
}

TEST_F(pruning, forwards_to_the_store)
{
  Blockchain &chain = this->chain();
  EXPECT_TRUE(chain.check_blockchain_pruning());
  EXPECT_TRUE(chain.update_blockchain_pruning());
  EXPECT_EQ(0u, chain.get_db().get_blockchain_pruning_seed());
  // A chain of 70 blocks lies wholly within the tip's unpruned stretch.
  EXPECT_TRUE(chain.prune_blockchain(tools::make_pruning_seed(1, 3)));
  EXPECT_NE(0u, chain.get_db().get_blockchain_pruning_seed());
  EXPECT_TRUE(chain.check_blockchain_pruning());
  EXPECT_TRUE(pool_lock_free(node->pool));
}

TEST_F(pruning, a_store_error_releases_both_locks)
{
  Blockchain &chain = this->chain();
  EXPECT_THROW(chain.prune_blockchain(0x100), std::exception);
  EXPECT_TRUE(pool_lock_free(node->pool));
  auto chain_taken = std::async(std::launch::async, [&chain] {
    chain.lock();
    chain.unlock();
  });
  EXPECT_EQ(std::future_status::ready, chain_taken.wait_for(std::chrono::seconds(1)));
}
} // namespace
