// RandomX preparation: the desktop configuration, abandoned and delayed
// builds, device plans fed through the device-state callback, and our hash
// against a bare light machine of the library.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "gui/miner/randomx_mobile.h"
#include "miner_test_support.h"

using mobile_rx::DeviceState;
using mobile_rx::Preparation;
using mobile_rx::Resources;

namespace
{
constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 GiB = 1024 * MiB;

// A refused preparation is delivered too: `resources` is then null and `message` holds the reason.
// With resources present, the message may still carry a note, such as why light mode was chosen.
struct Delivery
{
  quint64 id;
  std::shared_ptr<Resources> resources;
  QString message;
};

// One preparation on this thread, recording what it delivers.
struct Harness
{
  QObject context;
  QList<Delivery> ready;
  QList<std::tuple<quint64, int, QString>> progress;
  std::mutex stateMutex;
  std::condition_variable released;
  bool held = false;  // a build waits in its first device read while set
  QList<DeviceState> states;  // the last one repeats
  // Atomic because tests poll it without the lock while a build counts up.
  std::atomic<int> reads{0};
  // Declared last and so destroyed first, while the lock, the condition and the lists that its
  // callbacks use still exist.
  Preparation preparation;

  Harness()
      : preparation(
            &context, [this](quint64 id, std::shared_ptr<Resources> r, QString m) { ready.append({id, r, m}); },
            [this](quint64 id, int p, QString t) { progress.append({id, p, t}); },
            [this] {
              // The read is counted before the wait, so a test can see that a build has reached
              // the hold. Waiting gives up the lock, which lets hold(false) get in. With three
              // states, reads 0, 1, 2 and 3 return states 0, 1, 2 and 2; with none, a default
              // DeviceState is returned.
              std::unique_lock<std::mutex> lock(stateMutex);
              const int i = reads++;
              released.wait(lock, [this] { return !held; });
              return states.isEmpty() ? DeviceState() : states.at(std::min(i, int(states.size()) - 1));
            })
  {
  }

  // Resetting the count makes the next device read return the first of the new states.
  void feed(QList<DeviceState> s)
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    states = std::move(s);
    reads = 0;
  }

  // A build held in its first step would keep the preparation's thread from
  // ending.
  ~Harness() { hold(false); }

  // The flag changes under the lock, so a build cannot miss the wake-up between testing it and
  // going to sleep.
  void hold(bool on)
  {
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      held = on;
    }
    released.notify_all();
  }

  // Counts deliveries since `ready` was last cleared, and runs the event loop that brings them.
  bool waitReady(int count = 1, int ms = 60000)
  {
    return waitUntil([&] { return ready.size() >= count; }, ms);
  }
};

DeviceState device(quint64 total, quint64 available, quint64 threshold, int thermal = 0, bool low = false)
{
  DeviceState s;
  s.totalMemory = total;
  s.availableMemory = available;
  s.lowMemoryThreshold = threshold;
  s.thermalStatus = thermal;
  s.lowMemory = low;
  return s;
}

QByteArray hashWith(randomx_vm *vm, const QByteArray &input)
{
  QByteArray out(RANDOMX_HASH_SIZE, '\0');
  randomx_calculate_hash(vm, input.constData(), size_t(input.size()), out.data());
  return out;
}
}  // namespace

