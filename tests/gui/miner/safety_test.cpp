// The safety governor in device-safety mode, which only the test program
// switches on; and the classic workers' nonce range.
#include <QSet>

#include <gtest/gtest.h>

#include "engine_seams.h"
#include "gui/miner/embedded_miner_impl.h"
#include "miner_test_support.h"

namespace
{
constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 GiB = 1024 * MiB;

mobile_rx::DeviceState device(quint64 total, quint64 available, quint64 threshold, int thermal, bool low = false)
{
  mobile_rx::DeviceState s;
  s.totalMemory = total;
  s.availableMemory = available;
  s.lowMemoryThreshold = threshold;
  s.thermalStatus = thermal;
  s.lowMemory = low;
  return s;
}

// A mobile engine in a run that has no pool: its workers idle on no job.
struct MobileRun
{
  // Declared first, because the pointer below takes the engine created last, which must be this
  // one.
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl;
  SignalLog signals_;

  explicit MobileRun(int limit = 100) : impl(seams::lastEngine), signals_(miner)
  {
    // Set before start(), so the run begins in device mode, with a state that is cool and has
    // ample memory.
    impl->mobile = true;
    seams::setDeviceState(device(8 * GiB, 4 * GiB, 256 * MiB, 0));
    miner.start(QStringLiteral("10.255.255.1"), 9, QStringLiteral("C.desktop"), QStringLiteral("x"), 1, limit, 0,
                vorn_classic::Sha256d);
    // Drops what start() emitted, so tests see just the effects of their own checkSafety() call.
    signals_.clear();
  }
  // The device state is shared by all tests in the program and must not leak into the next one.
  ~MobileRun() { seams::setDeviceState(mobile_rx::DeviceState()); }

  // Puts the engine in the state of a finished RandomX preparation with a running job. `full` is
  // just a flag here and no dataset is allocated. The 3 threads and the JIT flag return in the
  // runtimeChanged signal that ThermalDutyCaps expects.
  void giveResources(bool full)
  {
    auto r = std::make_shared<mobile_rx::Resources>();
    r->full = full;
    r->threads = 3;
    r->jit = true;
    MiningJob job;
    job.jobId = QStringLiteral("j");
    job.seedHash = testSeed();
    job.valid = true;
    // Workers are already running, so job and resources change together under the lock.
    std::lock_guard<std::mutex> lock(impl->jobMutex);
    impl->resources = r;
    impl->currentJob = job;
    impl->fullDataset = full;
  }
};
}  // namespace

TEST(Safety, SystemReserve)
{
  // A tenth of 8 GiB, rounded down. A tenth of 4 GiB would be about 410 MiB, so the floor of 512
  // MiB applies, as it does for an unknown total of 0.
  EXPECT_EQ(mobile_rx::systemReserve(8 * GiB), 858993459u);
  EXPECT_EQ(mobile_rx::systemReserve(4 * GiB), 512 * MiB);
  EXPECT_EQ(mobile_rx::systemReserve(0), 512 * MiB);
}

TEST(Safety, DesktopRunsNoGovernor)
{
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  SignalLog signals_(miner);
  // Thermal status 3 would stop a device run; on the desktop neither the timer nor a direct check
  // may react, and the duty stays at the limit of 50.
  seams::setDeviceState(device(8 * GiB, 4 * GiB, 256 * MiB, 3));
  ASSERT_TRUE(miner.start(QStringLiteral("10.255.255.1"), 9, QStringLiteral("C.desktop"), QStringLiteral("x"), 1,
                          50, 0, vorn_classic::Sha256d));
  EXPECT_FALSE(impl->safetyTimer.isActive());
  impl->checkSafety();
  EXPECT_EQ(signals_.count(QStringLiteral("safetyStopped")), 0);
  EXPECT_EQ(impl->duty.load(), 50);
  seams::setDeviceState(mobile_rx::DeviceState());
}

TEST(Safety, MemoryRule)
{
  const quint64 reserve = mobile_rx::systemReserve(8 * GiB);
  const QString low = mobile_rx::reasonText(mobile_rx::LowMemory);
  // The limit itself is still enough: threshold plus reserve passes and one byte less stops.
  // Figures that contradict each other or are absent count as low memory, while an unavailable
  // thermal status of -1 does not stop the run.
  struct Case
  {
    const char *what;
    mobile_rx::DeviceState state;
    bool stops;
  } cases[] = {
      {"threshold plus reserve", device(8 * GiB, 256 * MiB + reserve, 256 * MiB, 0), false},
      {"one byte less", device(8 * GiB, 256 * MiB + reserve - 1, 256 * MiB, 0), true},
      {"platform low memory", device(8 * GiB, 4 * GiB, 256 * MiB, 0, true), true},
      {"available above total", device(4 * GiB, 5 * GiB, 256 * MiB, 0), true},
      {"threshold at total", device(4 * GiB, 4 * GiB, 4 * GiB, 0), true},
      {"no figures", mobile_rx::DeviceState(), true},
      {"unavailable thermal, sound memory", device(8 * GiB, 4 * GiB, 256 * MiB, -1), false},
  };
  for (const Case &c : cases)
  {
    MobileRun run;
    seams::setDeviceState(c.state);
    run.impl->checkSafety();
    EXPECT_EQ(run.signals_.has(QStringLiteral("safetyStopped"), {low}), c.stops) << c.what;
    EXPECT_EQ(run.impl->stopped.load(), c.stops) << c.what;
    // The thermal status is reported in every case, including those that stop the run.
    EXPECT_EQ(run.signals_.has(QStringLiteral("deviceStateChanged"), {c.state.thermalStatus}), true) << c.what;
  }
}

