/*
 * Tests how the chain object is opened, refused, closed and opened again, and how the store's
 * transaction guards end their transactions. Most tests copy the shared environment's stored chain
 * into a scratch directory, start a node on it and compare the chain's answers with the builder
 * that made the blocks. Refusals are recognised by the text they log, so the capture must exist
 * before the call under test. The guard tests leave the chain out and drive a counting store
 * directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "blockchain/chain_env.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

// Each pair is a fork version and the height it starts at, and the pair with version 0 ends the
// list: version 1 at height 0, then 16 from height 1.
const std::pair<std::uint8_t, std::uint64_t> testnet_schedule[] = {{1, 0}, {16, 1}, {0, 0}};
const std::pair<std::uint8_t, std::uint64_t> staking_schedule[] = {{1, 0}, {16, 1}, {17, 10000}, {0, 0}};

// One refused start: the arguments given to it and the text its log must hold. Without
// with_options a null pointer is passed and opts is ignored.
struct refusal
{
  const char *name;
  network_type nettype;
  bool offline;
  bool with_options;
  test_options opts;
  const char *text;
};

// Descriptors of this process that name a file under the directory: an open
// store holds its data file.
int descriptors_under(const std::string &dir)
{
  // The links under /proc/self/fd hold resolved paths, so the directory is resolved too. The
  // closing slash keeps a sibling such as /tmp/ab from matching /tmp/a.
  const std::string root = std::filesystem::canonical(dir).string() + "/";
  int found = 0;
  std::error_code ec;
  for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd", ec))
  {
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Links that cannot be read are skipped.
    if (!ec && target.string().rfind(root, 0) == 0)
      ++found;
  }
  return found;
}

TEST(init, refusals_in_order)
{
  // Each mode 1 row breaks one condition only: the first is offline but on TESTNET, the second is
  // on FAKECHAIN but online. So the text shows which check refused.
  const refusal cases[] = {
      {"fakechain without options", FAKECHAIN, false, false, {}, "fake chain network type used without options"},
      {"mode 1 off the fake chain", TESTNET, true, true, {testnet_schedule, 0, 1},
       "TWEM staking tests require FAKECHAIN with LMDB"},
      {"mode 1 online", FAKECHAIN, false, true, {testnet_schedule, 0, 1},
       "Custom TWEM staking fixtures require offline mode"},
      {"mode 2 with a schedule", FAKECHAIN, false, true, {testnet_schedule, 0, 2},
       "Network regtest uses the fixed TWEM fork schedule"},
      {"mode 0 without a schedule", FAKECHAIN, false, true, {nullptr, 0, 0},
       "Network regtest uses the fixed TWEM fork schedule"},
      {"mode 3 without a schedule", FAKECHAIN, false, true, {nullptr, 0, 3},
       "Network regtest uses the fixed TWEM fork schedule"},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    chaintest::temp_dir dir;
    chain_env::get().copy_to(dir.path());
    {
      // The node lives in this inner scope so that it is destroyed before the descriptors are
      // counted.
      chaintest::node node(dir.path());
      dnstest::log_capture log;
      EXPECT_FALSE(node.start(c.nettype, c.with_options ? &c.opts : nullptr, 0, c.offline));
      EXPECT_NE(std::string::npos, log.text().find(c.text));
    }
    // Whoever held the refused store has closed it.
    EXPECT_EQ(0, descriptors_under(dir.path()));
  }
}

TEST(init, refuses_a_missing_or_closed_store)
{
  chaintest::temp_dir dir;
  {
    chaintest::node node(dir.path());
    dnstest::log_capture log;
    EXPECT_FALSE(node.chain.init(nullptr, TESTNET));
    EXPECT_NE(std::string::npos, log.text().find("Attempted to init Blockchain with null DB"));
  }
  chaintest::node node(dir.path());
  dnstest::log_capture log;
  // The chain deletes the store it refused.
  EXPECT_FALSE(node.chain.init(new chaintest::lmdb_store(), TESTNET));
  EXPECT_NE(std::string::npos, log.text().find("Attempted to init Blockchain with unopened DB"));
}

TEST(init, opens_a_stored_chain)
{
  const chain_env &env = chain_env::get();
  chaintest::temp_dir dir;
  env.copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  EXPECT_EQ(env.builder.height(), node.chain.get_current_blockchain_height());
  EXPECT_EQ(env.builder.block_at(env.builder.height() - 1).id, node.chain.get_tail_id());
  EXPECT_EQ(16, node.chain.get_hard_fork()->get_current_version());
  EXPECT_EQ(60u, node.chain.get_difficulty_target());
  EXPECT_EQ(TESTNET, node.chain.get_nettype());
  // The cast to a reference throws if the store is of another type, so a wrong store fails the
  // test instead of passing unseen.
  EXPECT_FALSE(dynamic_cast<BlockchainLMDB &>(node.chain.get_db()).mainnet_policy());
  EXPECT_TRUE(node.chain.deinit());
  // Closing a chain that is already closed succeeds as well.
  EXPECT_TRUE(node.chain.deinit());
}

// Test options make any network the fake chain; the mode sets the two fork
// flags and the store's policy-counter switch.
TEST(init, test_modes)
{
  struct mode_case
  {
    network_type given;
    test_options opts;
    bool offline;
    bool policy_counters;
    bool staking_pool;
    bool fast_difficulty_at_10000;
  };
  // The flags follow the mode and not the schedule: modes 1 and 3 get the same schedule, with
  // version 17 at 10000, yet only mode 3 expects the two flags set.
  const mode_case cases[] = {
      {MAINNET, {testnet_schedule, 0, 0}, false, true, false, false},
      {FAKECHAIN, {staking_schedule, 0, 1}, true, false, false, false},
      {FAKECHAIN, {nullptr, 0, 2}, false, false, true, true},
      {FAKECHAIN, {staking_schedule, 0, 3}, false, true, true, true},
  };
  for (const mode_case &c : cases)
  {
    SCOPED_TRACE(c.opts.twem_test_mode);
    chaintest::temp_dir dir;
    chain_env::get().copy_to(dir.path());
    chaintest::node node(dir.path());
    ASSERT_TRUE(node.start(c.given, &c.opts, 0, c.offline));
    EXPECT_EQ(FAKECHAIN, node.chain.get_nettype());
    EXPECT_EQ(c.policy_counters, dynamic_cast<BlockchainLMDB &>(node.chain.get_db()).mainnet_policy());
    EXPECT_EQ(c.staking_pool, node.chain.allows_twem_staking_pool(17));
    EXPECT_FALSE(node.chain.allows_twem_staking_pool(16));
    EXPECT_EQ(c.fast_difficulty_at_10000, node.chain.twem_fast_difficulty_active(10000));
    // With 10000 above, this checks both sides of the boundary: 9999 is refused in every mode.
    EXPECT_FALSE(node.chain.twem_fast_difficulty_active(9999));
  }
}

TEST(init, mode_2_installs_the_fixed_schedule)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  const test_options opts{nullptr, 0, 2};
  ASSERT_TRUE(node.start(FAKECHAIN, &opts));
  const HardFork &hf = *node.chain.get_hard_fork();
  // Height first and version second, the reverse of the schedules above. The heights sit on both
  // sides of each change: 9999 still gives 16 and 10000 gives 17, which 20000 keeps.
  const std::pair<std::uint64_t, std::uint8_t> expected[] = {{0, 1}, {1, 16}, {9999, 16}, {10000, 17}, {20000, 17}};
  for (const auto &e : expected)
    EXPECT_EQ(e.second, hf.get_ideal_version(e.first)) << e.first;
}

TEST(init, mainnet_sets_both_flags)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(MAINNET));
  EXPECT_TRUE(dynamic_cast<BlockchainLMDB &>(node.chain.get_db()).mainnet_policy());
  EXPECT_TRUE(node.chain.allows_twem_staking_pool(17));
  EXPECT_TRUE(node.chain.twem_fast_difficulty_active(10000));
}

// An empty store gets exactly one block, the network's genesis block,
// written through block acceptance.
TEST(init, empty_store_gets_the_genesis_block)
{
  chaintest::temp_dir dir;
  {
    chaintest::node node(dir.path());
    dnstest::log_capture log;
    EXPECT_TRUE(node.start(TESTNET));
    EXPECT_NE(std::string::npos, log.text().find("Blockchain not loaded, generating genesis block."));
  }
  // The node is gone by now, so this reads what reached the disk and not what the chain object
  // held in memory.
  const auto store = chaintest::open_store(dir.path());
  EXPECT_EQ(1u, store->height());
  EXPECT_EQ(chain_env::get().builder.block_at(0).id, store->top_block_hash());
}

TEST(init, hands_back_the_hard_fork_state)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  HardFork *hf = nullptr;
  // release() gives up ownership, otherwise the temporary would delete the store at the end of
  // this statement while the chain still uses it.
  ASSERT_TRUE(node.chain.init(chaintest::open_store(dir.path()).release(), hf, TESTNET));
  EXPECT_EQ(node.chain.get_hard_fork(), hf);
}

// A store that counts how its block write transactions end.
class counting_store : public chaintest::lmdb_store
{
public:
  int stops = 0, aborts = 0;
  bool fail_stop = false;
  void block_wtxn_stop() override
  {
    // Counted before the possible throw, so a refused commit counts as a stop too. The base class
    // is then not called, and the transaction stays open until the abort.
    ++stops;
    if (fail_stop)
      throw DB_ERROR("commit refused");
    chaintest::lmdb_store::block_wtxn_stop();
  }
  void block_wtxn_abort() override
  {
    ++aborts;
    chaintest::lmdb_store::block_wtxn_abort();
  }
};

TEST(txn_guards, scopes)
{
  chaintest::temp_dir dir;
  counting_store store;
  store.open(dir.path(), db_open_fast);
  {
    db_rtxn_guard outer(store);
    {
      // The thread's read transaction is the outer guard's: stopping the
      // inner one leaves it open.
      db_rtxn_guard inner(store);
      inner.stop();
    }
    // False means that the thread already has a read transaction: the outer guard's is still open
    // after the inner stop.
    EXPECT_FALSE(store.block_rtxn_start());
    outer.stop();
    // Stopping a guard a second time is allowed.
    outer.stop();
  }
  {
    db_wtxn_guard w(store);
  }
  // A write guard that was never stopped commits in its destructor.
  EXPECT_EQ(1, store.stops);
  {
    db_wtxn_guard w(store);
    w.stop();
  }
  // The explicit stop is the only commit of the second guard; if its destructor committed again
  // this would be 3.
  EXPECT_EQ(2, store.stops);
  // A commit that fails in the destructor is abandoned, not thrown.
  {
    db_wtxn_guard w(store);
    // Set after the guard has begun its transaction, so that only the commit in the destructor
    // fails.
    store.fail_stop = true;
  }
  EXPECT_EQ(3, store.stops);
  // The third stop threw and the guard answered it with the only abort of the test.
  EXPECT_EQ(1, store.aborts);
  store.fail_stop = false;
  store.close();
}

// After deinit the object opens a store again, its background service with it.
TEST(lifecycle, init_again_after_deinit)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  ASSERT_TRUE(node.chain.deinit());
  ASSERT_TRUE(node.start(TESTNET));
  EXPECT_EQ(chain_env::get().builder.height(), node.chain.get_current_blockchain_height());
  EXPECT_TRUE(node.chain.store_blockchain());
}

// The store's own lock, not the chain lock: a flush runs while another
// thread holds the chain.
TEST(lifecycle, store_blockchain_runs_beside_the_chain_lock)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  node.chain.lock();
  bool stored = false;
  std::thread other([&] { stored = node.chain.store_blockchain(); });
  // Joined while the chain lock is still held: if the flush needed that lock, the test would hang
  // here. The join also orders the other thread's write of the result before the read below, so a
  // plain bool is enough.
  other.join();
  node.chain.unlock();
  EXPECT_TRUE(stored);
}
} // namespace
