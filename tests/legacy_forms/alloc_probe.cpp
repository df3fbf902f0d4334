// The program's own global operator new: every plain allocation of this test
// program passes here, and is measured while a probe is alive.
#include "legacy_forms/alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};
} // namespace

void *operator new(std::size_t n)
{
  if (g_watching.load(std::memory_order_relaxed))
  {
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed))
    {
    }
  }
  if (void *p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}

// The nothrow forms too: under AddressSanitizer the runtime's own would hand
// out a block the delete above gives to free(), a mismatch.
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
  try
  {
    return operator new(n);
  }
  catch (const std::bad_alloc &)
  {
    return nullptr;
  }
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace legacy_test
{
largest_allocation::largest_allocation()
{
  g_largest = 0;
  g_watching = true;
}
largest_allocation::~largest_allocation() { g_watching = false; }
std::size_t largest_allocation::bytes() const { return g_largest.load(); }
} // namespace legacy_test
