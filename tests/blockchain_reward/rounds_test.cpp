// Miner transactions of real HTP rounds on mainnet and on the fake chain in
// its regtest mode, where the height form of the mined schedule is a fixed
// reward and every claim must be exact.
#include "blockchain/chain_env.h"
#include "blockchain_reward/reward_fixture.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp.h"

namespace
{
using namespace cryptonote;
using rewardtest::changed;
using rewardtest::pay;

// 2024-03-01 00:00:00 UTC: no holiday within days of it.
constexpr std::uint64_t round_start = 1709251200;
// Each round adds three blocks, so the store ends with 1 + 3 * 6 = 19 blocks at heights 0 to 18.
constexpr unsigned round_count = 6;

// The secret key is dropped on return, so nothing paid to this key can be spent later. Each call
// yields a new pair.
crypto::public_key some_key()
{
  crypto::public_key pub;
  crypto::secret_key sec;
  crypto::generate_keys(pub, sec);
  return pub;
}

// Builds an unmined block whose single output claims exactly the subsidy of its height. The tests
// derive their wrong claims from such blocks, so this one has to be exact.
block coinbase(const crypto::hash &prev, std::uint64_t height, std::uint8_t version)
{
  block b;
  b.major_version = version;
  b.minor_version = version;
  b.prev_id = prev;
  b.miner_tx.version = 2;
  b.miner_tx.vin.push_back(txin_gen{height});
  b.miner_tx.unlock_time = height + 60;
  tx_out out;
  set_tx_out(vorn_htp::subsidy(height), some_key(), true, crypto::view_tag{0}, out);
  b.miner_tx.vout.push_back(out);
  add_tx_pub_key_to_extra(b.miner_tx.extra, some_key());
  return b;
}

// A genesis and full rounds 180 s apart, mined against the store's own
// targets, written once per program.
struct round_env
{
  // The static local is built on the first call and shared by all tests after it, so they must
  // treat it as read-only and work on copies. If the constructor throws, the next call tries
  // again.
  static round_env &get()
  {
    static round_env env;
    return env;
  }

  chaintest::temp_dir dir;
  std::vector<block> blocks;
  // Indexed by height: genesis_amount plus the subsidies of heights 0 through h. Validating a
  // block at height h therefore takes entry h - 1.
  std::vector<std::uint64_t> generated;

  // Copies the closed store's files into an existing directory. copy_file throws when a file of
  // that name is already there, so this must run before a node opens the target.
  void copy_to(const std::string &to) const
  {
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename());
  }

private:
  round_env()
  {
    const auto store = chaintest::open_store(dir.path());
    HardFork hf(*store, 1, 0);
    hf.add_fork(1, 0, 0, 1);
    hf.add_fork(16, 1, 0, 2);
    hf.init();
    store->set_hard_fork(&hf);
    block genesis = coinbase(crypto::null_hash, 0, 1);
    genesis.timestamp = round_start;
    put(*store, {genesis});
    std::uint64_t now = round_start;
    for (unsigned r = 0; r < round_count; ++r)
    {
      // The clock moves before mining, so the first round is dated 180 s after genesis and the
      // sixth 1080 s after it.
      now += 180;
      std::vector<block> round;
      // The store does not grow inside this loop, so all three members start from the same tip
      // hash and only the height is offset: 1, 2 and 3 in the first round.
      for (std::uint64_t i = 0; i < 3; ++i)
        round.push_back(coinbase(store->top_block_hash(), store->height() + i, 16));
      if (!vorn_htp::mine_regtest_round(round, *store, now, 0, 0, 7))
        throw std::runtime_error("round " + std::to_string(r) + " not mined");
      // Each round must be stored before the next is built, because the next one reads its parent,
      // height and targets from the store.
      put(*store, round);
    }
    // The store holds a pointer to the local hf, which is destroyed before it, so the pointer is
    // cleared first. Closing then leaves the files ready for copy_to.
    store->set_hard_fork(nullptr);
    store->close();
  }

  // Writes the blocks in one write transaction and keeps blocks and generated in step with the
  // store, one entry per height.
  void put(BlockchainDB &db, const std::vector<block> &round)
  {
    db.block_wtxn_start();
    for (const block &b : round)
    {
      // Read before add_block, so it is the height this block is about to take.
      const std::uint64_t h = db.height();
      const std::uint64_t coins = (generated.empty() ? genesis_amount : generated.back()) + vorn_htp::subsidy(h);
      db.add_block({b, block_to_blob(b)}, 1000, 1000, difficulty_type(h + 1), coins, {});
      blocks.push_back(b);
      generated.push_back(coins);
    }
    db.block_wtxn_stop();
  }
};

struct network_case
{
  const char *name;
  network_type nettype;
  std::uint32_t test_mode;
};
std::ostream &operator<<(std::ostream &o, const network_case &c) { return o << c.name; }

class round_reward : public ::testing::TestWithParam<network_case>
{
protected:
  // Every test gets its own copy of the store, made before the node opens it. A failed start is
  // fatal here, so the test body is then skipped.
  void SetUp() override
  {
    round_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    // The same forks the shared store was built with: version 1 at height 0 and 16 from height 1.
    static const std::pair<std::uint8_t, std::uint64_t> forks[] = {{1, 0}, {16, 1}, {0, 0}};
    opts.hard_forks = forks;
    opts.twem_test_mode = GetParam().test_mode;
    // A zero test_mode passes no options at all, so the mainnet case runs on the network's own
    // fork table.
    ASSERT_TRUE(node->start(GetParam().nettype, GetParam().test_mode ? &opts : nullptr));
  }
  Blockchain &chain() { return node->chain; }

