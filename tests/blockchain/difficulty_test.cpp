/*
 * Checks the chain's difficulty for the next block, the repair of stored cumulative difficulties
 * and the difficulty checkpoints. Each test starts a node over a directory of its own, holding
 * either a copy of the shared chain or blocks written with chosen difficulties, because several of
 * them alter the store. Expected values come from next_difficulty, called directly on the
 * builder's timestamps, or from the unit difficulties, where height h holds h + 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/difficulty.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

TEST(difficulty, fixed_difficulty)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET, nullptr, 100));
  EXPECT_EQ(difficulty_type(100), node.chain.get_difficulty_for_next_block());
  // With a fixed difficulty the repair is expected to report no corrections, although the copied
  // blocks were stored at one each and not at 100.
  EXPECT_EQ(0u, node.chain.recalculate_difficulties());
}

// The window leaves the genesis block out: over a genesis and one block it
// is that block alone.
TEST(difficulty, window_without_the_genesis)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  chaintest::temp_dir dir;
  {
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, b, 0, 2, chaintest::unit_difficulties(2));
  }
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  // Unit difficulties give block 1 a cumulative value of 2, so the expected window holds one
  // timestamp and the single value 2.
  EXPECT_EQ(next_difficulty({b.block_at(1).blk.timestamp}, {2}, 60), node.chain.get_difficulty_for_next_block());
}

TEST(difficulty, cached_incremental_and_rebuilt_agree)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> cumulative;
  // Starts at 1 to leave out the genesis; h + 1 is the value the shared store holds for that
  // height.
  for (std::uint64_t h = 1; h < b.height(); ++h)
  {
    timestamps.push_back(b.block_at(h).blk.timestamp);
    cumulative.push_back(h + 1);
  }
  const difficulty_type expected = next_difficulty(timestamps, cumulative, 60);
  EXPECT_EQ(expected, node.chain.get_difficulty_for_next_block());
  // Asked again with no block added in between: the repeated answer must not differ from the
  // first.
  EXPECT_EQ(expected, node.chain.get_difficulty_for_next_block());
}

// Blocks stored at difficulty 1000 each, two minutes apart, drift from what
// the algorithm gives; a repair rewrites from the first drift on, and a
// second pass finds nothing. A value altered later is found and rewritten
// with all after it.
TEST(difficulty, recalculation_repairs_from_the_first_drift)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  chaintest::temp_dir dir;
  {
    std::vector<difficulty_type> thousands;
    // Cumulative values run 1000, 2000 and so on, up to 70000 for the 70 blocks.
    for (std::uint64_t h = 0; h < b.height(); ++h)
      thousands.push_back(difficulty_type(1000) * (h + 1));
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, b, 0, b.height(), thousands);
  }
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  const std::uint64_t height = node.chain.get_current_blockchain_height();
  const std::uint64_t corrected = node.chain.recalculate_difficulties();
  ASSERT_GT(corrected, 0u);
  std::vector<difficulty_type> repaired;
  for (std::uint64_t h = 0; h < height; ++h)
    repaired.push_back(node.chain.get_db().get_block_cumulative_difficulty(h));
  EXPECT_NE(difficulty_type(1000) * height, repaired.back());
  EXPECT_EQ(0u, node.chain.recalculate_difficulties());

  // Index 0 of this slice is height 40. Only that value is raised by one; the later ones are
  // written back as they were repaired.
  std::vector<difficulty_type> altered(repaired.begin() + 40, repaired.end());
  altered.front() += 1;
  node.chain.get_db().correct_block_cumulative_difficulties(40, altered);
  // The scan starts at 30, but heights 30 to 39 still agree and aren't counted. With 70 blocks the
  // result is 30, for heights 40 to 69.
  EXPECT_EQ(height - 40, node.chain.recalculate_difficulties(30));
  for (std::uint64_t h = 0; h < height; ++h)
    EXPECT_EQ(repaired[h], node.chain.get_db().get_block_cumulative_difficulty(h)) << h;
}

// A repair asked for while an incoming batch holds the store waits for the
// batch's frame to end, as the other writers do, and then writes; beside the
// open batch its write would be refused.
TEST(difficulty, recalculation_waits_for_an_incoming_batch)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  BlockchainDB &db = node.chain.get_db();
  // The copied unit difficulties may themselves be corrected here, so this count is ignored. The
  // zero from the next call proves a settled baseline.
  node.chain.recalculate_difficulties();
  ASSERT_EQ(0u, node.chain.recalculate_difficulties());
  const std::uint64_t top = node.chain.get_current_blockchain_height() - 1;
  const difficulty_type stored = db.get_block_cumulative_difficulty(top);
  // Only the top block is now off by one, which is why the repair below must report exactly 1.
  db.correct_block_cumulative_difficulties(top, {stored + 1});

  node.chain.prepare_handle_incoming_block_no_preprocess(0);
  auto repaired = std::async(std::launch::async, [&] { return node.chain.recalculate_difficulties(top); });
  // Still not ready after 300 ms: the other thread must be held up until this one ends the batch.
  EXPECT_NE(std::future_status::ready, repaired.wait_for(std::chrono::milliseconds(300)));
  EXPECT_TRUE(node.chain.cleanup_handle_incoming_blocks());
  ASSERT_EQ(std::future_status::ready, repaired.wait_for(std::chrono::seconds(30)));
  EXPECT_EQ(1u, repaired.get());
  EXPECT_EQ(stored, db.get_block_cumulative_difficulty(top));
}

TEST(difficulty, checkpoints_below_the_chain)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  const testnode::chain_builder &b = chain_env::get().builder;
  checkpoints &points = node.chain.get_checkpoints();
  // The streamed hash has one character in front of its digits; substr skips it and keeps the 64
  // hexadecimal digits.
  const auto hex_id = [&](std::uint64_t h) {
    std::ostringstream out;
    out << b.block_at(h).id;
    std::string s = out.str();
    return s.substr(1, 64);
  };
  ASSERT_TRUE(points.add_checkpoint(10, hex_id(10), "11"));
  // Height 100 lies above the 70-block chain, so its unrelated id and difficulty must not affect
  // the result. The checkpoint at 10 matches, since 10 + 1 = 11.
  ASSERT_TRUE(points.add_checkpoint(100, hex_id(20), "5"));
  EXPECT_EQ(std::make_pair(true, std::uint64_t(10)), node.chain.check_difficulty_checkpoints());
  ASSERT_TRUE(points.add_checkpoint(20, hex_id(20), "7"));
  // Height 20 holds 21, not 7, so the check fails, and the height it returns stays at 10, the last
  // checkpoint that agreed.
  EXPECT_EQ(std::make_pair(false, std::uint64_t(10)), node.chain.check_difficulty_checkpoints());
}
} // namespace
