// Branches off the tip on testnet: blocks 0-29 of the builder through the
// block entry at difficulty 1, and branches grown from a copy of the builder
// by another miner, so that their blocks differ from the main chain's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "blockchain/chain_fixture.h"
#include "blockchain_accept/accept_fixture.h"
#include "common/notify.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "hoxa/hex.h"

namespace
{
using namespace cryptonote;

constexpr std::uint64_t top = 30; // main-chain blocks

struct reorg_env
{
  static reorg_env &get()
  {
    static reorg_env env;
    return env;
  }

  // The builder at `split` with `count` more blocks of another miner.
  testnode::chain_builder branch(std::uint64_t split, std::size_t count) const
  {
    testnode::chain_builder b = main;
    b.pop_to(split);
    b.add_blocks(count, other.get_keys().m_account_address);
    return b;
  }

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder main{TESTNET, [this] { return next_time += 120; }};
  account_base other;

private:
  reorg_env()
  {
    other.generate();
    main.add_blocks(top - 1, testnode::throwaway_address());
  }
};

// The builder's block as the branch has it, with its own block id.
block block_of(const testnode::chain_builder &b, std::uint64_t height)
{
  block blk = b.block_at(height).blk;
  blk.invalidate_hashes();
  return blk;
}

bool add(accepttest::node &n, const block &b, block_verification_context &bvc)
{
  bvc = {};
  return n.add_block(b, bvc);
}

std::string run(const std::string &command)
{
  std::string out;
  FILE *p = ::popen(command.c_str(), "r");
  if (!p)
    return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  ::pclose(p);
  return out;
}

bool by_bytes(const crypto::hash &a, const crypto::hash &b)
{
  return std::memcmp(a.data, b.data, sizeof a.data) < 0;
}

std::vector<crypto::hash> alt_ids(const Blockchain &chain)
{
  std::vector<block> blocks;
  EXPECT_TRUE(chain.get_alternative_blocks(blocks));
  std::vector<crypto::hash> ids;
  for (const block &b : blocks)
    ids.push_back(get_block_hash(b));
  std::sort(ids.begin(), ids.end(), by_bytes);
  return ids;
}

std::vector<crypto::hash> sorted(std::vector<crypto::hash> ids)
{
  std::sort(ids.begin(), ids.end(), by_bytes);
  return ids;
}

class reorg : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(n.start(TESTNET, nullptr, 1));
    n.grow(reorg_env::get().main, top);
    ASSERT_EQ(top, n.chain.get_current_blockchain_height());
  }

  accepttest::node n;
};

// Main blocks 28 and 29 against a branch of three from 28: the second ties
// and stays aside, the third is one unit more and takes over.
TEST_F(reorg, a_tie_keeps_the_main_chain_and_one_unit_more_switches)
{
  const reorg_env &env = reorg_env::get();
  const testnode::chain_builder branch = env.branch(28, 3);
  const crypto::hash old_top = n.chain.get_tail_id();

  const std::string out = n.dir.path() + "/reorg-argv";
  n.chain.set_reorg_notify(std::make_shared<tools::Notify>(
      (std::string(VORN_PYTHON) + " " + VORN_RECORD_ARGV + " " + out + " %s %h %n %d").c_str()));
  std::vector<std::pair<std::uint64_t, crypto::hash>> heard;
  n.chain.add_block_notify([&heard](std::uint64_t height, hoxa::span<const block> blocks) {
    for (const block &b : blocks)
      heard.emplace_back(height, get_block_hash(b));
  });

  block_verification_context bvc{};
  for (std::uint64_t h : {28, 29})
  {
    ASSERT_TRUE(add(n, block_of(branch, h), bvc)) << h;
    EXPECT_FALSE(bvc.m_added_to_main_chain) << h;
    EXPECT_FALSE(bvc.m_verification_failed) << h;
    EXPECT_FALSE(bvc.m_marked_as_orphaned) << h;
  }
  EXPECT_EQ(old_top, n.chain.get_tail_id());
  EXPECT_EQ(top, n.chain.get_current_blockchain_height());
  EXPECT_EQ(2u, n.chain.get_alternative_blocks_count());
  EXPECT_TRUE(heard.empty());

  ASSERT_TRUE(add(n, block_of(branch, 30), bvc));
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_FALSE(bvc.m_verification_failed);
  EXPECT_EQ(top + 1, n.chain.get_current_blockchain_height());
  EXPECT_EQ(branch.block_at(30).id, n.chain.get_tail_id());
  EXPECT_EQ(branch.block_at(28).id, n.chain.get_block_id_by_height(28));

  // The old blocks 28 and 29 are the alternatives now; the branch left the table.
  EXPECT_EQ(sorted({env.main.block_at(28).id, env.main.block_at(29).id}), alt_ids(n.chain));

  const std::vector<std::pair<std::uint64_t, crypto::hash>> expected{
      {28, branch.block_at(28).id}, {29, branch.block_at(29).id}, {30, branch.block_at(30).id}};
  EXPECT_EQ(expected, heard);

  // The command runs without the chain waiting for it.
  for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(out);
  std::stringstream argv;
  argv << in.rdbuf();
  EXPECT_EQ("28 31 3 2", argv.str());
}

