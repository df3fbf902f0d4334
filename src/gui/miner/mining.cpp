/*
 * Keeps the mining settings and the displayed state on one thread while the engine works on
 * another. startWorker copies the settings, posts the engine's creation to minerContext, and the
 * engine's signals come back as posted calls that check the run number before they touch any
 * state. stopWorker raises that number, so results still queued from an ended run are dropped.
 * Thread count, limit and solo mode are refused while a run is active, whereas a new algorithm
 * stops the run and starts it again.
 */
#include "gui/miner/mining.h"

#include <condition_variable>
#include <mutex>

#include <QRegularExpression>
#include <QTime>
#include <QVariantMap>

#include "gui/miner/embedded_miner.h"
#include "gui/common/handover.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
const QRegularExpression &addressPattern()
{
  static const QRegularExpression pattern(QStringLiteral("^C[1-9A-HJ-NP-Za-km-z]{94}$"));
  return pattern;
}

bool validAddress(const QString &address)
{
  return addressPattern().match(address).hasMatch();
}

// The algorithm number is added to this port: 0 gives 43433 and 2 gives 43435.
constexpr quint16 basePort = 43433;
constexpr int journalIntervalMs = 250;
}  // namespace

Mining::Mining(QObject *parent) : QObject(parent), minerContext(new QObject)
{
  // Stored values may have been edited or come from another machine, so they are clamped: a stored
  // cpu of 5 becomes 10.
  m_algorithm = qBound(0, settings.value(QStringLiteral("mining/algorithm"), 2).toInt(), 2);
  m_threads = qBound(1, settings.value(QStringLiteral("mining/threads"), 1).toInt(), maxThreads());
  m_limit = qBound(10, settings.value(QStringLiteral("mining/cpu"), 50).toInt(), 100);
  m_solo = settings.value(QStringLiteral("mining/solo"), false).toBool();
  m_mineOnStartup = settings.value(QStringLiteral("mining/autoStart"), false).toBool();
  startupAddress = settings.value(QStringLiteral("mining/publicAddress")).toString();
  const int profile = settings.value(QStringLiteral("mining/mobileProfile"), 0).toInt();
  // An out-of-range profile falls back to 0 instead of the nearest bound, so 7 becomes 0 and not
  // 4.
  m_mobileProfile = profile >= 0 && profile <= 4 ? profile : 0;

  journalTimer.setInterval(journalIntervalMs);
  journalTimer.setSingleShot(true);
  // Announces the notices gathered during the interval and rearms itself, so a steady stream keeps
  // its pace; the first quiet interval ends the chain.
  connect(&journalTimer, &QTimer::timeout, this, [this] {
    if (!journalPending)
      return;
    journalPending = false;
    emit eventsChanged();
    journalTimer.start();
  });

  // The context has no parent because Qt cannot move a parented object to another thread;
  // deleteLater on finished frees it instead.
  minerContext->moveToThread(&minerThread);
  connect(&minerThread, &QThread::finished, minerContext, &QObject::deleteLater);
  minerThread.start();
}

Mining::~Mining()
{
  stopWorker();
  // Every call posted before this one has run once it is answered.
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  // The call captures locals by reference, so the wait below must not be left early. Notifying
  // under the lock keeps the condition variable alive until notify_all has returned.
  handover::post(minerContext, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    answered.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [&] { return done; });
  }
  // The thread has to be finished before the minerThread member is destroyed.
  minerThread.quit();
  minerThread.wait();
}

void Mining::start(const QString &address)
{
  startWorker(address);
}

void Mining::stop()
{
  stopWorker();
}

int Mining::maxThreads() const
{
  // The floor of 1 keeps the bounds passed to qBound in order.
  return qMax(1, QThread::idealThreadCount());
}

QString Mining::endpoint() const
{
  return QStringLiteral("%1:%2").arg(QLatin1String(vorn_mainnet::pool_host)).arg(basePort + m_algorithm);
}

void Mining::setAlgorithm(int algorithm)
{
  if (algorithm < 0 || algorithm > 2 || algorithm == m_algorithm)
    return;
  QString address;
  if (active)
  {
    // stopWorker clears payoutAddress, so the address is copied first for the restart.
    address = payoutAddress;
    stopWorker();
  }
  m_algorithm = algorithm;
  settings.setValue(QStringLiteral("mining/algorithm"), algorithm);
  if (!address.isEmpty())
    startWorker(address);
  emit changed();
}

