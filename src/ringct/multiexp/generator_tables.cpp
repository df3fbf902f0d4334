/*
 * Builds the lookup tables over a module's generator pairs and picks the algorithm for a given
 * sum. Set-up runs under the lock, but multiexp reads the tables without it, so init has to return
 * before sums over generators start.
 */
#include "ringct/multiexp/generator_tables.h"

namespace rct
{
constexpr std::size_t generator_tables::maxN;
constexpr std::size_t generator_tables::straus_terms;
constexpr std::size_t generator_tables::straus_max_uncached;

void generator_tables::init(const std::function<void(generator_tables &)> &fill)
{
  std::lock_guard<std::mutex> lock(init_mutex);
  if (init_done)
    return;
  // The lock is held during this call and is not recursive, so fill must not call init on the same
  // object.
  fill(*this);
  const std::vector<MultiexpData> terms = interleaved(maxN);
  auto straus_cache = straus_init_cache(terms, straus_terms);
  auto pippenger_cache = pippenger_init_cache(terms, 0, 0);
  // The members change only after both builds succeeded.
  straus_HiGi_cache = std::move(straus_cache);
  pippenger_HiGi_cache = std::move(pippenger_cache);
  init_done = true;
}

std::vector<MultiexpData> generator_tables::interleaved(std::size_t pairs) const
{
  std::vector<MultiexpData> terms;
  terms.reserve(2 * pairs);
  for (std::size_t i = 0; i < pairs; ++i)
  {
    terms.emplace_back(key{}, Gi_p3[i]);
    terms.emplace_back(key{}, Hi_p3[i]);
  }
  return terms;
}

key generator_tables::multiexp(const std::vector<MultiexpData> &data, std::size_t generators) const
{
  if (generators > 0)
  {
    // Straus needs a table covering all terms, so it fits only pure generator sums; Pippenger can
    // mix a cached prefix with other points.
    if (generators <= straus_terms && data.size() == generators)
      return straus(data, straus_HiGi_cache, 0);
    return pippenger(data, pippenger_HiGi_cache, generators, get_pippenger_c(data.size()));
  }
  if (data.size() <= straus_max_uncached)
    return straus(data, nullptr, 0);
  return pippenger(data, nullptr, 0, get_pippenger_c(data.size()));
}
}  // namespace rct