// The branch's third block refers to a transaction nobody has: it passes as
// an alternative (weight 0), a fourth block makes the branch heavier, and
// connecting fails at the third.
TEST_F(reorg, a_failing_third_branch_block_rolls_back)
{
  const reorg_env &env = reorg_env::get();
  const testnode::chain_builder branch = env.branch(27, 4);
  block bad = block_of(branch, 29);
  crypto::hash unknown;
  std::memset(unknown.data, 0x5a, sizeof unknown.data);
  bad.tx_hashes.push_back(unknown);
  bad.invalidate_hashes();
  block after = block_of(branch, 30);
  after.prev_id = get_block_hash(bad);
  after.invalidate_hashes();

  block_verification_context bvc{};
  // Its parent is not known yet.
  ASSERT_TRUE(add(n, after, bvc));
  EXPECT_TRUE(bvc.m_marked_as_orphaned);
  EXPECT_FALSE(bvc.m_verification_failed);
  EXPECT_FALSE(bvc.m_added_to_main_chain);
  EXPECT_EQ(0u, n.chain.get_alternative_blocks_count());

  for (const block &b : {block_of(branch, 27), block_of(branch, 28), bad})
  {
    ASSERT_TRUE(add(n, b, bvc));
    EXPECT_FALSE(bvc.m_added_to_main_chain);
  }
  const auto chains = n.chain.get_alternative_chains();
  ASSERT_EQ(1u, chains.size());
  EXPECT_EQ(29u, chains[0].first.height);
  EXPECT_EQ(0u, chains[0].first.block_weight);
  EXPECT_EQ((std::vector<crypto::hash>{get_block_hash(bad), branch.block_at(28).id, branch.block_at(27).id}),
            chains[0].second);

  EXPECT_FALSE(add(n, after, bvc));
  EXPECT_TRUE(bvc.m_verification_failed);
  EXPECT_FALSE(bvc.m_added_to_main_chain);

  EXPECT_EQ(top, n.chain.get_current_blockchain_height());
  for (std::uint64_t h = 26; h < top; ++h)
    EXPECT_EQ(env.main.block_at(h).id, n.chain.get_block_id_by_height(h)) << h;
  EXPECT_EQ(sorted({branch.block_at(27).id, branch.block_at(28).id}), alt_ids(n.chain));

  // Nothing above the store's height to go back to.
  std::list<block> none;
  EXPECT_TRUE(n.chain.rollback_blockchain_switching(none, top + 5));
  EXPECT_EQ(top, n.chain.get_current_blockchain_height());
}

// Two blocks of a branch kept aside, as the store's table holds them.
TEST_F(reorg, alt_block_records_read_back_from_the_store)
{
  const reorg_env &env = reorg_env::get();
  const testnode::chain_builder branch = env.branch(28, 2);
  block_verification_context bvc{};
  for (std::uint64_t h : {28, 29})
    ASSERT_TRUE(add(n, block_of(branch, h), bvc));
  const std::uint64_t coins_27 = n.chain.get_db().get_block_already_generated_coins(27);
  const difficulty_type cumulative_27 = n.chain.get_db().get_block_cumulative_difficulty(27);
  n.chain.deinit();

  std::ostringstream expected;
  std::uint64_t coins = coins_27;
  for (std::uint64_t h : {28, 29})
  {
    const testnode::chain_block &b = branch.block_at(h);
    coins += get_outs_money_amount(b.blk.miner_tx);
    expected << hoxa::to_hex::string(hoxa::as_byte_span(b.id)) << " " << h << " " << get_transaction_weight(b.blk.miner_tx)
             << " " << static_cast<std::uint64_t>(cumulative_27 + (h - 27)) << " 0 " << coins << "\n";
  }
  EXPECT_EQ(expected.str(), run(std::string(VORN_PYTHON) + " " + VORN_ALT_BLOCKS_REF + " '" + n.dir.path() + "'"));
}

