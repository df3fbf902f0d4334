/*
 * Prepares RandomX memory on a background thread and posts the result to the context's thread. A
 * request fills a single slot and raises a serial number; the loop takes the newest one, waits
 * until the previously delivered Resources are released, and lets build choose the mode, threads
 * and duty. Build then fills the cache, for full mode also the dataset, and tries out a virtual
 * machine. Work whose serial is outdated is dropped at the next check, while a failure is
 * delivered as null resources with a message.
 */
#include "gui/miner/randomx_mobile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QObject>

#include "gui/common/handover.h"

namespace mobile_rx
{
namespace
{
constexpr quint64 MiB = 1024 * 1024;
// The thread share is added on top: light mode with two threads asks for 324 MiB, full mode with
// four for 2408 MiB.
constexpr quint64 lightNeed = 320 * MiB;
constexpr quint64 fullNeed = 2400 * MiB;
constexpr quint64 perThread = 2 * MiB;
// RandomX items are 64 bytes, so this is just under 2080 MiB. Chunks of 16384 items make 2080
// steps, the last one item short.
constexpr unsigned long datasetItems = 34078719;
constexpr unsigned long datasetChunk = 16384;

const char *const cacheFailed = "RandomX cache se nepodařilo vytvořit.";
const char *const vmFailed = "RandomX VM se nepodařilo vytvořit.";

// Timed waits run on the system clock: the steady-clock wait of this C++
// library is one the thread sanitizer cannot follow, and these pauses are
// short enough that a clock step does not matter.
template <class Duration>
std::chrono::system_clock::time_point waitDeadline(Duration d)
{
  return std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
}

// Figures that make no sense or leave too little memory.
bool memoryUnsound(const DeviceState &s, quint64 need)
{
  if (s.totalMemory == 0 || s.totalMemory < s.availableMemory || s.totalMemory <= s.lowMemoryThreshold)
    return true;
  // Besides catching low memory, this keeps the subtraction below from wrapping around.
  if (s.availableMemory < s.lowMemoryThreshold || s.lowMemory)
    return true;
  // With 8 GiB in total, 3 GiB available and a threshold of 512 MiB, 2560 MiB are usable; after
  // the reserve of about 819 MiB some 1740 MiB may be needed. A need of 0 still demands the
  // reserve.
  const quint64 usable = s.availableMemory - s.lowMemoryThreshold;
  const quint64 reserve = systemReserve(s.totalMemory);
  return usable < reserve || usable - reserve < need;
}
}  // namespace

QString reasonText(int reason)
{
  // None and unknown numbers give an empty text, which build passes on as nothing to report.
  switch (reason)
  {
  case MemoryInfoUnavailable:
    return QStringLiteral("Údaje o dostupné paměti nejsou k dispozici. Těžba se nespustila.");
  case LowMemory:
    return QStringLiteral("Android hlásí nedostatek paměti. Těžba je zastavena.");
  case InsufficientMemory:
    return QStringLiteral("Pro RandomX nezbývá dost paměti s rezervou pro systém.");
  case Overheating:
    return QStringLiteral("Android hlásí silné přehřívání. Těžba je zastavena.");
  case FullDatasetMemory:
    return QStringLiteral("Pro celý dataset nezbývá dost paměti. Používám light režim.");
  case ThermalLight:
    return QStringLiteral("Android omezuje výkon kvůli teplotě. Používám light režim při 25 %.");
  case SessionLight:
    return QStringLiteral("Pro tuto relaci zůstává bezpečnější light režim.");
  default:
    return QString();
  }
}

#ifndef VORN_TEST_SEAMS
DeviceState readDeviceState()
{
  // All sizes are zero here, so a mobile request fed with this state is refused as having no
  // memory information.
  return DeviceState();
}
#endif

quint64 systemReserve(quint64 totalMemory)
{
  // The fixed part wins up to 5 GiB: 4 GiB in total keeps 512 MiB free, 8 GiB about 819 MiB.
  return std::max<quint64>(512 * MiB, totalMemory / 10);
}

// Machines made by createVm point into this memory and are not tracked here, so they must be
// destroyed before the last reference goes.
Resources::~Resources()
{
  if (dataset)
    randomx_release_dataset(dataset);
  if (cache)
    randomx_release_cache(cache);
}

randomx_vm *Resources::createVm() const
{
  // Uses the stored flags, so they must be final before the call; without the full-memory flag the
  // machine works from the cache.
  return randomx_create_vm(flags, cache, dataset);
}

struct Preparation::Impl
{
  struct Request
  {
    quint64 serial = 0;
    quint64 id = 0;
    QByteArray seed;
    int profile = Auto;
    int threads = 1;
    int limit = 100;
    bool lightOnly = false;
    bool mobile = false;
  };

