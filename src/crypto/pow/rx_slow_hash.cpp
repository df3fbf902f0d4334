#include "crypto/pow/rx_slow_hash.h"

#include <randomx.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "crypto/fatal.h"
#include "crypto/pow/rx_settings.h"
#include "hoxa/hex.h"
#include "logging/log.h"

#define RX_CATEGORY "randomx"

namespace
{
constexpr int kLargePages = RANDOMX_FLAG_LARGE_PAGES;
constexpr int kFullMem = RANDOMX_FLAG_FULL_MEM;
constexpr int kJit = RANDOMX_FLAG_JIT;
constexpr int kSecure = RANDOMX_FLAG_SECURE;

[[noreturn]] void local_abort(const char *msg)
{
  MLOG_ERROR(RX_CATEGORY, msg);
  crypto_fatal(msg);
}

std::string to_hex(const unsigned char *p)
{
  return hoxa::to_hex::string({p, 32});
}

// A 32-byte seed that other threads may read as a hint without a lock.
class SeedSlot
{
public:
  void store(const unsigned char *seed)
  {
    for (int i = 0; i < 4; ++i)
    {
      uint64_t w;
      std::memcpy(&w, seed + 8 * i, 8);
      words_[i].store(w, std::memory_order_relaxed);
    }
    set_.store(true, std::memory_order_release);
  }

  bool matches(const unsigned char *seed) const
  {
    if (!set_.load(std::memory_order_acquire))
      return false;
    for (int i = 0; i < 4; ++i)
    {
      uint64_t w;
      std::memcpy(&w, seed + 8 * i, 8);
      if (words_[i].load(std::memory_order_relaxed) != w)
        return false;
    }
    return true;
  }

  bool is_set() const { return set_.load(std::memory_order_acquire); }

private:
  std::atomic<uint64_t> words_[4] = {};
  std::atomic<bool> set_{false};
};

struct Settings
{
  int epoch_blocks;
  int epoch_lag;
  int enabled_flags;
  int disabled_flags;
};

const Settings &settings()
{
  using crypto_pow::rx_power_of_two_setting;
  static const Settings s = {rx_power_of_two_setting(std::getenv("SEEDHASH_EPOCH_BLOCKS"), 2, 2048, 2048),
                             rx_power_of_two_setting(std::getenv("SEEDHASH_EPOCH_LAG"), 1, 64, 64),
                             static_cast<int>(randomx_get_flags()),
                             crypto_pow::rx_disabled_flags_setting(std::getenv("OSTREL_RANDOMX_UMASK"))};
  return s;
}

randomx_flags lib_flags(int flags) { return static_cast<randomx_flags>(flags & ~settings().disabled_flags); }

int base_flags() { return settings().enabled_flags & ~settings().disabled_flags; }

void once(std::atomic<bool> &flag, const char *msg, el::Level level)
{
  if (!flag.exchange(true))
    MLOG_AT(level, RX_CATEGORY, msg);
}

std::atomic<bool> dataset_disabled_said{false}, dataset_not_enabled_said{false};
std::atomic<bool> light_vm_large_pages_said{false}, full_vm_large_pages_said{false};

SeedSlot main_seedhash;
randomx_cache *main_cache = nullptr;  // guarded by main_cache_lock
std::atomic<randomx_dataset *> main_dataset{nullptr};
// The locks outlive static destruction: a detached seed thread may still
// release them while the process exits.
std::shared_mutex &main_dataset_lock = *new std::shared_mutex;
std::shared_mutex &main_cache_lock = *new std::shared_mutex;

unsigned char secondary_seedhash[32];  // guarded by secondary_cache_lock
bool secondary_seedhash_set = false;
std::atomic<randomx_cache *> secondary_cache{nullptr};
std::shared_mutex &secondary_cache_lock = *new std::shared_mutex;

struct ThreadMachines
{
  randomx_vm *main_vm_full = nullptr;
  randomx_vm *main_vm_light = nullptr;
  randomx_vm *secondary_vm_light = nullptr;
  uint32_t miner_thread = 0;

