#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

// A template and what came with it.
struct built_template
{
  block b;
  difficulty_type difficulty = 0;
  std::uint64_t height = 0;
  std::uint64_t expected_reward = 0;
  std::uint64_t seed_height = 0;
  crypto::hash seed_hash{};
  bool ok = false;
};

// The id a block has when nothing about it was computed before.
crypto::hash fresh_id(const block &b)
{
  block copy;
  crypto::hash id{};
  EXPECT_TRUE(parse_and_validate_block_from_blob(block_to_blob(b), copy, &id));
  return id;
}

// One chain object per test over its own copy of the program's store, the
// clock back on the system's afterwards.
class templates : public ::testing::Test
{
protected:
  void SetUp() override
  {
    chain_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(TESTNET));
    ASSERT_TRUE(node->pool.init());
  }
  void TearDown() override { chaintest::test_now = 0; }

  built_template build(const account_public_address &address, const blobdata &nonce)
  {
    built_template t;
    t.ok = node->chain.create_block_template(t.b, address, t.difficulty, t.height, t.expected_reward, nonce,
                                             t.seed_height, t.seed_hash);
    return t;
  }

  const account_public_address &alice() const { return chain_env::get().alice.get_keys().m_account_address; }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

TEST_F(templates, builds_on_the_tip)
{
  const built_template t = build(alice(), "nonce");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(node->chain.get_current_blockchain_height(), t.height);
  EXPECT_EQ(node->chain.get_tail_id(), t.b.prev_id);
  EXPECT_EQ(node->chain.get_hard_fork()->get_current_version(), t.b.major_version);
  EXPECT_EQ(node->chain.get_difficulty_for_next_block(), t.difficulty);
  EXPECT_EQ(t.height, get_block_height(t.b));
  EXPECT_TRUE(t.b.tx_hashes.empty());
  // Testnet pays no subsidy: the expected reward is the pool's figure, the
  // miner transaction's whole amount.
  EXPECT_EQ(get_outs_money_amount(t.b.miner_tx), t.expected_reward);
  EXPECT_EQ(fresh_id(t.b), get_block_hash(t.b));
}

// The caller's block may come back from an earlier template or carry
// anything: the template holds only what the pool chose now.
TEST_F(templates, a_reused_block_keeps_no_old_transactions)
{
  built_template t;
  crypto::hash junk;
  std::memset(&junk, 0x33, sizeof(junk));
  t.b.tx_hashes.assign(3, junk);
  ASSERT_TRUE(node->chain.create_block_template(t.b, alice(), t.difficulty, t.height, t.expected_reward, "reused",
                                                t.seed_height, t.seed_hash));
  EXPECT_TRUE(t.b.tx_hashes.empty());
  EXPECT_EQ(fresh_id(t.b), get_block_hash(t.b));
}

TEST_F(templates, cache_hits_only_on_the_same_request)
{
  const built_template first = build(alice(), "nonce-a");
  ASSERT_TRUE(first.ok);
  {
    dnstest::log_capture log;
    const built_template again = build(alice(), "nonce-a");
    ASSERT_TRUE(again.ok);
    EXPECT_NE(std::string::npos, log.text().find("Using cached template"));
    EXPECT_EQ(block_to_blob(first.b).size(), block_to_blob(again.b).size());
    EXPECT_EQ(first.b.miner_tx.extra, again.b.miner_tx.extra);
    EXPECT_EQ(get_transaction_hash(first.b.miner_tx), get_transaction_hash(again.b.miner_tx));
    EXPECT_EQ(first.difficulty, again.difficulty);
    EXPECT_EQ(first.height, again.height);
    EXPECT_EQ(first.expected_reward, again.expected_reward);
    EXPECT_EQ(first.seed_height, again.seed_height);
    EXPECT_EQ(first.seed_hash, again.seed_hash);
  }

  account_base bob;
  bob.generate();
  struct miss
  {
    const char *name;
    const account_public_address *address;
    const char *nonce;
    const char *line;
  };
  const miss cases[] = {
      {"another nonce", &alice(), "nonce-b", "Not using cached template: address 1, nonce 0, cookie 1, from_block 0"},
      {"another address", &bob.get_keys().m_account_address, "nonce-b",
       "Not using cached template: address 0, nonce 1, cookie 1, from_block 0"},
      {"both", &alice(), "nonce-c", "Not using cached template: address 0, nonce 0, cookie 1, from_block 0"},
  };
  for (const miss &c : cases)
  {
    SCOPED_TRACE(c.name);
    dnstest::log_capture log;
    const built_template t = build(*c.address, c.nonce);
    ASSERT_TRUE(t.ok);
    EXPECT_NE(std::string::npos, log.text().find(c.line)) << log.text();
    EXPECT_NE(std::string::npos, log.text().find("Invalidating block template cache"));
    EXPECT_NE(std::string::npos, log.text().find("Setting block template cache"));
  }
}

