// The miner's hashing loops against bare loops of the same library calls on
// the same number of threads (anchors), and the CPU share of one worker at
// several limits. Engines are driven through the test seams, without a pool.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include "engine_seams.h"
#include "gui/miner/embedded_miner_impl.h"
#include "miner_test_support.h"
#include "smoke.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds window(vorn_classic::Algorithm algorithm)
{
  // A light RandomX hash takes a good part of a second.
  if (algorithm == vorn_classic::RandomX)
    return std::chrono::milliseconds(vorn_bench::real_or_smoke(6000, 250));
  return std::chrono::milliseconds(vorn_bench::real_or_smoke(1500, 100));
}

double threadCpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Time this thread spent runnable but waiting for a core (the machine is
// shared), from the scheduler's statistics.
double threadRunqueueSeconds()
{
  FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
  unsigned long long run = 0, wait = 0;
  if (f)
  {
    if (std::fscanf(f, "%llu %llu", &run, &wait) != 2)
      wait = 0;
    std::fclose(f);
  }
  return double(wait) / 1e9;
}

QByteArray randomBytes(int n)
{
  QByteArray b(n, '\0');
  for (char &c : b)
    c = char(QRandomGenerator::global()->bounded(256));
  return b;
}

// One light cache for every RandomX run of the process.
std::shared_ptr<mobile_rx::Resources> lightResources(int threads)
{
  static randomx_cache *cache = [] {
    randomx_cache *c = randomx_alloc_cache(randomx_get_flags() & RANDOMX_FLAG_ARGON2);
    const QByteArray seed = testSeed();
    randomx_init_cache(c, seed.constData(), size_t(seed.size()));
    return c;
  }();
  // The shared cache must outlive the record: take it back before release.
  auto r = std::shared_ptr<mobile_rx::Resources>(new mobile_rx::Resources, [](mobile_rx::Resources *p) {
    p->cache = nullptr;
    delete p;
  });
  r->cache = cache;
  r->flags = randomx_get_flags() & RANDOMX_FLAG_HARD_AES;
  r->threads = threads;
  return r;
}

struct Measured
{
  quint64 hashes = 0;
  double seconds = 0;
  double cpu = 0;       // CPU seconds of all threads
  double runnable = 0;  // thread seconds not spent waiting for a core
};

// The engine's own loop on `threads` threads for the window; no shares (a
// zero target), so nothing is posted.
Measured engineLoop(vorn_classic::Algorithm algorithm, int threads, int duty)
{
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *d = seams::lastEngine;
  d->algorithm = algorithm;
  d->threads = threads;
  d->duty = duty;
  MiningJob job;
  job.valid = true;
  job.jobId = QStringLiteral("bench");
  if (algorithm == vorn_classic::RandomX)
  {
    job.blob = randomBytes(76);
    job.target = 0;
    d->resources = lightResources(threads);
  }
  else
  {
    job.work.header = randomBytes(80);
    job.work.target = QByteArray(32, '\0');
    job.work.jobId = job.jobId;
  }
  d->currentJob = job;
  d->stopped = false;
  d->quit = false;
  d->hashes = 0;
  d->jobEpoch = 1;
  std::mutex sums;
  double cpu = 0, runnable = 0;
  std::vector<std::thread> workers;
  const auto begin = Clock::now();
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&, i] {
      const auto start = Clock::now();
      const double cpuBefore = threadCpuSeconds();
      const double waitBefore = threadRunqueueSeconds();
      d->workerLoop(i);
      const double wall = std::chrono::duration<double>(Clock::now() - start).count();
      std::lock_guard<std::mutex> lock(sums);
      cpu += threadCpuSeconds() - cpuBefore;
      runnable += wall - (threadRunqueueSeconds() - waitBefore);
    });
  std::this_thread::sleep_for(window(algorithm));
  d->quit = true;
  for (std::thread &t : workers)
    t.join();
  const quint64 counted = d->hashes;
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  {
    std::lock_guard<std::mutex> lock(d->jobMutex);
    d->currentJob = MiningJob();
    d->resources.reset();
  }
  d->stopped = true;
  return {counted, seconds, cpu, runnable};
}

