#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "multiexp_helpers.h"
#include "ringct/multiexp/generator_tables.h"

using namespace multiexp_test;
using rct::MultiexpData;

namespace
{
void fill_points(rct::generator_tables &t)
{
  for (size_t i = 0; i < rct::generator_tables::maxN; ++i)
  {
    t.Gi_p3[i] = point_of(unsigned(2 * i + 1));
    t.Hi_p3[i] = point_of(unsigned(2 * i));
  }
}

rct::generator_tables &shared_tables()
{
  static rct::generator_tables *t = [] {
    auto *p = new rct::generator_tables;
    p->init(fill_points);
    return p;
  }();
  return *t;
}

// The first `pairs` interleaved generators with pattern scalars, then
// `extra` other terms.
std::vector<MultiexpData> generator_terms(const rct::generator_tables &t, size_t pairs, size_t extra)
{
  std::vector<MultiexpData> data = t.interleaved(pairs);
  for (size_t i = 0; i < data.size(); ++i)
    data[i].scalar = reduced_scalar(unsigned(50000 + i));
  const auto more = random_terms(extra, 21);
  data.insert(data.end(), more.begin(), more.end());
  return data;
}
}  // namespace

TEST(generator_tables, start_empty_and_build_both_tables)
{
  static rct::generator_tables fresh;
  EXPECT_FALSE(fresh.init_done);
  EXPECT_FALSE(fresh.straus_HiGi_cache);
  EXPECT_FALSE(fresh.pippenger_HiGi_cache);
  fresh.init(fill_points);
  EXPECT_TRUE(fresh.init_done);
  EXPECT_EQ(232u, fresh.straus_HiGi_cache->size);
  EXPECT_EQ(2048u, fresh.pippenger_HiGi_cache->size);
  EXPECT_EQ(556800u, rct::straus_get_cache_size(fresh.straus_HiGi_cache));
  EXPECT_EQ(327680u, rct::pippenger_get_cache_size(fresh.pippenger_HiGi_cache));
}

TEST(generator_tables, first_callers_from_many_threads_build_once)
{
  static rct::generator_tables tables;
  std::atomic<int> builds{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      tables.init([&](rct::generator_tables &t) {
        ++builds;
        fill_points(t);
      });
      EXPECT_TRUE(tables.pippenger_HiGi_cache);
    });
  for (auto &th : threads)
    th.join();
  EXPECT_EQ(1, builds.load());
}

TEST(generator_tables, failed_set_up_runs_again)
{
  static rct::generator_tables tables;
  int calls = 0;
  expect_refusal(
      [&] {
        tables.init([&](rct::generator_tables &) {
          ++calls;
          throw std::runtime_error("derivation failed");
        });
      },
      "derivation failed");
  EXPECT_FALSE(tables.init_done);
  EXPECT_FALSE(tables.straus_HiGi_cache);
  tables.init([&](rct::generator_tables &t) {
    ++calls;
    fill_points(t);
  });
  EXPECT_EQ(2, calls);
  EXPECT_TRUE(tables.init_done);
}

TEST(generator_tables, dispatch_matches_uncached_sums)
{
  const rct::generator_tables &t = shared_tables();
  // (generator pairs, other terms): exact Straus prefixes, Pippenger with a
  // prefix, and the uncached Straus / Pippenger boundary.
  const std::pair<size_t, size_t> cases[] = {{1, 0}, {64, 0}, {116, 0}, {116, 1}, {117, 0},
                                             {128, 2}, {1024, 0}, {1024, 2}, {0, 95}, {0, 96}};
  for (const auto &c : cases)
  {
    const auto data = generator_terms(t, c.first, c.second);
    SCOPED_TRACE(std::to_string(c.first) + " pairs, " + std::to_string(c.second) + " more");
    EXPECT_EQ(hex(rct::pippenger(data, nullptr, 0, 0)), hex(t.multiexp(data, 2 * c.first)));
  }
}

// A cached Straus call takes every generator from the table; Pippenger
// still copies the first point of a bucket from the terms, which is why the
// callers must put the true generators there.
TEST(generator_tables, cached_straus_reads_the_table_not_the_points)
{
  const rct::generator_tables &t = shared_tables();
  for (size_t pairs : {4u, 116u})
  {
    const auto data = generator_terms(t, pairs, 0);
    auto moved = data;
    moved[0].point = point_of(777777);
    EXPECT_EQ(hex(t.multiexp(data, 2 * pairs)), hex(t.multiexp(moved, 2 * pairs))) << pairs;
    EXPECT_NE(hex(t.multiexp(data, 0)), hex(t.multiexp(moved, 0))) << pairs;
  }
}

// Which algorithm served a cached call shows in whether a changed point at
// the front matters: only the exact prefix of at most 232 terms goes to Straus.
TEST(generator_tables, straus_only_for_an_exact_short_prefix)
{
  const rct::generator_tables &t = shared_tables();
  const struct
  {
    size_t pairs, extra;
    bool straus;
  } cases[] = {{116, 0, true}, {50, 0, true}, {116, 1, false}, {117, 0, false}, {10, 3, false}};
  for (const auto &c : cases)
  {
    const auto data = generator_terms(t, c.pairs, c.extra);
    auto moved = data;
    moved[0].point = point_of(777777);
    const bool same = t.multiexp(data, 2 * c.pairs) == t.multiexp(moved, 2 * c.pairs);
    EXPECT_EQ(c.straus, same) << c.pairs << " pairs, " << c.extra << " more";
  }
}
