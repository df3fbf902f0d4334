/*
 * Checks the CryptoNight hash variants against known digests and against each other across
 * software and processor AES, interpreted and generated programs, and plain and prehashed input.
 * One helper names the path explicitly, while the other goes through the public entry, which picks
 * the path itself. Further tests cover the parts underneath: the integer square root, the key
 * schedule, the per-thread scratchpad and the executable code block. Tests that depend on thread
 * state use fresh threads, and those that depend on settings read once or on a process exit use
 * child processes.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crypto/hash-ops.h"
#include "crypto/pow/oaes_lib.h"
#include "crypto/pow/slow_hash.h"
#include "crypto/pow/slow_hash_internal.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow_test::hex;

std::string slow(const std::string &in, int variant, uint64_t height, bool hw, bool jit, int prehashed = 0)
{
  char out[32];
  crypto_pow::cn_slow_hash_with(in.data(), in.size(), out, variant, prehashed, height, hw, jit);
  return hex(out, 32);
}

std::string slow_default(const std::string &in, int variant, uint64_t height = 0)
{
  char out[32];
  cn_slow_hash(in.data(), in.size(), out, variant, 0, height);
  return hex(out, 32);
}

// Gives the raw Keccak state as a string, so that it can be passed back as input with `prehashed`
// set to 1 and the first hashing step is skipped.
std::string keccak_state(const std::string &in)
{
  hash_state st;
  hash_process(&st, reinterpret_cast<const uint8_t *>(in.data()), in.size());
  return std::string(reinterpret_cast<const char *>(st.b), sizeof(st.b));
}

const std::pair<std::string, std::string> variant0_vectors[] = {
    {"", "eb14e8a833fac6fe9a43b57b336789c46ffe93f2868452240720607b14387e11"},
    {"This is a test", "a084f01d1437a09c6985401b60d43554ae105802c5f5d8a9b3253649c0be6605"},
};

TEST(SlowHash, PublishedVariant0OnBothAesPaths)
{
  for (const auto &[in, expected] : variant0_vectors)
  {
    EXPECT_EQ(slow_default(in, 0), expected);
    EXPECT_EQ(slow(in, 0, 0, false, false), expected) << "software AES";
    if (crypto_pow::cpu_has_aes())
    {
      EXPECT_EQ(slow(in, 0, 0, true, false), expected) << "processor AES";
    }
    // A prehashed call with the Keccak state equals the plain call.
    EXPECT_EQ(slow(keccak_state(in), 0, 0, true, false, 1), expected);
    EXPECT_EQ(slow(keccak_state(in), 0, 0, false, false, 1), expected);
  }
}

TEST(SlowHash, VariantNumbersThatBehaveAlike)
{
  // The length also has to satisfy variant 1, which refuses anything under 43 bytes.
  const std::string in(76, 'x');
  EXPECT_EQ(slow_default(in, -1), slow_default(in, 0));
  EXPECT_EQ(slow_default(in, 3), slow_default(in, 2));
  // Both calls need the same height, because the height decides the random program.
  EXPECT_EQ(slow_default(in, 5, 1806260), slow_default(in, 4, 1806260));
  EXPECT_NE(slow_default(in, 1), slow_default(in, 0));
  EXPECT_NE(slow_default(in, 2), slow_default(in, 1));
}

TEST(SlowHash, HeightMattersForCryptonightROnly)
{
  const std::string in(76, 'h');
  for (int variant : {0, 1, 2})
    EXPECT_EQ(slow_default(in, variant, 1), slow_default(in, variant, 1000000)) << variant;
  EXPECT_NE(slow_default(in, 4, 1), slow_default(in, 4, 2));
}

// Every variant gives one answer whichever AES path and program runner is
// used; the prehashed form matches too.
TEST(SlowHash, PathsAgreeForEveryVariant)
{
  const std::string in = "The quick brown fox jumps over the lazy dog, forty-three bytes+";
  for (int variant : {0, 1, 2, 4})
  {
    const uint64_t height = 1806260 + uint64_t(variant);
    // Software AES with the interpreter serves as the reference, as it needs nothing special from
    // the processor or the kernel.
    const std::string ref = slow(in, variant, height, false, false);
    // Variant 1 reads its tweak from the data, which a state is not.
    if (variant != 1)
    {
      EXPECT_EQ(slow(keccak_state(in), variant, height, false, false, 1), ref) << variant;
    }
    if (crypto_pow::cpu_has_aes())
    {
      EXPECT_EQ(slow(in, variant, height, true, false), ref) << variant;
    }
    if (variant == 4)
    {
      EXPECT_EQ(slow(in, variant, height, false, true), ref);
      if (crypto_pow::cpu_has_aes())
      {
        EXPECT_EQ(slow(in, variant, height, true, true), ref);
      }
    }
  }
}

TEST(SlowHash, Variant1NeedsFortyThreeBytes)
{
  EXPECT_EQ(slow_default(std::string(43, 'a'), 1).size(), 64u);
  // Short input ends the whole process with code 1, so the call has to run in a child; the
  // anchored pattern also requires the message to be the only output on stderr.
  EXPECT_EXIT(slow_default(std::string(42, 'a'), 1), testing::ExitedWithCode(1),
              "^Cryptonight variant 1 needs at least 43 bytes of data$");
}

TEST(SlowHash, Variant2SquareRootIsExact)
{
  auto exact = [](uint64_t x) {
    // floor(sqrt(2^66 + 4x)) - 2^33, by bisection on 128-bit numbers.
    const unsigned __int128 n = (static_cast<unsigned __int128>(1) << 66) + static_cast<unsigned __int128>(x) * 4;
    // The root lies in this range for every 64-bit x: even the largest gives n just under 2^67,
    // whose root is about 1.41 times 2^33. The square of lo never exceeds n, so lo ends as the
    // floor.
    uint64_t lo = uint64_t(1) << 33, hi = (uint64_t(1) << 34) - 1;
    while (lo < hi)
    {
      // Rounding the midpoint up keeps the search moving: with hi = lo + 1, rounding down would
      // pick lo again and never end.
      const uint64_t mid = lo + (hi - lo + 1) / 2;
      if (static_cast<unsigned __int128>(mid) * mid <= n)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo - (uint64_t(1) << 33);
  };
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937_64 rng(5);
  std::vector<uint64_t> inputs = {0, 1, 2, 3, ~uint64_t(0), ~uint64_t(0) - 1, uint64_t(1) << 32, uint64_t(1) << 63};
  // Inputs around perfect squares, where rounding goes wrong first.
  for (uint64_t r = 1; r < 3500000000ull; r += 100000007ull)
  {
    // Solves the formula backwards for the x at which the result reaches r. The loop stops at 3.5
    // billion because the largest possible result is about 3.56 billion, and beyond it x would no
    // longer fit in 64 bits.
    const unsigned __int128 sq = static_cast<unsigned __int128>(r + (uint64_t(1) << 33)) * (r + (uint64_t(1) << 33));
    const unsigned __int128 x4 = sq - (static_cast<unsigned __int128>(1) << 66);
    const uint64_t x = static_cast<uint64_t>(x4 / 4);
    // The division drops a quarter when r is odd, so the step may fall on either side of x. For r
    // = 1, x is 2^32 and still gives 0, while x + 1 gives 1; for even r, x is the first to give r.
    inputs.insert(inputs.end(), {x - 1, x, x + 1});
  }
  for (int i = 0; i < 20000; ++i)
    inputs.push_back(rng());
  for (uint64_t x : inputs)
    ASSERT_EQ(crypto_pow::variant2_sqrt(x), exact(x)) << x;
}

TEST(SlowHash, ProcessorKeyExpansionMatchesSoftwareSchedule)
{
  if (!crypto_pow::cpu_has_aes())
    GTEST_SKIP() << "processor without AES instructions";
  // 176 bytes are eleven round keys of 16 bytes, fewer than a full AES-256 schedule holds, so only
  // that leading part of the software schedule is compared.
  uint8_t key[32], ek[176];
  // The multiplier is odd, so all 32 bytes differ and a swapped or repeated byte would show in the
  // result.
  for (int i = 0; i < 32; ++i)
    key[i] = uint8_t(i * 29 + 3);
  aes_expand_key(key, ek);
  oaes_context *ctx = oaes_alloc();
  ASSERT_EQ(oaes_key_import_data(ctx, key, 32), OAES_RET_SUCCESS);
  EXPECT_EQ(hex(ek, 176), hex(ctx->key->exp_data, 176));
  oaes_free(&ctx);
}

TEST(SlowHash, ScratchpadIsWipedAndRenewed)
{
  // The scratchpad belongs to the thread, and the main thread may hold one from earlier tests;
  // only a new thread is sure to start without it.
  std::thread([] {
    EXPECT_EQ(crypto_pow::thread_scratchpad(), nullptr);
    slow_default("wallet password", 0);
    const uint8_t *hp = crypto_pow::thread_scratchpad();
    ASSERT_NE(hp, nullptr);
    size_t nonzero = 0;
    for (size_t i = 0; i < crypto_pow::kScratchpadSize; ++i)
      nonzero += hp[i] != 0;
    // The pad stays allocated after a hash but must hold nothing derived from the input.
    EXPECT_EQ(nonzero, 0u);
    slow_hash_free_state();
    EXPECT_EQ(crypto_pow::thread_scratchpad(), nullptr);
    EXPECT_EQ(slow_default(variant0_vectors[1].first, 0), variant0_vectors[1].second);
    EXPECT_NE(crypto_pow::thread_scratchpad(), nullptr);
  }).join();
}

// Threads hash at once, each on its own scratchpad, with the process-wide
// choices made by whichever thread comes first.
TEST(SlowHash, ConcurrentThreads)
{
  const auto &[in, expected] = variant0_vectors[1];
  std::string got[4];
  std::vector<std::thread> threads;
  // Each thread writes its own string, read only after the joins. The input is captured through an
  // initializer because C++17 lambdas cannot capture a structured binding directly.
  for (auto &g : got)
    threads.emplace_back([&g, &in = in] { g = slow_default(in, 0); });
  for (auto &t : threads)
    t.join();
  for (const auto &g : got)
    EXPECT_EQ(g, expected);
}

// Where the kernel refuses writable and executable memory at once, the code
// block is switched between the two per hash; where it refuses execution,
// the program is interpreted. Fresh threads get fresh blocks.
TEST(SlowHash, ExecutableMemoryPolicies)
{
  using crypto_pow::ExecPolicy;
  const std::string in(64, 'r');
  const std::string ref = slow(in, 4, 77, false, false);
  for (ExecPolicy policy : {ExecPolicy::no_write_and_execute, ExecPolicy::no_execute})
  {
    // The policy applies to the whole process, so it is set before the thread starts and put back
    // after the join. Resetting it ahead of the comparison leaves later tests unaffected even when
    // this one fails.
    crypto_pow::set_exec_policy_for_testing(policy);
    std::string got;
    std::thread([&] { got = slow(in, 4, 77, false, true); }).join();
    crypto_pow::set_exec_policy_for_testing(ExecPolicy::normal);
    EXPECT_EQ(got, ref) << int(policy);
  }
}

std::atomic<long> signals_seen{0};
// Only the count matters, so relaxed ordering is enough.
void count_signal(int) { signals_seen.fetch_add(1, std::memory_order_relaxed); }

// A storm of signals at a thread that runs generated code must neither kill
// the process nor change the hashes.
TEST(SlowHash, SignalStormDuringGeneratedCode)
{
  struct sigaction sa = {}, old = {};
  sa.sa_handler = count_signal;
  sigemptyset(&sa.sa_mask);
  // The handler must be in place before the first signal, since the default action of SIGUSR1 ends
  // the process.
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  const std::string in(64, 's');
  const std::string ref = slow(in, 4, 424242, true, false);
  std::atomic<bool> done{false};
  std::string results[3];
  std::thread worker([&] {
    for (auto &r : results)
      r = slow(in, 4, 424242, true, true);
    done = true;
  });
  long sent = 0;
  while (!done)
  {
    // The worker is joined only after this loop, so its handle stays valid even if it finishes
    // between the check and the signal.
    pthread_kill(worker.native_handle(), SIGUSR1);
    ++sent;
    std::this_thread::yield();
  }
  worker.join();
  // The old action comes back only once the worker is gone; a signal still pending for it would
  // otherwise meet the default action.
  sigaction(SIGUSR1, &old, nullptr);
  for (const auto &r : results)
    EXPECT_EQ(r, ref);
  EXPECT_GT(sent, 0);
  // Signals of one kind merge while one is pending, so the number seen can be lower than the
  // number sent and the two are not compared.
  EXPECT_GT(signals_seen.load(), 0);
}

// The environment switches are read once per process: each case runs in a
// fresh process.
TEST(SlowHash, EnvironmentSwitches)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // What is checked is that the hashes stay correct under each value; which path was taken is not
  // observed.
  const std::pair<const char *, const char *> cases[] = {
      {"OSTREL_USE_SOFTWARE_AES", "1"}, {"OSTREL_USE_SOFTWARE_AES", "No"}, {"OSTREL_USE_SOFTWARE_AES", "no"},
      {"OSTREL_USE_CNV4_JIT", "0"},     {"OSTREL_USE_CNV4_JIT", "no"}};
  const std::string in(50, 'e');
  // The reference names its path explicitly, so it does not depend on the choice the switches
  // influence.
  const std::string ref4 = slow(in, 4, 9, false, false);
  for (const auto &[name, value] : cases)
    EXPECT_EXIT(
        {
          setenv(name, value, 1);
          const bool ok = slow_default(variant0_vectors[1].first, 0) == variant0_vectors[1].second &&
                          slow_default(in, 4, 9) == ref4;
          _exit(ok ? 0 : 2);
        },
        testing::ExitedWithCode(0), "")
        << name << "=" << value;
}
}  // namespace