TEST_F(templates, a_pool_admission_misses)
{
  chain_env &env = chain_env::get();
  const built_template before = build(alice(), "nonce");
  ASSERT_TRUE(before.ok);
  const std::uint64_t cookie = node->pool.cookie();

  const std::uint64_t mined = env.builder.block_at(2).blk.miner_tx.vout[0].amount;
  const auto t = env.builder.transfer(env.alice.get_keys(), 2, 0,
                                      {testnode::to(testnode::throwaway_address(), mined / 2),
                                       testnode::to(alice(), mined - mined / 2 - mined / 100)},
                                      alice());
  transaction tx = t.tx;
  tx_verification_context tvc{};
  // Some of its ring members are still locked on this short chain: kept as
  // a block's transaction, it is stored all the same.
  ASSERT_TRUE(node->pool.add_tx(tx, tvc, relay_method::block, false,
                                node->chain.get_hard_fork()->get_current_version()));
  ASSERT_TRUE(tvc.m_added_to_pool);
  EXPECT_NE(cookie, node->pool.cookie());

  dnstest::log_capture log;
  const built_template after = build(alice(), "nonce");
  ASSERT_TRUE(after.ok);
  EXPECT_NE(std::string::npos, log.text().find("Not using cached template: address 1, nonce 1, cookie 0, from_block 0"))
      << log.text();
  EXPECT_NE(std::string::npos, log.text().find("Setting block template cache"));

  // The pool unchanged since: a hit again.
  dnstest::log_capture again_log;
  ASSERT_TRUE(build(alice(), "nonce").ok);
  EXPECT_NE(std::string::npos, again_log.text().find("Using cached template"));
}

TEST_F(templates, a_hit_never_moves_the_timestamp_back)
{
  const std::uint64_t start = node->chain.get_db().get_top_block_timestamp() + 1000;
  chaintest::test_now = static_cast<std::time_t>(start);
  const built_template first = build(alice(), "nonce");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(start, first.b.timestamp);

  const std::uint64_t steps[] = {start - 500, start, start + 60, start + 30, start + 3600};
  std::uint64_t expected = start;
  for (const std::uint64_t now : steps)
  {
    SCOPED_TRACE(now);
    chaintest::test_now = static_cast<std::time_t>(now);
    const built_template hit = build(alice(), "nonce");
    ASSERT_TRUE(hit.ok);
    expected = std::max(expected, now);
    EXPECT_EQ(expected, hit.b.timestamp);
    EXPECT_EQ(fresh_id(hit.b), get_block_hash(hit.b));
  }
}

TEST_F(templates, every_cached_id_is_the_blocks_own)
{
  // A clock behind the chain's median makes the timestamp check refuse the
  // first draft, and its refusal line names the draft by id: the id of the
  // block handed out must still be that of its final contents.
  const std::uint64_t behind = node->chain.get_db().get_block_timestamp(1);
  chaintest::test_now = static_cast<std::time_t>(behind);
  dnstest::log_capture log;
  built_template t = build(alice(), "nonce");
  ASSERT_TRUE(t.ok);
  EXPECT_NE(std::string::npos, log.text().find("Timestamp of block with id: ")) << log.text();
  EXPECT_GT(t.b.timestamp, behind);
  EXPECT_EQ(fresh_id(t.b), get_block_hash(t.b));

  // The hit copies the cached block: its id follows the refreshed timestamp.
  const std::uint64_t later = t.b.timestamp + 120;
  chaintest::test_now = static_cast<std::time_t>(later);
  const built_template hit = build(alice(), "nonce");
  ASSERT_TRUE(hit.ok);
  EXPECT_EQ(later, hit.b.timestamp);
  EXPECT_EQ(fresh_id(hit.b), get_block_hash(hit.b));
  EXPECT_NE(get_block_hash(t.b), get_block_hash(hit.b));
}

