// An allocator that zeroes every block before giving it back, so a container
// of secrets is wiped on every way out: clear, growth, destruction and
// unwinding alike. The blocks themselves come from Base. Beside it, the wiping
// of ordinary strings that pass secrets through code made for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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

// Zeroes the bytes of the string's buffer past its length: what erase and
// clear leave there.
inline void wipe_spare(std::string &s) noexcept
{
  const std::size_t size = s.size();
  s.resize(s.capacity());
  memwipe(s.data() + size, s.size() - size);
  s.resize(size);
}

// Zeroes the whole buffer and leaves the string empty, its capacity kept.
inline void wipe_string(std::string &s) noexcept
{
  memwipe(s.data(), s.size());
  s.clear();
  wipe_spare(s);
}

// Wipes the string with wipe_string when the scope ends, on every way out.
struct string_wiper
{
  std::string &text;
  ~string_wiper() { wipe_string(text); }
};

// Appends; when the buffer must grow, the bytes move to the new one and the
// old one is wiped before it is freed, where the string's own growth would
// free it as it is.
inline void append_wiped(std::string &to, std::string_view more)
{
  if (more.size() > to.capacity() - to.size())
  {
    std::string grown;
    grown.reserve(std::max(to.size() + more.size(), 2 * to.capacity()));
    grown.append(to);
    wipe_string(to);
    to.swap(grown);
  }
  to.append(more);
}
} // namespace hoxa
