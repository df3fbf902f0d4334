#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "blockchain_fees/fees_env.h"
#include "common/log_capture.h"
#include "crypto/pyref.h"

namespace
{
using feestest::weighted_chain;

// Weights that vary block to block around a centre, so that medians of
// different windows differ.
std::vector<std::uint64_t> around(std::uint64_t centre, std::size_t count, std::uint64_t spread, unsigned seed)
{
  std::vector<std::uint64_t> out;
  std::uint64_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < count; ++i)
  {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    out.push_back(centre - spread + (x >> 33) % (2 * spread + 1));
  }
  return out;
}

std::vector<std::uint64_t> python_limit(const weighted_chain &c, std::uint64_t window)
{
  const std::vector<std::string> lines =
      testref::run("limit " + std::to_string(c.version) + " " + std::to_string(window),
                   feestest::weights_text(c.weights, c.lt_weights));
  return feestest::numbers(lines.at(0));
}

struct limit_case
{
  const char *name;
  std::uint8_t version;
  std::vector<std::uint64_t> weights;
  std::vector<std::uint64_t> lt_weights;
  std::uint64_t window;
};

// The effective median and limit after init, against ref.py: below v10 the
// short-term median with the version's floor; v10 to v14 the floor 300000
// and the surge cap; from v15 the long-term median as floor.
TEST(weights, limit_and_median_match_the_python_reference)
{
  const std::vector<limit_case> cases = {
      {"v1 light", 1, around(5000, 105, 4000, 1), around(5000, 105, 4000, 2), 50},
      {"v4 heavy", 4, around(500000, 105, 200000, 3), around(500000, 105, 200000, 4), 50},
      {"v5 light", 5, around(100000, 105, 90000, 5), around(100000, 105, 90000, 6), 50},
      {"v9 heavy", 9, around(900000, 105, 400000, 7), around(300000, 105, 100000, 8), 50},
      {"v10 short below long", 10, around(350000, 105, 20000, 9), around(500000, 105, 50000, 10), 50},
      {"v15 short below long", 15, around(350000, 105, 20000, 11), around(500000, 105, 50000, 12), 50},
      {"v14 surge", 14, around(50000000, 105, 1000000, 13), around(310000, 105, 5000, 14), 50},
      {"v16 surge", 16, around(50000000, 105, 1000000, 15), around(310000, 105, 5000, 16), 1000},
      {"v12 light", 12, around(1000, 105, 900, 17), around(1000, 105, 900, 18), 1000},
      {"v10 genesis only", 10, {800000}, {1234567}, 50},
      {"v16 genesis only", 16, {800000}, {1234567}, 50},
      {"v16 genesis light", 16, {800}, {200000}, 50},
  };
  for (const limit_case &c : cases)
  {
    weighted_chain chain(c.version, c.weights, c.lt_weights, c.window);
    const std::vector<std::uint64_t> expected = python_limit(chain, c.window);
    ASSERT_EQ(3u, expected.size());
    EXPECT_EQ(expected[0], chain.node->chain.get_current_cumulative_block_weight_median()) << c.name;
    EXPECT_EQ(expected[1], chain.node->chain.get_current_cumulative_block_weight_limit()) << c.name;
    std::uint64_t long_term = 0;
    {
      // The chain lock before the store's writer, the chain object's order.
      const std::lock_guard<cryptonote::Blockchain> chain_lock(chain.node->chain);
      cryptonote::db_wtxn_guard txn(chain.node->chain.get_db());
      chain.node->chain.update_next_cumulative_weight_limit(&long_term);
    }
    if (c.version >= 10)
    {
      EXPECT_EQ(expected[2], long_term) << c.name;
    }
    EXPECT_EQ(expected[1], chain.node->chain.get_current_cumulative_block_weight_limit()) << c.name;
  }
}

// The long-term weight of a next block: unchanged below v10, cut at 1.4 M
// to v14, raised to M x 10/17 and cut at 1.7 M from v15, M at least 300000.
TEST(weights, next_long_term_weight_clamps)
{
  const std::vector<std::uint64_t> asked = {0,      1,      176470, 176471, 235293, 235294, 235295, 300000,
                                            400000, 420000, 510000, 560000, 560001, 680000, 680001, 1000000,
                                            1ull << 40};
  std::string args;
  for (const std::uint64_t w : asked)
    args += " " + std::to_string(w);
  for (const std::uint8_t version : {5, 9, 10, 14, 15, 16})
    for (const std::uint64_t centre : {400000ull, 200000ull})
    {
      weighted_chain chain(version, around(centre, 30, 1000, version), around(centre, 30, 50000, version + 1), 20);
      const std::vector<std::string> expected =
          testref::run("next_lt " + std::to_string(version) + " 20" + args,
                       feestest::weights_text(chain.weights, chain.lt_weights));
      ASSERT_EQ(asked.size(), expected.size());
      for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(std::stoull(expected[i]), chain.node->chain.get_next_long_term_block_weight(asked[i]))
            << "v" << unsigned(version) << " centre " << centre << " w " << asked[i];
    }
}

std::uint64_t python_long_term_median(const weighted_chain &c, std::uint64_t window)
{
  // The long-term effective median is max(300000, median); feeding weights
  // at least 300000 makes it the median itself.
  return python_limit(c, window).at(2);
}

class cache_sequence
{
public:
  explicit cache_sequence(weighted_chain &chain) : chain(chain) {}