  chaintest::temp_dir dir;
  test_options opts;
  // Declared last so that it is destroyed first, while opts and the directory it runs on still
  // exist.
  std::unique_ptr<chaintest::node> node;
};

TEST_P(round_reward, every_member_claims_exactly_its_subsidy)
{
  const round_env &env = round_env::get();
  std::vector<std::string> commands;
  // Starts at height 0 although genesis is not checked below, so that the answers can be indexed
  // directly by height.
  for (std::uint64_t h = 0; h < env.blocks.size(); ++h)
    commands.push_back("subsidy " + std::to_string(h));
  const std::vector<std::string> subsidy = rewardtest::reference(commands);
  ASSERT_EQ(1 + 3 * round_count, env.blocks.size());
  for (std::uint64_t h = 1; h < env.blocks.size(); ++h)
  {
    SCOPED_TRACE(h);
    const block &b = env.blocks[h];
    ASSERT_FALSE(vorn_htp::block_algorithm(b).empty());
    EXPECT_TRUE(chain().prevalidate_miner_transaction(b, h, 16));
    std::uint64_t base = 0;
    // Starts as true so that the later check for false proves the call wrote it.
    bool partial = true;
    ASSERT_TRUE(chain().validate_miner_transaction(b, 1000, 0, base, env.generated[h - 1], partial, 16));
    EXPECT_EQ(std::stoull(subsidy[h]), base);
    EXPECT_FALSE(partial);
    // A fixed reward makes every version exact, partial ones included.
    const block short_claim = changed(b, [&](transaction &tx) { pay(tx, {base - 1}); });
    for (const std::uint8_t version : {16, 8})
    {
      dnstest::log_capture log;
      // The claim is one unit below the subsidy and the fee is zero. The same block is tried under
      // both versions.
      EXPECT_FALSE(
          chain().validate_miner_transaction(short_claim, 1000, 0, base, env.generated[h - 1], partial, version));
      EXPECT_NE(std::string::npos, log.text().find("doesn't use full amount of block reward"));
    }
    // Fees on top are claimable, not more.
    const block with_fee = changed(b, [&](transaction &tx) { pay(tx, {std::stoull(subsidy[h]), 250}); });
    // The outputs sum to the subsidy plus 250, which passes with fees of 250 and fails below with
    // 249. The returned base stays the bare subsidy, without the fee.
    EXPECT_TRUE(chain().validate_miner_transaction(with_fee, 1000, 250, base, env.generated[h - 1], partial, 16));
    EXPECT_EQ(std::stoull(subsidy[h]), base);
    EXPECT_FALSE(chain().validate_miner_transaction(with_fee, 1000, 249, base, env.generated[h - 1], partial, 16));
  }
}

// No verified round is open: a member claiming more than its subsidy is
// refused as spending too much.
TEST_P(round_reward, no_mana_without_a_verified_round)
{
  const round_env &env = round_env::get();
  // Height 4 opens the second round, so the coins before it are entry 3. The changed block claims
  // one unit over its subsidy with no fee to cover it.
  const block &b = env.blocks[4];
  const block more = changed(b, [&](transaction &tx) { pay(tx, {vorn_htp::subsidy(4), 1}); });
  std::uint64_t base = 0;
  bool partial = false;
  dnstest::log_capture log;
  EXPECT_FALSE(chain().validate_miner_transaction(more, 1000, 0, base, env.generated[3], partial, 16));
  EXPECT_NE(std::string::npos, log.text().find("coinbase transaction spend too much money ("));
}

TEST_P(round_reward, tip_reward_is_the_next_subsidy)
{
  // Heights count from 0, so the chain's length, 19, is also the height of the next block, whose
  // subsidy is expected.
  const std::uint64_t height = chain().get_current_blockchain_height();
  ASSERT_EQ(round_env::get().blocks.size(), height);
  const std::vector<std::string> expected = rewardtest::reference({"subsidy " + std::to_string(height)});
  for (const std::uint8_t version : {16, 17})
  {
    SCOPED_TRACE(int(version));
    std::uint64_t reward = 0;
    ASSERT_TRUE(chain().get_tip_base_reward(0, version, reward));
    EXPECT_EQ(std::stoull(expected[0]), reward);
  }
  // The parent's counters, read from the store's policy view of the legacy
  // schedule: every mined unit so far, nothing staked.
  const auto counters = chain().twem_reward_counters(height, 17);
  ASSERT_TRUE(counters);
  // The running total starts from genesis_amount, which the mined counter leaves out, so it is
  // subtracted before comparing.
  EXPECT_EQ(round_env::get().generated.back() - genesis_amount, counters->original_mined);
  EXPECT_EQ(0u, counters->staking_issued);
  EXPECT_EQ(200000000000000000ull, chain().twem_staking_reserve());
  EXPECT_TRUE(chain().allows_twem_staking_pool(17));
}

INSTANTIATE_TEST_SUITE_P(networks, round_reward,
                         ::testing::Values(network_case{"mainnet", MAINNET, 0},
                                           network_case{"regtest", FAKECHAIN, 3}),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
