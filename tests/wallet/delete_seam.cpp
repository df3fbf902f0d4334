#include "delete_seam.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace delete_seam
{
namespace
{
std::atomic<bool> armed{false};
std::atomic<int> hits{0};
unsigned char watched[64];
std::size_t watched_size = 0;

void check(void *p, std::size_t n)
{
  if (!p || !armed.load(std::memory_order_acquire))
    return;
  if (n >= watched_size && memmem(p, n, watched, watched_size) != nullptr)
    ++hits;
}
} // namespace

void arm(const void *pattern, std::size_t size)
{
  watched_size = size < sizeof(watched) ? size : sizeof(watched);
  std::memcpy(watched, pattern, watched_size);
  hits = 0;
  armed.store(true, std::memory_order_release);
}

int disarm()
{
  armed.store(false, std::memory_order_release);
  return hits.load();
}
} // namespace delete_seam

// The seam hands blocks back with free(), so it must also take them with
// malloc(): under AddressSanitizer a block from the runtime's own operator new
// released by free() is a mismatch that ends the program.
void *operator new(std::size_t n)
{
  if (void *p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}

void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
  return std::malloc(n ? n : 1);
}

void operator delete(void *p) noexcept
{
  if (p)
    delete_seam::check(p, malloc_usable_size(p));
  std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
  if (p)
    delete_seam::check(p, malloc_usable_size(p));
  std::free(p);
}