  QObject *context;
  Ready onReady;
  Progress onProgress;
  StateSource deviceState;
  // Guards the pending slot. The two atomics can be read without it, but are changed under it so
  // that a sleeping loop does not miss the change.
  std::mutex mutex;
  std::condition_variable wakeup;
  std::atomic<bool> stop{false};
  std::atomic<quint64> serial{0};
  Request pending;
  bool hasPending = false;
  // Not owning: tells when the last delivered memory is free again.
  std::weak_ptr<Resources> delivered;
  std::thread thread;

  // True on shutdown or once a newer request or a cancel has raised the serial; long steps check
  // it between their parts.
  bool abandoned(const Request &r) const { return stop.load() || serial.load() != r.serial; }

  void progress(const Request &r, int percent, const QString &text)
  {
    if (abandoned(r))
      return;
    // The callback is copied into the call, so running it later needs nothing from this object.
    handover::post(context, [f = onProgress, id = r.id, percent, text] { f(id, percent, text); });
  }

  DeviceState state() const { return deviceState ? deviceState() : DeviceState(); }

  void loop();
  std::shared_ptr<Resources> build(const Request &r, QString &message);
};

void Preparation::Impl::loop()
{
  for (;;)
  {
    Request r;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wakeup.wait(lock, [this] { return stop.load() || hasPending; });
      if (stop)
        return;
      // Taken under the lock, so a later request fills the slot anew. The wait below polls every
      // 10 ms because dropping the last reference elsewhere does not signal wakeup, and it ends
      // early if the request is abandoned.
      r = pending;
      hasPending = false;
      // Old RandomX memory goes before new memory is taken.
      while (!delivered.expired() && !abandoned(r))
        wakeup.wait_until(lock, waitDeadline(std::chrono::milliseconds(10)));
    }
    if (abandoned(r))
      continue;
    QString message;
    std::shared_ptr<Resources> resources;
    try
    {
      resources = build(r, message);
    }
    catch (const std::exception &)
    {
      // What build had allocated was already freed by its own shared pointer as the exception
      // passed.
      resources.reset();
      message = QStringLiteral("Příprava RandomX selhala; paměť byla uvolněna.");
    }
    if (abandoned(r))
      continue;
    // Only a weak reference is kept. The local one ends with this iteration; if it lived longer,
    // the next wait would never see the memory released.
    delivered = resources;
    handover::post(context, [f = onReady, id = r.id, resources, message] { f(id, resources, message); });
  }
}

