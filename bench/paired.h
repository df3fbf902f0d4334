// Ours and an anchor doing the same work, timed in turns inside one loop so
// that load on the machine moves both alike. The reported time is one batch
// of ours; "ratio" is ours over the anchor, "ours_ns" and "anchor_ns" the
// time of one call each.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace vorn_bench
{
// `batch` calls of each per turn keep the clock reads out of short timings.
// Register with ->UseManualTime().
template <class Ours, class Anchor>
void paired(benchmark::State &state, size_t batch, Ours &&ours, Anchor &&anchor)
{
  using clock = std::chrono::steady_clock;
  double total_ours = 0, total_anchor = 0;
  for (auto _ : state)
  {
    const auto a = clock::now();
    for (size_t i = 0; i < batch; ++i)
      ours();
    const auto b = clock::now();
    for (size_t i = 0; i < batch; ++i)
      anchor();
    const auto c = clock::now();
    const double t_ours = std::chrono::duration<double>(b - a).count();
    total_ours += t_ours;
    total_anchor += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(t_ours);
  }
  state.counters["ratio"] = total_anchor > 0 ? total_ours / total_anchor : 0;
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(batch);
  state.counters["ours_ns"] = calls > 0 ? total_ours * 1e9 / calls : 0;
  state.counters["anchor_ns"] = calls > 0 ? total_anchor * 1e9 / calls : 0;
}
} // namespace vorn_bench
