// The mining controller over a recording engine: settings and their clamps,
// runs and restarts, the journal and late signals of stopped runs.
#include <sched.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "gui/common/handover.h"
#include "gui/miner/mining.h"
#include "miner_test_support.h"
#include "recording_engine.h"

namespace
{
// A well-formed address for these tests: C and 94 more characters, 95 in all.
const QString address = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString connecting = QStringLiteral("Připojuji se k poolu…");
const QString stoppedText = QStringLiteral("Těžba zastavena.");

// The recorder's state is global and is also touched from the miner thread. SetUp resets it for
// each test, and the helpers take its mutex and return copies, so a test holds no reference into
// the lists.
struct ControllerTest : testing::Test
{
  void SetUp() override
  {
    QSettings().clear();
    std::lock_guard<std::mutex> lock(recording::mutex);
    recording::starts.clear();
    recording::stops = 0;
    recording::deleted = 0;
  }
  static int startCount()
  {
    std::lock_guard<std::mutex> lock(recording::mutex);
    return int(recording::starts.size());
  }
  static int stopCount()
  {
    std::lock_guard<std::mutex> lock(recording::mutex);
    return recording::stops;
  }
  static int deletedCount()
  {
    std::lock_guard<std::mutex> lock(recording::mutex);
    return recording::deleted;
  }
  // Needs at least one recorded start, as last() on an empty list is undefined; tests wait for
  // startCount() first.
  static recording::Start lastStart()
  {
    std::lock_guard<std::mutex> lock(recording::mutex);
    return recording::starts.last();
  }
  // The newest engine, or null before the first one. The pointer must not be used once its run has
  // ended, because a stopped run's engine is deleted.
  static EmbeddedMiner *engine()
  {
    std::lock_guard<std::mutex> lock(recording::mutex);
    return recording::engines.isEmpty() ? nullptr : recording::engines.last();
  }
  // Only the message texts, in the order of the events property, which is newest first.
  static QStringList journal(const Mining &m)
  {
    QStringList out;
    for (const QVariant &e : m.property("events").toList())
      out.append(e.toMap().value(QStringLiteral("message")).toString());
    return out;
  }
};
}  // namespace

TEST_F(ControllerTest, SettingsAreClampedWhenRead)
{
  const int cores = qMax(1, QThread::idealThreadCount());
  // Out-of-range numbers are handled in two ways. Algorithm, threads and limit move to the nearest
  // bound, so a limit of 5 becomes 10 and 250 becomes 100, while an unknown mobile profile falls
  // back to 0. The stored address is read back without a check.
  struct Case
  {
    const char *key;
    QVariant stored;
    const char *property;
    QVariant expected;
  } cases[] = {
      {"mining/algorithm", 7, "algorithm", 2},      {"mining/algorithm", -1, "algorithm", 0},
      {"mining/threads", 0, "threads", 1},          {"mining/threads", cores + 5, "threads", cores},
      {"mining/cpu", 5, "limit", 10},               {"mining/cpu", 250, "limit", 100},
      {"mining/mobileProfile", 9, "mobileProfile", 0}, {"mining/mobileProfile", -1, "mobileProfile", 0},
      {"mining/publicAddress", QStringLiteral("anything"), "startupAddress", QStringLiteral("anything")},
  };
  for (const Case &c : cases)
  {
    QSettings().clear();
    // Stored before the controller exists, so the value can reach it only through the settings.
    QSettings().setValue(QLatin1String(c.key), c.stored);
    Mining m;
    EXPECT_EQ(m.property(c.property), c.expected) << c.key << " " << c.stored.toString().toStdString();
  }
  // With nothing stored, the same properties must show their defaults.
  QSettings().clear();
  Mining defaults;
  EXPECT_EQ(defaults.algorithm(), 2);
  EXPECT_EQ(defaults.limit(), 50);
  EXPECT_EQ(defaults.property("thermalStatus").toInt(), -1);
  EXPECT_FALSE(defaults.property("mobileProfiles").toBool());
  EXPECT_EQ(defaults.endpoint(), QStringLiteral("127.0.0.1:43435"));
}

// A taskset or cpuset leaves fewer cores than the machine has: the threads
// offered are the cores this process may use.
TEST_F(ControllerTest, ThreadsOfferOnlyTheCoresTheAffinityMaskLeaves)
{
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &own))
      allowed.push_back(cpu);
  // Tries one core and then two, or just one if the process itself is limited to a single core.
  for (size_t keep = 1; keep <= std::min<size_t>(2, allowed.size()); ++keep)
  {
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (size_t i = 0; i < keep; ++i)
      CPU_SET(allowed[i], &fewer);
    ASSERT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
    // The result is kept in a variable so that the full mask is back before it is compared; later
    // tests then run with all their cores.
    const int offered = Mining().maxThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof(own), &own), 0);
    EXPECT_EQ(offered, int(keep));
  }
}

