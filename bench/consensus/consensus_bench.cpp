// The hash test on the mining path, and the difficulty of a full window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cryptonote_basic/difficulty.h"

namespace
{
std::vector<crypto::hash> random_hashes(std::size_t count)
{
  // The fixed seed gives every run the same hashes, so figures from different runs compare like
  // with like.
  std::mt19937_64 rng(1);
  std::vector<crypto::hash> hashes(count);
  for (auto &h : hashes)
    for (char &c : h.data)
      c = char(rng());
  return hashes;
}

void check_hash_random(benchmark::State &state)
{
  const auto hashes = random_hashes(1024);
  const cryptonote::difficulty_type difficulty = std::uint64_t(state.range(0));
  std::size_t i = 0;
  // The mask wraps the index without a division, which works because 1024 is a power of two; it
  // must change with the count above.
  for (auto _ : state)
    benchmark::DoNotOptimize(cryptonote::check_hash(hashes[i++ & 1023], difficulty));
}
BENCHMARK(check_hash_random)->Arg(1000)->Arg(1000000000);

void check_hash_wide(benchmark::State &state)
{
  const auto hashes = random_hashes(1024);
  // 2^70 does not fit in 64 bits, so this times the check with a difficulty wider than a machine
  // word.
  const cryptonote::difficulty_type difficulty = cryptonote::difficulty_type(1) << 70;
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(cryptonote::check_hash(hashes[i++ & 1023], difficulty));
}
BENCHMARK(check_hash_wide);

void next_difficulty_full_window(benchmark::State &state)
{
  std::vector<std::uint64_t> timestamps;
  std::vector<cryptonote::difficulty_type> cumulative;
  for (std::uint64_t i = 0; i < 735; ++i)
  {
    // Steps of 60 with 0 to 49 added: 1000, 1079, 1158, 1187. Neighbours stay at least 11 apart,
    // so the times are uneven but still ascending.
    timestamps.push_back(1000 + 60 * i + (i * 7919) % 50);
    cumulative.push_back(cryptonote::difficulty_type(1000000) * (i + 1));
  }
  for (auto _ : state)
  {
    // Argument 0 times next_difficulty and 1 the experimental variant, on the same window and
    // target.
    if (state.range(0))
      benchmark::DoNotOptimize(cryptonote::next_difficulty_fast_experimental(timestamps, cumulative, 60));
    else
      benchmark::DoNotOptimize(cryptonote::next_difficulty(timestamps, cumulative, 60));
  }
}
BENCHMARK(next_difficulty_full_window)->Arg(0)->Arg(1);
}  // namespace
