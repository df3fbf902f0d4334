// The hashing threads: RandomX and classic loops, share hand-over and the
// duty-cycle pause.
#include <chrono>
#include <cstring>

#include <QRandomGenerator>

#include "gui/miner/embedded_miner_impl.h"
#include "gui/common/handover.h"

namespace
{
using Clock = std::chrono::steady_clock;

QString hexOf(const unsigned char *bytes, int size)
{
  return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), size).toHex());
}

void putLe32(unsigned char *at, quint32 v)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(v >> (8 * i));
}

quint64 readLe64(const unsigned char *at)
{
  quint64 v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | at[i];
  return v;
}
}  // namespace

void EmbeddedMiner::Impl::startWorkers()
{
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([this, i] { workerLoop(i); });
}

void EmbeddedMiner::Impl::fatalWorkerError(const QString &text)
{
  handover::post(owner, [this, text] {
    if (stopped)
      return;
    stop();
    emit owner->safetyStopped(text);
  });
}

// Sleeps towards `deadline` in steps of at most `step`; returns early on quit
// or a job change.
static void pauseUntil(const std::atomic<bool> &quit, const std::atomic<quint64> &epoch, quint64 seen,
                       Clock::time_point deadline, std::chrono::milliseconds step)
{
  for (;;)
  {
    if (quit || epoch != seen)
      return;
    const auto left = deadline - Clock::now();
    if (left <= std::chrono::nanoseconds(999))
      return;
    if (left >= step)
      std::this_thread::sleep_for(step);
    else
      std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(left));
  }
}

void EmbeddedMiner::Impl::workerLoop(int worker)
{
  if (algorithm != vorn_classic::RandomX)
  {
    classicLoop(worker);
    return;
  }
  randomx_vm *vm = nullptr;
  std::shared_ptr<mobile_rx::Resources> held;
  MiningJob job;
  quint64 seen = 0;
  bool seenAny = false;
  quint32 nonce = 0;
  int step = 1;
  unsigned char hash[RANDOMX_HASH_SIZE];
  QByteArray blob;

  for (;;)
  {
    if (quit)
      break;
    const quint64 epoch = jobEpoch;
    if (epoch == 0 || !seenAny || epoch != seen)
    {
      if (vm)
      {
        randomx_destroy_vm(vm);
        vm = nullptr;
      }
      {
        std::lock_guard<std::mutex> lock(jobMutex);
        job = currentJob;
        held = resources;
      }
      nonce = QRandomGenerator::global()->generate();
      seenAny = true;
      if (!job.valid || !held || worker >= held->threads)
      {
        // Old resources go as soon as this worker has moved on.
        held.reset();
        seen = epoch;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      vm = held->createVm();
      if (!vm)
      {
        fatalWorkerError(QStringLiteral("RandomX VM se nepodařilo vytvořit."));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        seen = epoch;
        job.valid = false;
        held.reset();
        continue;
      }
      step = held->threads;
      seen = epoch;
      blob = job.blob;
    }
    else if (!job.valid || !vm)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }

    auto *bytes = reinterpret_cast<unsigned char *>(blob.data());
    putLe32(bytes + 39, nonce);
    const auto begin = Clock::now();
    randomx_calculate_hash(vm, bytes, size_t(blob.size()), hash);
    const auto end = Clock::now();
    hashes.fetch_add(1, std::memory_order_relaxed);

    const int d = duty;
    if (d <= 99 && end - begin > std::chrono::nanoseconds(999))
    {
      const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(end - begin).count();
      pauseUntil(quit, jobEpoch, seen, end + std::chrono::microseconds(spent * (100 - d) / d),
                 std::chrono::milliseconds(20));
    }
    if (jobEpoch != seen)
      continue;
    if (readLe64(hash + 24) <= job.target && !shareInFlight.exchange(true))
    {
      if (jobEpoch == seen)
      {
        const QString nonceHex = hexOf(bytes + 39, 4);
        const QString resultHex = hexOf(hash, RANDOMX_HASH_SIZE);
        handover::post(owner, [this, epoch = seen, jobId = job.jobId, nonceHex, resultHex] {
          submitShare(epoch, jobId, nonceHex, resultHex);
        });
      }
      else
        shareInFlight = false;
    }
    nonce += quint32(step);
  }
  if (vm)
    randomx_destroy_vm(vm);
}

void EmbeddedMiner::Impl::classicLoop(int worker)
{
  const bool useScrypt = algorithm == vorn_classic::Scrypt;
  const int batch = useScrypt ? 2 : 256;
  vorn_classic::Work work;
  quint64 seen = 0;
  bool seenAny = false;
  vorn_classic::NonceRange nonces;
  unsigned char header[80];
  unsigned char hash[32];

  while (!quit)
  {
    const quint64 epoch = jobEpoch;
    if (!seenAny || epoch != seen)
    {
      {
        std::lock_guard<std::mutex> lock(jobMutex);
        work = currentJob.valid ? currentJob.work : vorn_classic::Work();
      }
      if (work.header.size() == 80)
        std::memcpy(header, work.header.constData(), 80);
      nonces = vorn_classic::NonceRange(quint64(worker), threads);
      seen = epoch;
      seenAny = true;
    }
    if (work.header.size() != 80 || nonces.exhausted())
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      continue;
    }
    const auto *target = reinterpret_cast<const unsigned char *>(work.target.constData());
    const auto begin = Clock::now();
    for (int i = 0; i < batch && !nonces.exhausted() && !quit && jobEpoch == seen; ++i)
    {
      const quint32 nonce = nonces.take();
      putLe32(header + 76, nonce);
      if (useScrypt)
      {
        if (!vorn_classic::scrypt(header, hash))
        {
          fatalWorkerError(QStringLiteral("Nedostatek paměti pro těžbu."));
          return;
        }
      }
      else
        vorn_classic::sha256d(header, 80, hash);
      hashes.fetch_add(1, std::memory_order_relaxed);
      if (vorn_classic::meetsTarget(hash, target))
      {
        // Taken in one step: workers that find shares at once never queue more than 64.
        int queued = queuedShares.load();
        while (queued <= 63 && !queuedShares.compare_exchange_weak(queued, queued + 1))
        {
        }
        if (queued <= 63)
        {
          handover::post(owner, [this, epoch = seen, jobId = work.jobId, extranonce2 = work.extranonce2,
                                 ntime = work.ntime, text = QStringLiteral("%1").arg(nonce, 8, 16, QLatin1Char('0'))] {
            submitClassic(epoch, jobId, extranonce2, ntime, text);
          });
        }
      }
    }
    const int d = duty;
    if (d <= 99)
    {
      const auto end = Clock::now();
      const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
      pauseUntil(quit, jobEpoch, seen, end + std::chrono::nanoseconds(spent * (100 - d) / d),
                 std::chrono::milliseconds(10));
    }
  }
}
