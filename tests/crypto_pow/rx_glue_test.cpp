// The RandomX glue's messages, environment switches and requests to the
// library. The switches are read once per process, so each case of those runs
// in a fresh process of its own.
#include <gtest/gtest.h>
#include <randomx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/available_memory.h"
#include "common/log_capture.h"
#include "common/time_scale.h"
#include "crypto/pow/rx_slow_hash.h"
#include "crypto_pow/hex.h"
#include "hoxa/misc_utils.h"

// The dataset and machine requests, seen through link-time wraps.
namespace
{
std::atomic<int> dataset_requests{0};
std::atomic<bool> refuse_datasets{false};
std::atomic<int> full_vms{0};
// Large-page machine requests under way at once, and the most seen; a delay
// inside each request widens the window two of them could share.
std::atomic<int> large_page_vms_now{0}, large_page_vms_most{0};
std::atomic<int> large_page_vm_delay_ms{0};
}  // namespace

extern "C" randomx_dataset *__real_randomx_alloc_dataset(randomx_flags flags);
extern "C" randomx_dataset *__wrap_randomx_alloc_dataset(randomx_flags flags)
{
  ++dataset_requests;
  return refuse_datasets ? nullptr : __real_randomx_alloc_dataset(flags);
}

extern "C" randomx_vm *__real_randomx_create_vm(randomx_flags flags, randomx_cache *cache, randomx_dataset *dataset);
extern "C" randomx_vm *__wrap_randomx_create_vm(randomx_flags flags, randomx_cache *cache, randomx_dataset *dataset)
{
  const bool large = flags & RANDOMX_FLAG_LARGE_PAGES;
  if (large)
  {
    const int now = ++large_page_vms_now;
    int most = large_page_vms_most.load();
    while (now > most && !large_page_vms_most.compare_exchange_weak(most, now))
    {
    }
    if (const int ms = large_page_vm_delay_ms.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  randomx_vm *vm = __real_randomx_create_vm(flags, cache, dataset);
  if (large)
    --large_page_vms_now;
  if (vm && dataset && (flags & RANDOMX_FLAG_FULL_MEM))
    ++full_vms;
  return vm;
}

namespace
{
using crypto_pow_test::hex;

std::string process_seed(const char *text)
{
  std::string s(32, '\0');
  std::memcpy(&s[0], text, std::strlen(text));
  return s;
}

std::string process_hash(const std::string &seed, const std::string &data)
{
  char out[32];
  rx_slow_hash(seed.data(), data.data(), data.size(), out);
  return hex(out, 32);
}

std::string light_hash(const std::string &seed, const std::string &data)
{
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, seed.data(), seed.size());
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  char out[32];
  randomx_calculate_hash(vm, data.data(), data.size(), out);
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
  return hex(out, 32);
}

std::size_t info(const test::log_capture &logs, const std::string &text)
{
  return logs.count(el::Level::Info, "randomx", text);
}

// Waits up to `seconds`, stretched as a slow build needs, for an information
// line of the seed thread.
bool wait_for(const test::log_capture &logs, const std::string &text, int seconds)
{
  for (int i = 0; i < seconds * 10 * test::time_scale(); ++i)
  {
    if (info(logs, text))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

const std::string kNotEnabled =
    "RandomX dataset is not enabled by default. Use OSTREL_RANDOMX_FULL_MEM environment variable to enable it.";
const std::string kDisabled = "RandomX dataset is disabled by OSTREL_RANDOMX_UMASK environment variable.";
}  // namespace

namespace
{
// The bodies below run in the fresh process; their exit code says what went wrong.
int SecondaryReseedIsLoggedOncePerNewSeed_child()
{
  test::log_capture logs("randomx:INFO");
  const std::string a = process_seed("secondary a"), b = process_seed("secondary b");
  const std::string ha = process_hash(a, "blob"), hb = process_hash(b, "blob"), hb2 = process_hash(b, "blob");
  const std::string line = "RandomX new secondary seed hash is ";
  int code = 0;
  if (info(logs, line + hex(a.data(), 32)) != 1 || info(logs, line + hex(b.data(), 32)) != 1)
    code = 1;
  else if (info(logs, "RandomX secondary cache updated") != 2)
    code = 2;
  else if (ha != light_hash(a, "blob") || hb != light_hash(b, "blob") || hb2 != hb)
    code = 3;
  return code;
}

int DatasetIsOffByDefault_child()
{
  unsetenv("OSTREL_RANDOMX_FULL_MEM");
  unsetenv("OSTREL_RANDOMX_UMASK");
  test::log_capture logs("randomx:INFO");
  const std::string b = process_seed("main b");
  rx_set_main_seedhash(b.data(), 2);
  int code = 0;
  if (!wait_for(logs, "RandomX main cache initialized", 60))
    code = 1;
  else if (info(logs, kNotEnabled) != 1 || dataset_requests != 0)
    code = 2;
  else if (process_hash(b, "blob") != light_hash(b, "blob"))
    code = 3;
  return code;
}

int MaskDisablesTheDatasetEvenWhenSwitchedOn_child()
{
  setenv("OSTREL_RANDOMX_FULL_MEM", "1", 1);
  setenv("OSTREL_RANDOMX_UMASK", "4", 1);
  test::log_capture logs("randomx:INFO");
  const std::string b = process_seed("main b");
  rx_set_main_seedhash(b.data(), 2);
  int code = 0;
  if (!wait_for(logs, "RandomX main cache initialized", 60))
    code = 1;
  rx_set_miner_thread(1, 2);
  if (code == 0 && (info(logs, kDisabled) != 1 || dataset_requests != 0))
    code = 2;
  else if (code == 0 && process_hash(b, "blob") != light_hash(b, "blob"))
    code = 3;
  return code;
}

int RefusedDatasetFallsBackToTheCache_child()
{
  setenv("OSTREL_RANDOMX_FULL_MEM", "", 1);
  unsetenv("OSTREL_RANDOMX_UMASK");
  refuse_datasets = true;
  test::log_capture logs("randomx:DEBUG");
  const std::string b = process_seed("main b");
  rx_set_main_seedhash(b.data(), 2);
  int code = 0;
  if (!wait_for(logs, "RandomX main cache initialized", 60))
    code = 1;
  else if (dataset_requests != 2 ||
           logs.count(el::Level::Error, "randomx", "Couldn't allocate RandomX dataset") != 1 ||
           info(logs, kNotEnabled) != 0)
    code = 2;
  else if (process_hash(b, "blob") != light_hash(b, "blob") || full_vms != 0)
    code = 3;
  return code;
}

int FullMemoryPathMatchesTheLightResult_child()
{
  setenv("OSTREL_RANDOMX_FULL_MEM", "1", 1);
  unsetenv("OSTREL_RANDOMX_UMASK");
  test::log_capture logs("randomx:INFO");
  const std::string b = process_seed("main b");
  // As the node does, the cores this process may use; never fewer than the
  // four that give two workers.
  rx_set_main_seedhash(b.data(), std::max(4u, hoxa::misc_utils::usable_cores()));
  int code = 0;
  if (!wait_for(logs, "RandomX dataset initialized", 240))
    code = 1;
  else if (dataset_requests == 0 || info(logs, kNotEnabled) != 0)
    code = 2;
  else if (process_hash(b, "blob") != light_hash(b, "blob"))
    code = 3;
  else if (full_vms != 1)
    code = 4;
  return code;
}
}  // namespace

// Threads meeting on one seed each ask for their first machine at the same
// moment, and still the library sees one large-page request at a time.
TEST(RandomxGlue, LargePageMachinesAreRequestedOneAtATime)
{
  constexpr int kThreads = 8;
  const std::string seed = process_seed("one at a time");
  const std::string expected = light_hash(seed, "blob");
  // Seeds the shared cache, so that the threads below only read it.
  ASSERT_EQ(process_hash(seed, "blob"), expected);
  large_page_vms_most = 0;
  large_page_vm_delay_ms = 20;
  std::atomic<int> ready{0};
  std::vector<std::string> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads)
        std::this_thread::yield();
      got[t] = process_hash(seed, "blob");
      rx_slow_hash_free_state();
    });
  for (auto &th : threads)
    th.join();
  large_page_vm_delay_ms = 0;
  for (const std::string &hash : got)
    EXPECT_EQ(hash, expected);
  EXPECT_EQ(large_page_vms_most.load(), 1);
}

