#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "blockchain_accept/accept_fixture.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using accepttest::accept_env;

const std::pair<std::uint8_t, std::uint64_t> staking_schedule[] = {{1, 0}, {16, 1}, {17, 10000}, {0, 0}};

std::string flags(const block_verification_context &b)
{
  std::string out;
  const std::pair<const char *, bool> all[] = {
      {"added ", b.m_added_to_main_chain},   {"failed ", b.m_verification_failed},
      {"orphaned ", b.m_marked_as_orphaned}, {"exists ", b.m_already_exists},
      {"partial ", b.m_partial_block_reward}, {"bad_pow ", b.m_bad_pow},
      {"missing ", b.m_missing_txs}};
  for (const auto &f : all)
    if (f.second)
      out += f.first;
  return out;
}

std::string run(const std::string &command)
{
  std::string out;
  FILE *p = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0)
    out.append(buffer, n);
  ::pclose(p);
  return out;
}

crypto::hash hash_of(std::uint8_t fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

TEST(genesis, init_writes_the_networks_genesis_through_the_block_entry)
{
  accepttest::node n;
  dnstest::log_capture log;
  ASSERT_TRUE(n.start());
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Blockchain not loaded, generating genesis block."));
  EXPECT_NE(std::string::npos, text.find("+++++ BLOCK SUCCESSFULLY ADDED"));
  EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
  EXPECT_EQ(accept_env::get().builder.block_at(0).id, n.chain.get_tail_id());
  EXPECT_EQ(1u, n.chain.get_db().get_block_cumulative_difficulty(0));
}

// Schedules keep version 1 at height 0: a genesis block judged by the rules
// of a later version is refused, and init with it.
TEST(genesis, a_schedule_starting_past_version_1_refuses_the_genesis)
{
  const std::pair<std::uint8_t, std::uint64_t> late_start[] = {{10, 0}, {0, 0}};
  const test_options opts{late_start, 0, 0};
  accepttest::node n;
  dnstest::log_capture log;
  EXPECT_FALSE(n.start(FAKECHAIN, &opts, 0));
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Failed to add genesis block to blockchain")) << text;
  EXPECT_EQ(0u, n.chain.get_db().height());
}

// Every builder block goes in through add_new_block; the listeners hear of
// each, the spend that travelled in the supplement is reported once, and the
// stored cumulative difficulty is the sum Python forms from the raw records.
TEST(growth, builder_blocks_join_one_by_one)
{
  const accept_env &env = accept_env::get();
  accepttest::node n;
  ASSERT_TRUE(n.start());
  std::vector<std::uint64_t> heights;
  std::vector<crypto::hash> events;
  n.chain.add_block_notify([&](std::uint64_t h, hoxa::span<const block> blocks) {
    heights.push_back(h);
    EXPECT_EQ(1u, blocks.size());
  });
  n.chain.set_txpool_notify([&](std::vector<txpool_event> list) {
    for (const txpool_event &e : list)
    {
      EXPECT_TRUE(e.res);
      events.push_back(e.hash);
    }
  });
  n.grow(env.builder, accept_env::top);
  ASSERT_EQ(accept_env::top, n.chain.get_current_blockchain_height());
  EXPECT_EQ(env.builder.block_at(accept_env::top - 1).id, n.chain.get_tail_id());
  ASSERT_EQ(accept_env::top - 1, heights.size());
  for (std::size_t i = 0; i < heights.size(); ++i)
    EXPECT_EQ(i + 1, heights[i]);
  EXPECT_EQ(std::vector<crypto::hash>{get_transaction_hash(env.spend)}, events);
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env.spend)));

  n.chain.store_blockchain();
  std::string command = std::string(VORN_PYTHON) + " " + VORN_CUMULATIVE_REF + " " + n.dir.path();
  for (std::uint64_t h = 0; h < accept_env::top; ++h)
    command += " 1";
  EXPECT_EQ("ok " + std::to_string(accept_env::top) + "\n", run(command + " 2>&1"));
}

class grown : public ::testing::Test
{
protected:
  void SetUp() override
  {
    accepttest::copy_grown(n.dir.path());
    ASSERT_TRUE(n.start());
  }
  accepttest::node n;
};

