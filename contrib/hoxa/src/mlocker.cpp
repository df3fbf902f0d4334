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

// Runs `change(registry, first page, last page, page size)` under the mutex;
// with page size 0 nothing is recorded and `change` is not called.
template <typename F>
void update_pages(const void *ptr, std::size_t len, F &&change)
{
  const std::size_t page_size = mlocker::get_page_size();
  if (page_size == 0)
    return;
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(ptr);
  change(r, start / page_size, (start + len - 1) / page_size, page_size);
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
  update_pages(ptr, len,
               [](registry &r, std::uint64_t first, std::uint64_t last, std::size_t)
               {
                 for (std::uint64_t page = first; page <= last; ++page)
                   ++r.pages[page];
                 ++r.num_locked_objects;
               });
}

void mlocker::unlock(void *ptr, std::size_t len)
{
  update_pages(ptr, len,
               [](registry &r, std::uint64_t first, std::uint64_t last, std::size_t page_size)
               {
                 for (std::uint64_t page = first; page <= last; ++page)
                 {
                   const auto found = r.pages.find(page);
                   if (found == r.pages.end())
                   {
                     MLOG_ERROR("mlocker",
                                "Attempt to unlock unlocked page at " << reinterpret_cast<void *>(page * page_size));
                     continue;
                   }
                   if (--found->second == 0)
                     r.pages.erase(found);
                 }
                 if (r.num_locked_objects)
                   --r.num_locked_objects;
               });
}

#ifdef VORN_TEST_SEAMS
namespace test_hooks
{
void set_mlocker_page_size(std::size_t page_size)
{
  registry &r = get_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.page_size = page_size;
}
}  // namespace test_hooks
#endif
}  // namespace hoxa
