// A figure taken on a shared machine goes out with its threads, the cores
// taskset leaves this process and the load.
#pragma once

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "hoxa/misc_utils.h"

namespace vorn_bench
{
inline void note_machine(benchmark::State &state, unsigned threads)
{
  state.counters["threads"] = threads;
  state.counters["cores"] = hoxa::misc_utils::usable_cores();
  double load = 0;
  if (getloadavg(&load, 1) == 1)
    state.counters["load1"] = load;
}
} // namespace vorn_bench
