// The state a range-proof module keeps: its generator pairs, the two
// multi-exponentiation tables over them and the lock of their one-time
// set-up. Each module owns one object of its own (its own points, tables,
// lock and flag) and fills the points with its own derivation.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ringct/multiexp/multiexp.h"

namespace rct
{
struct generator_tables
{
  static constexpr std::size_t maxN = 1024;
  // Straus on the table pays off only for short generator prefixes.
  static constexpr std::size_t straus_terms = 232;
  static constexpr std::size_t straus_max_uncached = 95;

  ge_p3 Hi_p3[maxN];
  ge_p3 Gi_p3[maxN];
  std::shared_ptr<straus_cached_data> straus_HiGi_cache;
  std::shared_ptr<pippenger_cached_data> pippenger_HiGi_cache;
  std::mutex init_mutex;
  bool init_done = false;

  // Once per process: `fill` writes Gi_p3 and Hi_p3 (and whatever else the
  // module keeps), then both tables are built over G0, H0, G1, H1, ... An
  // exception leaves the set-up undone, so the next call runs it again.
  void init(const std::function<void(generator_tables &)> &fill);

  // The terms G0, H0, ..., G(n-1), H(n-1) with zero scalars.
  std::vector<MultiexpData> interleaved(std::size_t pairs) const;

  // Sum of the terms; the first `generators` terms must be the first
  // interleaved generators in order (0: none).
  key multiexp(const std::vector<MultiexpData> &data, std::size_t generators) const;
};
}  // namespace rct
