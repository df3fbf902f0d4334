// The peer messages the chain fills: the chain entry answering a peer's
// short history, and whole blocks by hash for a get-objects request, over
// full and pruned stores; python3-lmdb reads the stored records.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <sstream>

#include "blockchain_sync/sync_env.h"
#include "common/pruning.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"
#include "hoxa/hex.h"

namespace
{
using namespace cryptonote;
using synctest::sync_env;
using synctest::synced_chain;

const testnode::chain_block &block_at(std::uint64_t height)
{
  return sync_env::get().builder.block_at(height);
}

crypto::hash stray(unsigned char fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

std::string hex_text(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

// Weight, cumulative difficulty low and high of a stored block.
struct stored_info
{
  std::uint64_t weight = 0, low = 0, high = 0;
};

stored_info read_stored(const std::string &dir, std::uint64_t height)
{
  const std::vector<std::string> out = testref::run("stored " + dir + " " + std::to_string(height));
  stored_info info;
  if (out.size() == 1)
    std::istringstream(out[0]) >> info.weight >> info.low >> info.high;
  return info;
}

std::vector<crypto::hash> ids_from(std::uint64_t from, std::uint64_t count)
{
  std::vector<crypto::hash> out;
  for (std::uint64_t h = from; h < from + count; ++h)
    out.push_back(block_at(h).id);
  return out;
}

std::vector<std::uint64_t> weights_from(std::uint64_t from, std::uint64_t count)
{
  std::vector<std::uint64_t> out;
  for (std::uint64_t h = from; h < from + count; ++h)
    out.push_back(block_at(h).weight);
  return out;
}

// A chain entry whose every field holds a mark, so that what an answer
// leaves alone shows.
NOTIFY_RESPONSE_CHAIN_ENTRY::request marked_entry()
{
  NOTIFY_RESPONSE_CHAIN_ENTRY::request r;
  r.start_height = 7;
  r.total_height = 7;
  r.cumulative_difficulty = 7;
  r.cumulative_difficulty_top64 = 7;
  r.m_block_ids.push_back(stray(0xee));
  r.m_block_weights.push_back(77);
  return r;
}

// The chain entry from the split block on: hashes and weights appended to
// what the message held, the chain's height, and the top block's cumulative
// difficulty as the store holds it.
TEST(chain_entry, lists_from_the_split_with_the_top_difficulty)
{
  const std::uint64_t height = sync_env::full_height;
  synced_chain c(height);
  const stored_info top = read_stored(sync_env::get().store_of(height), height - 1);
  ASSERT_EQ(height, top.low); // a cumulative difficulty of one per block

  for (const std::uint64_t split : {0u, 500u, 999u})
  {
    SCOPED_TRACE(split);
    NOTIFY_RESPONSE_CHAIN_ENTRY::request r = marked_entry();
    ASSERT_TRUE(c.chain().find_blockchain_supplement({stray(1), block_at(split).id, block_at(0).id}, false, r));
    EXPECT_EQ(split, r.start_height);
    EXPECT_EQ(height, r.total_height);
    EXPECT_EQ(top.low, r.cumulative_difficulty);
    EXPECT_EQ(top.high, r.cumulative_difficulty_top64);
    std::vector<crypto::hash> ids{stray(0xee)};
    const std::vector<crypto::hash> listed = ids_from(split, height - split);
    ids.insert(ids.end(), listed.begin(), listed.end());
    EXPECT_EQ(ids, r.m_block_ids);
    std::vector<std::uint64_t> weights{77};
    const std::vector<std::uint64_t> listed_weights = weights_from(split, height - split);
    weights.insert(weights.end(), listed_weights.begin(), listed_weights.end());
    EXPECT_EQ(weights, r.m_block_weights);
  }

  // Refused histories touch nothing.
  const std::list<crypto::hash> refused[] = {{}, {block_at(5).id, stray(2)}, {block_at(0).id, block_at(5).id}};
  for (const std::list<crypto::hash> &history : refused)
  {
    SCOPED_TRACE(history.size());
    NOTIFY_RESPONSE_CHAIN_ENTRY::request r = marked_entry();
    EXPECT_FALSE(c.chain().find_blockchain_supplement(history, false, r));
    EXPECT_EQ(7u, r.start_height);
    EXPECT_EQ(7u, r.total_height);
    EXPECT_EQ(7u, r.cumulative_difficulty);
    EXPECT_EQ(7u, r.cumulative_difficulty_top64);
    EXPECT_EQ(std::vector<crypto::hash>{stray(0xee)}, r.m_block_ids);
    EXPECT_EQ(std::vector<std::uint64_t>{77}, r.m_block_weights);
  }
}

// A cumulative difficulty past 64 bits travels as its two halves.
TEST(chain_entry, splits_a_wide_difficulty_into_halves)
{
  const std::uint64_t height = 24;
  const difficulty_type per_block = (difficulty_type(0x1234) << 64) | 0x9e3779b97f4a7c15u;
  std::vector<difficulty_type> cumulative;
  for (std::uint64_t h = 0; h < height; ++h)
    cumulative.push_back(per_block * (h + 1));
  ASSERT_GE(sync_env::get().builder.height(), height);
  chaintest::temp_dir dir;
  {
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, sync_env::get().builder, 0, height, cumulative);
    store->close();
  }
  const stored_info top = read_stored(dir.path(), height - 1);
  EXPECT_EQ(static_cast<std::uint64_t>(cumulative.back()), top.low);
  EXPECT_EQ(static_cast<std::uint64_t>(cumulative.back() >> 64), top.high);

  chaintest::node n(dir.path());
  ASSERT_TRUE(n.start(TESTNET));
  NOTIFY_RESPONSE_CHAIN_ENTRY::request r;
  ASSERT_TRUE(n.chain.find_blockchain_supplement({block_at(20).id, block_at(0).id}, false, r));
  EXPECT_EQ(top.low, r.cumulative_difficulty);
  EXPECT_EQ(top.high, r.cumulative_difficulty_top64);
  EXPECT_EQ(ids_from(20, 4), r.m_block_ids);
}

// A store pruned to one stripe of the long chain: blocks of its stripe and
// the newest 5500 kept whole, the others only in their pruned form.
class pruned_store : public ::testing::Test
{
protected:
  static synced_chain *prune_to(std::uint32_t stripe)
  {
    auto *c = new synced_chain(sync_env::long_height);
    EXPECT_TRUE(c->chain().prune_blockchain(tools::make_pruning_seed(stripe, tools::PRUNING_LOG_STRIPES)));
    return c;
  }
  static void TearDownTestSuite()
  {
    delete first_stripe;
    first_stripe = nullptr;
    delete second_stripe;
    second_stripe = nullptr;
  }
  // Heights 0-4095 kept, 4096-4549 pruned.
  static Blockchain &first()
  {
    if (!first_stripe)
      first_stripe = prune_to(1);
    return first_stripe->chain();
  }
  // Heights 0-4095 pruned, from 4096 on kept.
  static Blockchain &second()
  {
    if (!second_stripe)
      second_stripe = prune_to(2);
    return second_stripe->chain();
  }
  static synced_chain *first_stripe;
  static synced_chain *second_stripe;
};
synced_chain *pruned_store::first_stripe = nullptr;
synced_chain *pruned_store::second_stripe = nullptr;

// Clipped, the entry stops where the store's pruned blocks begin and is
// refused when the split block itself is pruned; unclipped it runs on.
TEST_F(pruned_store, chain_entry_clipped_to_the_kept_range)
{
  struct clip_case
  {
    std::uint64_t split;
    bool clip;
    bool ok;
    std::uint64_t count;
  };
  const clip_case cases[] = {
      {100, true, true, 4096 - 100}, {100, false, true, sync_env::long_height - 100}, {4095, true, true, 1},
      {4096, true, false, 0},        {4549, true, false, 0},    {4200, false, true, sync_env::long_height - 4200},
      {4200, true, false, 0},        {4550, true, true, sync_env::long_height - 4550},
  };
  for (const clip_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.split) + (c.clip ? " clipped" : ""));
    NOTIFY_RESPONSE_CHAIN_ENTRY::request r;
    dnstest::log_capture log;
    EXPECT_EQ(c.ok, first().find_blockchain_supplement({block_at(c.split).id, block_at(0).id}, c.clip, r));
    const std::string text = log.text();
    EXPECT_EQ(!c.ok, text.find("We only have a pruned version of the common ancestor") != std::string::npos);
    // Heights are written before the refusal, the rest is left alone.
    EXPECT_EQ(c.split, r.start_height);
    EXPECT_EQ(sync_env::long_height, r.total_height);
    EXPECT_EQ(ids_from(c.split, c.count), r.m_block_ids);
    EXPECT_EQ(weights_from(c.split, c.count), r.m_block_weights);
    EXPECT_EQ(c.ok ? sync_env::long_height : 0u, r.cumulative_difficulty);
    EXPECT_EQ(0u, r.cumulative_difficulty_top64);
  }
}

