// The next block's difficulty over a chain of 10,000 blocks: the window of
// 735 blocks before it, and the fast algorithm from height 10000 where the
// schedule reaches version 17 on mainnet and on the fake chain with its
// staking rules.
#include <filesystem>

#include <gtest/gtest.h>

#include "blockchain/chain_fixture.h"
#include "blockchain_reward/plain_chain.h"
#include "cryptonote_basic/difficulty.h"

namespace
{
using namespace cryptonote;

constexpr std::uint64_t fork_height = 10000;
constexpr std::size_t window = 735;

struct long_env
{
  static long_env &get()
  {
    static long_env env;
    return env;
  }
  chaintest::temp_dir dir;
  std::vector<difficulty_type> cumulative;

  void copy_to(const std::string &to) const
  {
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename());
  }

private:
  long_env()
  {
    const auto store = chaintest::open_store(dir.path());
    cumulative = plainchain::write(*store, fork_height);
    store->close();
  }
};

// What each algorithm gives for the block at `height` over blocks
// height - 735 to height - 1.
difficulty_type expected(std::uint64_t height, bool fast)
{
  const long_env &env = long_env::get();
  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> cumulative;
  for (std::uint64_t h = height - window; h < height; ++h)
  {
    timestamps.push_back(plainchain::time_at(h));
    cumulative.push_back(env.cumulative[h]);
  }
  return fast ? next_difficulty_fast_experimental(timestamps, cumulative, 60)
              : next_difficulty(timestamps, cumulative, 60);
}

struct window_case
{
  const char *name;
  network_type nettype;
  std::uint32_t test_mode;
  bool fast_at_the_fork;
};
std::ostream &operator<<(std::ostream &o, const window_case &c) { return o << c.name; }

class difficulty_window : public ::testing::TestWithParam<window_case>
{
};

TEST_P(difficulty_window, algorithm_by_height_and_network)
{
  const window_case &c = GetParam();
  chaintest::temp_dir dir;
  long_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  static const std::pair<std::uint8_t, std::uint64_t> forks[] = {{1, 0}, {16, 1}, {0, 0}};
  test_options opts;
  opts.twem_test_mode = c.test_mode;
  opts.hard_forks = c.test_mode == 2 ? nullptr : forks;
  ASSERT_TRUE(node.start(c.nettype, c.test_mode ? &opts : nullptr));
  Blockchain &chain = node.chain;
  ASSERT_EQ(fork_height, chain.get_current_blockchain_height());
  ASSERT_NE(expected(fork_height, true), expected(fork_height, false));

  EXPECT_FALSE(chain.twem_fast_difficulty_active(fork_height - 1));
  EXPECT_EQ(c.fast_at_the_fork, chain.twem_fast_difficulty_active(fork_height));
  EXPECT_EQ(expected(fork_height, c.fast_at_the_fork), chain.get_difficulty_for_next_block());
  // Asked again at the same tip: the cached answer.
  EXPECT_EQ(expected(fork_height, c.fast_at_the_fork), chain.get_difficulty_for_next_block());

  // One block fewer: the block at 9999 is below the fork on every network.
  {
    block popped;
    std::vector<transaction> txs;
    chain.get_db().pop_block(popped, txs);
  }
  EXPECT_EQ(expected(fork_height - 1, false), chain.get_difficulty_for_next_block());
}

INSTANTIATE_TEST_SUITE_P(networks, difficulty_window,
                         ::testing::Values(window_case{"mainnet", MAINNET, 0, true},
                                           window_case{"testnet", TESTNET, 0, false},
                                           window_case{"regtest_mode_2", FAKECHAIN, 2, true},
                                           window_case{"regtest_mode_3", FAKECHAIN, 3, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Recalculating from the start of the window's reach agrees with what is
// stored: the stored values are the ones the window gives.
TEST(difficulty_recalculation, matches_the_next_block_window)
{
  chaintest::temp_dir dir;
  long_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  // Primes the cached next difficulty, which the rewrite must drop.
  node.chain.get_difficulty_for_next_block();
  // Rewrite the last 800 blocks as the algorithm sees them, then the next
  // block's difficulty is the one more step of the same recurrence.
  const std::uint64_t from = fork_height - 800;
  EXPECT_EQ(800u, node.chain.recalculate_difficulties(from));
  EXPECT_EQ(0u, node.chain.recalculate_difficulties(from));
  std::vector<std::uint64_t> timestamps;
  std::vector<difficulty_type> cumulative;
  for (std::uint64_t h = fork_height - window; h < fork_height; ++h)
  {
    timestamps.push_back(plainchain::time_at(h));
    cumulative.push_back(node.chain.get_db().get_block_cumulative_difficulty(h));
  }
  const difficulty_type after = node.chain.get_difficulty_for_next_block();
  EXPECT_EQ(next_difficulty(timestamps, cumulative, 60), after);
}
} // namespace