// Without a main seed: A then B re-seed the secondary cache, each with its
// line; a third hash under B reuses it silently.
TEST(RandomxGlueProcess, SecondaryReseedIsLoggedOncePerNewSeed)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(SecondaryReseedIsLoggedOncePerNewSeed_child()), testing::ExitedWithCode(0), "");
}

TEST(RandomxGlueProcess, DatasetIsOffByDefault)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(DatasetIsOffByDefault_child()), testing::ExitedWithCode(0), "");
}

// The mask wins over the switch, on miner threads too.
TEST(RandomxGlueProcess, MaskDisablesTheDatasetEvenWhenSwitchedOn)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(MaskDisablesTheDatasetEvenWhenSwitchedOn_child()), testing::ExitedWithCode(0), "");
}

// Switched on (an empty value counts as set), a refused dataset is an error
// line and hashing goes on over the cache.
TEST(RandomxGlueProcess, RefusedDatasetFallsBackToTheCache)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(RefusedDatasetFallsBackToTheCache_child()), testing::ExitedWithCode(0), "");
}

// The full-memory path for real: a 2 GiB dataset filled by the workers the
// glue makes of the usable cores (two at least), then hashed on a full
// machine, equal to the light result.
TEST(RandomxGlueProcess, FullMemoryPathMatchesTheLightResult)
{
  if (test::available_memory() < (std::uint64_t(3) << 30))
    GTEST_SKIP() << "needs 3 GiB of free memory for the dataset";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(FullMemoryPathMatchesTheLightResult_child()), testing::ExitedWithCode(0), "");
}