TEST_F(ControllerTest, ARunStartsTheEngineOnTheMinerThread)
{
  Mining m;
  m.setThreads(1);
  m.setLimit(30);
  m.setSolo(true);
  QSettings().sync();
  EXPECT_EQ(QSettings().value(QStringLiteral("mining/cpu")).toInt(), 30);
  // The engine starts on a thread of its own, so the start is awaited and not expected on return.
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 1; }, 5000));
  const recording::Start s = lastStart();
  EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(s.port, 43435);
  // The worker name follows the address after a dot, and solo mining is asked for through the
  // password field.
  EXPECT_EQ(s.login, address + QStringLiteral(".desktop"));
  EXPECT_EQ(s.password, QStringLiteral("solo"));
  EXPECT_EQ(s.limit, 30);
  EXPECT_EQ(s.algorithm, 2);
  EXPECT_TRUE(s.onOwnThread);
  EXPECT_TRUE(m.property("active").toBool());
  EXPECT_EQ(m.property("payoutAddress").toString(), address);
  EXPECT_EQ(journal(m), QStringList{connecting});

  // Settings that shape a run wait for its end.
  QSignalSpy changed(&m, &Mining::changed);
  m.setThreads(2);
  m.setLimit(80);
  m.setSolo(false);
  // During a run these setters announce nothing and the getters keep the run's values; mining on
  // startup does not shape the run, so it changes at once.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(m.limit(), 30);
  EXPECT_TRUE(m.solo());
  m.setMineOnStartup(true);
  EXPECT_EQ(changed.count(), 1);

  m.stop();
  // Waits for the deletion and not just for the stop, so the engine's whole end is covered before
  // the counts are read.
  ASSERT_TRUE(waitUntil([] { return deletedCount() == 1; }, 5000));
  EXPECT_EQ(stopCount(), 1);
  EXPECT_EQ(journal(m), (QStringList{stoppedText, connecting}));
  EXPECT_TRUE(m.property("payoutAddress").toString().isEmpty());
}

TEST_F(ControllerTest, InvalidAddressesStartNothing)
{
  Mining m;
  QString bad = address;
  // Base58 leaves out these four look-alike characters. Each pass overwrites the same position, so
  // the address has one wrong character at a time.
  for (QChar c : {QLatin1Char('0'), QLatin1Char('O'), QLatin1Char('I'), QLatin1Char('l')})
  {
    bad[40] = c;
    m.start(bad);
  }
  // The other ways to be wrong: 94 characters, a different first letter, and 96 characters.
  m.start(address.left(95 - 1));
  m.start(QStringLiteral("D") + address.mid(1));
  m.start(address + QLatin1Char('a'));
  // The predicate never holds, so this turns the event loop for the full 200 ms and gives an
  // unwanted start time to show up.
  waitUntil([] { return false; }, 200);
  EXPECT_EQ(startCount(), 0);
  EXPECT_FALSE(m.property("active").toBool());
  EXPECT_TRUE(m.property("events").toList().isEmpty());
}

TEST_F(ControllerTest, SwitchingAlgorithmRestartsWithTheSameLogin)
{
  Mining m;
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 1; }, 5000));
  QSignalSpy events(&m, &Mining::eventsChanged);
  // Unlike threads or limit, a new algorithm takes effect during a run, by ending it and starting
  // another.
  m.setAlgorithm(0);
  ASSERT_TRUE(waitUntil([] { return startCount() == 2; }, 5000));
  // Awaited separately from the second start, so the test assumes no order between the new
  // engine's start and the old one's deletion.
  ASSERT_TRUE(waitUntil([] { return deletedCount() == 1; }, 5000));
  const recording::Start s = lastStart();
  // The port goes with the algorithm: 43433 for 0, and 43435 for 2 in the earlier test.
  EXPECT_EQ(s.port, 43433);
  EXPECT_EQ(s.algorithm, 0);
  EXPECT_EQ(s.login, address + QStringLiteral(".desktop"));
  EXPECT_EQ(journal(m), QStringList{connecting});
  EXPECT_GE(events.count(), 2) << "the stop was journaled before the new run cleared it";
  EXPECT_EQ(QSettings().value(QStringLiteral("mining/algorithm")).toInt(), 0);
  EXPECT_EQ(m.endpoint(), QStringLiteral("127.0.0.1:43433"));
}

