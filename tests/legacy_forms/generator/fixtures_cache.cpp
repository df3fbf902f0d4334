/*
 * Registers one cache fixture for each listed version, all saved from a single sample state, so
 * any difference between them comes from the version gates in save_cache.
 */
#include "legacy_forms/generator/fixtures.h"

namespace fixture_gen
{
namespace
{
template <unsigned V> void add_cache(fixture_list &out, const std::shared_ptr<tools::wallet2_cache_state> &state)
{
  // Capturing the shared_ptr by value keeps the state alive after add_caches returns, as cache_at
  // holds just a raw pointer.
  add(out, "cache_v" + std::to_string(V), [state](auto &a) {
    const cache_at<V> w{state.get()};
    a << w;
  });
}
} // namespace

void add_caches(fixture_list &out)
{
  auto state = std::make_shared<tools::wallet2_cache_state>();
  fixture_sample::cache(*state);
  // Below version 5 save_cache writes no fields, so this fixture has no cache contents.
  add_cache<4>(out, state);
  add_cache<5>(out, state);
  add_cache<13>(out, state);
  add_cache<14>(out, state);
  add_cache<17>(out, state);
  add_cache<20>(out, state);
  add_cache<29>(out, state);
  add_cache<30>(out, state);
  add_cache<31>(out, state);
  add_cache<32>(out, state);
}
} // namespace fixture_gen
