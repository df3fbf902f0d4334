// The cores taskset leaves this process: the thread count a scaling figure
// divides by, which the machine's core count overstates under taskset. A
// figure taken on a shared machine goes out with its threads, cores and load.
#pragma once

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "hoxa/misc_utils.h"

namespace vorn_bench
{
inline unsigned allowed_cores() { return hoxa::misc_utils::usable_cores(); }

inline void note_machine(benchmark::State &state, unsigned threads)
{
  state.counters["threads"] = threads;
  state.counters["cores"] = allowed_cores();
  double load = 0;
  if (getloadavg(&load, 1) == 1)
    state.counters["load1"] = load;
}
} // namespace vorn_bench