TEST(Safety, HeatComesBeforeMemory)
{
  MobileRun run;
  // Too hot and out of memory at once: a single stop must be reported, with the heat as its
  // reason.
  seams::setDeviceState(device(8 * GiB, 0, 256 * MiB, 3, true));
  run.impl->checkSafety();
  EXPECT_EQ(run.signals_.of(QStringLiteral("safetyStopped")).size(), 1);
  EXPECT_TRUE(run.signals_.has(QStringLiteral("safetyStopped"), {mobile_rx::reasonText(mobile_rx::Overheating)}));
  // The workers have already ended when checkSafety() returns.
  EXPECT_TRUE(run.impl->workers.empty());
}

TEST(Safety, ThermalDutyCaps)
{
  const QString lowered = QStringLiteral("Výkon byl snížen kvůli teplotě.");
  // Status 1 caps the duty at 40 and status 2 at 25. A cap never raises it: 35 at status 1 stays
  // 35, and an unchanged duty emits no signal.
  struct Case
  {
    int thermal, duty, wantDuty;
    bool full;
    bool emits;
  } cases[] = {
      {1, 35, 35, false, false}, {1, 60, 40, false, true}, {2, 60, 25, false, true}, {0, 60, 60, false, false},
  };
  for (const Case &c : cases)
  {
    MobileRun run;
    run.giveResources(c.full);
    run.impl->duty = c.duty;
    seams::setDeviceState(device(8 * GiB, 4 * GiB, 256 * MiB, c.thermal));
    run.impl->checkSafety();
    EXPECT_EQ(run.impl->duty.load(), c.wantDuty) << c.thermal << " " << c.duty;
    EXPECT_EQ(run.signals_.has(QStringLiteral("runtimeChanged"), {QStringLiteral("light"), true, c.wantDuty, 3, lowered}),
              c.emits)
        << c.thermal << " " << c.duty;
  }
}

TEST(Safety, HotWithTheFullDatasetPreparesLight)
{
  MobileRun run;
  run.giveResources(true);
  const quint64 epoch = run.impl->jobEpoch;
  const quint64 generation = run.impl->preparationGeneration;
  seams::setDeviceState(device(8 * GiB, 4 * GiB, 256 * MiB, 2));
  run.impl->checkSafety();
  EXPECT_TRUE(run.impl->stickyLight);
  EXPECT_TRUE(run.impl->preparing);
  // The job has moved from current to pending, so the workers idle until the light resources are
  // ready.
  EXPECT_TRUE(run.impl->pendingJob.valid);
  EXPECT_EQ(run.impl->preparationGeneration, generation + 1);
  EXPECT_GT(run.impl->jobEpoch.load(), epoch);
  {
    std::lock_guard<std::mutex> lock(run.impl->jobMutex);
    EXPECT_FALSE(run.impl->currentJob.valid);
    EXPECT_FALSE(run.impl->resources);
  }
  EXPECT_TRUE(run.signals_.has(QStringLiteral("preparationChanged"), {true, 0}));
  // Switching to light mode takes the place of the duty cap in this pass.
  EXPECT_EQ(run.impl->duty.load(), 100);

  // While that preparation runs, heat only caps the duty.
  run.impl->fullDataset = true;
  // The flag is set again to show that a running preparation by itself prevents another: the duty
  // drops to 25 and the generation stays.
  run.impl->checkSafety();
  EXPECT_EQ(run.impl->duty.load(), 25);
  EXPECT_EQ(run.impl->preparationGeneration, generation + 1);
}

TEST(ClassicNonces, EachWorkerStepsToTheLastNonceOnce)
{
  // The third of four workers' lanes from a base of 0 would differ by its start alone; here the
  // start is 3 and the step 4, giving 3, 7, 11.
  vorn_classic::NonceRange third(3, 4);
  EXPECT_EQ(third.take(), 3u);
  EXPECT_EQ(third.take(), 7u);
  EXPECT_EQ(third.take(), 11u);

  for (int threads : {1, 3, 4, 7})
    for (quint64 first : {0xffffffffULL - 9, 0xffffffffULL - 1, 0xffffffffULL})
    {
      vorn_classic::NonceRange range(first, threads);
      QSet<quint32> seen;
      int taken = 0;
      // The bound of 100 turns a range that never ends into a failed count instead of a hang.
      while (!range.exhausted() && taken < 100)
      {
        const quint32 nonce = range.take();
        EXPECT_FALSE(seen.contains(nonce)) << threads << " " << first;
        // A nonce that wrapped past the 32-bit maximum would be small and fail here.
        EXPECT_GE(nonce, quint32(first));
        seen.insert(nonce);
        ++taken;
      }
      // For a start 9 below the maximum and 4 threads, 9 / 4 + 1 = 3 nonces: 9, 5 and 1 below the
      // maximum.
      EXPECT_EQ(taken, int((0xffffffffULL - first) / quint64(threads)) + 1) << threads << " " << first;
    }
}
