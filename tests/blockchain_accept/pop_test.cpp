#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain_accept/accept_fixture.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using accepttest::accept_env;

const std::vector<std::string> chain_tables = {
    "blocks",     "block_info", "block_heights", "txs",        "txs_pruned",     "txs_prunable", "txs_prunable_hash",
    "txs_prunable_tip", "tx_indices", "tx_outputs", "output_txs", "output_amounts", "spent_keys"};

// Blocks added and popped again leave the block, transaction, output and
// key-image tables byte for byte as they were; the spend the popped blocks
// held is back in the pool.
TEST(pop, popping_what_was_added_restores_the_tables)
{
  const accept_env &env = accept_env::get();
  accepttest::node n;
  ASSERT_TRUE(n.start());
  n.grow(env.builder, accept_env::spend_height);
  n.chain.store_blockchain();
  const std::string before = accepttest::dump_tables(n.dir.path(), chain_tables);
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();

  n.grow(env.builder, accept_env::top);
  const std::uint64_t k = accept_env::top - accept_env::spend_height;
  ASSERT_TRUE(n.chain.pop_blocks(k));
  n.chain.store_blockchain();
  EXPECT_EQ(accept_env::spend_height, n.chain.get_current_blockchain_height());
  EXPECT_TRUE(before == accepttest::dump_tables(n.dir.path(), chain_tables));
  EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
  EXPECT_TRUE(n.in_pool(env.spend));
  EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());

  // The spend goes in again, from the pool this time.
  n.grow(env.builder, accept_env::top);
  EXPECT_FALSE(n.in_pool(env.spend));
}

TEST(pop, the_genesis_block_stays)
{
  accepttest::node n;
  ASSERT_TRUE(n.start());
  n.grow(accept_env::get().builder, 3);
  ASSERT_TRUE(n.chain.pop_blocks(5));
  EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
  EXPECT_TRUE(n.chain.pop_blocks(0));
  dnstest::log_capture log;
  EXPECT_THROW(n.chain.pop_block_from_blockchain(), std::runtime_error);
  EXPECT_NE(std::string::npos, log.text().find("Cannot pop the genesis block"));
  EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
}

// A store failure partway through pop_blocks, after a popped block gave its
// spend back to the pool: the batch is gone whatever was thrown, the store
// keeps every block, and the fork state, weight limit and pool follow the
// store again.
TEST(pop, store_failure_midway_leaves_everything_consistent)
{
  const accept_env &env = accept_env::get();
  for (const bool foreign : {false, true})
  {
    SCOPED_TRACE(foreign ? "an exception of no standard type" : "a store error");
    accepttest::node n;
    accepttest::copy_grown(n.dir.path());
    ASSERT_TRUE(n.start());
    const crypto::hash tail = n.chain.get_tail_id();
    const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();
    const std::uint8_t version = n.chain.get_hard_fork()->get_current_version();

    // Blocks 135 down to 130 pop; block 129 fails.
    n.store->fail_pop = static_cast<int>(accept_env::top - accept_env::spend_height);
    n.store->foreign_exception = foreign;
    {
      dnstest::log_capture log;
      if (foreign)
      {
        EXPECT_ANY_THROW(n.chain.pop_blocks(accept_env::top - accept_env::spend_height + 2));
      }
      else
      {
        EXPECT_FALSE(n.chain.pop_blocks(accept_env::top - accept_env::spend_height + 2));
        EXPECT_NE(std::string::npos, log.text().find("Error when popping blocks after processing 6 blocks: "));
      }
    }
    n.store->fail_pop = -1;

    EXPECT_EQ(accept_env::top, n.chain.get_current_blockchain_height());
    EXPECT_EQ(tail, n.chain.get_tail_id());
    EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env.spend)));
    EXPECT_EQ(version, n.chain.get_hard_fork()->get_current_version());
    EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
    EXPECT_FALSE(n.in_pool(env.spend));
    EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
    EXPECT_FALSE(n.pool.have_tx_keyimges_as_spent(env.spend, get_transaction_hash(env.spend)));

    // A later batch starts: none was left open.
    ASSERT_TRUE(n.chain.pop_blocks(1));
    EXPECT_EQ(accept_env::top - 1, n.chain.get_current_blockchain_height());
  }
}

TEST(invalid_blocks, registered_once_found_until_flushed)
{
  accepttest::node n;
  ASSERT_TRUE(n.start());
  n.grow(accept_env::get().builder, 2);
  const block stored = accept_env::get().builder.block_at(1).blk;
  const block other = accept_env::get().builder.block_at(5).blk;
  const crypto::hash id = get_block_hash(other);

  EXPECT_FALSE(n.chain.have_block(id));
  EXPECT_TRUE(n.chain.add_block_as_invalid(other, id));
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.add_block_as_invalid(stored, id));
    EXPECT_NE(std::string::npos, log.text().find("at insertion invalid by tx returned status existed"));
  }
  int where = -1;
  EXPECT_TRUE(n.chain.have_block(id, &where));
  EXPECT_EQ(2, where);
  EXPECT_TRUE(n.chain.have_block(get_block_hash(stored), &where));
  EXPECT_EQ(0, where);

  n.chain.flush_invalid_blocks();
  where = -1;
  EXPECT_FALSE(n.chain.have_block(id, &where));
  EXPECT_EQ(-1, where);

  // A block once refused is recognised at the door.
  EXPECT_TRUE(n.chain.add_block_as_invalid(other, id));
  block_verification_context bvc{};
  EXPECT_FALSE(n.add_block(other, bvc));
  EXPECT_TRUE(bvc.m_already_exists);
}
} // namespace
