// An allocator that zeroes every block before giving it back, so a container
// of secrets is wiped on every way out: clear, growth, destruction and
// unwinding alike. The blocks themselves come from Base.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hoxa/memwipe.h"

namespace hoxa
{
template <class T, class Base = std::allocator<T>> struct wiping_allocator
{
  using value_type = T;
  using base_traits = std::allocator_traits<Base>;

  template <class U> struct rebind
  {
    using other = wiping_allocator<U, typename base_traits::template rebind_alloc<U>>;
  };

  wiping_allocator() noexcept = default;
  template <class U, class B> wiping_allocator(const wiping_allocator<U, B> &) noexcept {}

  T *allocate(std::size_t n)
  {
    Base base;
    return base_traits::allocate(base, n);
  }
  void deallocate(T *p, std::size_t n) noexcept
  {
    memwipe(p, n * sizeof(T));
    Base base;
    base_traits::deallocate(base, p, n);
  }

  template <class U, class B> bool operator==(const wiping_allocator<U, B> &) const noexcept { return true; }
  template <class U, class B> bool operator!=(const wiping_allocator<U, B> &) const noexcept { return false; }
};

template <class T> using wiped_vector = std::vector<T, wiping_allocator<T>>;
// A byte string for plaintext that must not outlive its use in freed blocks.
using wiped_string = std::basic_string<char, std::char_traits<char>, wiping_allocator<char>>;
} // namespace hoxa
