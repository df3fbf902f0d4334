/*
 * Runs one mining session against a pool: it connects, logs in, reads newline-ended JSON and gives
 * each message to the handler of the chosen algorithm. For RandomX, a pending job becomes the
 * current one once its resources are prepared. A lost connection drops the job and retries after
 * three seconds, while stop ends the timers, the socket and the worker threads. The job and its
 * resources change under jobMutex, and jobEpoch rises with each change.
 */
#include "gui/miner/embedded_miner_impl.h"

#include <QJsonDocument>
#include <QJsonObject>

#ifdef VORN_TEST_SEAMS
// Defined by the test programs: sees every engine as it is built.
void embeddedMinerCreated(EmbeddedMiner::Impl *impl);
#endif

namespace
{
const QString reconnecting = QStringLiteral("V cestě ti stojí peklo. Obnovuji spojení…");
constexpr int readLimit = 131072;
constexpr int shareTimeoutMs = 30000;
}  // namespace

// Gives an empty array for bad input. The length counts bytes, so 32 asks for 64 digits, and -1
// takes what comes. The check goes first because QByteArray::fromHex skips characters that are not
// hexadecimal instead of failing.
QByteArray fromHexStrict(const QString &text, int length)
{
  if (!vorn_classic::hexField(text, -1))
    return QByteArray();
  QByteArray bytes = QByteArray::fromHex(text.toLatin1());
  if (length != -1 && bytes.size() != length)
    return QByteArray();
  return bytes;
}

