// Reorders several parallel lists at once by one index permutation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "logging/log.h"

namespace tools
{
// Afterwards position k holds what was at position permutation[k] before, in
// every list the swap touches. Throws before any swap when permutation is not
// one of 0 .. n-1.
template <class F> void apply_permutation(std::vector<std::size_t> permutation, const F &swap)
{
  std::vector<bool> seen(permutation.size(), false);
  for (const std::size_t v : permutation)
    if (v < seen.size())
      seen[v] = true;
  for (const bool s : seen)
    if (!s)
    {
      MLOG_ERROR("wallet.wallet2", "Bad permutation");
      throw std::runtime_error("Bad permutation");
    }
  for (std::size_t i = 0; i < permutation.size(); ++i)
  {
    std::size_t current = i;
    while (permutation[current] != i)
    {
      const std::size_t next = permutation[current];
      swap(current, next);
      permutation[current] = current;
      current = next;
    }
    permutation[current] = current;
  }
}

// Afterwards v[k] holds what was at v[permutation[k]] before.
template <class T> void apply_permutation(const std::vector<std::size_t> &permutation, std::vector<T> &v)
{
  if (permutation.size() != v.size())
  {
    MLOG_ERROR("wallet.wallet2", "Mismatched vector sizes");
    throw std::runtime_error("Mismatched vector sizes");
  }
  apply_permutation(permutation, [&v](std::size_t i, std::size_t j) { std::swap(v[i], v[j]); });
}
} // namespace tools
