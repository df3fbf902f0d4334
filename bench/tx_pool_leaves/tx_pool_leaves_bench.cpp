// The rolling median's insertion at the long-term window beside a median kept
// in two multisets, and the verification cache's lookup beside a bare
// unordered set of the same keys. Each pair works on the same values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include "common/data_cache.h"
#include "crypto/hash.h"
#include "cryptonote_core/node/tx_verification_utils.h"
#include "hoxa/rolling_median.h"

namespace
{
constexpr std::size_t window = 100000;

const std::vector<std::uint64_t> &weights()
{
  // Block weights around a few hundred kilobytes, with repeats.
  static const std::vector<std::uint64_t> v = [] {
    std::mt19937_64 rng(42);
    std::vector<std::uint64_t> out(4 * window);
    for (std::uint64_t &w : out)
      w = 300000 + rng() % 200000;
    return out;
  }();
  return v;
}

// The anchor: the lower half in one multiset, the upper in another, the
// window's values in a ring to know which one leaves.
class two_multiset_median
{
public:
  explicit two_multiset_median(std::size_t capacity) : m_ring(capacity) {}

  void insert(std::uint64_t v)
  {
    if (m_count == m_ring.size())
    {
      const std::uint64_t old = m_ring[m_next];
      if (!m_low.empty() && old <= *m_low.rbegin())
        m_low.erase(m_low.find(old));
      else
        m_high.erase(m_high.find(old));
    }
    else
      ++m_count;
    m_ring[m_next] = v;
    m_next = (m_next + 1) % m_ring.size();
    if (m_low.empty() || v <= *m_low.rbegin())
      m_low.insert(v);
    else
      m_high.insert(v);
    // The lower half holds the extra value of an odd count.
    while (m_low.size() > m_high.size() + 1)
    {
      m_high.insert(*m_low.rbegin());
      m_low.erase(std::prev(m_low.end()));
    }
    while (m_high.size() > m_low.size())
    {
      m_low.insert(*m_high.begin());
      m_high.erase(m_high.begin());
    }
  }

  std::uint64_t median() const
  {
    const std::uint64_t a = *m_low.rbegin();
    if (m_low.size() > m_high.size())
      return a;
    const std::uint64_t b = *m_high.begin();
    return a / 2 + b / 2 + ((a % 2) + (b % 2)) / 2;
  }

private:
  std::vector<std::uint64_t> m_ring;
  std::size_t m_next = 0, m_count = 0;
  std::multiset<std::uint64_t> m_low, m_high;
};

template <class Median> void insert_at_window(benchmark::State &state)
{
  const std::vector<std::uint64_t> &v = weights();
  Median m(window);
  for (std::size_t i = 0; i < window; ++i)
    m.insert(v[i]);
  std::size_t i = window;
  for (auto _ : state)
  {
    m.insert(v[i]);
    benchmark::DoNotOptimize(m.median());
    if (++i == v.size())
      i = window;
  }
}

void BM_rolling_median_insert(benchmark::State &state)
{
  insert_at_window<hoxa::misc_utils::rolling_median_t<std::uint64_t>>(state);
}
void BM_two_multiset_median_insert(benchmark::State &state) { insert_at_window<two_multiset_median>(state); }
BENCHMARK(BM_rolling_median_insert);
BENCHMARK(BM_two_multiset_median_insert);

std::vector<crypto::hash> cache_keys(std::size_t n, std::uint64_t salt)
{
  std::vector<crypto::hash> keys(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const std::uint64_t x[2] = {i, salt};
    keys[i] = crypto::cn_fast_hash(x, sizeof(x));
  }
  return keys;
}

// Half the lookups hit (cached keys), half miss (keys never added).
std::vector<crypto::hash> lookups()
{
  std::vector<crypto::hash> held = cache_keys(cryptonote::RCT_VER_CACHE_SIZE, 1);
  const std::vector<crypto::hash> absent = cache_keys(cryptonote::RCT_VER_CACHE_SIZE, 2);
  std::vector<crypto::hash> out;
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    out.push_back(held[(i * 7919) % held.size()]);
    out.push_back(absent[i]);
  }
  return out;
}

void BM_data_cache_has(benchmark::State &state)
{
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  for (const crypto::hash &k : cache_keys(cryptonote::RCT_VER_CACHE_SIZE, 1))
    cache->add(k);
  const std::vector<crypto::hash> q = lookups();
  std::size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(cache->has(q[i]));
    if (++i == q.size())
      i = 0;
  }
}

void BM_unordered_set_find(benchmark::State &state)
{
  std::unordered_set<crypto::hash> set;
  for (const crypto::hash &k : cache_keys(cryptonote::RCT_VER_CACHE_SIZE, 1))
    set.insert(k);
  const std::vector<crypto::hash> q = lookups();
  std::size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(set.find(q[i]) != set.end());
    if (++i == q.size())
      i = 0;
  }
}
BENCHMARK(BM_data_cache_has);
BENCHMARK(BM_unordered_set_find);
}  // namespace