// Blocks of the pruned range still travel pruned; asked for in full, their
// transactions are missing without an error line, since the node keeps them
// pruned by design.
TEST_F(pruned_store, objects_of_pruned_blocks)
{
  sync_env &env = sync_env::get();
  // A copy: writing a longer store first grows the chain and moves its blocks.
  const testnode::chain_block b = block_at(env.transfer_height);
  NOTIFY_REQUEST_GET_OBJECTS::request req;
  req.blocks = {b.id};

  req.prune = true;
  NOTIFY_RESPONSE_GET_OBJECTS::request pruned;
  ASSERT_TRUE(second().handle_get_objects(req, pruned));
  ASSERT_EQ(1u, pruned.blocks.size());
  ASSERT_EQ(1u, pruned.blocks[0].txs.size());
  EXPECT_EQ(0u, b.tx_blobs[0].find(pruned.blocks[0].txs[0].blob));
  EXPECT_LT(pruned.blocks[0].txs[0].blob.size(), b.tx_blobs[0].size());
  EXPECT_EQ(get_transaction_prunable_hash(b.txs[0]), pruned.blocks[0].txs[0].prunable_hash);
  EXPECT_EQ(b.weight, pruned.blocks[0].block_weight);

  req.prune = false;
  NOTIFY_RESPONSE_GET_OBJECTS::request full;
  dnstest::log_capture log;
  EXPECT_FALSE(second().handle_get_objects(req, full));
  EXPECT_EQ(std::string::npos, log.text().find("Error retrieving blocks"));
  EXPECT_EQ(std::vector<crypto::hash>{env.transfer_id}, full.missed_ids);
  ASSERT_EQ(1u, full.blocks.size());
  EXPECT_TRUE(full.blocks[0].block.empty());
  EXPECT_EQ(sync_env::long_height, full.current_blockchain_height);
}

