// Zeroing of secrets that the optimiser may not drop, and a wrapper that
// zeroes what it holds when it is destroyed.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sets n bytes at ptr to zero and returns ptr; n == 0 touches nothing.
void *memwipe(void *ptr, size_t n);

#ifdef __cplusplus
}

#include <type_traits>

namespace tools
{
// Has exactly the layout of T; zeroes all of T's bytes on destruction.
template <class T>
struct scrubbed : public T
{
  static_assert(std::is_trivially_copyable<T>::value, "only plain values can be scrubbed");
  using type = T;

  using T::T;
  scrubbed() = default;
  scrubbed(const scrubbed &) = default;
  scrubbed &operator=(const scrubbed &) = default;
  ~scrubbed() { memwipe(static_cast<T *>(this), sizeof(T)); }
};
}  // namespace tools
#endif