// The same library calls in a plain loop: the anchor.
Measured bareLoop(vorn_classic::Algorithm algorithm, int threads)
{
  std::atomic<bool> quit{false};
  std::atomic<quint64> total{0};
  std::shared_ptr<mobile_rx::Resources> resources;
  if (algorithm == vorn_classic::RandomX)
    resources = lightResources(threads);
  std::vector<std::thread> workers;
  const auto begin = Clock::now();
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&, i] {
      unsigned char out[32];
      quint64 n = 0;
      if (algorithm == vorn_classic::RandomX)
      {
        QByteArray blob = randomBytes(76);
        randomx_vm *vm = resources->createVm();
        for (quint32 nonce = quint32(i); !quit; nonce += quint32(threads), ++n)
        {
          std::memcpy(blob.data() + 39, &nonce, 4);
          randomx_calculate_hash(vm, blob.constData(), size_t(blob.size()), out);
        }
        randomx_destroy_vm(vm);
      }
      else
      {
        QByteArray header = randomBytes(80);
        auto *h = reinterpret_cast<unsigned char *>(header.data());
        for (quint32 nonce = quint32(i); !quit; nonce += quint32(threads), ++n)
        {
          std::memcpy(h + 76, &nonce, 4);
          if (algorithm == vorn_classic::Scrypt)
            vorn_classic::scrypt(h, out);
          else
            vorn_classic::sha256d(h, 80, out);
          benchmark::DoNotOptimize(out);
        }
      }
      total += n;
    });
  std::this_thread::sleep_for(window(algorithm));
  quit = true;
  for (std::thread &t : workers)
    t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  return {total.load(), seconds, 0, 0};
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Bare loop and engine loop alternate, four rounds each, so that both see the
// same load; the ratio of each pair is the figure.
template <vorn_classic::Algorithm A>
void BM_EngineAgainstBare(benchmark::State &state)
{
  const int threads = int(state.range(0));
  std::vector<double> bare, engine, ratio;
  const int rounds = vorn_bench::real_or_smoke(4, 1);
  for (auto _ : state)
    for (int round = 0; round < rounds; ++round)
    {
      const Measured b = bareLoop(A, threads);
      const Measured e = engineLoop(A, threads, 100);
      bare.push_back(double(b.hashes) / b.seconds);
      engine.push_back(double(e.hashes) / e.seconds);
      ratio.push_back(engine.back() / bare.back() * 100);
    }
  state.counters["bare_hps"] = median(bare);
  state.counters["engine_hps"] = median(engine);
  state.counters["engine_pct_of_bare"] = median(ratio);
  state.counters["pct_min"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["pct_max"] = *std::max_element(ratio.begin(), ratio.end());
}

// CPU share of each worker at a limit, raw (CPU time over wall time) and over
// the time the thread could have run (the machine is shared).
template <vorn_classic::Algorithm A>
void BM_DutyCycle(benchmark::State &state)
{
  const int threads = 2;
  for (auto _ : state)
  {
    const Measured m = engineLoop(A, threads, int(state.range(0)));
    state.counters["cpu_pct_raw"] = m.cpu / (m.seconds * threads) * 100;
    state.counters["cpu_pct_of_runnable"] = m.cpu / m.runnable * 100;
  }
}

// The one full-dataset build (2 GiB) of the tree: a device plan with room for
// it, timed from request to delivery on the preparation's own thread.
void BM_FullDatasetPreparation(benchmark::State &state)
{
  constexpr quint64 GiB = 1024ull * 1024 * 1024;
  mobile_rx::DeviceState device;
  device.totalMemory = 16 * GiB;
  device.availableMemory = 12 * GiB;
  device.lowMemoryThreshold = GiB / 4;
  device.thermalStatus = 0;
  for (auto _ : state)
  {
    QObject context;
    std::shared_ptr<mobile_rx::Resources> ready;
    bool delivered = false;
    mobile_rx::Preparation preparation(
        &context,
        [&](quint64, std::shared_ptr<mobile_rx::Resources> r, QString) {
          ready = std::move(r);
          delivered = true;
        },
        [](quint64, int, QString) {}, [device] { return device; });
    preparation.request(1, testSeed(), mobile_rx::Turbo, 1, 100, false, true);
    waitUntil([&] { return delivered; }, 900000);
    if (!ready || !ready->full || !ready->dataset)
      state.SkipWithError("no full dataset was built");
    ready.reset();
  }
}
}  // namespace

BENCHMARK(BM_EngineAgainstBare<vorn_classic::Sha256d>)->Arg(2)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineAgainstBare<vorn_classic::Scrypt>)->Arg(2)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineAgainstBare<vorn_classic::RandomX>)->Arg(2)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DutyCycle<vorn_classic::Sha256d>)
    ->ArgsProduct({vorn_bench::sizes({10, 50, 100})})
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_DutyCycle<vorn_classic::Scrypt>)
    ->ArgsProduct({vorn_bench::sizes({10, 50, 100})})
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_DutyCycle<vorn_classic::RandomX>)
    ->ArgsProduct({vorn_bench::sizes({10, 50, 100})})
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_FullDatasetPreparation)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