TEST(Preparation, DesktopIsLightWithoutJitAtTheClampedSettings)
{
  Harness h;
  // Out of range on both sides: 300 threads become 256 and a limit of 5 becomes 10. The last
  // argument turns device mode off, and then even Turbo must end in light mode without JIT.
  h.preparation.request(7, testSeed(), mobile_rx::Turbo, 300, 5, false, false);
  ASSERT_TRUE(h.waitReady());
  const Delivery &d = h.ready.first();
  EXPECT_EQ(d.id, 7u);
  ASSERT_TRUE(d.resources);
  EXPECT_EQ(d.resources->threads, 256);
  EXPECT_EQ(d.resources->duty, 10);
  EXPECT_FALSE(d.resources->full);
  EXPECT_FALSE(d.resources->jit);
  EXPECT_EQ(d.resources->dataset, nullptr);
  // Hardware AES depends on the processor, so it is masked out here and compared with the
  // library's own detection on the next line.
  EXPECT_EQ(d.resources->flags & ~RANDOMX_FLAG_HARD_AES, RANDOMX_FLAG_DEFAULT);
  EXPECT_EQ(d.resources->flags & RANDOMX_FLAG_HARD_AES, randomx_get_flags() & RANDOMX_FLAG_HARD_AES);
  EXPECT_TRUE(d.message.isEmpty());
  // Waiting for the resources does not cover the progress reports, so they are awaited separately.
  ASSERT_TRUE(waitUntil([&] { return h.progress.size() >= 2; }, 1000));
  EXPECT_EQ(std::get<1>(h.progress.first()), 0);
  EXPECT_EQ(std::get<2>(h.progress.first()), QStringLiteral("Připravuji RandomX cache…"));
  EXPECT_EQ(std::get<1>(h.progress.last()), 100);
  EXPECT_EQ(std::get<2>(h.progress.last()), QStringLiteral("RandomX je připraven."));
}

TEST(Preparation, OurHashEqualsABareLightMachine)
{
  Harness h;
  const QByteArray key("test key 000");
  // This key and the input below are a known RandomX test vector, so the first check does not rest
  // on the library built here.
  h.preparation.request(1, key, 0, 1, 100, false, false);
  ASSERT_TRUE(h.waitReady());
  randomx_vm *vm = h.ready.first().resources->createVm();
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(hashWith(vm, "This is a test").toHex(),
            "639183aae1bf4c9a35884cb46b09cad9175f04efd7684e7262a0ac1c2f0b4e3f");
  randomx_destroy_vm(vm);

  // The fixed seed gives the same keys and inputs on each run, so a mismatch can be repeated.
  QRandomGenerator rng(3);
  for (int round = 0; round < 2; ++round)
  {
    QByteArray seed(32, '\0');
    for (char &c : seed)
      c = char(rng.bounded(256));
    h.preparation.request(10 + round, seed, 0, 1, 100, false, false);
    // Clearing after the request loses nothing, because a delivery needs the event loop, which
    // next runs in waitReady(). It also drops the reference to the previous resources, for which
    // the new build would wait.
    h.ready.clear();
    ASSERT_TRUE(h.waitReady());
    const std::shared_ptr<Resources> resources = h.ready.first().resources;
    randomx_vm *ours = resources->createVm();
    // The Argon2 flags choose a faster way to fill the cache and do not change its content.
    randomx_cache *cache = randomx_alloc_cache(randomx_get_flags() & RANDOMX_FLAG_ARGON2);
    randomx_init_cache(cache, seed.constData(), size_t(seed.size()));
    // Default flags and no dataset: the plain interpreter in light mode serves as the reference.
    randomx_vm *bare = randomx_create_vm(RANDOMX_FLAG_DEFAULT, cache, nullptr);
    for (int i = 0; i < 4; ++i)
    {
      // The upper bound is exclusive, so lengths run from 1 to 199.
      QByteArray input(int(rng.bounded(1, 200)), '\0');
      for (char &c : input)
        c = char(rng.bounded(256));
      EXPECT_EQ(hashWith(ours, input), hashWith(bare, input));
    }
    // Both machines go before the cache that the bare one reads.
    randomx_destroy_vm(ours);
    randomx_destroy_vm(bare);
    randomx_release_cache(cache);
  }
}

