// Notes the largest single allocation made while one of these is alive, so a
// test can show that a hostile count allocated nothing of its size.
#pragma once

#include <cstddef>

namespace legacy_test
{
class largest_allocation
{
public:
  largest_allocation();
  ~largest_allocation();
  largest_allocation(const largest_allocation &) = delete;
  largest_allocation &operator=(const largest_allocation &) = delete;
  std::size_t bytes() const;
};
} // namespace legacy_test