  void release()
  {
    for (randomx_vm **vm : {&main_vm_full, &main_vm_light, &secondary_vm_light})
      if (*vm)
      {
        randomx_destroy_vm(*vm);
        *vm = nullptr;
      }
  }
  // A thread that ends without freeing its machines does not leak them.
  ~ThreadMachines() { release(); }
};

thread_local ThreadMachines tls;

// The library loses a little memory each time a large-page cache cannot be
// had, so after one refusal this process stops asking for large pages.
std::atomic<bool> cache_large_pages_refused{false};

randomx_cache *rx_alloc_cache(int flags)
{
  if (!cache_large_pages_refused.load(std::memory_order_relaxed))
  {
    if (randomx_cache *c = randomx_alloc_cache(lib_flags(flags | kLargePages)))
      return c;
    cache_large_pages_refused.store(true, std::memory_order_relaxed);
    MLOG_DEBUG(RX_CATEGORY, "Couldn't allocate RandomX cache using large pages");
  }
  if (randomx_cache *c = randomx_alloc_cache(lib_flags(flags)))
    return c;
  local_abort("Couldn't allocate RandomX cache");
}

// Called with main_dataset_lock held exclusively.
void rx_alloc_dataset(int flags, bool ignore_env)
{
  if (main_dataset.load())
    return;
  if (settings().disabled_flags & kFullMem)
  {
    once(dataset_disabled_said, "RandomX dataset is disabled by OSTREL_RANDOMX_UMASK environment variable.",
         el::Level::Info);
    return;
  }
  if (!ignore_env && !std::getenv("OSTREL_RANDOMX_FULL_MEM"))
  {
    once(dataset_not_enabled_said,
         "RandomX dataset is not enabled by default. Use OSTREL_RANDOMX_FULL_MEM environment variable to enable it.",
         el::Level::Info);
    return;
  }
  randomx_dataset *d = randomx_alloc_dataset(lib_flags(flags | kLargePages));
  if (!d)
  {
    MLOG_DEBUG(RX_CATEGORY, "Couldn't allocate RandomX dataset using large pages");
    d = randomx_alloc_dataset(lib_flags(flags));
  }
  if (!d)
  {
    MLOG_ERROR(RX_CATEGORY, "Couldn't allocate RandomX dataset");
    return;
  }
  main_dataset.store(d);
}

// Called with main_dataset_lock held exclusively and a main cache in place.
void rx_init_dataset(size_t max_threads)
{
  randomx_dataset *dataset = main_dataset.load();
  if (!dataset)
    return;
  const size_t workers = max_threads < 4 ? 1 : max_threads - 2;
  const unsigned long items = randomx_dataset_item_count();
  const unsigned long per = items / workers;
  std::shared_lock<std::shared_mutex> cache_guard(main_cache_lock);
  randomx_cache *cache = main_cache;
  std::vector<std::thread> threads;
  try
  {
    threads.reserve(workers - 1);
  }
  catch (const std::bad_alloc &)
  {
    local_abort("Couldn't allocate RandomX mining threadlist");
  }
  for (size_t i = 0; i + 1 < workers; ++i)
  {
    try
    {
      threads.emplace_back(randomx_init_dataset, dataset, cache, i * per, per);
    }
    catch (const std::system_error &)
    {
      local_abort("Couldn't start RandomX seed thread");
    }
  }
  const unsigned long first = (workers - 1) * per;
  randomx_init_dataset(dataset, cache, first, items - first);
  for (auto &t : threads)
    t.join();
  cache_guard.unlock();
  MLOG_INFO(RX_CATEGORY, "RandomX dataset initialized");
}

// A machine refused large pages makes the library unmap the first 2 MiB of
// the address space, which it never mapped. The kernel takes that in stride,
// but the thread sanitizer's bookkeeping for an unmapped range is not safe
// against the same range unmapped on another thread at once: the requests
// for large-page machines go one at a time. Like the locks above, it outlives
// static destruction.
std::mutex &large_page_vm_lock = *new std::mutex;

randomx_vm *rx_create_large_page_vm(int flags, randomx_cache *cache, randomx_dataset *dataset)
{
  std::lock_guard<std::mutex> guard(large_page_vm_lock);
  return randomx_create_vm(lib_flags(flags | kLargePages), cache, dataset);
}

int vm_flags(int flags)
{
  if ((flags & kJit) && !tls.miner_thread)
    flags |= kSecure;
  return flags;
}

void rx_init_light_vm(randomx_vm *&vm, randomx_cache *cache)
{
  if (vm)
  {
    randomx_vm_set_cache(vm, cache);
    return;
  }
  const int flags = vm_flags(base_flags()) & ~kFullMem;
  vm = rx_create_large_page_vm(flags, cache, nullptr);
  if (!vm)
  {
    once(light_vm_large_pages_said, "Couldn't allocate RandomX light VM using large pages (will print only once)",
         el::Level::Debug);
    vm = randomx_create_vm(lib_flags(flags), cache, nullptr);
  }
  if (!vm)
    local_abort("Couldn't allocate RandomX light VM");
}

randomx_vm *rx_full_vm()
{
  randomx_dataset *dataset = main_dataset.load();
  if (tls.main_vm_full || !dataset || (settings().disabled_flags & kFullMem))
    return tls.main_vm_full;
  const int flags = vm_flags(base_flags()) | kFullMem;
  randomx_vm *vm = rx_create_large_page_vm(flags, nullptr, dataset);
  if (!vm)
  {
    once(full_vm_large_pages_said, "Couldn't allocate RandomX full VM using large pages (will print only once)",
         el::Level::Debug);
    vm = randomx_create_vm(lib_flags(flags), nullptr, dataset);
  }
  if (!vm)
    MLOG_ERROR(RX_CATEGORY, "Couldn't allocate RandomX full VM");
  tls.main_vm_full = vm;
  return vm;
}

struct SeedRequest
{
  unsigned char seed[32];
  size_t max_threads;
};

void rx_set_main_seedhash_thread(std::unique_ptr<SeedRequest> req)
{
  std::unique_lock<std::shared_mutex> dataset_guard(main_dataset_lock);
  std::unique_lock<std::shared_mutex> cache_guard(main_cache_lock);
  if (main_seedhash.matches(req->seed))
    return;
  main_seedhash.store(req->seed);
  MLOG_INFO(RX_CATEGORY, "RandomX new main seed hash is " << to_hex(req->seed));
  const int flags = base_flags();
  rx_alloc_dataset(flags, false);
  if (!main_cache)
    main_cache = rx_alloc_cache(flags);
  randomx_init_cache(main_cache, req->seed, 32);
  MLOG_INFO(RX_CATEGORY, "RandomX main cache initialized");
  cache_guard.unlock();
  rx_init_dataset(req->max_threads);
}

// Stores a new secondary seed into the (existing) secondary cache; called
// with secondary_cache_lock held exclusively.
void reseed_secondary(const unsigned char *seed)
{
  MLOG_INFO(RX_CATEGORY, "RandomX new secondary seed hash is " << to_hex(seed));
  randomx_init_cache(secondary_cache.load(), seed, 32);
  MLOG_INFO(RX_CATEGORY, "RandomX secondary cache updated");
  std::memcpy(secondary_seedhash, seed, 32);
  secondary_seedhash_set = true;
}
}  // namespace