TEST_F(ControllerTest, JournalKeepsFiftyAndFoldsRepeats)
{
  Mining m;
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 1; }, 5000));
  EmbeddedMiner *e = engine();
  // Repeats the entry that start() journaled, so it folds into that one. The two A signals and the
  // four B notices fold likewise, and the notice without a message adds nothing, which leaves
  // three entries.
  emit e->status(connecting);
  emit e->status(QStringLiteral("A"));
  emit e->error(QStringLiteral("A"));
  emit e->notice(QStringLiteral("B"), QString());
  emit e->notice(QStringLiteral("B"), QString());
  emit e->notice(QStringLiteral("B"), QStringLiteral("#1"));
  emit e->notice(QStringLiteral("B"), QStringLiteral("#1"));
  emit e->notice(QString(), QStringLiteral("#2"));
  ASSERT_TRUE(waitUntil([&] { return journal(m).size() == 3; }, 5000));
  // Leaves time for an entry that should not come; the wait above ends as soon as three are there.
  waitUntil([] { return false; }, 100);
  // A repeat takes the newest entry's place, its detail too.
  EXPECT_EQ(journal(m), (QStringList{QStringLiteral("B"), QStringLiteral("A"), connecting}));
  // Notices go to the journal only, so the status still shows the last text sent as a status or
  // error.
  EXPECT_EQ(m.property("status").toString(), QStringLiteral("A"));
  const QVariantMap newest = m.property("events").toList().first().toMap();
  EXPECT_EQ(newest.value(QStringLiteral("detail")).toString(), QStringLiteral("#1"));
  EXPECT_EQ(newest.keys(), (QStringList{QStringLiteral("detail"), QStringLiteral("message"), QStringLiteral("time")}));
  EXPECT_TRUE(QTime::fromString(newest.value(QStringLiteral("time")).toString(), QStringLiteral("HH:mm:ss")).isValid());

  // With the three entries above this makes 63. The journal keeps the newest 50, n59 down to n10.
  for (int i = 0; i < 60; ++i)
    emit e->notice(QStringLiteral("n%1").arg(i), QString());
  ASSERT_TRUE(waitUntil([&] { return journal(m).first() == QStringLiteral("n59"); }, 5000));
  EXPECT_EQ(journal(m).size(), 50);
  EXPECT_EQ(journal(m).last(), QStringLiteral("n10"));
}

// A pool answering shares as fast as it can: one folded entry, and the
// journal announced at most once every 250 ms, the last state included.
TEST_F(ControllerTest, APoolFloodIsFoldedAndAnnouncedAtABoundedRate)
{
  Mining m;
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 1; }, 5000));
  EmbeddedMiner *e = engine();
  const QString acceptedText = QStringLiteral("Podíl přijat.");
  struct Case
  {
    const char *name;
    std::function<QPair<QString, QString>(int)> notice;
    QStringList newest;
    QString detail;
  };
  const QList<Case> cases = {
      {"one text, counted",
       [&](int i) { return qMakePair(acceptedText, QStringLiteral("#%1").arg(i + 1)); },
       {acceptedText, connecting},
       QStringLiteral("#2000")},
      {"two texts in turn",
       [](int i) { return qMakePair(QStringLiteral("t%1").arg(i % 2), QStringLiteral("#%1").arg(i)); },
       {QStringLiteral("t1"), QStringLiteral("t0"), QStringLiteral("t1")},
       QStringLiteral("#1999")},
  };
  for (const Case &c : cases)
  {
    // Longer than the 250 ms interval, so an announcement still due from earlier activity is not
    // counted in this case.
    waitUntil([] { return false; }, 300);
    QSignalSpy announced(&m, &Mining::eventsChanged);
    QElapsedTimer clock;
    clock.start();
    // All 2000 notices come from one posted call, back to back, with no pause that would let
    // announcements spread out.
    handover::post(e, [e, &c] {
      for (int i = 0; i < 2000; ++i)
      {
        const auto [message, detail] = c.notice(i);
        emit e->notice(message, detail);
      }
    });
    // The detail of the last notice marks the end of the flood, because a folded entry takes over
    // the newest detail.
    ASSERT_TRUE(waitUntil(
        [&] {
          const QVariantList list = m.property("events").toList();
          return !list.isEmpty() && list.first().toMap().value(QStringLiteral("detail")) == c.detail;
        },
        10000))
        << c.name;
    const int beforeQuiet = int(announced.count());
    waitUntil([] { return false; }, 400);
    const qint64 elapsed = clock.elapsed();
    // One announcement for each 250 ms, with two more for the edges: 500 ms would allow 4.
    EXPECT_LE(announced.count(), 2 + elapsed / 250) << c.name;
    // The final state is announced once the interval is over.
    EXPECT_GE(announced.count(), 1) << c.name;
    // Once the flood is over, a single delayed announcement may still follow, but not a series.
    EXPECT_LE(announced.count(), beforeQuiet + 1) << c.name;
    // Entries from the previous case are still in the journal, so only its newest part is
    // compared.
    EXPECT_EQ(journal(m).mid(0, c.newest.size()), c.newest) << c.name;
    EXPECT_LE(journal(m).size(), 50) << c.name;
  }
}

