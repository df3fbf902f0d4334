// The miner's hash rate beside a bare librandomx loop: the same light-mode
// flags (no 2 GiB dataset on a shared machine), the same number of threads,
// the same hashing blob with a moving nonce. Each run mines for a warm-up and
// then counts the hashes of a fixed window; the gap between the two rates is
// the miner's own cost (template copies, blob serialisation, counters, the
// proof-of-work glue's locks).
#include <benchmark/benchmark.h>
#include <randomx.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "smoke.h"

namespace
{
using namespace std::chrono_literals;
const std::chrono::milliseconds warm_up = vorn_bench::real_or_smoke<std::chrono::milliseconds>(1s, 100ms);
const std::chrono::milliseconds window = vorn_bench::real_or_smoke<std::chrono::milliseconds>(4s, 200ms);

const crypto::hash &seed()
{
  static const crypto::hash s = [] {
    crypto::hash h;
    for (std::size_t i = 0; i < sizeof(h); ++i)
      reinterpret_cast<unsigned char *>(&h)[i] = static_cast<unsigned char>(i * 7 + 1);
    return h;
  }();
  return s;
}

cryptonote::block template_block()
{
  cryptonote::block b;
  b.major_version = 16;
  b.minor_version = 16;
  b.timestamp = 1700000000;
  b.miner_tx.version = 2;
  b.miner_tx.vin.push_back(cryptonote::txin_gen{100});
  return b;
}

// Templates that never meet their difficulty.
class bench_handler : public cryptonote::i_miner_handler
{
public:
  bool handle_block_found(cryptonote::block &, cryptonote::block_verification_context &) override { return false; }
  bool get_block_template(cryptonote::block &b, const cryptonote::account_public_address &,
                          cryptonote::difficulty_type &diffic, std::uint64_t &height, std::uint64_t &,
                          const cryptonote::blobdata &, std::uint64_t &, crypto::hash &) override
  {
    b = template_block();
    diffic = ~cryptonote::difficulty_type(0);
    height = 100;
    return true;
  }
  bool get_block_template(cryptonote::block &, const crypto::hash *, const cryptonote::account_public_address &,
                          cryptonote::difficulty_type &, std::uint64_t &, std::uint64_t &, const cryptonote::blobdata &,
                          std::uint64_t &, crypto::hash &) override
  {
    return false;
  }
};

double process_cpu_seconds()
{
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Hashes per second of wall time and per second of processor time of this
// process (only the hashing threads run meanwhile): the second reading is
// the one a loaded machine disturbs less.
void measure(benchmark::State &state, const std::atomic<std::uint64_t> &hashes)
{
  std::this_thread::sleep_for(warm_up);
  const std::uint64_t before = hashes.load();
  const double cpu_before = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(window);
  const std::uint64_t after = hashes.load();
  const double cpu = process_cpu_seconds() - cpu_before;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["hashes_per_second"] = double(after - before) / seconds;
  state.counters["hashes_per_cpu_second"] = double(after - before) / cpu;
}

void miner_threads(benchmark::State &state)
{
  // Hashing threads register with RandomX; keep them on the light cache.
  ::setenv("OSTREL_RANDOMX_UMASK", "4", 1);
  bench_handler handler;
  std::atomic<std::uint64_t> hashes{0};
  cryptonote::miner m(handler, [&](const cryptonote::block &b, std::uint64_t, const crypto::hash *, unsigned,
                                   crypto::hash &out) {
    const cryptonote::blobdata blob = cryptonote::get_block_hashing_blob(b);
    rx_slow_hash(reinterpret_cast<const char *>(&seed()), blob.data(), blob.size(), reinterpret_cast<char *>(&out));
    hashes.fetch_add(1, std::memory_order_relaxed);
    return true;
  });
  // The glue's cache for the seed is built once, outside the count.
  const cryptonote::blobdata blob = cryptonote::get_block_hashing_blob(template_block());
  char first[32];
  rx_slow_hash(reinterpret_cast<const char *>(&seed()), blob.data(), blob.size(), first);
  m.start(cryptonote::account_public_address{}, std::size_t(state.range(0)));
  for (auto _ : state)
    measure(state, hashes);
  m.stop();
}

// The anchor: the same work with nothing but librandomx in the loop.
void bare_randomx(benchmark::State &state)
{
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(randomx_flags(flags | RANDOMX_FLAG_LARGE_PAGES));
  if (!cache)
    cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, &seed(), sizeof(seed()));
  const cryptonote::blobdata blob = cryptonote::get_block_hashing_blob(template_block());
  std::atomic<std::uint64_t> hashes{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < state.range(0); ++t)
    threads.emplace_back([&, t] {
      randomx_vm *vm = randomx_create_vm(randomx_flags(flags | RANDOMX_FLAG_LARGE_PAGES), cache, nullptr);
      if (!vm)
        vm = randomx_create_vm(flags, cache, nullptr);
      cryptonote::blobdata mine = blob;
      std::uint32_t nonce = std::uint32_t(t);
      char out[32];
      while (!stop.load(std::memory_order_relaxed))
      {
        std::memcpy(&mine[39], &nonce, sizeof(nonce));
        randomx_calculate_hash(vm, mine.data(), mine.size(), out);
        benchmark::DoNotOptimize(out);
        nonce += std::uint32_t(state.range(0));
        hashes.fetch_add(1, std::memory_order_relaxed);
      }
      randomx_destroy_vm(vm);
    });
  for (auto _ : state)
    measure(state, hashes);
  stop = true;
  for (std::thread &t : threads)
    t.join();
  randomx_release_cache(cache);
}

// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// so that load on the shared machine falls on both alike.
BENCHMARK(bare_randomx)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(miner_threads)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
} // namespace
