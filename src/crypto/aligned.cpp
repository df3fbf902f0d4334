/*
 * Hands out aligned blocks cut from larger malloc blocks, with a header directly before the
 * returned pointer. The header keeps the raw pointer that free needs, the size and alignment that
 * aligned_realloc compares, and a magic word that is checked before a block is released or
 * resized.
 */
#include "crypto/aligned.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "crypto/fatal.h"

namespace
{
constexpr uint64_t kLive = 0xAA0817161500FF81ull;
constexpr uint64_t kFreed = 0xAA0817161500FF82ull;
constexpr size_t kHeader = 32;

struct header
{
  uint64_t magic;
  uint64_t raw;
  uint64_t size;
  uint64_t align;
};
static_assert(sizeof(header) == kHeader, "four words before the block");

header *header_of(void *ptr) { return reinterpret_cast<header *>(static_cast<char *>(ptr) - kHeader); }

bool bad_alignment(size_t align) { return align == 0 || (align & (align - 1)) != 0; }

// The header must say "live"; anything else is a programming error.
header *checked_header(void *ptr)
{
  header *h = header_of(ptr);
  if (h->magic == kFreed)
    crypto_fatal("Double free detected");
  if (h->magic != kLive)
    crypto_fatal("Freeing unallocated memory");
  return h;
}
} // namespace

extern "C" void *aligned_malloc(size_t size, size_t align)
{
  if (bad_alignment(align))
    return nullptr;
  // The first test catches a wrapped sum, the second leaves room for the header.
  if (size + align < size || size + align > SIZE_MAX - kHeader)
    return nullptr;
  char *raw = static_cast<char *>(malloc(size + align + kHeader));
  if (!raw)
    return nullptr;
  // Rounding up after adding the header size leaves 32 bytes in front: raw 0x1010 with align 64
  // gives 0x1040, and the header starts at 0x1020.
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + align + kHeader - 1) & ~(uintptr_t{align} - 1);
  void *ptr = reinterpret_cast<void *>(aligned);
  header *h = header_of(ptr);
  h->magic = kLive;
  h->raw = reinterpret_cast<uintptr_t>(raw);
  h->size = size;
  h->align = align;
  return ptr;
}

extern "C" void aligned_free(void *ptr)
{
  if (!ptr)
    return;
  header *h = checked_header(ptr);
  h->magic = kFreed;
  free(reinterpret_cast<void *>(h->raw));
}

extern "C" void *aligned_realloc(void *ptr, size_t size, size_t align)
{
  if (!ptr)
    return aligned_malloc(size, align);
  if (size == 0)
  {
    aligned_free(ptr);
    return nullptr;
  }
  if (bad_alignment(align))
    return nullptr;
  header *h = checked_header(ptr);
  if (h->align != align)
    return nullptr;
  // The recorded size stays, so a shrunk block can grow back in place.
  if (size <= h->size)
    return ptr;
  void *fresh = aligned_malloc(size, align);
  // On failure the old block is still live and owned by the caller.
  if (!fresh)
    return nullptr;
  memcpy(fresh, ptr, h->size);
  h->magic = kFreed;
  free(reinterpret_cast<void *>(h->raw));
  return fresh;
}