std::shared_ptr<Resources> Preparation::Impl::build(const Request &r, QString &message)
{
  DeviceState device = state();
  int threads = std::clamp(r.threads, 1, 256);
  int limit = std::clamp(r.limit, 10, 100);
  bool full = false;
  int reason = None;
  bool jitPermitted = false;

  if (r.mobile)
  {
    // All-zero figures fail here. A thermal status of -1 does not block the start.
    if (!(device.lowMemoryThreshold < device.totalMemory && device.availableMemory <= device.totalMemory))
    {
      message = reasonText(MemoryInfoUnavailable);
      return nullptr;
    }
    if (device.lowMemory)
    {
      message = reasonText(LowMemory);
      return nullptr;
    }
    // Statuses above 2 refuse the start, 2 forces light mode at 25 % or less, and 1 only caps the
    // limit at 40 %.
    if (device.thermalStatus > 2)
    {
      message = reasonText(Overheating);
      return nullptr;
    }
    // A profile outside the known range is treated as Auto, the most cautious in threads and duty.
    const int profile = r.profile >= Light && r.profile <= Turbo ? r.profile : Auto;
    const bool wantsFull = profile == Fast || profile == Turbo;
    if (profile == Auto)
      threads = std::min(threads, 2);
    // These are caps, not settings: a requested 80 % becomes 35 for Auto and Light, 60 for
    // Balanced and Fast, and stays 80 for Turbo.
    if (profile == Auto || profile == Light)
      limit = std::min(limit, 35);
    else if (profile == Balanced || profile == Fast)
      limit = std::min(limit, 60);
    bool forcedLight = false;
    if (r.lightOnly)
    {
      forcedLight = true;
      limit = std::min(limit, 35);
      reason = SessionLight;
    }
    if (device.thermalStatus == 2)
    {
      // Runs after the session rule, so heat replaces its reason when both apply.
      forcedLight = true;
      limit = std::min(limit, 25);
      reason = ThermalLight;
    }
    else if (device.thermalStatus == 1)
      limit = std::min(limit, 40);

    // Needed before the subtraction below, which is unsigned.
    if (device.availableMemory < device.lowMemoryThreshold)
    {
      message = reasonText(InsufficientMemory);
      return nullptr;
    }
    const quint64 usable = device.availableMemory - device.lowMemoryThreshold;
    const quint64 reserve = systemReserve(device.totalMemory);
    const quint64 threadMemory = quint64(threads) * perThread;
    // With 8 GiB in total and four threads, this takes about 819 + 2408, so just over 3227 MiB
    // usable.
    if (wantsFull && !forcedLight && usable >= reserve && usable - reserve >= fullNeed + threadMemory)
      full = true;
    else if (wantsFull && !forcedLight)
    {
      // Too little room for the dataset is no failure; the request goes on in light mode if that
      // fits.
      reason = FullDatasetMemory;
      limit = std::min(limit, 35);
    }
    const quint64 need = (full ? fullNeed : lightNeed) + threadMemory;
    if (usable < reserve || usable - reserve < need)
    {
      message = reasonText(InsufficientMemory);
      return nullptr;
    }
    // Only mobile requests that passed the checks get here, so others run without JIT.
    jitPermitted = true;
  }

  auto resources = std::make_shared<Resources>();
  resources->full = full;
  resources->threads = threads;
  resources->duty = limit;
  // A reason set so far did not stop the request; its text travels with the finished resources.
  message = reasonText(reason);
  progress(r, 0, QStringLiteral("Připravuji RandomX cache…"));

  const randomx_flags flags = randomx_get_flags();
  // Only the hardware AES flag is taken over; JIT is added below when permitted, paired with the
  // secure flag that keeps code pages from being writable and executable at once.
  randomx_flags machineFlags = flags & RANDOMX_FLAG_HARD_AES;
  const randomx_flags cacheFlags = flags & RANDOMX_FLAG_ARGON2;
  bool jitCache = false;
  if (jitPermitted && (flags & RANDOMX_FLAG_JIT))
  {
    machineFlags |= RANDOMX_FLAG_JIT | RANDOMX_FLAG_SECURE;
    if (full)
    {
      // A JIT cache speeds up building the dataset, so it is tried only in full mode. If it cannot
      // be allocated, the plain cache below takes its place.
      resources->cache = randomx_alloc_cache(cacheFlags | RANDOMX_FLAG_JIT);
      jitCache = resources->cache != nullptr;
    }
  }
  if (!resources->cache)
    resources->cache = randomx_alloc_cache(cacheFlags);
  if (!resources->cache)
  {
    message = QString::fromUtf8(cacheFailed);
    return nullptr;
  }
  if (abandoned(r))
    return nullptr;

  try
  {
    randomx_init_cache(resources->cache, r.seed.constData(), size_t(r.seed.size()));
  }
  catch (const std::exception &)
  {
    // Only a JIT cache has a plain one to fall back on; otherwise the exception ends up in loop.
    if (!jitCache)
      throw;
    randomx_release_cache(resources->cache);
    // Cleared so that the destructor does not release it a second time if the retry returns early.
    resources->cache = nullptr;
    if (abandoned(r))
      return nullptr;
    resources->cache = randomx_alloc_cache(cacheFlags);
    if (!resources->cache)
    {
      message = QString::fromUtf8(cacheFailed);
      return nullptr;
    }
    randomx_init_cache(resources->cache, r.seed.constData(), size_t(r.seed.size()));
  }
  if (abandoned(r))
    return nullptr;

  const quint64 threadMemory = quint64(threads) * perThread;
  if (r.mobile)
  {
    // Filling the cache takes a while, so heat and memory are read again before anything larger is
    // allocated.
    device = state();
    if (device.thermalStatus == 2)
    {
      full = false;
      limit = std::min(limit, 25);
      message = reasonText(ThermalLight);
      // The cache is already in place, so only the threads and 64 MiB are asked for: 68 MiB with
      // two threads.
      if (memoryUnsound(device, threadMemory + 64 * MiB))
      {
        message = reasonText(LowMemory);
        return nullptr;
      }
    }
    else
    {
      // The cache's 256 MiB are already taken.
      const quint64 need = (full ? fullNeed : lightNeed) + threadMemory - 256 * MiB;
      // Two threads in light mode still need 320 + 4 - 256 = 68 MiB, four in full mode 2152 MiB.
      if (device.thermalStatus > 2 || memoryUnsound(device, need))
      {
        message = reasonText(device.thermalStatus > 2 ? Overheating : LowMemory);
        return nullptr;
      }
    }
  }

  if (full)
  {
    const unsigned long items = randomx_dataset_item_count();
    // A library built with other parameters would compute different hashes, so full mode refuses
    // it.
    if (items != datasetItems)
    {
      message = QStringLiteral("Parametry RandomX datasetu neodpovídají rx/0.");
      return nullptr;
    }
    resources->dataset = randomx_alloc_dataset(RANDOMX_FLAG_DEFAULT);
    if (!resources->dataset)
    {
      // A failed allocation leads to light mode with the cache already built, not to an error.
      full = false;
      limit = std::min(limit, 35);
      message = reasonText(FullDatasetMemory);
    }
    else
    {
      const QString text = QStringLiteral("Připravuji celý RandomX dataset…");
      progress(r, 5, text);
      int lastPercent = 5;
      auto lastCheck = std::chrono::steady_clock::now();
      for (unsigned long start = 0; start < items; start += datasetChunk)
      {
        if (abandoned(r))
          return nullptr;
        // The last chunk starts at 34062336 and holds the remaining 16383 items.
        const unsigned long count = std::min(datasetChunk, items - start);
        const auto chunkStart = std::chrono::steady_clock::now();
        randomx_init_dataset(resources->dataset, resources->cache, start, count);
        const auto chunkEnd = std::chrono::steady_clock::now();
        // The device is asked at most every half second, and only between chunks.
        if (r.mobile && chunkEnd - lastCheck >= std::chrono::milliseconds(500))
        {
          device = state();
          if (device.thermalStatus > 2 || memoryUnsound(device, 0))
          {
            message = reasonText(device.thermalStatus > 2 ? Overheating : LowMemory);
            return nullptr;
          }
          if (device.thermalStatus == 2)
          {
            // Gives back the largest block and carries on with the cache alone; the null pointer
            // also keeps the full-memory flag off below.
            randomx_release_dataset(resources->dataset);
            resources->dataset = nullptr;
            full = false;
            limit = std::min(limit, 25);
            message = reasonText(ThermalLight);
            progress(r, 99, message);
            break;
          }
          lastCheck = chunkEnd;
        }
        // Maps the items to 5 to 99: half done gives 52. The 100 is left for the finished state.
        const int percent = int(quint64(start + count) * 94 / items) + 5;
        if (percent != lastPercent)
        {
          lastPercent = percent;
          progress(r, percent, text);
        }
        if (limit < 100)
        {
          const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(chunkEnd - chunkStart).count();
          // Pauses in proportion to the work: a chunk of 8 ms at a limit of 25 is followed by 24
          // ms of rest. A cancel or a new request cuts the pause short.
          const auto pause = std::chrono::microseconds(spent * (100 - limit) / limit);
          std::unique_lock<std::mutex> lock(mutex);
          wakeup.wait_until(lock, waitDeadline(pause), [&] { return abandoned(r); });
        }
      }
      if (resources->dataset)
        machineFlags |= RANDOMX_FLAG_FULL_MEM;
    }
  }
  // Written again because heat or a failed allocation may have lowered them since the first
  // assignment.
  resources->full = full;
  resources->duty = limit;

  if (abandoned(r))
    return nullptr;
  resources->flags = machineFlags;
  // A trial machine, destroyed again below; it shows that these flags work before the resources
  // are handed over.
  randomx_vm *vm = resources->createVm();
  if (!vm && (machineFlags & RANDOMX_FLAG_JIT))
  {
    // Without JIT the same memory still serves the interpreter, so it is worth a second try.
    resources->flags = static_cast<randomx_flags>(machineFlags & ~(RANDOMX_FLAG_JIT | RANDOMX_FLAG_SECURE));
    vm = resources->createVm();
  }
  if (!vm)
  {
    message = QString::fromUtf8(vmFailed);
    return nullptr;
  }
  randomx_destroy_vm(vm);
  // Read from the flags that worked, since the retry may have removed JIT.
  resources->jit = (resources->flags & RANDOMX_FLAG_JIT) != 0;
  if (r.mobile && !resources->jit)
  {
    if (!message.isEmpty())
      message += QLatin1Char('\n');
    message += QStringLiteral("JIT není dostupné. Používám interpretovaný výpočet.");
  }
  progress(r, 100, QStringLiteral("RandomX je připraven."));
  return resources;
}