namespace crypto_pow
{
int rx_power_of_two_setting(const char *text, int lo, int hi, int fallback)
{
  if (!text)
    return fallback;
  const int v = std::atoi(text);
  return (v >= lo && v <= hi && (v & (v - 1)) == 0) ? v : fallback;
}

int rx_disabled_flags_setting(const char *text)
{
  if (!text)
    return 0;
  char *end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (end == text || v < 0 || v > 2147483646L)
    return 0;
  return static_cast<int>(v);
}
}  // namespace crypto_pow

uint64_t rx_seedheight(uint64_t height)
{
  const uint64_t lag = uint64_t(settings().epoch_lag), epoch = uint64_t(settings().epoch_blocks);
  return height <= epoch + lag ? 0 : (height - lag - 1) & ~(epoch - 1);
}

void rx_seedheights(uint64_t height, uint64_t *seed_height, uint64_t *next_height)
{
  *seed_height = rx_seedheight(height);
  *next_height = rx_seedheight(height + uint64_t(settings().epoch_lag));
}

void rx_set_main_seedhash(const char *seedhash, size_t max_dataset_init_threads)
{
  const auto *seed = reinterpret_cast<const unsigned char *>(seedhash);
  if (main_seedhash.matches(seed))
    return;
  std::unique_ptr<SeedRequest> req(new (std::nothrow) SeedRequest);
  if (!req)
    local_abort("Couldn't allocate RandomX mining threadinfo");
  std::memcpy(req->seed, seed, 32);
  req->max_threads = max_dataset_init_threads;
  try
  {
    std::thread(rx_set_main_seedhash_thread, std::move(req)).detach();
  }
  catch (const std::system_error &)
  {
    local_abort("Couldn't start RandomX seed thread");
  }
}

