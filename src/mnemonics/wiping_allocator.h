// An allocator that zeroes every block before giving it back, so a container
// of secrets is wiped on every way out: clear, growth, destruction and
// unwinding alike.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "hoxa/memwipe.h"

namespace mnemonics
{
template <typename T>
struct wiping_allocator
{
  using value_type = T;

  wiping_allocator() noexcept = default;
  template <typename U>
  wiping_allocator(const wiping_allocator<U> &) noexcept
  {
  }

  T *allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T *p, size_t n) noexcept
  {
    memwipe(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }

  template <typename U>
  bool operator==(const wiping_allocator<U> &) const noexcept
  {
    return true;
  }
  template <typename U>
  bool operator!=(const wiping_allocator<U> &) const noexcept
  {
    return false;
  }
};

template <typename T>
using wiped_vector = std::vector<T, wiping_allocator<T>>;
}  // namespace mnemonics
