#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "blockchain/chain_env.h"
#include "checkpoints/checkpoints.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"
#include "hoxa/hex.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

constexpr char rolling_back[] = "Local blockchain failed to pass a checkpoint, rolling back!";
constexpr char warning[] = "WARNING: local blockchain failed to pass a OstrelBeacon checkpoint, and you could be on a "
                           "fork. You should either sync up from scratch, OR download a fresh blockchain bootstrap, "
                           "OR enable checkpoint enforcing with the --enforce-dns-checkpointing command-line option";

// The next commit fails the way LMDB's does: the batch is gone and the
// error thrown.
class failing_commit_store : public chaintest::lmdb_store
{
public:
  bool fail_commit = false;
  void batch_stop() override
  {
    if (fail_commit)
    {
      fail_commit = false;
      batch_abort();
      throw DB_ERROR("injected commit failure");
    }
    chaintest::lmdb_store::batch_stop();
  }
};

std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

std::string wrong_hash()
{
  return std::string(64, 'e');
}

// The domains the last DNS load asked, and the records it answers.
std::vector<std::string> asked_domains;
std::vector<std::string> dns_records;
int dns_loads = 0;

bool fake_txt_loader(std::vector<std::string> &records, const std::vector<std::string> &domains)
{
  ++dns_loads;
  asked_domains = domains;
  records = dns_records;
  return true;
}

// A chain object per test over its own copy of the program's testnet store,
// at the fixed difficulty 1 so that the builder's blocks can be added again.
class checkpoint_check : public ::testing::Test
{
protected:
  void SetUp() override
  {
    chain_env::get().copy_to(dir.path());
    start(false);
    set_checkpoint_txt_loader(&fake_txt_loader);
    set_checkpoint_dns_domains(MAINNET, {"main.checkpoints.test"});
    set_checkpoint_dns_domains(TESTNET, {"test.checkpoints.test"});
    asked_domains.clear();
    dns_records.clear();
    dns_loads = 0;
  }
  void TearDown() override
  {
    set_checkpoint_txt_loader(nullptr);
    set_checkpoint_dns_domains(MAINNET, {});
    set_checkpoint_dns_domains(TESTNET, {});
  }

  void start(bool offline)
  {
    node.reset();
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(TESTNET, nullptr, 1, offline));
    ASSERT_TRUE(node->pool.init());
  }

  Blockchain &chain() { return node->chain; }
  std::string id_at(std::uint64_t height) { return hex(chain().get_block_id_by_height(height)); }

  // No batch is left open: a new one starts and ends.
  void expect_no_open_batch()
  {
    BlockchainDB &db = chain().get_db();
    ASSERT_TRUE(db.batch_start());
    db.batch_stop();
  }

  std::string write_json(const std::vector<std::pair<std::uint64_t, std::string>> &lines)
  {
    std::string text = "{\"hashlines\":[";
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += (i ? "," : "") + std::string("{\"height\":") + std::to_string(lines[i].first) + ",\"hash\":\"" +
              lines[i].second + "\"}";
    text += "]}";
    const std::string path = json_dir.path() + "/checkpoints.json";
    std::ofstream(path) << text;
    return path;
  }

  chaintest::temp_dir dir;
  chaintest::temp_dir json_dir;
  std::unique_ptr<chaintest::node> node;
};

TEST_F(checkpoint_check, passes_matching_points_and_ignores_those_above_the_chain)
{
  checkpoints points;
  ASSERT_TRUE(points.add_checkpoint(0, id_at(0)));
  ASSERT_TRUE(points.add_checkpoint(30, id_at(30)));
  ASSERT_TRUE(points.add_checkpoint(69, id_at(69)));
  ASSERT_TRUE(points.add_checkpoint(70, wrong_hash()));
  ASSERT_TRUE(points.add_checkpoint(1000, wrong_hash()));
  dnstest::log_capture log;
  chain().check_against_checkpoints(points, true);
  EXPECT_EQ(70u, chain().get_current_blockchain_height());
  EXPECT_EQ(std::string::npos, log.text().find(rolling_back));
  expect_no_open_batch();
}