// Main blocks carry ten units each, branch blocks one: a branch longer than
// the main chain stays aside until a checkpoint names its block, and then
// the main chain's old blocks are dropped, not kept as alternatives.
TEST(reorg_checkpoint, a_checkpoint_forces_the_switch_and_discards_the_old_blocks)
{
  const reorg_env &env = reorg_env::get();
  const testnode::chain_builder branch = env.branch(28, 4);
  accepttest::node n;
  {
    std::unique_ptr<chaintest::lmdb_store> db = chaintest::open_store(n.dir.path());
    std::vector<difficulty_type> cumulative;
    for (std::uint64_t h = 0; h < top; ++h)
      cumulative.push_back(10 * (h + 1));
    chaintest::write_blocks(*db, env.main, 0, top, cumulative);
    db->close();
  }
  ASSERT_TRUE(n.start(TESTNET, nullptr, 1));
  ASSERT_EQ(top, n.chain.get_current_blockchain_height());

  block_verification_context bvc{};
  for (std::uint64_t h : {28, 29, 30})
  {
    ASSERT_TRUE(add(n, block_of(branch, h), bvc)) << h;
    EXPECT_FALSE(bvc.m_added_to_main_chain) << h;
  }
  EXPECT_EQ(3u, n.chain.get_alternative_blocks_count());

  ASSERT_TRUE(n.chain.get_checkpoints().add_checkpoint(31, hoxa::to_hex::string(hoxa::as_byte_span(branch.block_at(31).id))));
  ASSERT_TRUE(add(n, block_of(branch, 31), bvc));
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_EQ(32u, n.chain.get_current_blockchain_height());
  EXPECT_EQ(branch.block_at(31).id, n.chain.get_tail_id());
  EXPECT_EQ(0u, n.chain.get_alternative_blocks_count());
}
} // namespace

namespace
{
// Difficulty windows of a branch, against the windows built here from the
// same data: 734 branch blocks take one main-chain block below the branch,
// 735 take none.
TEST(alt_difficulty, a_full_window_of_branch_blocks_reads_no_main_block)
{
  const reorg_env &env = reorg_env::get();
  chaintest::temp_dir dir;
  {
    std::unique_ptr<chaintest::lmdb_store> db = chaintest::open_store(dir.path());
    chaintest::write_blocks(*db, env.main, 0, top, chaintest::unit_difficulties(top));
    db->close();
  }
  chaintest::node n(dir.path());
  ASSERT_TRUE(n.start(TESTNET));

  constexpr std::uint64_t first_height = 20;
  for (std::size_t length : {734u, 735u})
  {
    std::list<Blockchain::block_extended_info> branch;
    std::vector<std::uint64_t> timestamps;
    std::vector<difficulty_type> cumulative;
    if (length < 735)
    {
      timestamps.push_back(n.chain.get_db().get_block_timestamp(first_height - 1));
      cumulative.push_back(n.chain.get_db().get_block_cumulative_difficulty(first_height - 1));
    }
    for (std::size_t i = 0; i < length; ++i)
    {
      Blockchain::block_extended_info bei;
      bei.height = first_height + i;
      // Uneven spacing, so that any other window gives another answer.
      bei.bl.timestamp = 1700000000 + 60 * i + (i % 7) * 11;
      bei.cumulative_difficulty = 1000 * (i + 1) + i * i;
      timestamps.push_back(bei.bl.timestamp);
      cumulative.push_back(bei.cumulative_difficulty);
      branch.push_back(bei);
    }
    Blockchain::block_extended_info next;
    next.height = first_height + length;
    EXPECT_EQ(next_difficulty(timestamps, cumulative, 60),
              n.chain.get_next_difficulty_for_alternative_chain(branch, next))
        << length;
  }
}
} // namespace

namespace
{
constexpr std::uint64_t coins_cap = 100000000000000000ull;

// A store that reports every block's coins just below the money cap.
class rich_store : public chaintest::lmdb_store
{
public:
  std::uint64_t get_block_already_generated_coins(const std::uint64_t &) const override { return coins_cap - 5; }
};

TEST(alt_coins, a_branch_block_saturates_at_the_money_cap)
{
  const reorg_env &env = reorg_env::get();
  const testnode::chain_builder branch = env.branch(28, 1);
  chaintest::temp_dir dir;
  {
    std::unique_ptr<chaintest::lmdb_store> db = chaintest::open_store(dir.path());
    chaintest::write_blocks(*db, env.main, 0, top, chaintest::unit_difficulties(top));
    db->close();
  }
  struct rich_node
  {
    ~rich_node() { chain.deinit(); }
    tx_memory_pool pool{chain};
    Blockchain chain{pool};
  } n;
  rich_store *store = new rich_store;
  store->open(dir.path(), db_open_fast);
  ASSERT_TRUE(n.chain.init(store, TESTNET, false, nullptr, 1));
  ASSERT_TRUE(n.pool.init(0, false));

  const block b = block_of(branch, 28);
  ASSERT_GT(get_outs_money_amount(b.miner_tx), 5u);
  block_verification_context bvc{};
  {
    n.pool.lock();
    n.chain.lock();
    const bool batch = n.chain.get_db().batch_start(0, 0);
    EXPECT_TRUE(n.chain.add_new_block(b, bvc));
    if (batch)
      n.chain.get_db().batch_stop();
    n.chain.unlock();
    n.pool.unlock();
  }
  EXPECT_FALSE(bvc.m_added_to_main_chain);
  const auto chains = n.chain.get_alternative_chains();
  ASSERT_EQ(1u, chains.size());
  EXPECT_EQ(coins_cap, chains[0].first.already_generated_coins);
}
} // namespace
