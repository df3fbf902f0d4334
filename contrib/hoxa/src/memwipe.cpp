#include "hoxa/memwipe.h"

#include <cstring>

extern "C" void *memwipe(void *ptr, size_t n)
{
  if (n == 0)
    return ptr;
  std::memset(ptr, 0, n);
  // The asm claims to read the memory behind ptr, so the zeroing is not a dead store.
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
  return ptr;
}