TEST_F(checkpoint_check, an_unenforced_mismatch_only_warns)
{
  checkpoints points;
  ASSERT_TRUE(points.add_checkpoint(30, wrong_hash()));
  dnstest::log_capture log;
  chain().check_against_checkpoints(points, false);
  EXPECT_NE(std::string::npos, log.text().find(warning));
  EXPECT_EQ(70u, chain().get_current_blockchain_height());
  expect_no_open_batch();
}

// An enforced mismatch cuts the chain to two blocks below the point, never
// below the genesis block: a point at 2 once asked for height 0, whose pop
// threw out of the check with its batch still open, and a point at 1 asked
// for a height past the tip and was let pass.
TEST_F(checkpoint_check, an_enforced_mismatch_rolls_back_below_the_point)
{
  struct rollback_case
  {
    std::uint64_t point;
    std::uint64_t height_after;
  };
  const rollback_case cases[] = {{50, 48}, {3, 1}, {2, 1}, {1, 1}};
  for (const rollback_case &c : cases)
  {
    SCOPED_TRACE(c.point);
    chain_env::get().copy_to(dir.path());
    start(false);
    const crypto::hash genesis = chain().get_block_id_by_height(0);
    checkpoints points;
    ASSERT_TRUE(points.add_checkpoint(c.point, wrong_hash()));
    dnstest::log_capture log;
    EXPECT_NO_THROW(chain().check_against_checkpoints(points, true));
    EXPECT_NE(std::string::npos, log.text().find(rolling_back));
    EXPECT_EQ(c.height_after, chain().get_current_blockchain_height());
    EXPECT_EQ(genesis, chain().get_block_id_by_height(0));
    expect_no_open_batch();
  }
}

// Another genesis block is refused as such: nothing is popped, on any
// later check either.
TEST_F(checkpoint_check, an_enforced_genesis_mismatch_leaves_the_chain)
{
  const crypto::hash tip = chain().get_tail_id();
  checkpoints points;
  ASSERT_TRUE(points.add_checkpoint(0, wrong_hash()));
  ASSERT_TRUE(points.add_checkpoint(30, id_at(30)));
  for (int check = 0; check < 2; ++check)
  {
    dnstest::log_capture log;
    EXPECT_THROW(chain().check_against_checkpoints(points, true), std::runtime_error);
    EXPECT_NE(std::string::npos, log.text().find("Local genesis block does not match the checkpoint at height 0"));
    EXPECT_EQ(std::string::npos, log.text().find(rolling_back));
    EXPECT_EQ(70u, chain().get_current_blockchain_height());
    EXPECT_EQ(tip, chain().get_tail_id());
    expect_no_open_batch();
  }
}

// A rollback whose commit fails: the store keeps the chain, the error that
// failed it comes out, and the pool holds nothing of the popped transfer,
// as a restart of the same store finds it.
TEST_F(checkpoint_check, a_failed_rollback_commit_restores_chain_and_pool)
{
  node.reset();
  node = std::make_unique<chaintest::node>(dir.path());
  auto *store = new failing_commit_store;
  store->open(dir.path(), db_open_fast);
  ASSERT_TRUE(chain().init(store, TESTNET, false, nullptr, 1));
  ASSERT_TRUE(node->pool.init());
  const chain_env &env = chain_env::get();
  const crypto::hash tip = chain().get_tail_id();
  const transaction transfer = chain().get_db().get_tx(env.transfer_id);
  std::vector<crypto::key_image> images;
  for (const txin_v &in : transfer.vin)
    images.push_back(std::get<txin_to_key>(in).k_image);

  checkpoints points;
  ASSERT_TRUE(points.add_checkpoint(env.transfer_height, wrong_hash()));
  store->fail_commit = true;
  try
  {
    chain().check_against_checkpoints(points, true);
    ADD_FAILURE() << "the failed commit was not reported";
  }
  catch (const std::exception &e)
  {
    EXPECT_EQ(std::string("injected commit failure"), e.what());
  }
  expect_no_open_batch();

  const auto state = [&](chaintest::node &n) {
    std::vector<bool> spent;
    EXPECT_TRUE(n.pool.check_for_key_images(images, spent));
    return std::make_tuple(n.chain.get_current_blockchain_height(), n.chain.get_tail_id(),
                           n.chain.get_current_cumulative_block_weight_limit(),
                           n.pool.get_transactions_count(true), n.pool.get_txpool_weight(),
                           n.pool.have_tx(env.transfer_id, relay_category::all), spent);
  };
  const auto after = state(*node);
  EXPECT_EQ(70u, std::get<0>(after));
  EXPECT_EQ(tip, std::get<1>(after));
  EXPECT_TRUE(chain().have_tx(env.transfer_id));
  node.reset();
  start(false);
  EXPECT_EQ(state(*node), after);
}

