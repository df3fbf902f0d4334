/*
 * Reads blocks and transactions back through the chain object and compares them with what the
 * shared builder made. The expected side comes from sync_env's builder, the actual side from bc(),
 * the suite's chain of 100 blocks, so heights 0 to 99 exist. Requests by hash mix known hashes
 * with absent ones, which shows that results close up without gaps while the unknown hashes are
 * collected separately. The genesis miner transaction stands for version 1 and the transfer for
 * later versions.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "blockchain_sync/sync_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"
#include "serialization/cryptonote_types.h"

namespace
{
using namespace cryptonote;
using synctest::sync_env;
using synctest::synced_chain;

// One byte repeated over the whole hash, so it matches no real block or transaction in practice.
// Different fills give different hashes, which lets a test check the order of the missed ones.
crypto::hash absent(unsigned char fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

class reads : public synctest::chain_of_100
{
protected:
  // The reference points into the shared builder, whose blocks move when a longer store makes it
  // grow. Copy the block if it must outlive such a step.
  static const testnode::chain_block &block_at(std::uint64_t h) { return sync_env::get().builder.block_at(h); }
};

// Heights from the start, cut at the count and at the top; nothing past it.
TEST_F(reads, blocks_by_height)
{
  struct range_case
  {
    std::uint64_t start;
    std::size_t count;
    bool ok;
    std::size_t got;
  };
  // A start of 97 with a count of 10 gives 97, 98 and 99. A count of 0 succeeds at an existing
  // height, but a start of 100, equal to the chain's height, is refused.
  const range_case cases[] = {
      {0, 3, true, 3}, {97, 10, true, 3}, {99, 1, true, 1}, {50, 0, true, 0}, {100, 1, false, 0}, {5000, 1, false, 0},
  };
  for (const range_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.count));
    // The one empty entry held beforehand shows that blocks are appended, hence the offsets of one
    // below.
    std::vector<std::pair<blobdata, block>> blocks(1);
    EXPECT_EQ(c.ok, bc().get_blocks(c.start, c.count, blocks));
    ASSERT_EQ(c.got + 1, blocks.size());
    for (std::size_t i = 0; i < c.got; ++i)
    {
      EXPECT_EQ(block_at(c.start + i).blob, blocks[i + 1].first);
      // Hashing the parsed block again ties it to the same height as the blob beside it.
      EXPECT_EQ(block_at(c.start + i).id, get_block_hash(blocks[i + 1].second));
    }
  }
}

// With transactions: the blobs of all the blocks' transactions, in block
// order, miner transactions not among them.
TEST_F(reads, blocks_with_transactions)
{
  // Starting one below the transfer puts its block in the middle of the three. Only its blobs are
  // expected, so the neighbours must add none.
  const std::uint64_t start = sync_env::get().transfer_height - 1;
  std::vector<std::pair<blobdata, block>> blocks;
  std::vector<blobdata> txs;
  ASSERT_TRUE(bc().get_blocks(start, 3, blocks, txs));
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ(block_at(start + 1).tx_blobs, txs);
  EXPECT_FALSE(bc().get_blocks(100, 3, blocks, txs));
}

// Known hashes in the caller's order, the others missed.
TEST_F(reads, blocks_by_hash)
{
  // The order 40, 0, 99 is no height order, so a result sorted by height would fail.
  const std::vector<crypto::hash> ids{block_at(40).id, absent(1), block_at(0).id, block_at(99).id, absent(2)};
  std::vector<std::pair<blobdata, block>> blocks;
  std::vector<crypto::hash> missed;
  ASSERT_TRUE(bc().get_blocks(ids, blocks, missed));
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ(block_at(40).blob, blocks[0].first);
  EXPECT_EQ(block_at(0).blob, blocks[1].first);
  EXPECT_EQ(block_at(99).id, get_block_hash(blocks[2].second));
  EXPECT_EQ((std::vector<crypto::hash>{absent(1), absent(2)}), missed);
}

// Full blobs, pruned blobs and entries; a version-1 transaction travels whole
// in the pruned entry form, a later one with its prunable hash.
TEST_F(reads, transaction_blobs)
{
  const sync_env &env = sync_env::get();
  const crypto::hash v1 = get_transaction_hash(block_at(0).blk.miner_tx);
  const crypto::hash v2 = env.transfer_id;
  // The version-1 expectations below rest on the genesis miner transaction really being one.
  ASSERT_EQ(1u, block_at(0).blk.miner_tx.version);
  const blobdata v1_blob = tx_to_blob(block_at(0).blk.miner_tx);
  const blobdata &v2_blob = block_at(env.transfer_height).tx_blobs.at(0);
  transaction parsed;
  ASSERT_TRUE(parse_and_validate_tx_from_blob(v2_blob, parsed));
  // The pruned form is the beginning of the full blob. Its length is known only once the blob has
  // been parsed.
  const blobdata v2_pruned = v2_blob.substr(0, parsed.unprunable_size);
  // With the absent hash in the middle, the transfer lands at index 0 and the version-1
  // transaction at index 1.
  const std::vector<crypto::hash> ids{v2, absent(3), v1};

  for (const bool pruned : {false, true})
  {
    SCOPED_TRACE(pruned);
    std::vector<blobdata> blobs;
    std::vector<crypto::hash> missed;
    ASSERT_TRUE(bc().get_transactions_blobs(ids, blobs, missed, pruned));
    EXPECT_EQ((std::vector<blobdata>{pruned ? v2_pruned : v2_blob, v1_blob}), blobs);
    EXPECT_EQ(std::vector<crypto::hash>{absent(3)}, missed);

    std::vector<tx_blob_entry> entries;
    // Emptied before each further call, so that the comparison sees that call's misses alone.
    missed.clear();
    ASSERT_TRUE(bc().get_transactions_blobs(ids, entries, missed, pruned));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(pruned ? v2_pruned : v2_blob, entries[0].blob);
    // The prunable hash comes only with a pruned blob; an entry holding the full blob has a null
    // one.
    EXPECT_EQ(pruned ? get_transaction_prunable_hash(parsed) : crypto::null_hash, entries[0].prunable_hash);
    EXPECT_EQ(v1_blob, entries[1].blob);
    EXPECT_EQ(crypto::null_hash, entries[1].prunable_hash);
    EXPECT_EQ(std::vector<crypto::hash>{absent(3)}, missed);

    std::vector<transaction> txs;
    missed.clear();
    ASSERT_TRUE(bc().get_transactions(ids, txs, missed, pruned));
    ASSERT_EQ(2u, txs.size());
    EXPECT_EQ(pruned, txs[0].pruned);
    // The prefix hash does not cover the prunable data, so it is the same for the whole and the
    // pruned transaction.
    EXPECT_EQ(get_transaction_prefix_hash(parsed), get_transaction_prefix_hash(txs[0]));
    EXPECT_EQ(get_transaction_prefix_hash(block_at(0).blk.miner_tx), get_transaction_prefix_hash(txs[1]));
  }

  // Nothing known: true, every hash missed, nothing appended.
  std::vector<blobdata> blobs;
  std::vector<crypto::hash> missed;
  ASSERT_TRUE(bc().get_transactions_blobs({absent(4), absent(5)}, blobs, missed));
  EXPECT_TRUE(blobs.empty());
  EXPECT_EQ(2u, missed.size());
}

// Split form: the pruned blob, the prunable hash (null for version 1) and the
// prunable blob, which together make the whole transaction.
TEST_F(reads, split_transactions)
{
  const sync_env &env = sync_env::get();
  const crypto::hash v1 = get_transaction_hash(block_at(0).blk.miner_tx);
  const blobdata &v2_blob = block_at(env.transfer_height).tx_blobs.at(0);
  transaction parsed;
  ASSERT_TRUE(parse_and_validate_tx_from_blob(v2_blob, parsed));
  std::vector<std::tuple<crypto::hash, blobdata, crypto::hash, blobdata>> split;
  std::vector<crypto::hash> missed;
  ASSERT_TRUE(bc().get_split_transactions_blobs(std::vector<crypto::hash>{env.transfer_id, absent(6), v1}, split,
                                                missed));
  ASSERT_EQ(2u, split.size());
  EXPECT_EQ(env.transfer_id, std::get<0>(split[0]));
  EXPECT_EQ(v2_blob, std::get<1>(split[0]) + std::get<3>(split[0]));
  // Without this, a split that put the whole blob in the first part would also pass the check
  // above.
  EXPECT_FALSE(std::get<3>(split[0]).empty());
  EXPECT_EQ(get_transaction_prunable_hash(parsed), std::get<2>(split[0]));
  EXPECT_EQ(v1, std::get<0>(split[1]));
  EXPECT_EQ(crypto::null_hash, std::get<2>(split[1]));
  // For version 1 only the joined parts are compared, so the test does not fix where the blob is
  // divided.
  EXPECT_EQ(tx_to_blob(block_at(0).blk.miner_tx), std::get<1>(split[1]) + std::get<3>(split[1]));
  EXPECT_EQ(std::vector<crypto::hash>{absent(6)}, missed);
}
} // namespace