TEST(Preparation, ANewRequestAbandonsTheRunningBuild)
{
  Harness h;
  // The first build is under way, held in its first step, when the second
  // request comes.
  h.hold(true);
  h.preparation.request(1, QByteArray("first"), 0, 1, 100, false, false);
  // Without this wait the second request could come before the first build starts, and nothing
  // would be abandoned.
  ASSERT_TRUE(waitUntil([&] { return h.reads >= 1; }, 30000));
  h.preparation.request(2, QByteArray("second"), 0, 1, 100, false, false);
  h.hold(false);
  ASSERT_TRUE(h.waitReady());
  // Leaves time for a late delivery from the first build, which the count below would reveal.
  waitUntil([] { return false; }, 300);
  ASSERT_EQ(h.ready.size(), 1);
  EXPECT_EQ(h.ready.first().id, 2u);
  for (const auto &p : h.progress)
    EXPECT_EQ(std::get<0>(p), 2u);

  h.ready.clear();
  h.hold(true);
  // The counter is not reset between the parts of this test, so the third build is recognised by a
  // rise above this value.
  const int before = h.reads;
  h.preparation.request(3, QByteArray("third"), 0, 1, 100, false, false);
  ASSERT_TRUE(waitUntil([&] { return h.reads > before; }, 30000));
  // No request follows, so nothing at all may be delivered once the build is released.
  h.preparation.cancel();
  h.hold(false);
  waitUntil([] { return false; }, 2000);
  EXPECT_TRUE(h.ready.isEmpty());
}

TEST(Preparation, OldResourcesAreFreedBeforeTheNextBuild)
{
  Harness h;
  h.preparation.request(1, QByteArray("one"), 0, 1, 100, false, false);
  ASSERT_TRUE(h.waitReady());
  // Stands for a worker that still uses the old memory; once `ready` is cleared, this is the
  // test's last reference.
  std::shared_ptr<Resources> held = h.ready.first().resources;
  h.ready.clear();
  h.progress.clear();
  h.preparation.request(2, QByteArray("two"), 0, 1, 100, false, false);
  // The first progress report marks the start of a build, so an empty list after this pause shows
  // that the request is waiting.
  waitUntil([] { return false; }, 1500);
  EXPECT_TRUE(h.progress.isEmpty()) << "allocation started while a worker held the old memory";
  EXPECT_TRUE(h.ready.isEmpty());
  // Letting go of the old resources is what allows the second build to begin.
  held.reset();
  ASSERT_TRUE(h.waitReady());
  EXPECT_EQ(h.ready.first().id, 2u);
}

