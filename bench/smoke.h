// CTest's smoke run of a benchmark sets VORN_BENCH_SMOKE: every benchmark
// body then runs once, with its checks, on the smallest fixture and size,
// to catch one that crashes or whose comparison broke. A run by hand leaves
// it unset and measures the real sizes and iterations. Read at registration,
// before the benchmark library parses its flags.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vorn_bench
{
inline bool smoke_run()
{
  static const bool on = std::getenv("VORN_BENCH_SMOKE") != nullptr;
  return on;
}

template <class T>
T real_or_smoke(T real, T smoke)
{
  return smoke_run() ? smoke : real;
}

// For ->Iterations(...).
inline benchmark::IterationCount iterations(benchmark::IterationCount real)
{
  return real_or_smoke<benchmark::IterationCount>(real, 1);
}

// For ->MinTime(...): the smoke run's own minimum time.
inline double min_time(double real) { return real_or_smoke(real, 0.001); }

// For ->ArgsProduct({sizes({...})}): the smoke run takes the first one.
inline std::vector<std::int64_t> sizes(std::vector<std::int64_t> real)
{
  if (smoke_run())
    real.resize(1);
  return real;
}
} // namespace vorn_bench
