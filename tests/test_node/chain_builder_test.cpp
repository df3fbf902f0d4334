/*
 * Checks chain_builder on short chains, mostly by parsing or recomputing what it stores and
 * comparing. Two tests read one main network chain that is built on first use and handed out
 * const; the others build their own, because they pop or extend it. Heights count the genesis, so
 * a chain of n added blocks has height n + 1.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "support/chain_builder.h"

namespace
{
using namespace testnode;

// Blocks may be added only inside the initialiser: the clock given to the builder refers to its
// local t, which is gone once the lambda returns.
const chain_builder &shared_chain()
{
  static const chain_builder chain = [] {
    std::uint64_t t = 1789516800;
    // The step is added before the value is returned, so block 1 is dated 120 seconds past the
    // start and block h 120 * h past it.
    chain_builder c(cryptonote::MAINNET, [&t] { return t += 120; });
    c.add_blocks(12, throwaway_address());
    return c;
  }();
  return chain;
}

TEST(ChainBuilder, StartsAtTheNetworksGenesis)
{
  for (cryptonote::network_type n : {cryptonote::MAINNET, cryptonote::TESTNET, cryptonote::STAGENET})
  {
    chain_builder c(n);
    cryptonote::block g;
    const cryptonote::network_config &cfg = cryptonote::get_config(n);
    ASSERT_TRUE(cryptonote::generate_genesis_block(g, cfg.GENESIS_TX, cfg.GENESIS_NONCE));
    ASSERT_EQ(1u, c.height());
    EXPECT_EQ(cryptonote::get_block_hash(g), c.block_at(0).id);
    EXPECT_EQ(cryptonote::block_to_blob(g), c.block_at(0).blob);
  }
}

TEST(ChainBuilder, BlocksLinkReadBackAndFollowTheForkTable)
{
  const chain_builder &c = shared_chain();
  ASSERT_EQ(13u, c.height());
  for (std::uint64_t h = 0; h < c.height(); ++h)
  {
    const chain_block &b = c.block_at(h);
    cryptonote::block parsed;
    crypto::hash id;
    // Parsing the stored blob, not reading b.blk, makes the checks below cover the bytes a client
    // would get.
    ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(b.blob, parsed, id)) << h;
    EXPECT_EQ(b.id, id);
    EXPECT_EQ(h, cryptonote::get_block_height(parsed));
    EXPECT_EQ(c.version_at(h), parsed.major_version);
    EXPECT_EQ(h, static_cast<std::uint64_t>(c.height_of(b.id)));
    if (h > 0)
    {
      EXPECT_EQ(c.block_at(h - 1).id, parsed.prev_id);
      EXPECT_EQ(1789516800u + 120 * h, parsed.timestamp);
      // Tagged clear outputs from version 15 on, in a version-2 miner transaction.
      EXPECT_EQ(2u, parsed.miner_tx.version);
      EXPECT_TRUE(cryptonote::get_output_view_tag(parsed.miner_tx.vout.at(0)).has_value());
    }
    // The first list belongs to the miner transaction and the rest to b.txs in order, hence the
    // one extra.
    ASSERT_EQ(1u + b.txs.size(), b.output_indices.size());
    EXPECT_EQ(parsed.miner_tx.vout.size(), b.output_indices[0].size());
  }
  EXPECT_EQ(1, c.version_at(0));
  EXPECT_EQ(16, c.version_at(1));
  // Height 10000 is far past the tip: the version comes from the fork table and needs no block
  // there.
  EXPECT_EQ(17, c.version_at(10000));
}

TEST(ChainBuilder, VersionTwoMinerOutputsCountUnderAmountZero)
{
  const chain_builder &c = shared_chain();
  // The genesis miner transaction is version 1: its outputs count under their own amounts.
  std::uint64_t next = 0;
  for (std::uint64_t h = 1; h < c.height(); ++h)
    for (std::uint64_t idx : c.block_at(h).output_indices[0])
      EXPECT_EQ(next++, idx) << h;
  EXPECT_EQ(1u, c.block_at(0).blk.miner_tx.version);
}

TEST(ChainBuilder, SecondBranchReusesIndicesAndDiffers)
{
  chain_builder c(cryptonote::TESTNET);
  c.add_blocks(6, throwaway_address());
  const crypto::hash old_tip = c.block_at(5).id;
  const std::vector<std::uint64_t> old_indices = c.block_at(4).output_indices[0];
  // Keeps heights 0 to 3, so the old tip at height 5 is unknown afterwards.
  c.pop_to(4);
  ASSERT_EQ(4u, c.height());
  EXPECT_EQ(-1, c.height_of(old_tip));
  // The throwaway's two keys change places, which gives the new branch another address to pay and
  // so other block ids than the old one.
  c.add_blocks(3, cryptonote::account_public_address{throwaway_address().m_view_public_key,
                                                     throwaway_address().m_spend_public_key});
  ASSERT_EQ(7u, c.height());
  EXPECT_NE(old_tip, c.block_at(5).id);
  // Popping gives the output numbers back, so the first output of the new block 4 is numbered as
  // the old one was.
  EXPECT_EQ(old_indices.front(), c.block_at(4).output_indices[0].front());
  EXPECT_EQ(c.block_at(3).id, c.block_at(4).blk.prev_id);
}

TEST(ChainBuilder, BulkBlocksTakeMixedInTransactionsEvenlyEachInPlaceOfOneBulk)
{
  cryptonote::account_base funder;
  funder.generate();
  const cryptonote::account_keys &keys = funder.get_keys();
  chain_builder c(cryptonote::TESTNET);
  c.add_blocks(2, keys.m_account_address);
  c.add_blocks(16, throwaway_address());
  std::vector<cryptonote::transaction> mixed;
  for (std::uint64_t h : {1, 2})
    mixed.push_back(c.transfer(keys, h, 0, {to(throwaway_address(), 1000)}, keys.m_account_address).tx);
  const std::uint64_t before = c.height();
  c.add_bulk_blocks(6, 3, 1, mixed);
  // The bulk sender's own source and ring blocks come first.
  const std::uint64_t first = c.height() - 6;
  ASSERT_LT(before, first);
  for (std::uint64_t h = first; h < c.height(); ++h)
  {
    const chain_block &b = c.block_at(h);
    ASSERT_EQ(3u, b.txs.size()) << h;
    const crypto::hash last = cryptonote::get_transaction_hash(b.txs.back());
    // The middle block of each run of three.
    const std::size_t run = h - first;
    // Six blocks for two transactions make runs of three: block 1 takes mixed[0] (1 / 3 = 0) and
    // block 4 takes mixed[1] (4 / 3 = 1).
    if (run % 3 == 1)
      EXPECT_EQ(cryptonote::get_transaction_hash(mixed[run / 3]), last) << h;
    else
      for (const cryptonote::transaction &tx : mixed)
        EXPECT_NE(cryptonote::get_transaction_hash(tx), last) << h;
  }
  // Two transactions do not fit one block at one apiece, and blocks of no bulk transactions have
  // none to give up.
  EXPECT_THROW(c.add_bulk_blocks(1, 3, 1, mixed), std::invalid_argument);
  EXPECT_THROW(c.add_bulk_blocks(2, 0, 1, mixed), std::invalid_argument);
}
}  // namespace