TEST(Preparation, DevicePlans)
{
  const QString session = mobile_rx::reasonText(mobile_rx::SessionLight);
  const QString fullMemory = mobile_rx::reasonText(mobile_rx::FullDatasetMemory);
  const QString jitNote = QStringLiteral("JIT není dostupné. Používám interpretovaný výpočet.");
  const bool jitAvailable = (randomx_get_flags() & RANDOMX_FLAG_JIT) != 0;
  // `state` is what the device reports during the whole build. Where `delivered` is false, duty
  // and threads are not checked. `message` leaves out the JIT note, which depends on the machine.
  // Two rows sit near a memory limit: at 8 GiB, 3075 MiB available less the 256 MiB threshold and
  // a reserve of about 819 MiB leaves about 2000 MiB, too little for the full dataset; at 4 GiB,
  // 1089 less 256 and 512 leaves 321 MiB, too little even for light mode.
  struct Case
  {
    const char *what;
    int profile, threads, limit;
    bool lightOnly;
    DeviceState state;
    bool delivered;
    int duty, effectiveThreads;
    QString message;
  } cases[] = {
      {"auto caps threads and limit", mobile_rx::Auto, 4, 80, false, device(8 * GiB, 4 * GiB, 256 * MiB), true, 35,
       2, QString()},
      {"balanced at thermal 1", mobile_rx::Balanced, 3, 80, false, device(8 * GiB, 4 * GiB, 256 * MiB, 1), true, 40,
       3, QString()},
      {"light only", mobile_rx::Balanced, 1, 80, true, device(8 * GiB, 4 * GiB, 256 * MiB), true, 35, 1, session},
      {"fast without room for the dataset", mobile_rx::Fast, 2, 80, false,
       device(8 * GiB, 256 * MiB + 819 * MiB + 2000 * MiB, 256 * MiB), true, 35, 2, fullMemory},
      {"thermal 2 forces light at 25", mobile_rx::Light, 1, 80, false, device(8 * GiB, 4 * GiB, 256 * MiB, 2), true,
       25, 1, mobile_rx::reasonText(mobile_rx::ThermalLight)},
      {"no memory figures", mobile_rx::Light, 1, 80, false, DeviceState(), false, 0, 0,
       mobile_rx::reasonText(mobile_rx::MemoryInfoUnavailable)},
      {"platform low memory", mobile_rx::Light, 1, 80, false, device(8 * GiB, 4 * GiB, 256 * MiB, 0, true), false, 0,
       0, mobile_rx::reasonText(mobile_rx::LowMemory)},
      {"overheating", mobile_rx::Light, 1, 80, false, device(8 * GiB, 4 * GiB, 256 * MiB, 3), false, 0, 0,
       mobile_rx::reasonText(mobile_rx::Overheating)},
      {"too little beside the reserve", mobile_rx::Light, 1, 80, false,
       device(4 * GiB, 256 * MiB + 512 * MiB + 321 * MiB, 256 * MiB), false, 0, 0,
       mobile_rx::reasonText(mobile_rx::InsufficientMemory)},
  };
  for (const Case &c : cases)
  {
    Harness h;
    h.feed({c.state});
    h.preparation.request(1, testSeed(), c.profile, c.threads, c.limit, c.lightOnly, true);
    ASSERT_TRUE(h.waitReady()) << c.what;
    const Delivery &d = h.ready.first();
    // Fatal on a mismatch, because the checks below dereference the resources.
    ASSERT_EQ(bool(d.resources), c.delivered) << c.what;
    QString expected = c.message;
    if (c.delivered)
    {
      EXPECT_FALSE(d.resources->full) << c.what;
      EXPECT_EQ(d.resources->duty, c.duty) << c.what;
      EXPECT_EQ(d.resources->threads, c.effectiveThreads) << c.what;
      EXPECT_EQ(d.resources->jit, jitAvailable) << c.what;
      // The JIT note follows the reason on a line of its own, or stands alone when there is no
      // reason.
      if (!jitAvailable)
        expected += (expected.isEmpty() ? QString() : QStringLiteral("\n")) + jitNote;
    }
    EXPECT_EQ(d.message, expected) << c.what;
  }
}

// The Turbo example: 8 GiB total, 4 GiB available, 256 MiB threshold plans the
// full dataset; heat during the dataset drops it for light mode at 25.
TEST(Preparation, TurboPlansTheFullDatasetAndFallsBackWhenHot)
{
  Harness h;
  const DeviceState sound = device(8 * GiB, 4 * GiB, 256 * MiB, 1);
  DeviceState hot = sound;
  hot.thermalStatus = 2;
  // The first two device reads are sound and later ones hot, so the heat appears after the full
  // dataset has been planned.
  h.feed({sound, sound, hot});
  h.preparation.request(1, testSeed(), mobile_rx::Turbo, 4, 100, false, true);
  ASSERT_TRUE(h.waitReady(1, 120000));
  const Delivery &d = h.ready.first();
  ASSERT_TRUE(d.resources);
  EXPECT_FALSE(d.resources->full);
  EXPECT_EQ(d.resources->dataset, nullptr);
  EXPECT_EQ(d.resources->duty, 25);
  // Compares the beginning only, since the JIT note may follow on machines without JIT.
  EXPECT_TRUE(d.message.startsWith(mobile_rx::reasonText(mobile_rx::ThermalLight)));
  QList<int> percents;
  for (const auto &p : h.progress)
    percents.append(std::get<1>(p));
  // With four reports or more, the first two and the last two checked below do not overlap. The
  // sorted check shows that progress never runs backwards, even when the build falls back to light
  // mode.
  ASSERT_GE(percents.size(), 4);
  EXPECT_EQ(percents.mid(0, 2), (QList<int>{0, 5}));
  EXPECT_EQ(percents.mid(percents.size() - 2), (QList<int>{99, 100}));
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}