EmbeddedMiner::Impl::Impl(EmbeddedMiner *owner_) : owner(owner_)
{
  safetyTimer.setInterval(1000);
  statsTimer.setInterval(3000);
  keepAliveTimer.setInterval(30000);
  reconnectTimer.setInterval(3000);
  reconnectTimer.setSingleShot(true);
  shareTimer.setInterval(shareTimeoutMs);
  shareTimer.setSingleShot(true);

  QObject::connect(&socket, &QTcpSocket::connected, owner, [this] { onConnected(); });
  QObject::connect(&socket, &QTcpSocket::readyRead, owner, [this] { readLines(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, owner, [this] { onDisconnected(); });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, owner, [this] { onSocketError(); });
  QObject::connect(&safetyTimer, &QTimer::timeout, owner, [this] { checkSafety(); });
  QObject::connect(&statsTimer, &QTimer::timeout, owner, [this] { updateStats(); });
  QObject::connect(&keepAliveTimer, &QTimer::timeout, owner, [this] { keepAlive(); });
  QObject::connect(&reconnectTimer, &QTimer::timeout, owner, [this] { reconnect(); });
  QObject::connect(&shareTimer, &QTimer::timeout, owner, [this] { shareTimedOut(); });

  // Both callbacks carry the generation they were started for, which lets the handlers drop
  // results of a job since given up.
  preparation = std::make_unique<mobile_rx::Preparation>(
      owner,
      [this](quint64 generation, std::shared_ptr<mobile_rx::Resources> ready, QString message) {
        preparationReady(generation, std::move(ready), message);
      },
      [this](quint64 generation, int percent, QString text) { preparationProgress(generation, percent, text); },
      [] { return mobile_rx::readDeviceState(); });
#ifdef VORN_TEST_SEAMS
  embeddedMinerCreated(this);
#endif
}

EmbeddedMiner::EmbeddedMiner(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

EmbeddedMiner::~EmbeddedMiner()
{
  // The workers must be joined while Impl is whole: destroying a std::thread that is still
  // joinable ends the program. The signals stop emits also need the owner alive.
  d->stop();
  // The socket and timers go before the preparation thread is joined; their
  // connections end with them.
  d.reset();
}

bool EmbeddedMiner::start(const QString &host, quint16 port, const QString &login, const QString &password,
                          int threads, int limit, int profile, vorn_classic::Algorithm algorithm)
{
  // Checked before the stop below, so a refused start leaves a running session as it is.
  if (host.trimmed().isEmpty() || port == 0 || login.trimmed().isEmpty())
    return false;
  d->stop();

  d->algorithm = algorithm;
  d->host = host.trimmed();
  d->port = port;
  d->login = login.trimmed();
  d->password = password;
  d->threads = threads > 0 ? threads : 1;
  // Held to 10 to 100: a limit of 5 becomes 10. It also serves as the duty until preparationReady
  // brings the prepared one.
  d->limit = qBound(10, limit, 100);
  d->profile = profile >= 0 && profile <= 4 ? profile : 0;
  d->stickyLight = false;
  d->fullDataset = false;
  d->duty = d->limit;
  if (d->mobile)
    d->safetyTimer.start();
  emit deviceStateChanged(mobile_rx::readDeviceState().thermalStatus);

  // The stop above left both flags set; they are cleared before the workers start and before the
  // socket can report anything.
  d->stopped = false;
  d->quit = false;
  d->shareInFlight = false;
  d->jobEpoch = 0;
  d->hashes = 0;
  d->accepted = 0;
  d->rejected = 0;
  d->lastHashes = 0;
  d->workerId.clear();
  d->readBuffer.clear();
  d->startedSignalled = false;
  d->nextRequestId = 1000;

  d->startWorkers();
  d->rateClock.start();
  d->hashRate = 0.0;
  d->statsTimer.start();
  emit status(QStringLiteral("Připojuji se k poolu…"));
  // A receiver of the signals above may have called stop directly, and then no connection is
  // opened.
  if (!d->stopped && d->socket.state() == QAbstractSocket::UnconnectedState)
    d->socket.connectToHost(d->host, d->port);
  return true;
}

void EmbeddedMiner::stop()
{
  d->stop();
}

void EmbeddedMiner::Impl::onConnected()
{
  if (stopped)
    return;
  emit owner->status(QStringLiteral("Přihlašuji miner do poolu…"));
  if (algorithm == vorn_classic::RandomX)
    sendLogin();
  else
    resetStratum();
}

// A refused connection ends here without a disconnected signal, so the retry has to start here
// too. When both signals come, the second only restarts the single-shot timer, and one attempt
// follows.
void EmbeddedMiner::Impl::onSocketError()
{
  if (stopped)
    return;
  emit owner->error(reconnecting);
  reconnectTimer.start();
}

// The job and the pending shares go even when the run is stopped; only the retry depends on it.
// stop sets the flag before it aborts the socket, so its own disconnect starts no new attempt.
void EmbeddedMiner::Impl::onDisconnected()
{
  keepAliveTimer.stop();
  shareTimer.stop();
  invalidateJob();
  workerId.clear();
  pendingSubmits.clear();
  if (stopped)
    return;
  readBuffer.clear();
  shareInFlight = false;
  pendingSubmitId = -1;
  emit owner->status(reconnecting);
  reconnectTimer.start();
}

void EmbeddedMiner::Impl::reconnect()
{
  // The timer may fire while an attempt is still under way; that one is left to finish or fail.
  if (!stopped && socket.state() == QAbstractSocket::UnconnectedState)
    socket.connectToHost(host, port);
}

void EmbeddedMiner::Impl::readLines()
{
  readBuffer += socket.readAll();
  // Counts all that is buffered, whole lines included, so a pool that sends no newline cannot grow
  // the buffer without end. The abort leads to onDisconnected, which empties it and sets the
  // retry.
  if (readBuffer.size() > readLimit)
  {
    socket.abort();
    return;
  }
  for (int end = readBuffer.indexOf('\n'); end >= 0; end = readBuffer.indexOf('\n'))
  {
    const QByteArray line = readBuffer.left(end).trimmed();
    // Taken out before it is handled, since a handler may end in stop, which clears the buffer.
    readBuffer.remove(0, end + 1);
    if (!line.isEmpty())
      handleMessage(line);
    // A handler may have stopped the run or dropped the connection.
    if (stopped || socket.state() != QAbstractSocket::ConnectedState)
      return;
  }
}

void EmbeddedMiner::Impl::sendJson(const QJsonObject &object)
{
  if (socket.state() != QAbstractSocket::ConnectedState)
    return;
  // Compact JSON holds no raw line break, so the newline marks the end of the message.
  socket.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void EmbeddedMiner::Impl::handleMessage(const QByteArray &line)
{
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject())
  {
    emit owner->error(QStringLiteral("Pool poslal neplatnou odpověď."));
    return;
  }
  const QJsonObject object = document.object();
  const QJsonValue idValue = object.value(QStringLiteral("id"));
  // An id that is missing, a string or a fraction such as 1.5 counts as -1.
  const int id = idValue.isDouble() ? idValue.toInt(-1) : -1;
  if (algorithm == vorn_classic::RandomX)
    handleRandomX(object, id);
  else
    handleClassic(object, id);
}

// Raising the generation makes late callbacks stale: a preparation started as 4 finds 5 and is
// ignored, even if the cancel came too late to hold it back.
void EmbeddedMiner::Impl::invalidateJob()
{
  preparation->cancel();
  pendingJob = MiningJob();
  preparing = false;
  ++preparationGeneration;
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    currentJob.valid = false;
    resources.reset();
  }
  ++jobEpoch;
}

void EmbeddedMiner::Impl::preparationProgress(quint64 generation, int percent, const QString &text)
{
  if (generation != preparationGeneration || stopped)
    return;
  emit owner->preparationChanged(true, percent);
  emit owner->status(text);
}

void EmbeddedMiner::Impl::preparationReady(quint64 generation, std::shared_ptr<mobile_rx::Resources> ready,
                                           const QString &message)
{
  // A result counts only for the present generation, in a live run, with a job waiting and the
  // pool login still held.
  if (generation != preparationGeneration || stopped || !pendingJob.valid || workerId.isEmpty())
    return;
  preparing = false;
  if (!ready)
  {
    emit owner->preparationChanged(false, 0);
    stop();
    emit owner->safetyStopped(message.isEmpty() ? QStringLiteral("Příprava RandomX selhala.") : message);
    return;
  }
  emit owner->preparationChanged(false, 100);
  duty = ready->duty;
  fullDataset = ready->full;
  // On a mobile device, profiles 3 and 4 that once got only the light mode keep this mark until
  // the next start.
  if (mobile && !ready->full && (profile == 3 || profile == 4))
    stickyLight = true;
  // Read before the move below, which leaves the pointer empty.
  const bool jit = ready->jit;
  const int readyThreads = ready->threads;
  {
    // Both change under one lock, so a reader holding it never sees the new job with the old
    // resources.
    std::lock_guard<std::mutex> lock(jobMutex);
    currentJob = pendingJob;
    resources = std::move(ready);
  }
  ++jobEpoch;
  emit owner->runtimeChanged(fullDataset ? QStringLiteral("full") : QStringLiteral("light"), jit, duty, readyThreads,
                             message);
  emit owner->status(QStringLiteral("Těžba běží"));
}

void EmbeddedMiner::Impl::emitStats()
{
  emit owner->stats(hashRate, accepted, rejected);
}

void EmbeddedMiner::Impl::updateStats()
{
  // Read once, so hashes added meanwhile fall into the next interval. With 1500 new hashes in 3000
  // ms the rate is 1500 * 1000 / 3000 = 500 per second; an elapsed time of zero counts as 1 ms to
  // avoid a division by zero.
  const quint64 now = hashes;
  const quint64 delta = now - lastHashes;
  qint64 elapsed = rateClock.restart();
  if (elapsed <= 0)
    elapsed = 1;
  hashRate = double(delta) * 1000.0 / double(elapsed);
  lastHashes = now;
  emitStats();
}

void EmbeddedMiner::Impl::stop()
{
  // Taken before anything is reset, so that stopping an idle engine, as a first start does, emits
  // no final stats and no stopped signal.
  const bool wasActive = !workers.empty() || socket.state() != QAbstractSocket::UnconnectedState || startedSignalled;
  stopped = true;
  safetyTimer.stop();
  statsTimer.stop();
  keepAliveTimer.stop();
  reconnectTimer.stop();
  shareTimer.stop();
  invalidateJob();
  // Must be set before the joins, which block this thread until every worker has returned.
  quit = true;
  if (socket.state() != QAbstractSocket::UnconnectedState)
    socket.abort();
  for (std::thread &worker : workers)
    worker.join();
  workers.clear();
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    currentJob = MiningJob();
    resources.reset();
  }
  workerId.clear();
  readBuffer.clear();
  shareInFlight = false;
  startedSignalled = false;
  emit owner->preparationChanged(false, 0);
  emit owner->runtimeChanged(QString(), false, 0, 0, QString());
  if (wasActive)
  {
    emit owner->stats(0.0, accepted, rejected);
    emit owner->stopped();
  }
}
