// The chain's long-term median step: one insertion into the rolling median
// at the default window of 100000 blocks, beside a median kept in two
// multisets, both fed the same weights in the same loop; and the copy the
// four-level fee estimate makes of that median, padded with grace blocks,
// beside copying the two multisets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "hoxa/rolling_median.h"
#include "paired.h"

namespace
{
constexpr std::size_t window = 100000;

const std::vector<std::uint64_t> &weights()
{
  // Long-term weights between the 300000 floor and 1.7 times it, with repeats.
  static const std::vector<std::uint64_t> v = [] {
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> out(3 * window);
    for (std::uint64_t &w : out)
      w = 300000 + rng() % 210000;
    return out;
  }();
  return v;
}

// The anchor: lower half and upper half in two multisets, the window's values
// in a ring so the leaving one is known.
class multiset_median
{
public:
  explicit multiset_median(std::size_t capacity) : ring(capacity) {}

  void insert(std::uint64_t v)
  {
    if (count == ring.size())
    {
      const std::uint64_t old = ring[next];
      auto in_low = low.find(old);
      if (in_low != low.end() && old <= *low.rbegin())
        low.erase(in_low);
      else
        high.erase(high.find(old));
    }
    else
      ++count;
    ring[next] = v;
    next = (next + 1) % ring.size();
    if (low.empty() || v <= *low.rbegin())
      low.insert(v);
    else
      high.insert(v);
    if (low.size() > high.size() + 1)
    {
      high.insert(*low.rbegin());
      low.erase(std::prev(low.end()));
    }
    else if (high.size() > low.size())
    {
      low.insert(*high.begin());
      high.erase(high.begin());
    }
  }

  std::uint64_t median() const
  {
    const std::uint64_t a = *low.rbegin();
    if (low.size() > high.size())
      return a;
    const std::uint64_t b = *high.begin();
    return a / 2 + b / 2 + ((a % 2) + (b % 2)) / 2;
  }

private:
  std::vector<std::uint64_t> ring;
  std::size_t next = 0, count = 0;
  std::multiset<std::uint64_t> low, high;
};

template <class Median> Median full_window()
{
  Median m(window);
  for (std::size_t i = 0; i < window; ++i)
    m.insert(weights()[i]);
  return m;
}

void BM_insert_at_window(benchmark::State &state)
{
  auto ours = full_window<hoxa::misc_utils::rolling_median_t<std::uint64_t>>();
  auto anchor = full_window<multiset_median>();
  const std::vector<std::uint64_t> &v = weights();
  std::size_t i = window, j = window;
  vorn_bench::paired(
      state, 256,
      [&] {
        ours.insert(v[i]);
        benchmark::DoNotOptimize(ours.median());
        if (++i == v.size())
          i = window;
      },
      [&] {
        anchor.insert(v[j]);
        benchmark::DoNotOptimize(anchor.median());
        if (++j == v.size())
          j = window;
      });
  if (ours.median() != anchor.median())
    state.SkipWithError("the two medians disagree");
}
BENCHMARK(BM_insert_at_window)->UseManualTime();

// What the four-level estimate does per call: copy the window and insert the
// grace blocks' zeros.
void BM_copy_and_pad(benchmark::State &state)
{
  const auto ours = full_window<hoxa::misc_utils::rolling_median_t<std::uint64_t>>();
  const auto anchor = full_window<multiset_median>();
  const auto grace = static_cast<std::size_t>(state.range(0));
  vorn_bench::paired(
      state, 1,
      [&] {
        auto copy = ours;
        for (std::size_t g = 0; g < grace; ++g)
          copy.insert(0);
        benchmark::DoNotOptimize(copy.median());
      },
      [&] {
        auto copy = anchor;
        for (std::size_t g = 0; g < grace; ++g)
          copy.insert(0);
        benchmark::DoNotOptimize(copy.median());
      });
}
BENCHMARK(BM_copy_and_pad)->Arg(0)->Arg(10)->Arg(100)->UseManualTime();
} // namespace
