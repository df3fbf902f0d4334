// Thread-pool overhead and scaling: submit+wait of 10^5 empty jobs, and a
// fixed amount of CPU-bound work split over pools of 1 to all usable cores, with
// the measured speed-up beside the ideal one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "common/threadpool.h"
#include "hoxa/misc_utils.h"

namespace
{
constexpr int empty_jobs = 100000;
constexpr int cpu_jobs = 256;
constexpr std::uint64_t rounds_per_job = 200000;

std::uint64_t spin(std::uint64_t seed)
{
  // Setting the low bit keeps the state from being zero, which the shifts and xors below would
  // leave at zero for good. Seeds 0 and 1 therefore both start from 1.
  std::uint64_t x = seed | 1;
  for (std::uint64_t i = 0; i < rounds_per_job; ++i)
  {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  return x;
}

void BM_submit_wait_empty_jobs(benchmark::State &state)
{
  tools::threadpool pool(static_cast<unsigned>(state.range(0)));
  for (auto _ : state)
  {
    tools::threadpool::waiter waiter(pool);
    for (int i = 0; i < empty_jobs; ++i)
      pool.submit(&waiter, [] {});
    benchmark::DoNotOptimize(waiter.wait());
  }
  // Counts jobs rather than turns, so the reported rate is jobs per second.
  state.SetItemsProcessed(state.iterations() * empty_jobs);
}

double run_cpu_jobs(tools::threadpool &pool)
{
  // The jobs write into this stack array by reference, so wait() must return before the function
  // does. Each job has its own slot, so the writes need no lock.
  std::uint64_t results[cpu_jobs] = {};
  const auto start = std::chrono::steady_clock::now();
  tools::threadpool::waiter waiter(pool);
  for (int i = 0; i < cpu_jobs; ++i)
    pool.submit(&waiter, [&results, i] { results[i] = spin(static_cast<std::uint64_t>(i)); });
  waiter.wait();
  benchmark::DoNotOptimize(results);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double single_thread_seconds()
{
  // Measured on the first call only and then reused, so every thread count is compared with the
  // same one-thread run.
  static const double seconds = [] {
    tools::threadpool pool(1);
    return run_cpu_jobs(pool);
  }();
  return seconds;
}

void BM_cpu_bound_jobs(benchmark::State &state)
{
  const unsigned threads = static_cast<unsigned>(state.range(0));
  tools::threadpool pool(threads);
  const double baseline = single_thread_seconds();
  double total = 0;
  for (auto _ : state)
  {
    const double seconds = run_cpu_jobs(pool);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["ideal_speedup"] = threads;
  state.counters["speedup"] = baseline / mean;
  // With a baseline of 8 s and a mean of 2.5 s on 4 threads, the speed-up is 3.2 and the
  // efficiency 0.8.
  state.counters["efficiency"] = baseline / mean / threads;
}

void thread_counts(benchmark::internal::Benchmark *b)
{
  // Powers of two below the core count, then the count itself: 6 cores give 1, 2, 4, 6 and 8 give
  // 1, 2, 4, 8, with no value twice. A single core skips the loop and gives just 1.
  const int cores = static_cast<int>(hoxa::misc_utils::usable_cores());
  for (int n = 1; n < cores; n *= 2)
    b->Arg(n);
  b->Arg(cores);
}
}  // namespace

BENCHMARK(BM_submit_wait_empty_jobs)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_cpu_bound_jobs)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseManualTime();
