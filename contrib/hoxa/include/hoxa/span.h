// Non-owning views of element runs; byte views are spans of constant bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace hoxa
{
template <typename T>
class span
{
public:
  using value_type = T;
  using size_type = std::size_t;
  using pointer = T *;
  using iterator = T *;

  constexpr span() noexcept : ptr_(nullptr), len_(0) {}
  constexpr span(std::nullptr_t) noexcept : span() {}
  constexpr span(T *ptr, std::size_t count) noexcept : ptr_(count ? ptr : nullptr), len_(count) {}

  template <std::size_t N>
  constexpr span(T (&src)[N]) noexcept : span(src, N)
  {
  }

  // A span of const elements can be made from a span of mutable ones.
  template <typename U, typename = std::enable_if_t<std::is_convertible<U (*)[], T (*)[]>::value>>
  constexpr span(const span<U> &other) noexcept : span(other.data(), other.size())
  {
  }

  constexpr T *data() const noexcept { return ptr_; }
  constexpr std::size_t size() const noexcept { return len_; }
  constexpr std::size_t size_bytes() const noexcept { return len_ * sizeof(T); }
  constexpr bool empty() const noexcept { return len_ == 0; }
  constexpr T *begin() const noexcept { return ptr_; }
  constexpr T *end() const noexcept { return ptr_ + len_; }
  constexpr T &operator[](std::size_t i) const noexcept { return ptr_[i]; }

  // Drops up to n elements from the front; returns how many were dropped.
  std::size_t remove_prefix(std::size_t n) noexcept
  {
    if (n > len_)
      n = len_;
    ptr_ += n;
    len_ -= n;
    if (!len_)
      ptr_ = nullptr;
    return n;
  }

private:
  T *ptr_;
  std::size_t len_;
};

using byte_span = span<const std::uint8_t>;

// The bytes of a plain object with no padding surprises (keys, hashes).
template <typename T>
span<const std::uint8_t> as_byte_span(const T &src) noexcept
{
  static_assert(std::is_trivially_copyable<T>::value, "only plain values have a byte view");
  return {reinterpret_cast<const std::uint8_t *>(std::addressof(src)), sizeof(T)};
}

template <typename T>
span<std::uint8_t> as_mut_byte_span(T &src) noexcept
{
  static_assert(std::is_trivially_copyable<T>::value, "only plain values have a byte view");
  return {reinterpret_cast<std::uint8_t *>(std::addressof(src)), sizeof(T)};
}

// The characters of a string, seen as bytes.
inline span<const std::uint8_t> to_byte_span(const std::string &src) noexcept
{
  return {reinterpret_cast<const std::uint8_t *>(src.data()), src.size()};
}

inline span<const std::uint8_t> to_byte_span(const char *src, std::size_t count) noexcept
{
  return {reinterpret_cast<const std::uint8_t *>(src), count};
}
}  // namespace hoxa
