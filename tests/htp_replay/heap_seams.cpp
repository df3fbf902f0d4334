#include "heap_seams.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void *take(std::size_t n)
{
  void *p = std::malloc(n ? n : 1);
  if (!p)
    throw std::bad_alloc();
  const std::size_t now = held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now))
  {
  }
  return p;
}

void give(void *p) noexcept
{
  if (!p)
    return;
  held.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

namespace replaytest
{
std::size_t reset_heap_peak()
{
  const std::size_t now = held.load();
  peak.store(now);
  return now;
}

std::size_t heap_peak() { return peak.load(); }
}  // namespace replaytest

// The nothrow forms too: the libraries allocate with new (std::nothrow), and
// under AddressSanitizer the runtime's own form would hand out a block this
// file's delete then gives to free(), a mismatch that ends the program.
void *operator new(std::size_t n) { return take(n); }
void *operator new[](std::size_t n) { return take(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
  try
  {
    return take(n);
  }
  catch (const std::bad_alloc &)
  {
    return nullptr;
  }
}
void *operator new[](std::size_t n, const std::nothrow_t &tag) noexcept { return operator new(n, tag); }
void operator delete(void *p) noexcept { give(p); }
void operator delete[](void *p) noexcept { give(p); }
void operator delete(void *p, std::size_t) noexcept { give(p); }
void operator delete[](void *p, std::size_t) noexcept { give(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { give(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { give(p); }
