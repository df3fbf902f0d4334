/*
 * Checks the chain object's read queries: outputs, global indexes, the RingCT output distribution,
 * blocks and transactions. The expected values come from the builder that made the stored chain,
 * so each answer is compared with a source outside the store. Result variables are often filled
 * with a wrong value first, to prove that the call wrote them. The main network case starts a node
 * of its own, because the distribution begins at another height there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

class queries : public chaintest::testnet_suite
{
protected:
  // Counts the outputs of a block that are kept under amount 0. A version 2 miner transaction adds
  // all its outputs although their amounts are readable, and a version 1 miner transaction adds
  // none. Other transactions add only their outputs of amount 0.
  static std::uint64_t rct_outputs_in(const testnode::chain_block &b)
  {
    std::uint64_t n = 0;
    if (b.blk.miner_tx.version == 2)
      n += b.blk.miner_tx.vout.size();
    for (const transaction &tx : b.txs)
      for (const tx_out &out : tx.vout)
        n += out.amount == 0;
    return n;
  }
  // The cumulative RingCT output count at the end of each block.
  static std::vector<std::uint64_t> cumulative_rct_outputs()
  {
    std::vector<std::uint64_t> out;
    std::uint64_t total = 0;
    const testnode::chain_builder &b = chain_env::get().builder;
    // Entry h includes block h itself: blocks with 0, 1 and 3 such outputs give 0, 1, 4.
    for (std::uint64_t h = 0; h < b.height(); ++h)
      out.push_back(total += rct_outputs_in(b.block_at(h)));
    return out;
  }

};

TEST_F(queries, get_outs_by_amount_and_index)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  COMMAND_RPC_GET_OUTPUTS_BIN::request req{};
  for (const std::uint64_t index : {0u, 5u, 30u})
    req.outputs.push_back({0, index});
  for (const bool with_txid : {false, true})
  {
    req.get_txid = with_txid;
    COMMAND_RPC_GET_OUTPUTS_BIN::response res{};
    ASSERT_TRUE(chain().get_outs(req, res));
    ASSERT_EQ(3u, res.outs.size());
    for (std::size_t i = 0; i < 3; ++i)
    {
      const testnode::chain_output *out = b.output(0, req.outputs[i].index);
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(out->key, res.outs[i].key);
      EXPECT_EQ(out->commitment, res.outs[i].mask);
      EXPECT_EQ(out->height, res.outs[i].height);
      // An id that was not asked for comes back as the null hash.
      EXPECT_EQ(with_txid ? out->txid : crypto::null_hash, res.outs[i].txid);
    }
  }
  // Index 1048576 lies far past the last output. One missing output fails the whole query, though
  // the three before it exist.
  req.outputs.push_back({0, 1u << 20});
  COMMAND_RPC_GET_OUTPUTS_BIN::response res{};
  EXPECT_FALSE(chain().get_outs(req, res));
}

// Miner outputs unlock 60 blocks on; the chain is 70 blocks high.
TEST_F(queries, get_outs_reports_locked_outputs)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  COMMAND_RPC_GET_OUTPUTS_BIN::request req{};
  std::vector<std::uint64_t> heights;
  // The builder returns null past its last output, which ends the loop after every output of
  // amount 0.
  for (std::uint64_t index = 0; b.output(0, index); ++index)
  {
    req.outputs.push_back({0, index});
    heights.push_back(b.output(0, index)->height);
  }
  COMMAND_RPC_GET_OUTPUTS_BIN::response res{};
  ASSERT_TRUE(chain().get_outs(req, res));
  bool saw_locked = false;
  bool saw_unlocked = false;
  for (std::size_t i = 0; i < res.outs.size(); ++i)
  {
    const transaction &miner = b.block_at(heights[i]).blk.miner_tx;
    // An output belongs to the miner when its transaction id is that of the miner transaction in
    // the block at its height.
    const bool is_miner = get_transaction_hash(miner) == b.output(0, req.outputs[i].index)->txid;
    if (!is_miner)
      continue;
    // For a chain of 70 blocks, the output of block 10 has unlock time 70 and is unlocked, while
    // that of block 11 has 71 and is locked.
    EXPECT_EQ(miner.unlock_time <= b.height(), bool(res.outs[i].unlocked)) << heights[i];
    (res.outs[i].unlocked ? saw_unlocked : saw_locked) = true;
  }
  // Both kinds must turn up, or the comparison in the loop would have tested one side only.
  EXPECT_TRUE(saw_locked);
  EXPECT_TRUE(saw_unlocked);
}

TEST_F(queries, output_reads)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  const std::uint64_t height = b.height();
  std::uint64_t count = 0, mature = 0;
  // An output is mature 10 blocks on: at height 70 one from block 60 counts and one from block 61
  // does not.
  for (; b.output(0, count); ++count)
    mature += b.output(0, count)->height + 10 <= height;
  EXPECT_EQ(mature, chain().get_num_mature_outputs(0));
  // At least one output must be too young, or a query that ignored the age would pass.
  EXPECT_LT(mature, count);

  for (const std::uint64_t index : {std::uint64_t(3), count - 1})
  {
    const testnode::chain_output &out = *b.output(0, index);
    EXPECT_EQ(out.key, chain().get_output_key(0, index));
    crypto::public_key key;
    rct::key mask;
    bool unlocked = false;
    chain().get_output_key_mask_unlocked(0, index, key, mask, unlocked);
    EXPECT_EQ(out.key, key);
    EXPECT_EQ(out.commitment, mask);
    const transaction &miner = b.block_at(out.height).blk.miner_tx;
    // The expected lock state is taken from the miner transaction, so it is checked for miner
    // outputs only.
    if (get_transaction_hash(miner) == out.txid)
    {
      EXPECT_EQ(miner.unlock_time <= height, unlocked) << index;
    }
  }

  // Partial reads stop at the first missing output and never throw.
  std::vector<output_data_t> scanned;
  // Index 2 exists but comes after the missing one, so only outputs 0 and 1 are returned.
  chain().output_scan_worker(0, {0, 1, count + 5, 2}, scanned);
  ASSERT_EQ(2u, scanned.size());
  EXPECT_EQ(b.output(0, 1)->key, scanned[1].pubkey);
  // An empty request also clears the two entries left by the call before.
  chain().output_scan_worker(0, {}, scanned);
  EXPECT_TRUE(scanned.empty());
}

TEST_F(queries, global_output_indexes)
{
  const chain_env &env = chain_env::get();
  const testnode::chain_block &blk = env.builder.block_at(env.transfer_height);
  std::vector<std::uint64_t> one;
  ASSERT_TRUE(chain().get_tx_outputs_gindexs(env.transfer_id, one));
  // Row 0 of the block's indexes belongs to the miner transaction and row 1 to the transfer.
  EXPECT_EQ(blk.output_indices.at(1), one);
  std::vector<std::vector<std::uint64_t>> both;
  // The count of 2 asks for the miner transaction and the one stored after it, the transfer, in a
  // single call.
  ASSERT_TRUE(chain().get_tx_outputs_gindexs(get_transaction_hash(blk.blk.miner_tx), 2, both));
  EXPECT_EQ(blk.output_indices, both);
  crypto::hash unknown;
  std::memset(&unknown, 0x77, sizeof(unknown));
  EXPECT_FALSE(chain().get_tx_outputs_gindexs(unknown, one));
}

// A range of heights, both ends included, and whether the query accepts it.
struct distribution_case
{
  std::uint64_t from;
  std::uint64_t to;
  bool ok;
};

TEST_F(queries, rct_output_distribution)
{
  const std::vector<std::uint64_t> cumulative = cumulative_rct_outputs();
  const std::uint64_t top = chain().get_current_blockchain_height() - 1;
  const distribution_case cases[] = {
      {0, 0, true}, {5, 9, true}, {1, top, true}, {top, top, true},
      // A start above the end leaves no height to count.
      {5, 0, false}, {top, 0, false},
      {9, 5, false}, {0, top + 1, false}, {top + 1, top + 1, false},
  };
  for (const distribution_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    std::uint64_t start = 99, base = 99;
    // The stale entry shows whether the result replaces the vector's content or is appended to it.
    std::vector<std::uint64_t> distribution{42};
    ASSERT_EQ(c.ok, chain().get_output_distribution(0, c.from, c.to, start, distribution, base));
    if (!c.ok)
      continue;
    // Off the main network RingCT outputs count from the first block of
    // version 4, height 1 here.
    const std::uint64_t first = std::max<std::uint64_t>(c.from, 1);
    EXPECT_EQ(first, start);
    // The range 5..9 gives five entries, cumulative[5] to cumulative[9], with cumulative[4] as the
    // base. The range 0..0 is accepted but empty: first is 1, so both iterators are equal, and the
    // base is cumulative[0].
    EXPECT_EQ(std::vector<std::uint64_t>(cumulative.begin() + first, cumulative.begin() + c.to + 1), distribution);
    EXPECT_EQ(cumulative[first - 1], base);
  }
}

// On the main network the count starts at the genesis block: 0..0 is the
// genesis block's own count, with nothing before it.
TEST(distribution, main_network_from_the_genesis)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(MAINNET));
  std::uint64_t start = 99, base = 99;
  std::vector<std::uint64_t> distribution;
  ASSERT_TRUE(node.chain.get_output_distribution(0, 0, 0, start, distribution, base));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(0u, base);
  ASSERT_EQ(1u, distribution.size());
  // The expected count is read from the store itself, as the builder made its blocks for testnet.
  EXPECT_EQ(node.chain.get_db().get_block_cumulative_rct_outputs({0}).at(0), distribution[0]);
  EXPECT_FALSE(node.chain.get_output_distribution(0, 5, 0, start, distribution, base));
}

TEST_F(queries, block_ids_and_blocks)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  EXPECT_EQ(b.block_at(7).id, chain().get_block_id_by_height(7));
  // Heights start at 0, so height() is one past the top block and has no id.
  EXPECT_EQ(crypto::null_hash, chain().get_block_id_by_height(b.height()));
  EXPECT_EQ(b.block_at(7).id, chain().get_pending_block_id_by_height(7));
  EXPECT_EQ(crypto::null_hash, chain().get_pending_block_id_by_height(b.height()));

  block blk;
  bool orphan = true;
  ASSERT_TRUE(chain().get_block_by_hash(b.block_at(9).id, blk, &orphan));
  EXPECT_FALSE(orphan);
  EXPECT_EQ(b.block_at(9).id, get_block_hash(blk));

  crypto::hash unknown;
  std::memset(&unknown, 0x55, sizeof(unknown));
  // Set to true again so that a miss which cleared the flag, and so passed for a main chain block,
  // would show.
  orphan = true;
  EXPECT_FALSE(chain().get_block_by_hash(unknown, blk, &orphan));
  EXPECT_TRUE(orphan);

  std::uint64_t height = 0;
  EXPECT_EQ(b.block_at(b.height() - 1).id, chain().get_tail_id(height));
  EXPECT_EQ(b.height() - 1, height);
  EXPECT_TRUE(chain().have_tx(chain_env::get().transfer_id));
  EXPECT_FALSE(chain().have_tx(unknown));
  // One miner transaction for each block, plus the single transfer.
  EXPECT_EQ(b.height() + 1, chain().get_total_transactions());
}

TEST_F(queries, alternative_block_by_hash)
{
  // A separate builder makes a competing branch; the test chain never adopts it.
  testnode::chain_builder branch(TESTNET);
  branch.add_blocks(3, testnode::throwaway_address());
  const testnode::chain_block &alt = branch.block_at(3);
  {
    // The row is written straight into the store, past block acceptance, so it needs a write
    // transaction of its own.
    chain().get_db().block_wtxn_start();
    chain().get_db().add_alt_block(alt.id, alt_block_data_t{3, 100, 4, 0, 1000}, alt.blob);
    chain().get_db().block_wtxn_stop();
  }
  block blk;
  // Starts as false, so the true below must come from the lookup.
  bool orphan = false;
  ASSERT_TRUE(chain().get_block_by_hash(alt.id, blk, &orphan));
  EXPECT_TRUE(orphan);
  EXPECT_EQ(alt.id, get_block_hash(blk));
}

} // namespace
