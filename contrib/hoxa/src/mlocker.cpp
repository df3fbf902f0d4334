#include "hoxa/mlocker.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "logging/log.h"
#include "secret_test_hooks.h"

namespace hoxa
{
namespace
{
struct registry
{
  std::mutex mutex;
  std::map<std::uint64_t, std::uint32_t> pages;
  std::size_t page_size = 0;
  std::size_t num_locked_objects = 0;
};

// Made on first use and never destroyed, so holders in static objects may
// still unregister during exit.
registry &get_registry()
{
  static registry *const instance = new registry;
  return *instance;
}

std::uint64_t first_page(const void *ptr, std::size_t page_size)
{
  return reinterpret_cast<std::uintptr_t>(ptr) / page_size;
}

std::uint64_t last_page(const void *ptr, std::size_t len, std::size_t page_size)
{
  return (reinterpret_cast<std::uintptr_t>(ptr) + len - 1) / page_size;
}
}  // namespace

mlocker::mlocker(void *ptr, std::size_t len) : ptr_(ptr), len_(len)
{
  lock(ptr_, len_);
}

mlocker::~mlocker()
{
  try
  {
    unlock(ptr_, len_);
  }
  catch (...)
  {
  }
}

std::size_t mlocker::get_page_size()
{
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.page_size;
}

std::size_t mlocker::get_num_locked_pages()
{
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.pages.size();
}

std::size_t mlocker::get_num_locked_objects()
{
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.num_locked_objects;
}

void mlocker::lock(void *ptr, std::size_t len)
{
  const std::size_t page_size = get_page_size();
  if (page_size == 0)
    return;
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  const std::uint64_t last = last_page(ptr, len, page_size);
  for (std::uint64_t page = first_page(ptr, page_size); page <= last; ++page)
    ++r.pages[page];
  ++r.num_locked_objects;
}

void mlocker::unlock(void *ptr, std::size_t len)
{
  const std::size_t page_size = get_page_size();
  if (page_size == 0)
    return;
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  const std::uint64_t last = last_page(ptr, len, page_size);
  for (std::uint64_t page = first_page(ptr, page_size); page <= last; ++page)
  {
    const auto found = r.pages.find(page);
    if (found == r.pages.end())
    {
      MLOG_ERROR("mlocker", "Attempt to unlock unlocked page at " << reinterpret_cast<void *>(page * page_size));
      continue;
    }
    if (--found->second == 0)
      r.pages.erase(found);
  }
  if (r.num_locked_objects)
    --r.num_locked_objects;
}

namespace test_hooks
{
void set_mlocker_page_size(std::size_t page_size)
{
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.page_size = page_size;
}
}  // namespace test_hooks
}  // namespace hoxa