// Where each transaction of a block comes from outside rounds: the pool
// first, taken out of it; then the supplement, whose used entry goes and is
// reported to the pool-event listener.
TEST_F(grown, transaction_sources)
{
  const accept_env &env = accept_env::get();
  const crypto::hash fresh = get_transaction_hash(env.fresh);
  struct source_case
  {
    const char *name;
    bool in_pool;
    bool in_supplement;
    bool supplement_keeps_it;
    bool reported;
  };
  const source_case cases[] = {
      {"pool and supplement", true, true, true, false},
      {"pool only", true, false, false, false},
      {"supplement only", false, true, false, true},
  };
  const testnode::chain_block b = env.next_block({env.fresh});
  for (const source_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    accepttest::node fresh_node;
    accepttest::copy_grown(fresh_node.dir.path());
    ASSERT_TRUE(fresh_node.start());
    if (c.in_pool)
      fresh_node.put_in_pool(env.fresh);
    std::vector<crypto::hash> events;
    fresh_node.chain.set_txpool_notify([&](std::vector<txpool_event> list) {
      for (const txpool_event &e : list)
        events.push_back(e.hash);
    });
    pool_supplement s;
    if (c.in_supplement)
      s = accepttest::supplement_of(b);
    block_verification_context bvc{};
    ASSERT_TRUE(fresh_node.add_block(b.blk, bvc, s)) << flags(bvc);
    EXPECT_EQ("added ", flags(bvc));
    EXPECT_FALSE(fresh_node.in_pool(env.fresh));
    EXPECT_EQ(c.supplement_keeps_it, s.m_txs_by_id.count(fresh) == 1);
    EXPECT_EQ(c.reported, events == std::vector<crypto::hash>{fresh});
    EXPECT_EQ(0u, fresh_node.pool.get_txpool_weight());
    EXPECT_TRUE(fresh_node.chain.have_tx(fresh));
  }
}

// Refusals of a block on top of the chain: the flags, the first line of the
// reason, the chain unchanged, and a transaction taken from the pool back in
// it, its indexes matching its rows and its row as it was.
TEST_F(grown, refusals)
{
  const accept_env &env = accept_env::get();
  const testnode::chain_block plain = env.next_block({});
  const testnode::chain_block spending = env.next_block({env.fresh, env.respend});
  struct refusal_case
  {
    const char *name;
    block bl;
    const char *flags;
    const char *text;
  };
  // A changed block, its cached ids dropped.
  const auto changed = [](block b, const std::function<void(block &)> &change) {
    change(b);
    b.miner_tx.invalidate_hashes();
    b.hash_valid = false;
    return b;
  };
  const std::vector<refusal_case> cases = {
      {"known block", env.builder.block_at(accept_env::top - 1).blk, "exists ", ""},
      {"future timestamp",
       changed(plain.blk, [](block &b) { b.timestamp = static_cast<std::uint64_t>(std::time(nullptr)) + 7800; }),
       "failed ", "has invalid timestamp: "},
      {"old version", changed(plain.blk, [](block &b) { b.major_version = 1; }), "failed ", "has old version: 1"},
      {"unknown transaction", changed(plain.blk, [](block &b) { b.tx_hashes.push_back(hash_of(0x5a)); }),
       "failed missing ", "has at least one unknown transaction"},
      {"transaction already stored",
       changed(plain.blk, [&](block &b) { b.tx_hashes.push_back(get_transaction_hash(env.spend)); }), "failed ",
       "attempting to add transaction already in blockchain with id: "},
      {"greedy miner", changed(plain.blk, [](block &b) { b.miner_tx.vout[0].amount *= 2; }), "failed ",
       "has incorrect miner transaction"},
      {"a spent key image", spending.blk, "failed ", "with wrong inputs."},
  };
  n.put_in_pool(env.fresh);
  txpool_tx_meta_t stored{};
  ASSERT_TRUE(n.chain.get_txpool_tx_meta(get_transaction_hash(env.fresh), stored));
  for (const refusal_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    pool_supplement s = accepttest::supplement_of(spending);
    s.m_txs_by_id.erase(get_transaction_hash(env.fresh));
    block_verification_context bvc{};
    dnstest::log_capture log;
    EXPECT_FALSE(n.add_block(c.bl, bvc, s));
    const std::string text = log.text();
    EXPECT_EQ(c.flags, flags(bvc));
    EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    EXPECT_EQ(accept_env::top, n.chain.get_current_blockchain_height());
    EXPECT_TRUE(n.in_pool(env.fresh));
    EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
    txpool_tx_meta_t back{};
    ASSERT_TRUE(n.chain.get_txpool_tx_meta(get_transaction_hash(env.fresh), back));
    EXPECT_EQ(stored.received_time, back.received_time);
    EXPECT_EQ(relay_method::broadcast, back.get_relay_method());
    EXPECT_EQ(0, std::memcmp(&stored, &back, sizeof(stored)));
  }
  int where = -1;
  EXPECT_TRUE(n.chain.have_block(get_block_hash(spending.blk), &where));
  EXPECT_EQ(2, where);
  EXPECT_FALSE(n.chain.have_block(get_block_hash(plain.blk)));
}

