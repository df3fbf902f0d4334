// curl as the outside client of a round-trip anchor: one curl process makes
// `count` requests over one kept connection and prints each one's
// time_total; the percentiles then set ours beside it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace vorn_bench
{
// `options` go before every URL (quoted by the caller). Empty on failure.
inline std::vector<double> curl_times_us(const std::string &options, const std::string &url, int count)
{
  std::string command = "curl -s -w '%{time_total}\\n' " + options;
  for (int i = 0; i < count; ++i)
    command += " -o /dev/null '" + url + "'";
  std::vector<double> us;
  FILE *out = popen(command.c_str(), "r");
  if (!out)
    return us;
  char line[64];
  while (std::fgets(line, sizeof(line), out))
    us.push_back(std::strtod(line, nullptr) * 1e6);
  if (pclose(out) != 0)
    us.clear();
  return us;
}

inline double percentile(std::vector<double> v, double p)
{
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(double(v.size()) * p))];
}

// Ours and curl's p50 and p99 in microseconds, and ours over curl at p50.
inline void report_round_trips(benchmark::State &state, const std::vector<double> &ours,
                               const std::vector<double> &curl)
{
  state.counters["p50_us"] = percentile(ours, 0.5);
  state.counters["p99_us"] = percentile(ours, 0.99);
  state.counters["curl_p50_us"] = percentile(curl, 0.5);
  state.counters["curl_p99_us"] = percentile(curl, 0.99);
  const double anchor = percentile(curl, 0.5);
  state.counters["ratio"] = anchor > 0 ? percentile(ours, 0.5) / anchor : 0;
}
}  // namespace vorn_bench
