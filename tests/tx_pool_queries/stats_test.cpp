#include <numeric>

#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::queries_env;

constexpr std::time_t now = 1700000000;

class stats : public querytest::pool_queries
{
protected:
  // A public row of the given age and weight under an id of its own; the
  // statistics read the rows, not the blobs.
  void put_aged(std::uint32_t n, std::int64_t age, std::uint64_t weight)
  {
    txpool_tx_meta_t meta{};
    meta.weight = weight;
    meta.fee = weight * 10;
    meta.received_time = static_cast<std::uint64_t>(now - age);
    meta.relayed = 1;
    meta.set_relay_method(relay_method::broadcast);
    crypto::hash id{};
    std::memcpy(id.data, &n, sizeof(n));
    put_row(id, queries_env::get().blobs[0], meta);
  }
  txpool_stats run()
  {
    chaintest::test_now = now;
    txpool_stats out;
    pool().get_transaction_stats(out, false);
    return out;
  }
};

struct bucket
{
  std::uint32_t tx_count;
  std::uint64_t total_weight;
};

// Ages 1 to n, weight 10 per second of age; the buckets hold the ages given.
struct histogram_case
{
  std::uint32_t n;
  std::uint64_t percentile;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> bucket_ages;  // first and last age of each bucket
};

TEST_F(stats, histograms_by_pool_size)
{
  // 100 transactions: 2% is 2, the walk stops at age 99, which bounds
  // buckets of 11 seconds. 49: under 2% is none, ten buckets over the oldest
  // age. 5: five buckets.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> by_eleven;
  for (std::uint64_t first = 1; first < 89; first += 11)
    by_eleven.emplace_back(first, first + 10);
  by_eleven.emplace_back(89, 98);
  by_eleven.emplace_back(99, 100);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> by_five{{1, 4}};
  for (std::uint64_t first = 5; first < 50; first += 5)
    by_five.emplace_back(first, first + 4);
  const histogram_case cases[] = {
      {100, 99, by_eleven},
      {49, 0, by_five},
      {5, 0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
  };
  for (const histogram_case &c : cases)
  {
    SCOPED_TRACE(c.n);
    fresh_pool();
    for (std::uint32_t age = 1; age <= c.n; ++age)
      put_aged(age, age, 10 * age);
    const txpool_stats s = run();
    EXPECT_EQ(c.n, s.tx_count);
    EXPECT_EQ(c.percentile, s.age_98th_percentile);
    ASSERT_EQ(c.bucket_ages.size(), s.age_histogram.size());
    for (std::size_t b = 0; b < c.bucket_ages.size(); ++b)
    {
      SCOPED_TRACE(b);
      const auto [first, last] = c.bucket_ages[b];
      EXPECT_EQ(last - first + 1, s.age_histogram[b].tx_count);
      EXPECT_EQ(10 * (first + last) * (last - first + 1) / 2, s.age_histogram[b].total_weight);
    }
    EXPECT_EQ(10u * c.n * (c.n + 1) / 2, s.total_weight);
    EXPECT_EQ(10u, s.min_weight);
    EXPECT_EQ(10u * c.n, s.max_weight);
    EXPECT_EQ(static_cast<std::uint64_t>(now - c.n), s.oldest_receive_time);
  }
}

// One transaction: every counter and sum, and the caller's histogram left as
// it was.
TEST_F(stats, single_transaction_sets_counters_only)
{
  txpool_tx_meta_t meta{};
  meta.weight = 1500;
  meta.fee = 7000;
  meta.received_time = now - 700;
  meta.last_failed_height = 5;
  meta.double_spend_seen = 1;
  meta.set_relay_method(relay_method::broadcast);
  put_row(queries_env::get().ids[0], queries_env::get().blobs[0], meta);
  chaintest::test_now = now;
  txpool_stats s;
  s.age_98th_percentile = 77;
  s.age_histogram.resize(3);
  s.age_histogram[1].tx_count = 9;
  pool().get_transaction_stats(s, false);
  EXPECT_EQ(1500u, s.total_weight);
  EXPECT_EQ(1500u, s.min_weight);
  EXPECT_EQ(1500u, s.max_weight);
  EXPECT_EQ(1500u, s.median_weight);
  EXPECT_EQ(7000u, s.total_fee);
  EXPECT_EQ(static_cast<std::uint64_t>(now - 700), s.oldest_receive_time);
  EXPECT_EQ(1u, s.tx_count);
  EXPECT_EQ(1u, s.failing_count);
  EXPECT_EQ(1u, s.older_than_10_min_count);
  EXPECT_EQ(1u, s.not_relayed_count);
  EXPECT_EQ(1u, s.double_spend_count);
  EXPECT_EQ(77u, s.age_98th_percentile);
  ASSERT_EQ(3u, s.age_histogram.size());
  EXPECT_EQ(9u, s.age_histogram[1].tx_count);
}

// Counters of five: the median of the weights, ten minutes counted strictly,
// a transaction received this second is one second old.
TEST_F(stats, counters_of_five)
{
  const std::int64_t ages[] = {0, 599, 600, 601, 3000};
  const std::uint64_t weights[] = {300, 100, 500, 200, 400};
  for (std::uint32_t i = 0; i < 5; ++i)
    put_aged(i + 1, ages[i], weights[i]);
  const txpool_stats s = run();
  EXPECT_EQ(300u, s.median_weight);
  EXPECT_EQ(100u, s.min_weight);
  EXPECT_EQ(500u, s.max_weight);
  EXPECT_EQ(15000u, s.total_fee);
  EXPECT_EQ(2u, s.older_than_10_min_count);
  EXPECT_EQ(0u, s.not_relayed_count);
  ASSERT_EQ(5u, s.age_histogram.size());
  // Over 3000 s in five buckets of 600 s: (age x 5 - 1) div 3000.
  EXPECT_EQ(3u, s.age_histogram[0].tx_count);
  EXPECT_EQ(1u, s.age_histogram[1].tx_count);
  EXPECT_EQ(1u, s.age_histogram[4].tx_count);
}

// With the clock stepped back a transaction's receive time lies after now and
// its age wraps; it goes to the last bucket instead of past the list.
TEST_F(stats, future_receive_time_lands_in_the_last_bucket)
{
  for (std::uint32_t i = 0; i < 4; ++i)
    put_aged(i + 1, 10 * (i + 1), 100);
  put_aged(5, -100, 900);
  const txpool_stats s = run();
  ASSERT_EQ(5u, s.age_histogram.size());
  std::uint32_t counted = 0;
  for (const txpool_histo &b : s.age_histogram)
    counted += b.tx_count;
  EXPECT_EQ(5u, counted);
  EXPECT_EQ(2u, s.age_histogram[4].tx_count);
  EXPECT_EQ(1000u, s.age_histogram[4].total_weight);
}

// A private transaction is counted only with sensitive data.
TEST_F(stats, private_rows_counted_only_when_asked)
{
  put_aged(1, 10, 100);
  txpool_tx_meta_t meta{};
  meta.weight = 250;
  meta.received_time = now - 5;
  meta.set_relay_method(relay_method::local);
  put_row(querytest::id_of(0x77), queries_env::get().blobs[1], meta);
  chaintest::test_now = now;
  txpool_stats hidden, all;
  pool().get_transaction_stats(hidden, false);
  pool().get_transaction_stats(all, true);
  EXPECT_EQ(1u, hidden.tx_count);
  EXPECT_EQ(100u, hidden.total_weight);
  EXPECT_EQ(2u, all.tx_count);
  EXPECT_EQ(350u, all.total_weight);
  EXPECT_EQ(1u, all.not_relayed_count);
}
} // namespace