TEST_F(templates, the_miner_transaction_fills_the_block_weight)
{
  // Nonces of different lengths move the miner transaction's size across
  // the one-byte and two-byte length prefixes of its extra field.
  const std::size_t sizes[] = {0, 1, 100, 120, 126, 127, 128, 129, 200, 255};
  for (const std::size_t size : sizes)
  {
    SCOPED_TRACE(size);
    const built_template t = build(alice(), std::string(size, 'n'));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(fresh_id(t.b), get_block_hash(t.b));
    EXPECT_EQ(1u, t.b.miner_tx.vout.size());
  }
}

TEST_F(templates, the_cache_follows_the_tip)
{
  const built_template t = build(alice(), "nonce");
  ASSERT_TRUE(t.ok);
  node->chain.invalidate_block_template_cache();
  dnstest::log_capture log;
  const built_template again = build(alice(), "nonce");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(std::string::npos, log.text().find("Using cached template"));
  EXPECT_EQ(std::string::npos, log.text().find("Not using cached template"));
}

TEST_F(templates, miner_data_describes_the_next_block)
{
  std::uint8_t major = 0;
  std::uint64_t height = 0, median = 0, coins = 0;
  crypto::hash prev{}, seed{};
  difficulty_type difficulty = 0;
  std::vector<tx_block_template_backlog_entry> backlog;
  ASSERT_TRUE(node->chain.get_miner_data(major, height, prev, seed, difficulty, median, coins, backlog));
  BlockchainDB &db = node->chain.get_db();
  EXPECT_EQ(db.height(), height);
  EXPECT_EQ(node->chain.get_tail_id(), prev);
  EXPECT_EQ(node->chain.get_hard_fork()->get_ideal_version(height), major);
  EXPECT_EQ(node->chain.get_difficulty_for_next_block(), difficulty);
  EXPECT_EQ(node->chain.get_current_cumulative_block_weight_median(), median);
  EXPECT_EQ(db.get_block_already_generated_coins(height - 1), coins);
  EXPECT_TRUE(backlog.empty());

  const built_template t = build(alice(), "");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.seed_hash, seed);
  EXPECT_EQ(t.height, height);
}
} // namespace

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

// The test chain pays the height's subsidy: the expected reward is subsidy
// plus fees, whatever the pool reckons from the generated coins.
TEST(templates_on_the_fake_chain, pay_the_subsidy)
{
  const std::pair<std::uint8_t, std::uint64_t> version_1_only[] = {{1, 0}, {0, 0}};
  const test_options opts{version_1_only, 0, 0};
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(FAKECHAIN, &opts));
  ASSERT_TRUE(node.pool.init());
  ASSERT_EQ(1, node.chain.get_hard_fork()->get_current_version());

  block b;
  difficulty_type difficulty = 0;
  std::uint64_t height = 0, expected_reward = 0, seed_height = 0;
  crypto::hash seed_hash{};
  ASSERT_TRUE(node.chain.create_block_template(b, chain_env::get().alice.get_keys().m_account_address, difficulty,
                                               height, expected_reward, "", seed_height, seed_hash));
  EXPECT_EQ(vorn_htp::subsidy(height), expected_reward);
  EXPECT_EQ(20000000000u, expected_reward);
  EXPECT_EQ(expected_reward, get_outs_money_amount(b.miner_tx));
  EXPECT_EQ(1, b.major_version);
  // Below version 12 there is no seed.
  EXPECT_EQ(crypto::null_hash, seed_hash);
}
} // namespace