TEST_F(ControllerTest, SignalsOfAStoppedRunAreIgnored)
{
  Mining m;
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 1; }, 5000));
  EmbeddedMiner *first = engine();
  emit first->stats(12.5, 3, 1);
  emit first->deviceStateChanged(2);
  // Shows that signals of a live run do arrive, which gives the zero after the restart its
  // meaning.
  ASSERT_TRUE(waitUntil([&] { return m.property("rate").toDouble() == 12.5; }, 5000));
  EXPECT_EQ(m.property("thermalStatus").toInt(), 2);

  // A late stats of the first run arrives after the stop and a new start.
  handover::post(first, [first] { emit first->stats(99.0, 9, 9); });
  m.stop();
  m.start(address);
  ASSERT_TRUE(waitUntil([] { return startCount() == 2 && deletedCount() == 1; }, 5000));
  // Gives the late 99.0 time to arrive; checking at once could pass before it was delivered.
  waitUntil([] { return false; }, 200);
  // The new run begins from reset values, and the old engine's numbers must not overwrite them.
  EXPECT_EQ(m.property("rate").toDouble(), 0.0);
  EXPECT_EQ(m.property("accepted").toInt(), 0);
  EXPECT_EQ(m.property("thermalStatus").toInt(), -1);

  // A safety stop ends the run and keeps its reason until the next start.
  EmbeddedMiner *second = engine();
  emit second->runtimeChanged(QStringLiteral("light"), false, 40, 1, QStringLiteral("x"));
  // No stop() is called here: the signal alone has to end the run.
  emit second->safetyStopped(QStringLiteral("Horko"));
  ASSERT_TRUE(waitUntil([&] { return !m.property("active").toBool(); }, 5000));
  EXPECT_EQ(m.property("safetyDetail").toString(), QStringLiteral("Horko"));
  EXPECT_EQ(m.property("status").toString(), QStringLiteral("Horko"));
  EXPECT_EQ(m.property("memoryMode").toString(), QString());
  // Newest first, so the reason was journaled after the general stop text and is what the user
  // sees on top.
  EXPECT_EQ(journal(m).mid(0, 2), (QStringList{QStringLiteral("Horko"), stoppedText}));
  m.start(address);
  EXPECT_TRUE(m.property("safetyDetail").toString().isEmpty());
}

TEST_F(ControllerTest, SwitchingWalletsForgetsTheAddress)
{
  Mining m;
  // A text that is not an address is refused and changes nothing, in contrast to the settings,
  // which are read without a check.
  m.rememberAddress(QStringLiteral("not an address"));
  EXPECT_TRUE(m.property("startupAddress").toString().isEmpty());
  m.rememberAddress(address);
  EXPECT_EQ(QSettings().value(QStringLiteral("mining/publicAddress")).toString(), address);
  m.setMineOnStartup(true);
  // Needs both the startup setting and a remembered address, which the lines above provide.
  m.startIfEnabled();
  EXPECT_TRUE(m.property("active").toBool());
  // Ends the run and forgets the address in the controller and in the settings, so a later launch
  // cannot start mining to the wallet that was left.
  m.switchWallet();
  EXPECT_FALSE(m.property("active").toBool());
  EXPECT_TRUE(m.property("startupAddress").toString().isEmpty());
  EXPECT_FALSE(QSettings().contains(QStringLiteral("mining/publicAddress")));
}

TEST_F(ControllerTest, DestructionWaitsForThePostedStop)
{
  {
    // The block ends right after start(), so the controller is destroyed without the event loop
    // having run in the test.
    Mining m;
    m.start(address);
  }
  // Read without waiting: when the destructor returns, the engine must already have been started,
  // stopped and deleted.
  EXPECT_EQ(startCount(), 1);
  EXPECT_EQ(stopCount(), 1);
  EXPECT_EQ(deletedCount(), 1);
}
