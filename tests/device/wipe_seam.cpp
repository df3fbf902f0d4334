// This program's own memwipe: the linker takes it instead of the support
// library's, so the device code's wipes pass through here.
#include "wipe_seam.h"

#include <cstring>
#include <mutex>

namespace
{
std::mutex g_lock;
bool g_recording = false;
std::vector<std::string> *g_seen = new std::vector<std::string>();
}  // namespace

extern "C" void *memwipe(void *ptr, size_t n)
{
  if (n == 0)
    return ptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_recording)
      g_seen->emplace_back(static_cast<const char *>(ptr), n);
  }
  std::memset(ptr, 0, n);
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
  return ptr;
}

namespace wipe_seam
{
void start()
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_seen->clear();
  g_recording = true;
}

std::vector<std::string> stop()
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_recording = false;
  return *g_seen;
}
}  // namespace wipe_seam
