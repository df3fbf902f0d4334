#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

class templates_on_a_block : public ::testing::Test
{
protected:
  void SetUp() override
  {
    chain_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(TESTNET));
    ASSERT_TRUE(node->pool.init());
  }

  bool build(const crypto::hash *from, const blobdata &nonce)
  {
    return node->chain.create_block_template(b, from, chain_env::get().alice.get_keys().m_account_address, difficulty,
                                             height, expected_reward, nonce, seed_height, seed_hash);
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  block b;
  difficulty_type difficulty = 0;
  std::uint64_t height = 0, expected_reward = 0, seed_height = 0;
  crypto::hash seed_hash{};
};

TEST_F(templates_on_a_block, an_unknown_block_is_refused)
{
  crypto::hash unknown;
  std::memset(&unknown, 0x5a, sizeof(unknown));
  dnstest::log_capture log;
  EXPECT_FALSE(build(&unknown, ""));
  EXPECT_NE(std::string::npos, log.text().find("Unknown from block"));
}

// A template on an earlier main-chain block takes that block's own weight as
// median and leaves the tip's cached template alone.
TEST_F(templates_on_a_block, an_earlier_block_bypasses_the_cache)
{
  ASSERT_TRUE(build(nullptr, "nonce"));
  const crypto::hash from = node->chain.get_block_id_by_height(50);
  {
    dnstest::log_capture log;
    ASSERT_TRUE(build(&from, "nonce"));
    EXPECT_EQ(std::string::npos, log.text().find("cached template"));
    EXPECT_EQ(std::string::npos, log.text().find("Setting block template cache"));
  }
  EXPECT_EQ(51u, height);
  EXPECT_EQ(from, b.prev_id);
  EXPECT_EQ(51u, get_block_height(b));
  EXPECT_EQ(node->chain.get_hard_fork()->get_ideal_version(51), b.major_version);

  dnstest::log_capture log;
  ASSERT_TRUE(build(nullptr, "nonce"));
  EXPECT_NE(std::string::npos, log.text().find("Using cached template"));
  EXPECT_EQ(node->chain.get_tail_id(), b.prev_id);
}

TEST_F(templates_on_a_block, the_tip_given_as_block_builds_the_same_block)
{
  const crypto::hash tip = node->chain.get_tail_id();
  ASSERT_TRUE(build(&tip, "nonce"));
  EXPECT_EQ(node->chain.get_current_blockchain_height(), height);
  EXPECT_EQ(tip, b.prev_id);
  EXPECT_EQ(node->chain.get_difficulty_for_next_block(), difficulty);
}
} // namespace