Preparation::Preparation(QObject *context, Ready onReady, Progress onProgress, StateSource deviceState)
    : d(std::make_unique<Impl>())
{
  d->context = context;
  d->onReady = std::move(onReady);
  d->onProgress = std::move(onProgress);
  d->deviceState = std::move(deviceState);
  // Started last, because the loop reads the fields above without a lock.
  d->thread = std::thread([impl = d.get()] { impl->loop(); });
}

Preparation::~Preparation()
{
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Set under the lock so that the change cannot fall between the loop's test and its sleep,
    // which would lose the wakeup.
    d->stop = true;
    d->hasPending = false;
    ++d->serial;
  }
  d->wakeup.notify_all();
  // Waits for a step in progress, such as the cache fill, which cannot be interrupted.
  d->thread.join();
}

void Preparation::request(quint64 id, const QByteArray &seed, int profile, int threads, int limit, bool lightOnly,
                          bool mobile)
{
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    Impl::Request r;
    // The new serial abandons running work, and the slot below overwrites a request not yet begun,
    // so only the newest counts.
    r.serial = ++d->serial;
    r.id = id;
    r.seed = seed;
    r.profile = profile;
    r.threads = threads;
    r.limit = limit;
    r.lightOnly = lightOnly;
    r.mobile = mobile;
    d->pending = r;
    d->hasPending = true;
  }
  d->wakeup.notify_all();
}

void Preparation::cancel()
{
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    // No request carries this serial, so running work is dropped, while the thread stays ready for
    // the next request.
    ++d->serial;
    d->hasPending = false;
  }
  d->wakeup.notify_all();
}
}  // namespace mobile_rx
