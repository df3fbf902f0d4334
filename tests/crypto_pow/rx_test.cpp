/*
 * Checks the RandomX seed and environment arithmetic, then compares hashes made through the glue
 * with those of a light machine driven directly through the library. That reference is itself
 * pinned by a known answer. The threaded test computes its expected values first, then uses a
 * barrier to fix when the main seed changes relative to the hashing. The miner-thread check needs
 * a process in which no main seed has been set, so it runs in a child.
 */
#include <gtest/gtest.h>
#include <randomx.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crypto/pow/rx_settings.h"
#include "crypto/pow/rx_slow_hash.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow_test::hex;

TEST(RandomxSettings, SeedHeights)
{
  // The rows sit on both sides of each change: a seed height of 2048 takes effect only once more
  // than 64 blocks have passed, so 2112 still gives 0 and 2113 gives 2048.
  const std::pair<uint64_t, uint64_t> table[] = {{0, 0},       {2112, 0},    {2113, 2048},
                                                 {4160, 2048}, {4161, 4096}, {uint64_t(1) << 40, (uint64_t(1) << 40) - 2048}};
  for (const auto &[height, seed] : table)
    EXPECT_EQ(rx_seedheight(height), seed) << height;
  uint64_t seed = 0, next = 0;
  // At 4100 the change due at 4161 is less than 64 blocks away, so the next seed height already
  // differs from the current one.
  rx_seedheights(4100, &seed, &next);
  EXPECT_EQ(seed, 2048u);
  EXPECT_EQ(next, 4096u);
}

TEST(RandomxSettings, EnvironmentTexts)
{
  using crypto_pow::rx_disabled_flags_setting;
  using crypto_pow::rx_power_of_two_setting;
  struct Case
  {
    const char *text;
    int lag, epoch;
  };
  // Each text is read twice with different limits. "1" is accepted as a lag but is too small for
  // an epoch, "1024" is too large for a lag but fits an epoch, and "48" lies within the lag's
  // range yet falls back because it is not a power of two.
  const Case cases[] = {{nullptr, 64, 2048}, {"100", 64, 2048}, {"48", 64, 2048}, {"0", 64, 2048},
                        {"1", 1, 2048},      {"4096", 64, 2048}, {"1024", 64, 1024}, {"32", 32, 32}};
  for (const auto &c : cases)
  {
    EXPECT_EQ(rx_power_of_two_setting(c.text, 1, 64, 64), c.lag) << (c.text ? c.text : "unset");
    EXPECT_EQ(rx_power_of_two_setting(c.text, 2, 2048, 2048), c.epoch) << (c.text ? c.text : "unset");
  }
  // The prefix picks the base, so "010" is octal 8. Digits before trailing text count, while
  // negative values, text without digits and the largest int all give 0.
  const std::pair<const char *, int> masks[] = {{nullptr, 0}, {"4", 4},   {"0x8", 8},       {"010", 8},
                                                {"abc", 0},   {"-4", 0},  {"12xyz", 12},    {"2147483646", 2147483646},
                                                {"2147483647", 0}};
  for (const auto &[text, flags] : masks)
    EXPECT_EQ(rx_disabled_flags_setting(text), flags) << (text ? text : "unset");
}