using get_objects = synctest::chain_of_100;

// Found blocks in the request's order, appended after what the answer held,
// each with its transactions whole or pruned; unknown hashes missed.
TEST_F(get_objects, blocks_in_request_order)
{
  sync_env &env = sync_env::get();
  // A copy: writing a longer store first grows the chain and moves its blocks.
  const testnode::chain_block with_tx = block_at(env.transfer_height);
  ASSERT_EQ(1u, with_tx.txs.size());
  ASSERT_GE(with_tx.txs[0].version, 2u);
  const stored_info stored = read_stored(env.store_of(100), env.transfer_height);
  ASSERT_EQ(with_tx.weight, stored.weight);
  const blobdata pruned_blob = with_tx.tx_blobs[0].substr(0, with_tx.txs[0].unprunable_size);

  for (const bool prune : {false, true})
  {
    SCOPED_TRACE(prune);
    NOTIFY_REQUEST_GET_OBJECTS::request req;
    req.blocks = {block_at(40).id, stray(1), with_tx.id, block_at(0).id, stray(2)};
    req.prune = prune;
    NOTIFY_RESPONSE_GET_OBJECTS::request rsp;
    rsp.blocks.resize(1);
    rsp.missed_ids = {stray(9)};
    ASSERT_TRUE(bc().handle_get_objects(req, rsp));
    EXPECT_EQ(100u, rsp.current_blockchain_height);
    EXPECT_EQ((std::vector<crypto::hash>{stray(9), stray(1), stray(2)}), rsp.missed_ids);
    ASSERT_EQ(4u, rsp.blocks.size());
    const std::uint64_t heights[] = {40, env.transfer_height, 0};
    for (std::size_t i = 0; i < 3; ++i)
    {
      const block_complete_entry &e = rsp.blocks[i + 1];
      EXPECT_EQ(prune, e.pruned);
      EXPECT_EQ(block_at(heights[i]).blob, e.block);
      EXPECT_EQ(prune ? block_at(heights[i]).weight : 0u, e.block_weight);
    }
    EXPECT_TRUE(rsp.blocks[1].txs.empty());
    ASSERT_EQ(1u, rsp.blocks[2].txs.size());
    EXPECT_EQ(prune ? pruned_blob : with_tx.tx_blobs[0], rsp.blocks[2].txs[0].blob);
    EXPECT_EQ(prune ? get_transaction_prunable_hash(with_tx.txs[0]) : crypto::null_hash,
              rsp.blocks[2].txs[0].prunable_hash);
    EXPECT_EQ(prune ? stored.weight : 0u, rsp.blocks[2].block_weight);
  }
}

