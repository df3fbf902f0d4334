// This program's own free and realloc: the linker takes them instead of the C
// library's, which they call after looking at the block. Nothing here may
// allocate. Under a sanitizer the allocator is the sanitizer's: no seam then.
#include "free_seam.h"

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace
{
constexpr std::size_t max_needles = 8;
constexpr std::size_t max_needle = 4096;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool seam_linked = false;
#else
constexpr bool seam_linked = true;
#endif

std::atomic<bool> g_watching{false};
unsigned char g_needles[max_needles][max_needle];
std::size_t g_sizes[max_needles];
std::size_t g_count = 0;
std::atomic<std::size_t> g_found[max_needles];
}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void __libc_free(void *);
extern "C" void *__libc_realloc(void *, std::size_t);

namespace
{
void look_at(const void *block)
{
  if (!block || !g_watching.load(std::memory_order_acquire))
    return;
  const std::size_t size = malloc_usable_size(const_cast<void *>(block));
  for (std::size_t i = 0; i < g_count; ++i)
    if (memmem(block, size, g_needles[i], g_sizes[i]))
      g_found[i].fetch_add(1);
}
}  // namespace

extern "C" void free(void *block)
{
  look_at(block);
  __libc_free(block);
}

// A moved block is freed by the C library itself: look at it first, count it
// only when it moved.
extern "C" void *realloc(void *block, std::size_t size)
{
  if (!block || !g_watching.load(std::memory_order_acquire))
    return __libc_realloc(block, size);
  std::size_t before[max_needles];
  for (std::size_t i = 0; i < g_count; ++i)
    before[i] = g_found[i].load();
  look_at(block);
  void *moved = __libc_realloc(block, size);
  if (moved == block || !moved)
    for (std::size_t i = 0; i < g_count; ++i)
      g_found[i].store(before[i]);
  return moved;
}
#endif

namespace free_seam
{
bool available() { return seam_linked; }

void watch(const std::vector<std::string> &needles)
{
  g_watching.store(false);
  g_count = 0;
  for (const std::string &n : needles)
  {
    if (g_count == max_needles || n.size() < 8 || n.size() > max_needle)
      throw std::invalid_argument("free_seam: needle count or size out of range");
    std::memcpy(g_needles[g_count], n.data(), n.size());
    g_sizes[g_count] = n.size();
    g_found[g_count].store(0);
    ++g_count;
  }
  g_watching.store(true, std::memory_order_release);
}

std::vector<std::size_t> stop()
{
  g_watching.store(false);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < g_count; ++i)
    found.push_back(g_found[i].load());
  return found;
}
}  // namespace free_seam