void rx_slow_hash(const char *seedhash, const void *data, size_t length, char *result_hash)
{
  const auto *seed = reinterpret_cast<const unsigned char *>(seedhash);
  if (main_seedhash.matches(seed))
  {
    if (main_dataset.load() && main_dataset_lock.try_lock_shared())
    {
      std::shared_lock<std::shared_mutex> guard(main_dataset_lock, std::adopt_lock);
      if (main_seedhash.matches(seed))
        if (randomx_vm *vm = rx_full_vm())
        {
          randomx_calculate_hash(vm, data, length, result_hash);
          return;
        }
    }
    else
    {
      std::shared_lock<std::shared_mutex> guard(main_cache_lock);
      if (main_seedhash.matches(seed))
      {
        rx_init_light_vm(tls.main_vm_light, main_cache);
        randomx_calculate_hash(tls.main_vm_light, data, length, result_hash);
        return;
      }
    }
  }

  if (!secondary_cache.load())
  {
    std::unique_lock<std::shared_mutex> guard(secondary_cache_lock);
    if (!secondary_cache.load())
    {
      secondary_cache.store(rx_alloc_cache(base_flags()));
      reseed_secondary(seed);
    }
  }
  {
    std::shared_lock<std::shared_mutex> guard(secondary_cache_lock);
    if (secondary_seedhash_set && std::memcmp(secondary_seedhash, seed, 32) == 0)
    {
      rx_init_light_vm(tls.secondary_vm_light, secondary_cache.load());
      randomx_calculate_hash(tls.secondary_vm_light, data, length, result_hash);
      return;
    }
  }
  std::unique_lock<std::shared_mutex> guard(secondary_cache_lock);
  if (!secondary_seedhash_set || std::memcmp(secondary_seedhash, seed, 32) != 0)
    reseed_secondary(seed);
  rx_init_light_vm(tls.secondary_vm_light, secondary_cache.load());
  randomx_calculate_hash(tls.secondary_vm_light, data, length, result_hash);
}

void rx_set_miner_thread(uint32_t value, size_t max_dataset_init_threads)
{
  tls.miner_thread = value;
  std::unique_lock<std::shared_mutex> guard(main_dataset_lock);
  if (main_dataset.load())
    return;
  rx_alloc_dataset(base_flags(), true);
  // Before the first main seed there is no cache to fill from: the seed
  // thread fills the dataset when that seed arrives.
  if (main_dataset.load() && main_seedhash.is_set())
    rx_init_dataset(max_dataset_init_threads);
}

uint32_t rx_get_miner_thread() { return tls.miner_thread; }

void rx_slow_hash_allocate_state() {}

void rx_slow_hash_free_state() { tls.release(); }