void Mining::setThreads(int threads)
{
  // A run works with the values copied at its start, so a change now would show a number the
  // engine does not use.
  if (active)
    return;
  threads = qBound(1, threads, maxThreads());
  if (threads == m_threads)
    return;
  m_threads = threads;
  settings.setValue(QStringLiteral("mining/threads"), threads);
  emit changed();
}

void Mining::setLimit(int limit)
{
  if (active)
    return;
  limit = qBound(10, limit, 100);
  if (limit == m_limit)
    return;
  m_limit = limit;
  settings.setValue(QStringLiteral("mining/cpu"), limit);
  emit changed();
}

void Mining::setSolo(bool solo)
{
  if (active || solo == m_solo)
    return;
  m_solo = solo;
  settings.setValue(QStringLiteral("mining/solo"), solo);
  emit changed();
}

void Mining::setMineOnStartup(bool on)
{
  if (on == m_mineOnStartup)
    return;
  m_mineOnStartup = on;
  settings.setValue(QStringLiteral("mining/autoStart"), on);
  emit changed();
}

void Mining::setMobileProfile(int)
{
  // The desktop offers no device profiles.
}

void Mining::rememberAddress(const QString &address)
{
  // An invalid or empty address is ignored and the remembered one stays.
  if (address == startupAddress || !validAddress(address))
    return;
  startupAddress = address;
  settings.setValue(QStringLiteral("mining/publicAddress"), address);
  emit changed();
}

void Mining::startIfEnabled()
{
  // With no remembered address this does nothing, since startWorker rejects an empty string.
  if (m_mineOnStartup)
    startWorker(startupAddress);
}

void Mining::switchWallet()
{
  stopWorker();
  // Autostart itself stays switched on, but has nothing to start until a new address is
  // remembered.
  startupAddress.clear();
  settings.remove(QStringLiteral("mining/publicAddress"));
  settings.sync();
  emit changed();
}

// An engine signal becomes a call posted to this object's thread where the
// engine emits it.
template <class Signal, class Slot>
void Mining::relay(Signal signal, Slot slot)
{
  // The direct connection runs the lambda on the emitting thread. The arguments are captured by
  // value because the references would not outlive the emission.
  connect(
      miner, signal, miner,
      [this, slot](const auto &...args) { handover::post(this, [slot, args...] { slot(args...); }); },
      Qt::DirectConnection);
}