// Reusable meeting point for a fixed number of threads.
class Barrier
{
public:
  // The count must equal the number of threads that call in each round; with fewer, the waiters
  // would never be released.
  explicit Barrier(int count) : count_(count) {}
  void arrive_and_wait()
  {
    std::unique_lock<std::mutex> lock(m_);
    const int gen = generation_;
    // The last arrival does not wait. It clears the count for the next round and moves the
    // generation on before waking the others.
    if (++waiting_ == count_)
    {
      waiting_ = 0;
      ++generation_;
      cv_.notify_all();
      return;
    }
    // Waiting on the generation and not on the count handles spurious wake-ups, and also a fast
    // thread that enters the next round and raises the count before a slower one has woken.
    cv_.wait(lock, [&] { return gen != generation_; });
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  const int count_;
  int waiting_ = 0;
  int generation_ = 0;
};

// Pads the text with zeros to the 32 bytes of a seed; the text must not be longer than that, or
// the copy would overrun the string.
std::string seed_of(const char *text)
{
  std::string s(32, '\0');
  std::memcpy(&s[0], text, std::strlen(text));
  return s;
}

// Hashes straight through the library, as the reference for the glue.
class DirectLight
{
public:
  explicit DirectLight(const std::string &key)
  {
    const randomx_flags flags = randomx_get_flags();
    cache_ = randomx_alloc_cache(flags);
    randomx_init_cache(cache_, key.data(), key.size());
    // Without a dataset the machine computes from the cache alone, which is slower but gives the
    // same hashes as full memory.
    vm_ = randomx_create_vm(flags, cache_, nullptr);
  }
  ~DirectLight()
  {
    // The machine reads from the cache, so it has to go first.
    randomx_destroy_vm(vm_);
    randomx_release_cache(cache_);
  }
  std::string hash(const std::string &data) const
  {
    char out[32];
    randomx_calculate_hash(vm_, data.data(), data.size(), out);
    return hex(out, 32);
  }

private:
  randomx_cache *cache_;
  randomx_vm *vm_;
};

std::string glue_hash(const std::string &seed, const std::string &data)
{
  char out[32];
  rx_slow_hash(seed.data(), data.data(), data.size(), out);
  return hex(out, 32);
}

TEST(RandomxGlue, LibraryKnownAnswer)
{
  DirectLight direct("test key 000");
  EXPECT_EQ(direct.hash("This is a test"), "639183aae1bf4c9a35884cb46b09cad9175f04efd7684e7262a0ac1c2f0b4e3f");
}

// Eight threads hash across seed changes: secondary seeds, a new main seed
// that is prepared in the background, then an old seed again. Every result
// equals the library's own light machine.
TEST(RandomxGlue, ThreadsAcrossSeedChangesMatchLibrary)
{
  const std::string seed_a = seed_of("seed a"), seed_b = seed_of("seed b");
  constexpr int kThreads = 8;
  std::vector<std::string> inputs;
  for (int i = 0; i < kThreads; ++i)
    inputs.push_back("block blob " + std::to_string(i));

  std::map<std::string, std::vector<std::string>> expected;
  for (const auto *seed : {&seed_a, &seed_b})
  {
    DirectLight direct(*seed);
    for (const auto &in : inputs)
      expected[*seed].push_back(direct.hash(in));
  }

  Barrier sync(kThreads);
  // Each thread appends only to its own entry and the entries are read after the joins, so no lock
  // is needed.
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const std::string &in = inputs[t];
      got[t].push_back(glue_hash(seed_a, in));
      // Everyone has finished with seed A before thread 0 changes the main seed, and the next
      // meeting keeps seed B from being hashed until that call has returned.
      sync.arrive_and_wait();
      if (t == 0)
        rx_set_main_seedhash(seed_b.data(), 2);
      sync.arrive_and_wait();
      got[t].push_back(glue_hash(seed_b, in));
      got[t].push_back(glue_hash(seed_b, in));
      sync.arrive_and_wait();
      got[t].push_back(glue_hash(seed_a, in));
      // Dropping this thread's state between two hashes makes the last one start from nothing.
      rx_slow_hash_free_state();
      got[t].push_back(glue_hash(seed_b, in));
    });
  for (auto &th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t)
  {
    ASSERT_EQ(got[t].size(), 5u);
    EXPECT_EQ(got[t][0], expected[seed_a][t]);
    EXPECT_EQ(got[t][1], expected[seed_b][t]);
    EXPECT_EQ(got[t][2], expected[seed_b][t]);
    EXPECT_EQ(got[t][3], expected[seed_a][t]);
    EXPECT_EQ(got[t][4], expected[seed_b][t]);
  }
  // The same main seed again starts nothing and changes nothing.
  rx_set_main_seedhash(seed_b.data(), 2);
  EXPECT_EQ(glue_hash(seed_b, inputs[0]), expected[seed_b][0]);
}

// Before any main seed there is no cache to fill a dataset from: marking a
// miner thread must not try. Runs in a fresh process.
TEST(RandomxGlue, MinerThreadBeforeMainSeedDefersDatasetFill)
{
  // This style runs the test binary anew for the child, so seeds set by earlier tests do not carry
  // over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rx_set_miner_thread(1, 4);
        _exit(rx_get_miner_thread() == 1 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}
}  // namespace
