/*
 * Checks how the chain answers a peer's short history in three forms: the split height alone,
 * hashes with weights, and whole blocks. The suite shares one chain of full_height blocks, built
 * once and only read by its tests, while the last test builds its own longer chain. Block contents
 * are compared with the shared builder, and the start and number of listed hashes with a separate
 * model run through testref. Histories run from newest to oldest and must end in the genesis hash.
 */
#include <gtest/gtest.h>

#include <list>

#include "blockchain_sync/sync_env.h"
#include "crypto/pyref.h"
#include "dns/log_capture.h"
#include "hoxa/hex.h"

namespace
{
using synctest::sync_env;
using synctest::synced_chain;

// The reference goes into the shared builder and does not survive its growth, so keep a copy if a
// longer chain is made later.
const crypto::hash &id_at(std::uint64_t height)
{
  return sync_env::get().builder.block_at(height).id;
}

std::string hex_of(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

// Distinct fills stand for distinct blocks that the chain does not hold.
crypto::hash unknown(unsigned char fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

// The chain lives from suite set-up to tear-down, and bc() may be called only in between. A test
// that changed it would alter what the following tests see.
class supplement : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { chain = new synced_chain(sync_env::full_height); }
  static void TearDownTestSuite()
  {
    delete chain;
    chain = nullptr;
  }
  static cryptonote::Blockchain &bc() { return chain->chain(); }
  static synced_chain *chain;
};
synced_chain *supplement::chain = nullptr;

// Where a peer's history meets the main chain: its newest known entry.
TEST_F(supplement, split_point)
{
  const crypto::hash genesis = id_at(0);
  struct split_case
  {
    const char *name;
    std::list<crypto::hash> history;
    std::uint64_t split;
  };
  // The first known hash in list order decides. In the branch case the two unknown hashes are
  // skipped and 500 is found; in the last case 20 wins over the higher 700 because it comes first.
  const split_case cases[] = {
      {"genesis only", {genesis}, 0},
      {"our top first", {id_at(999), id_at(998), genesis}, 999},
      {"a branch off block 500", {unknown(1), unknown(2), id_at(500), id_at(499), id_at(3), genesis}, 500},
      {"older entries after a newer known one", {id_at(20), id_at(700), genesis}, 20},
  };
  for (const split_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // No case has this height as its answer, so a split that was never written would show.
    std::uint64_t split = 12345;
    ASSERT_TRUE(bc().find_blockchain_supplement(c.history, split));
    EXPECT_EQ(c.split, split);
  }
}

// Refusals leave the output alone and say why.
TEST_F(supplement, split_point_refusals)
{
  // A message of several lines is logged line by line.
  struct refusal_case
  {
    const char *name;
    std::list<crypto::hash> history;
    std::vector<std::string> lines;
  };
  // Only the last entry is compared with the genesis. In the third case our genesis stands in the
  // middle and does not help, since an unknown hash follows it.
  const refusal_case cases[] = {
      {"empty", {}, {"Client sent wrong NOTIFY_REQUEST_CHAIN: m_block_ids.size()=0, dropping connection"}},
      {"another genesis",
       {id_at(999), id_at(5), unknown(7)},
       {"Client sent wrong NOTIFY_REQUEST_CHAIN: genesis block mismatch: \n", "id: <" + hex_of(unknown(7)) + ">, \n",
        "expected: <" + hex_of(id_at(0)) + ">,\n", "  dropping connection\n"}},
      {"known entries but another genesis last", {unknown(3), id_at(0), unknown(4)}, {"genesis block mismatch"}},
  };
  for (const refusal_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::uint64_t split = 12345;
    dnstest::log_capture log;
    EXPECT_FALSE(bc().find_blockchain_supplement(c.history, split));
    EXPECT_EQ(12345u, split);
    const std::string text = log.text();
    for (const std::string &line : c.lines)
      EXPECT_NE(std::string::npos, text.find(line)) << line;
  }
}

// The hashes from the split block on, with their weights; the model says
// where they start and how many there are.
TEST_F(supplement, hashes_from_the_split)
{
  const testnode::chain_builder &b = sync_env::get().builder;
  for (const std::uint64_t split : {0u, 500u, 999u})
  {
    SCOPED_TRACE(split);
    // The unknown hash in front must be passed over. For split 0 the genesis is in the list twice,
    // and the answer still starts at 0.
    const std::list<crypto::hash> history{unknown(9), id_at(split), id_at(0)};
    std::vector<crypto::hash> hashes;
    std::vector<std::uint64_t> weights;
    std::uint64_t start = 0, current = 0;
    ASSERT_TRUE(bc().find_blockchain_supplement(history, hashes, &weights, start, current, false));
    const std::vector<std::string> model =
        testref::run("supplement " + std::to_string(split) + " " + std::to_string(sync_env::full_height));
    ASSERT_EQ(1u, model.size());
    // The model prints the start and the count. With the top at 999, split 500 gives start 500 and
    // 500 hashes, and split 999 gives the top block alone.
    EXPECT_EQ(model[0], std::to_string(start) + " " + std::to_string(hashes.size()));
    EXPECT_EQ(sync_env::full_height, current);
    ASSERT_EQ(hashes.size(), weights.size());
    for (std::size_t i = 0; i < hashes.size(); ++i)
    {
      EXPECT_EQ(b.block_at(start + i).id, hashes[i]);
      EXPECT_EQ(b.block_at(start + i).weight, weights[i]);
    }
    // Without weights, and clipped to an unpruned store's whole chain.
    std::vector<crypto::hash> clipped{crypto::null_hash};
    // The list already holds one null hash, so appending makes it one longer than the first
    // answer. A null weights pointer is accepted.
    ASSERT_TRUE(bc().find_blockchain_supplement(history, clipped, nullptr, start, current, true));
    EXPECT_EQ(hashes.size() + 1, clipped.size());
  }
  std::vector<crypto::hash> hashes;
  std::uint64_t start = 7, current = 7;
  // The only entry is also the last one, and it is not our genesis, so the history is refused.
  EXPECT_FALSE(bc().find_blockchain_supplement({unknown(9)}, hashes, nullptr, start, current, false));
  EXPECT_EQ(7u, current);
  EXPECT_TRUE(hashes.empty());
}

// Whole blocks from the split or from a requested height: at least three,
// the miner transaction left out of each list, its hash only when asked.
TEST_F(supplement, full_blocks)
{
  const sync_env &env = sync_env::get();
  // One below the transfer, so that its block comes second of the three.
  const std::uint64_t first = env.transfer_height - 1;
  for (const bool pruned : {false, true})
    for (const bool miner_hash : {false, true})
    {
      SCOPED_TRACE(std::to_string(pruned) + std::to_string(miner_hash));
      std::vector<cryptonote::Blockchain::block_supplement_entry> blocks;
      std::uint64_t total = 0, start = 0;
      // The empty history is accepted here because a height other than 0 is requested, and the
      // answer starts at that height.
      ASSERT_TRUE(bc().find_blockchain_supplement(first, {}, blocks, total, start, pruned, miner_hash, 3, 100));
      EXPECT_EQ(sync_env::full_height, total);
      EXPECT_EQ(first, start);
      ASSERT_EQ(3u, blocks.size());
      for (std::size_t i = 0; i < blocks.size(); ++i)
      {
        const testnode::chain_block &b = env.builder.block_at(first + i);
        EXPECT_EQ(b.blob, blocks[i].first.first);
        EXPECT_EQ(miner_hash ? cryptonote::get_transaction_hash(b.blk.miner_tx) : crypto::null_hash,
                  blocks[i].first.second);
        // Equal counts also show that the miner transaction is not in the list, as the builder
        // keeps it apart from txs.
        ASSERT_EQ(b.txs.size(), blocks[i].second.size());
        for (std::size_t t = 0; t < b.txs.size(); ++t)
        {
          EXPECT_EQ(cryptonote::get_transaction_hash(b.txs[t]), blocks[i].second[t].first);
          // A position of 0 means that the pruned blob is the beginning of the full one.
          if (pruned)
            EXPECT_EQ(0u, b.tx_blobs[t].find(blocks[i].second[t].second));
          else
            EXPECT_EQ(b.tx_blobs[t], blocks[i].second[t].second);
        }
      }
      // Makes sure the loops above compared at least one transaction.
      EXPECT_EQ(1u, blocks[1].second.size());
    }

  // A requested height past the chain touches nothing; 0 uses the history.
  std::vector<cryptonote::Blockchain::block_supplement_entry> blocks;
  std::uint64_t total = 5, start = 5;
  // The first height not on the chain equals its length, so this is the smallest request that is
  // refused.
  EXPECT_FALSE(bc().find_blockchain_supplement(sync_env::full_height, {}, blocks, total, start, false, false, 10, 10));
  EXPECT_EQ(5u, total);
  EXPECT_EQ(5u, start);
  EXPECT_TRUE(blocks.empty());
  ASSERT_TRUE(bc().find_blockchain_supplement(0, {id_at(997), id_at(0)}, blocks, total, start, false, false, 10, 10));
  EXPECT_EQ(997u, start);
  // Fewer than the limits allow, because the chain ends: blocks 997, 998 and 999.
  EXPECT_EQ(3u, blocks.size());
}
// A split far below the top: one supplement lists 10000 hashes from the
// split block, the peer asks again for the rest.
TEST(long_supplement, lists_at_most_ten_thousand_hashes)
{
  // Made before any id_at call, since the builder has to reach the high splits first.
  synced_chain c(sync_env::long_height);
  // The chain has 10050 blocks, so the limit bites between 49 and 50. From 49 there are 10001 left
  // and the list stops one short of the top; from 50 exactly 10000 remain and it reaches the top.
  // From 9000 only 1050 are left, well under the limit.
  for (const std::uint64_t split : {std::uint64_t(0), std::uint64_t(49), std::uint64_t(50), std::uint64_t(9000)})
  {
    SCOPED_TRACE(split);
    std::vector<crypto::hash> hashes;
    std::vector<std::uint64_t> weights;
    std::uint64_t start = 0, current = 0;
    ASSERT_TRUE(c.chain().find_blockchain_supplement({id_at(split), id_at(0)}, hashes, &weights, start, current,
                                                     false));
    const std::vector<std::string> model =
        testref::run("supplement " + std::to_string(split) + " " + std::to_string(sync_env::long_height));
    EXPECT_EQ(model.at(0), std::to_string(start) + " " + std::to_string(hashes.size()));
    EXPECT_EQ(hashes.size(), weights.size());
    EXPECT_EQ(id_at(split), hashes.front());
    // The last hash must sit as far above the split as the count says, so a list that skipped
    // blocks on the way would fail here.
    EXPECT_EQ(id_at(split + hashes.size() - 1), hashes.back());
  }
}
} // namespace