void Mining::startWorker(const QString &address)
{
  if (active || !validAddress(address))
    return;
  events.clear();
  payoutAddress = address;
  preparing = false;
  preparationPercent = 0;
  memoryMode.clear();
  safetyDetail.clear();
  jitActive = false;
  effectiveDuty = 0;
  effectiveThreads = 0;
  thermalStatus = -1;
  active = true;
  // Each run remembers its own number; the callbacks compare it with the current one.
  const quint64 run = ++generation;

  const QString password = m_solo ? QStringLiteral("solo") : QStringLiteral("x");
  const QString login = address + QStringLiteral(".desktop");
  const quint16 port = quint16(basePort + m_algorithm);
  accepted = 0;
  rejected = 0;
  rate = 0.0;
  status = QStringLiteral("Připojuji se k poolu…");
  record(status, QString());
  emit changed();

  // Copied here so that the posted call does not read these members from the miner thread.
  const int threads = m_threads;
  const int limit = m_limit;
  const int profile = m_mobileProfile;
  const auto algorithm = static_cast<vorn_classic::Algorithm>(m_algorithm);
  handover::post(minerContext, [this, run, port, login, password, threads, limit, profile, algorithm] {
    miner = new EmbeddedMiner(minerContext);
    // Evaluated inside the relayed slots, on this object's thread, where generation and active are
    // also written.
    const auto current = [this, run] { return run == generation && active; };
    const auto showText = [this, current](const QString &text) {
      if (!current())
        return;
      // A repeated status is not recorded again, but changed is still emitted.
      if (text != status)
      {
        record(text, QString());
        status = text;
      }
      emit changed();
    };
    relay(&EmbeddedMiner::status, showText);
    relay(&EmbeddedMiner::error, showText);
    relay(&EmbeddedMiner::notice, [this, current](const QString &message, const QString &detail) {
      if (current())
        recordNotice(message, detail);
    });
    relay(&EmbeddedMiner::preparationChanged, [this, current](bool isPreparing, int percent) {
      if (!current())
        return;
      preparing = isPreparing;
      preparationPercent = percent;
      emit changed();
    });
    relay(&EmbeddedMiner::runtimeChanged,
          [this, current](const QString &mode, bool jit, int duty, int used, const QString &detail) {
            if (!current())
              return;
            memoryMode = mode;
            jitActive = jit;
            effectiveDuty = duty;
            effectiveThreads = used;
            safetyDetail = detail;
            emit changed();
          });
    relay(&EmbeddedMiner::deviceStateChanged, [this, current](int thermal) {
      if (!current())
        return;
      thermalStatus = thermal;
      emit changed();
    });
    relay(&EmbeddedMiner::safetyStopped, [this, current](const QString &reason) {
      if (!current())
        return;
      // Stopping comes first because it writes its own status, which would otherwise replace the
      // reason.
      stopWorker();
      safetyDetail = reason;
      status = reason;
      record(reason, QString());
      emit changed();
    });
    relay(&EmbeddedMiner::stats, [this, current](double hashRate, int acceptedShares, int rejectedShares) {
      if (!current())
        return;
      rate = hashRate;
      accepted = acceptedShares;
      rejected = rejectedShares;
      emit changed();
    });
    // Started only after the relays are connected, so that early signals are not lost.
    miner->start(QString::fromLatin1(vorn_mainnet::pool_host), port, login, password, threads, limit, profile,
         algorithm);
  });
}

void Mining::stopWorker()
{
  if (!active)
    return;
  // From here on, calls still queued from the old engine fail their check.
  ++generation;
  active = false;
  rate = 0.0;
  preparing = false;
  preparationPercent = 0;
  memoryMode.clear();
  jitActive = false;
  effectiveDuty = 0;
  effectiveThreads = 0;
  payoutAddress.clear();
  status = QStringLiteral("Těžba zastavena.");
  record(status, QString());
  // Queued behind the call that created the engine, so a quick start and stop still finds it and
  // deletes it on its own thread.
  handover::post(minerContext, [this] {
    if (!miner)
      return;
    miner->stop();
    delete miner;
    miner = nullptr;
  });
  emit changed();
}

void Mining::record(const QString &message, const QString &detail)
{
  if (!enter(message, detail))
    return;
  // This announcement also covers notices that were waiting for the timer.
  journalPending = false;
  emit eventsChanged();
}

void Mining::recordNotice(const QString &message, const QString &detail)
{
  if (!enter(message, detail))
    return;
  // The first notice is announced at once and opens a 250 ms window; others at 50 and 100 ms only
  // set the flag and are announced together when it closes.
  if (journalTimer.isActive())
  {
    journalPending = true;
    return;
  }
  emit eventsChanged();
  journalTimer.start();
}

bool Mining::enter(const QString &message, const QString &detail)
{
  if (message.isEmpty())
    return false;
  const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
  // A repeat of the newest entry's message updates it in place: every
  // answered share would otherwise push the whole journal out.
  if (!events.isEmpty())
  {
    QVariantMap newest = events.first().toMap();
    if (newest.value(QStringLiteral("message")).toString() == message)
    {
      // An empty detail does not erase the one already shown, and an identical repeat leaves even
      // the time untouched.
      if (detail.isEmpty() || newest.value(QStringLiteral("detail")).toString() == detail)
        return false;
      newest.insert(QStringLiteral("time"), now);
      newest.insert(QStringLiteral("detail"), detail);
      events.first() = newest;
      return true;
    }
  }
  // New entries go to the front, so the last one is the oldest; the journal stays at 50.
  if (events.size() >= 50)
    events.removeLast();
  events.prepend(QVariantMap{{QStringLiteral("time"), now},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("detail"), detail}});
  return true;
}