TEST_F(get_objects, only_unknown_hashes)
{
  NOTIFY_REQUEST_GET_OBJECTS::request req;
  req.blocks = {stray(1), stray(2)};
  NOTIFY_RESPONSE_GET_OBJECTS::request rsp;
  ASSERT_TRUE(bc().handle_get_objects(req, rsp));
  EXPECT_TRUE(rsp.blocks.empty());
  EXPECT_EQ(req.blocks, rsp.missed_ids);
  EXPECT_EQ(100u, rsp.current_blockchain_height);
}

// A store that has lost one transaction, or fails reading it.
class damaged_store : public chaintest::lmdb_store
{
public:
  crypto::hash lost{};
  bool fails = false;

  bool get_tx_blob(const crypto::hash &h, blobdata &tx) const override
  {
    return readable(h) && chaintest::lmdb_store::get_tx_blob(h, tx);
  }
  bool get_pruned_tx_blob(const crypto::hash &h, blobdata &tx) const override
  {
    return readable(h) && chaintest::lmdb_store::get_pruned_tx_blob(h, tx);
  }

private:
  // False for the lost transaction; throws for it when reads fail.
  bool readable(const crypto::hash &h) const
  {
    if (h != lost)
      return true;
    if (fails)
      throw DB_ERROR("Failed to read the transaction");
    return false;
  }
};

// A block whose transaction the node should hold but cannot give: the answer
// fails there, the blocks before it delivered, the partial entry kept, the
// later blocks left out. A failing read is no delivered block either.
TEST(get_objects_damaged, a_block_without_its_transaction)
{
  sync_env &env = sync_env::get();
  // A copy: writing a longer store first grows the chain and moves its blocks.
  const testnode::chain_block with_tx = block_at(env.transfer_height);
  for (const bool fails : {false, true})
    for (const bool prune : {false, true})
    {
      SCOPED_TRACE(std::string(fails ? "read fails" : "lost") + (prune ? ", pruned" : ""));
      chaintest::temp_dir dir;
      for (const auto &entry : std::filesystem::directory_iterator(env.store_of(100)))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
      auto *store = new damaged_store;
      store->open(dir.path(), db_open_fast);
      store->lost = env.transfer_id;
      store->fails = fails;
      chaintest::node n(dir.path());
      ASSERT_TRUE(n.chain.init(store, TESTNET));

      NOTIFY_REQUEST_GET_OBJECTS::request req;
      req.blocks = {block_at(40).id, with_tx.id, block_at(60).id, stray(1)};
      req.prune = prune;
      NOTIFY_RESPONSE_GET_OBJECTS::request rsp;
      dnstest::log_capture log;
      EXPECT_FALSE(n.chain.handle_get_objects(req, rsp));
      const std::string text = log.text();
      EXPECT_NE(std::string::npos, text.find("Error retrieving blocks, missed " + std::string(fails ? "0" : "1") +
                                             " transactions for block with hash: <" + hex_text(with_tx.id) + ">"));
      std::vector<crypto::hash> missed{stray(1)};
      if (!fails)
        missed.push_back(env.transfer_id);
      EXPECT_EQ(missed, rsp.missed_ids);
      ASSERT_EQ(2u, rsp.blocks.size());
      EXPECT_EQ(block_at(40).blob, rsp.blocks[0].block);
      EXPECT_EQ(prune, rsp.blocks[1].pruned);
      EXPECT_TRUE(rsp.blocks[1].block.empty());
      EXPECT_EQ(0u, rsp.blocks[1].block_weight);
      EXPECT_TRUE(rsp.blocks[1].txs.empty());
    }
}
} // namespace