TEST_F(checkpoint_check, the_file_is_enforced)
{
  // No file: nothing to load, nothing to enforce.
  EXPECT_TRUE(chain().update_checkpoints(json_dir.path() + "/absent.json", false));
  EXPECT_EQ(70u, chain().get_current_blockchain_height());

  const std::string bad = json_dir.path() + "/bad.json";
  std::ofstream(bad) << "{\"hashlines\":[{\"height\":";
  EXPECT_FALSE(chain().update_checkpoints(bad, false));
  EXPECT_EQ(70u, chain().get_current_blockchain_height());

  EXPECT_TRUE(chain().update_checkpoints(write_json({{20, id_at(20)}, {40, wrong_hash()}}), false));
  EXPECT_EQ(38u, chain().get_current_blockchain_height());
  EXPECT_EQ(0, dns_loads);
}

// The DNS points are the chain's own network's; without enforcement they
// only warn, and the file's points are enforced after them.
TEST_F(checkpoint_check, dns_points_are_the_networks)
{
  dns_records = {"30:" + wrong_hash()};
  dnstest::log_capture log;
  EXPECT_TRUE(chain().update_checkpoints(write_json({{50, wrong_hash()}}), true));
  EXPECT_EQ(1, dns_loads);
  EXPECT_EQ(std::vector<std::string>{"test.checkpoints.test"}, asked_domains);
  EXPECT_NE(std::string::npos, log.text().find(warning));
  EXPECT_EQ(48u, chain().get_current_blockchain_height());
}

TEST_F(checkpoint_check, enforced_dns_points_join_the_files)
{
  chain().set_enforce_dns_checkpoints(true);
  dns_records = {"30:" + wrong_hash()};
  EXPECT_TRUE(chain().update_checkpoints(write_json({{50, id_at(50)}}), true));
  EXPECT_EQ(std::vector<std::string>{"test.checkpoints.test"}, asked_domains);
  EXPECT_EQ(28u, chain().get_current_blockchain_height());
}

TEST_F(checkpoint_check, offline_asks_no_dns)
{
  start(true);
  chain().set_enforce_dns_checkpoints(true);
  dns_records = {"30:" + wrong_hash()};
  EXPECT_TRUE(chain().update_checkpoints(write_json({{20, id_at(20)}}), true));
  EXPECT_EQ(0, dns_loads);
  EXPECT_EQ(70u, chain().get_current_blockchain_height());
}

TEST(checkpoint_area, holds_no_compiled_hashes)
{
  chaintest::temp_dir dir;
  chaintest::node node(dir.path());
  for (const std::uint64_t height : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(1) << 40})
    EXPECT_FALSE(node.chain.is_within_compiled_block_hash_area(height));
}

// A rollback returns the popped transfer to the pool while blocks are added
// on another thread: both take the pool lock before the chain lock, so both
// end.
TEST_F(checkpoint_check, a_rollback_beside_block_additions_ends)
{
  const chain_env &env = chain_env::get();
  checkpoints points;
  ASSERT_TRUE(points.add_checkpoint(env.transfer_height, wrong_hash()));
  const std::uint64_t target = env.transfer_height - 2;

  auto check = std::async(std::launch::async, [&] { chain().check_against_checkpoints(points, true); });
  auto add = std::async(std::launch::async, [&] {
    for (int round = 0; round < 3; ++round)
    {
      for (std::uint64_t h = target; h < env.builder.height(); ++h)
      {
        block_verification_context bvc{};
        chain().add_new_block(env.builder.block_at(h).blk, bvc);
      }
    }
  });
  ASSERT_EQ(std::future_status::ready, check.wait_for(std::chrono::seconds(60)));
  ASSERT_EQ(std::future_status::ready, add.wait_for(std::chrono::seconds(60)));
  check.get();
  add.get();
  expect_no_open_batch();
}
} // namespace
