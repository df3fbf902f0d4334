#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "blockchain_accept/accept_fixture.h"
#include "blockchain_batches/batches_fixture.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using batchtest::batch_env;
using batchtest::node;

std::uint64_t entry_bytes(std::uint64_t height)
{
  const block_complete_entry e = batchtest::entry_of(batch_env::get().builder.block_at(height));
  std::uint64_t bytes = e.block.size();
  for (const tx_blob_entry &tx : e.txs)
    bytes += tx.blob.size();
  return bytes;
}

// The store's syncs reach the expected count; a count that must stay is
// checked after a pause long enough for a posted store to have run.
::testing::AssertionResult syncs_reach(const node &n, int expected)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int seen = n.store->syncs.load();
  while (seen < expected && std::chrono::steady_clock::now() < until)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = n.store->syncs.load();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  seen = n.store->syncs.load();
  if (seen == expected)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << seen << " syncs, expected " << expected;
}

// The sync rule per mode, counted in blocks or bytes, forced or by the
// threshold. Every store starts both counters again.
TEST(sync_rule, per_mode)
{
  const std::uint64_t h = batch_env::base;
  struct frame
  {
    std::uint64_t blocks;
    bool force;
    int syncs;  // after the frame, counted from the start
  };
  struct row
  {
    const char *what;
    blockchain_db_sync_mode mode;
    bool on_blocks;
    std::uint64_t threshold;
    std::vector<frame> frames;
  };
  const std::uint64_t two_entries = entry_bytes(h) + entry_bytes(h + 1);
  const row rows[] = {
      {"synchronous, every two blocks", db_sync, true, 2, {{1, false, 0}, {1, false, 1}, {1, false, 1}, {1, false, 2}}},
      {"asynchronous, every two blocks", db_async, true, 2, {{1, false, 0}, {1, false, 1}, {1, false, 1}, {1, false, 2}}},
      {"synchronous, three blocks over a threshold of two", db_sync, true, 2, {{3, false, 1}, {1, false, 1}}},
      {"no store by the chain", db_nosync, true, 1, {{1, false, 0}, {2, false, 0}}},
      {"threshold 0", db_sync, true, 0, {{1, false, 0}, {1, false, 0}}},
      {"synchronous, by bytes", db_sync, false, two_entries, {{1, false, 0}, {1, false, 1}, {1, false, 1}}},
      {"asynchronous, by bytes", db_async, false, two_entries, {{1, false, 0}, {1, false, 1}, {1, false, 1}}},
      {"forced, synchronous", db_sync, true, 100, {{1, true, 1}, {1, false, 1}, {1, true, 2}}},
      {"forced, asynchronous", db_async, true, 100, {{1, true, 1}, {1, true, 2}}},
      {"forced, no store by the chain", db_nosync, true, 1, {{1, true, 0}, {1, false, 0}}},
      {"forced with nothing added", db_sync, true, 1, {{0, true, 0}, {1, false, 1}}},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    node n;
    n.chain.set_user_options(4, r.on_blocks, r.threshold, r.mode, false);
    std::uint64_t next = h;
    for (const frame &f : r.frames)
    {
      node::frame done;
      if (f.blocks == 0)
      {
        // A block the chain holds already: the frame adds nothing.
        done = n.run(h - 1, h, f.force);
      }
      else
      {
        done = n.run(next, next + f.blocks, f.force);
        next += f.blocks;
      }
      EXPECT_TRUE(done.cleaned);
      EXPECT_EQ(next, n.chain.get_current_blockchain_height());
      EXPECT_TRUE(syncs_reach(n, f.syncs)) << "after the block below " << next;
    }
  }
}

const std::vector<std::string> store_tables = {
    "blocks",      "block_info",  "block_heights",  "txs",        "txs_pruned",    "txs_prunable",
    "txs_prunable_hash", "txs_prunable_tip", "tx_indices", "tx_outputs", "output_txs", "output_amounts",
    "spent_keys",  "alt_blocks",  "txpool_meta",    "txpool_blob"};

// A block write fails in the middle of a batch after three blocks were
// reported added, one of them holding a pool transaction: the batch is
// discarded, and the store, the alternative blocks, the pool's indexes and
// the weight limit are as before it. The same batch then goes in whole.
TEST(aborted_batch, leaves_store_forks_and_pool_consistent)
{
  const batch_env &env = batch_env::get();
  const std::uint64_t h = batch_env::base;
  node n;
  n.put_in_pool(env.pooled);
  ASSERT_TRUE(n.in_pool(env.pooled));
  const std::uint64_t pool_weight = n.pool.get_txpool_weight();
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();
  const std::uint64_t median = n.chain.get_current_cumulative_block_weight_median();
  n.chain.store_blockchain();
  const std::string before = accepttest::dump_tables(n.dir.path(), store_tables);

  n.store->fail_add = 3;
  node::frame f;
  {
    dnstest::log_capture log;
    f = n.run(h, h + 5);
  }
  ASSERT_TRUE(f.prepared);
  ASSERT_EQ(5u, f.bvcs.size());
  EXPECT_TRUE(f.bvcs[2].m_added_to_main_chain);
  EXPECT_TRUE(f.bvcs[3].m_verification_failed);
  EXPECT_TRUE(f.bvcs[4].m_marked_as_orphaned);
  // The blocks reported added are gone: the cleanup says so.
  EXPECT_FALSE(f.cleaned);

  EXPECT_EQ(h, n.chain.get_current_blockchain_height());
  EXPECT_EQ(env.builder.block_at(h - 1).id, n.chain.get_tail_id());
  EXPECT_EQ(0u, n.chain.get_alternative_blocks_count());
  EXPECT_TRUE(n.in_pool(env.pooled));
  EXPECT_EQ(pool_weight, n.pool.get_txpool_weight());
  EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
  EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
  EXPECT_EQ(median, n.chain.get_current_cumulative_block_weight_median());
  n.chain.store_blockchain();
  EXPECT_TRUE(before == accepttest::dump_tables(n.dir.path(), store_tables));

  const node::frame again = n.run(h, h + 5);
  EXPECT_TRUE(again.cleaned);
  for (const block_verification_context &bvc : again.bvcs)
    EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_EQ(h + 5, n.chain.get_current_blockchain_height());
  EXPECT_FALSE(n.in_pool(env.pooled));
  EXPECT_EQ(0u, n.pool.get_txpool_weight());
}
} // namespace
