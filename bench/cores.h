// The cores taskset leaves this process: the thread count a scaling figure
// divides by, which the machine's core count overstates under taskset. A
// figure taken on a shared machine goes out with its threads, cores and load.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdlib>

#include <benchmark/benchmark.h>

namespace vorn_bench
{
inline unsigned allowed_cores()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? static_cast<unsigned>(std::max(1, CPU_COUNT(&set))) : 1;
}

inline void note_machine(benchmark::State &state, unsigned threads)
{
  state.counters["threads"] = threads;
  state.counters["cores"] = allowed_cores();
  double load = 0;
  if (getloadavg(&load, 1) == 1)
    state.counters["load1"] = load;
}
} // namespace vorn_bench
