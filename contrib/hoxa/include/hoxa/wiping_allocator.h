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

// Moves the bytes into a block of at least that capacity and wipes the old
// block before it is freed, where the string's own growth would free it as it
// is. A capacity the string already has changes nothing.
inline void reserve_wiped(std::string &s, std::size_t capacity)
{
  if (capacity <= s.capacity())
    return;
  std::string grown;
  grown.reserve(capacity);
  grown.append(s);
  wipe_string(s);
  s.swap(grown);
}

// Room for more bytes past the length, at least doubling as the string's own
// growth does, so that appends stay linear.
inline void make_room_wiped(std::string &s, std::size_t more)
{
  if (more > s.capacity() - s.size())
    reserve_wiped(s, std::max(s.size() + more, 2 * s.capacity()));
}

// Appends; a growth of the buffer wipes the old one.
inline void append_wiped(std::string &to, std::string_view more)
{
  make_room_wiped(to, more.size());
  to.append(more);
}

// The appends of a string, each through a wiping growth: for code written
// against a string's appends that builds text holding secrets.
class wiped_appender
{
public:
  explicit wiped_appender(std::string &to) noexcept : m_to(to) {}
  void append(const char *p, std::size_t n) { append_wiped(m_to, std::string_view(p, n)); }
  void append(std::size_t n, char c)
  {
    make_room_wiped(m_to, n);
    m_to.append(n, c);
  }
  void push_back(char c)
  {
    make_room_wiped(m_to, 1);
    m_to.push_back(c);
  }
  wiped_appender &operator+=(char c)
  {
    push_back(c);
    return *this;
  }
  wiped_appender &operator+=(std::string_view more)
  {
    append_wiped(m_to, more);
    return *this;
  }

private:
  std::string &m_to;
};
} // namespace hoxa