// A block holding two transactions that spend one key image is refused,
// whether the first comes from the pool or both from the supplement: the
// chain's tables, the pool's transactions, their rows and its weight stay as
// they were.
TEST_F(grown, two_spends_of_one_key_image_in_a_block)
{
  const accept_env &env = accept_env::get();
  const std::uint64_t second = env.builder.block_at(2).blk.miner_tx.vout[0].amount;
  const transaction again =
      chaintest::pay_away(env.builder, env.alice.get_keys(), 2, second / 3, second - second / 3 - second / 100);
  ASSERT_EQ(std::get<txin_to_key>(again.vin[0]).k_image, std::get<txin_to_key>(env.fresh.vin[0]).k_image);
  const testnode::chain_block twice = env.next_block({env.fresh, again});
  const std::vector<std::string> tables = {"blocks",     "block_info", "txs_pruned", "txs_prunable", "tx_indices",
                                           "output_txs", "spent_keys", "txpool_meta", "txpool_blob"};
  for (const bool from_pool : {true, false})
  {
    SCOPED_TRACE(from_pool ? "the first from the pool" : "both from the supplement");
    accepttest::node fresh_node;
    accepttest::copy_grown(fresh_node.dir.path());
    ASSERT_TRUE(fresh_node.start());
    pool_supplement s = accepttest::supplement_of(twice);
    if (from_pool)
    {
      fresh_node.put_in_pool(env.fresh);
      s.m_txs_by_id.erase(get_transaction_hash(env.fresh));
    }
    fresh_node.chain.store_blockchain();
    const std::string before = accepttest::dump_tables(fresh_node.dir.path(), tables);
    const std::uint64_t weight = fresh_node.pool.get_txpool_weight();

    block_verification_context bvc{};
    EXPECT_FALSE(fresh_node.add_block(twice.blk, bvc, s));
    EXPECT_TRUE(bvc.m_verification_failed);
    EXPECT_EQ(accept_env::top, fresh_node.chain.get_current_blockchain_height());
    EXPECT_FALSE(fresh_node.chain.have_tx(get_transaction_hash(env.fresh)));
    EXPECT_FALSE(fresh_node.chain.have_tx(get_transaction_hash(again)));
    EXPECT_EQ(from_pool, fresh_node.in_pool(env.fresh));
    EXPECT_FALSE(fresh_node.in_pool(again));
    EXPECT_EQ(weight, fresh_node.pool.get_txpool_weight());
    EXPECT_EQ(fresh_node.row_weight(), fresh_node.pool.get_txpool_weight());
    fresh_node.chain.store_blockchain();
    EXPECT_TRUE(before == accepttest::dump_tables(fresh_node.dir.path(), tables));
  }
}

// A store error while a block's inputs are checked leaves the call as an
// exception; the transaction already taken from the pool is back in it, and
// the same block goes in afterwards.
TEST_F(grown, store_error_in_an_input_check_returns_taken_transactions)
{
  const accept_env &env = accept_env::get();
  const testnode::chain_block b = env.next_block({env.fresh});
  n.put_in_pool(env.fresh);
  n.store->key_image_failures = 1;
  block_verification_context bvc{};
  {
    dnstest::log_capture log;
    EXPECT_FALSE(n.add_block(b.blk, bvc));
    EXPECT_NE(std::string::npos, log.text().find("Exception at [add_new_block], what="));
  }
  EXPECT_EQ("failed ", flags(bvc));
  EXPECT_TRUE(n.in_pool(env.fresh));
  EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());

  bvc = {};
  EXPECT_TRUE(n.add_block(b.blk, bvc)) << flags(bvc);
  EXPECT_FALSE(n.in_pool(env.fresh));
}

// On the main network and the fake chain a block above the genesis must be
// the member a verified round announced: valid work is not enough, and a
// block off the tip is refused rather than kept.
TEST(rounds, required_on_mainnet_and_the_fake_chain)
{
  const test_options staking{staking_schedule, 0, 3};
  struct network_case
  {
    const char *name;
    network_type nettype;
    const test_options *opts;
  };
  const network_case cases[] = {{"mainnet", MAINNET, nullptr}, {"fake chain, mode 3", FAKECHAIN, &staking}};
  for (const network_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    accepttest::node n;
    ASSERT_TRUE(n.start(c.nettype, c.opts, 0));
    ASSERT_EQ(1u, n.chain.get_current_blockchain_height());
    testnode::chain_builder builder(c.nettype);
    if (c.opts)
      builder.set_fork_table({{1, 0}, {16, 1}, {17, 10000}});
    builder.add_blocks(2, testnode::throwaway_address());
    ASSERT_EQ(builder.block_at(0).id, n.chain.get_tail_id());

    block_verification_context bvc{};
    {
      dnstest::log_capture log;
      EXPECT_FALSE(n.add_block(builder.block_at(1).blk, bvc));
      EXPECT_NE(std::string::npos, log.text().find("VORN block requires a complete, verified HTP round"));
    }
    EXPECT_EQ("failed bad_pow ", flags(bvc));

    bvc = {};
    EXPECT_FALSE(n.add_block(builder.block_at(2).blk, bvc));
    EXPECT_EQ("failed ", flags(bvc));
    EXPECT_FALSE(n.chain.have_block(builder.block_at(2).id));
    EXPECT_EQ(1u, n.chain.get_current_blockchain_height());
  }
}
} // namespace