  // Asks for the window ending at the top and returns the log's verdict.
  std::string ask(std::uint64_t window, std::uint64_t &median)
  {
    const std::uint64_t height = chain.node->chain.get_current_blockchain_height();
    const std::uint64_t count = std::min(window, height);
    test::log_capture log("blockchain:TRACE");
    median = chain.node->chain.get_long_term_block_weight_median(height - count, count);
    const std::string prefix = "requesting " + std::to_string(count) + " from " + std::to_string(height - count) + ", ";
    std::string verdict;
    for (const test::log_record &r : log.records())
      if (r.text.rfind(prefix, 0) == 0)
        verdict += (verdict.empty() ? "" : "|") + r.text.substr(prefix.size());
    return verdict;
  }

  weighted_chain &chain;
};

// A chain shorter than the window: the count grows with every block, so
// after a new block the first request refills and records no tip, the second
// refills and records it, the third is served from the cache.
TEST(weights, short_chain_uncached_uncached_cached)
{
  weighted_chain chain(16, around(400000, 30, 1000, 21), around(400000, 30, 90000, 22), 1000, 1);
  cache_sequence seq(chain);
  std::uint64_t median = 0;
  chain.write_next_block(401000, 333333);
  const std::uint64_t expected = python_long_term_median(chain, 1000);
  for (const char *verdict : {"uncached", "uncached", "cached", "cached"})
  {
    EXPECT_EQ(verdict, seq.ask(1000, median));
    EXPECT_EQ(expected, median);
  }
}

// A chain longer than the window: after the refill that records the top, a
// block on it is served incrementally (one insertion evicting the oldest),
// a repeat from the cache, and a pop forces a refill. Each median equals the
// window's median, which also shows that init rebuilt the rolling median
// with the test window as its capacity.
TEST(weights, long_chain_incremental_cached_and_refilled_after_a_pop)
{
  const std::uint64_t window = 8;
  weighted_chain chain(15, around(400000, 40, 1000, 23), around(600000, 40, 250000, 24), window, 3);
  cache_sequence seq(chain);
  std::uint64_t median = 0;
  EXPECT_EQ("uncached", seq.ask(window, median));
  EXPECT_EQ(python_long_term_median(chain, window), median);
  EXPECT_EQ("cached", seq.ask(window, median));

  for (const std::uint64_t lt : {900000ull, 310000ull, 950000ull})
  {
    chain.write_next_block(400000, lt);
    EXPECT_EQ("incremental", seq.ask(window, median));
    EXPECT_EQ(python_long_term_median(chain, window), median);
    EXPECT_EQ("cached", seq.ask(window, median));
    EXPECT_EQ(python_long_term_median(chain, window), median);
  }

  chain.pop_top_block();
  EXPECT_EQ("uncached", seq.ask(window, median));
  EXPECT_EQ(python_long_term_median(chain, window), median);
  EXPECT_EQ("cached", seq.ask(window, median));
}

TEST(weights, zero_count_throws_and_last_weights_stop_at_the_top)
{
  weighted_chain chain(16, {1000, 2000, 3000, 4000, 5000}, {300000, 300000, 300000, 300000, 300000}, 50);
  cryptonote::Blockchain &bc = chain.node->chain;
  {
    test::log_capture log("blockchain:ERROR");
    EXPECT_THROW(
        {
          try
          {
            bc.get_long_term_block_weight_median(0, 0);
          }
          catch (const std::runtime_error &e)
          {
            EXPECT_STREQ("count == 0", e.what());
            throw;
          }
        },
        std::runtime_error);
    EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain", "count == 0"));
  }
  // The chain lock was released by the unwinding.
  std::thread other([&] { EXPECT_EQ(5u, bc.get_current_blockchain_height()); });
  other.join();

  std::vector<std::uint64_t> weights{7, 7, 7, 7, 7, 7, 7};
  bc.get_last_n_blocks_weights(weights, 100);
  EXPECT_EQ((std::vector<std::uint64_t>{1000, 2000, 3000, 4000, 5000}), weights);
  bc.get_last_n_blocks_weights(weights, 2);
  EXPECT_EQ((std::vector<std::uint64_t>{4000, 5000}), weights);

  test::log_capture log("blockchain:ERROR");
  EXPECT_FALSE(bc.has_block_weights(0, 0));
  EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain", "nblocks is 0"));
  EXPECT_FALSE(bc.has_block_weights(0, 3));
  EXPECT_EQ(1u, log.records().size());
}

// The pool and the node core read the limit and the median without the
// chain lock while a block recomputes them: every value read is one the
// chain held (run under ThreadSanitizer to see the race the atomics end).
TEST(weights, getters_read_while_the_limit_changes)
{
  weighted_chain chain(5, {100000, 500000, 700000}, {0, 0, 0}, 50, 1);
  cryptonote::Blockchain &bc = chain.node->chain;
  const std::uint64_t before = bc.get_current_cumulative_block_weight_median();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load())
    {
      const std::uint64_t median = bc.get_current_cumulative_block_weight_median();
      const std::uint64_t limit = bc.get_current_cumulative_block_weight_limit();
      EXPECT_TRUE(median == before || median == 600000) << median;
      EXPECT_TRUE(limit == 2 * before || limit == 1200000) << limit;
    }
  });
  chain.write_next_block(900000, 0);
  for (int i = 0; i < 2000; ++i)
  {
    bc.lock();
    {
      cryptonote::db_wtxn_guard txn(bc.get_db());
      bc.update_next_cumulative_weight_limit();
    }
    bc.unlock();
  }
  done = true;
  reader.join();
  EXPECT_EQ(before, 500000u);
  EXPECT_EQ(600000u, bc.get_current_cumulative_block_weight_median());
}
} // namespace
