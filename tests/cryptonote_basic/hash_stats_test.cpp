/*
 * Computes the same transaction id and block id twice in a row and checks that the first call
 * counts as calculated and the second as cached. Expectations are differences between snapshots,
 * so counts left by earlier tests in the process do no harm.
 */
#include <gtest/gtest.h>

#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace
{
struct stats
{
  std::uint64_t tx_calculated, tx_cached, block_calculated, block_cached;
};

stats read_stats()
{
  stats s{};
  cryptonote::get_hash_stats(s.tx_calculated, s.tx_cached, s.block_calculated, s.block_cached);
  return s;
}
}  // namespace

TEST(hash_stats, count_computed_and_cached_hashes_in_their_order)
{
  cryptonote::transaction tx;
  tx.vout.push_back(cryptonote::tx_out{5, cryptonote::txout_to_key{}});
  cryptonote::block b;

  const stats before = read_stats();
  crypto::hash h;
  ASSERT_TRUE(cryptonote::get_transaction_hash(tx, h));
  ASSERT_TRUE(cryptonote::get_transaction_hash(tx, h));
  const stats after_tx = read_stats();
  EXPECT_EQ(after_tx.tx_calculated - before.tx_calculated, 1u);
  EXPECT_EQ(after_tx.tx_cached - before.tx_cached, 1u);
  EXPECT_EQ(after_tx.block_calculated, before.block_calculated);
  EXPECT_EQ(after_tx.block_cached, before.block_cached);

  // A block id hashes the miner transaction on the way.
  ASSERT_TRUE(cryptonote::get_block_hash(b, h));
  ASSERT_TRUE(cryptonote::get_block_hash(b, h));
  const stats after_block = read_stats();
  // The transaction counters are left out here, since hashing the block may move them through its
  // miner transaction.
  EXPECT_EQ(after_block.block_calculated - after_tx.block_calculated, 1u);
  EXPECT_EQ(after_block.block_cached - after_tx.block_cached, 1u);
}
