/*
 * Holds the community peer's lifecycle and its public settings. The public slots check their
 * input, store it in Impl and, on a real change, call reset or configureServer. reset drops what
 * was learned under the old settings and starts the two single-shot timers that drive poll and
 * pollPool. stopWork raises generation so that late answers can be told from current ones, and
 * offThread carries heavy work to the thread pool and its end back to the owner's thread.
 */
#include "gui/peer/vornpeer.h"

#include <atomic>

#include <QDateTime>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPromise>
#include <QTcpSocket>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include "gui/peer/vornpeer_impl.h"

VornPeer::VornPeer(QObject *parent) : VornPeer(vorn_peer::Network::mainnet(), parent) {}

VornPeer::VornPeer(const vorn_peer::Network &network, QObject *parent) : QObject(parent), impl(new Impl(this, network))
{
}

VornPeer::~VornPeer() { delete impl; }

int VornPeer::activePort() const { return impl->server.isListening() ? impl->server.serverPort() : 0; }

VornPeer::Impl::Impl(VornPeer *owner, const vorn_peer::Network &network)
    : owner(owner), network(network), peerId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
  nodeManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  pollTimer.setSingleShot(true);
  poolTimer.setSingleShot(true);
  QObject::connect(&pollTimer, &QTimer::timeout, owner, [this] { poll(); });
  QObject::connect(&poolTimer, &QTimer::timeout, owner, [this] { pollPool(); });
  QObject::connect(&server, &QTcpServer::newConnection, owner, [this] { acceptConnections(); });
}

VornPeer::Impl::~Impl()
{
  stopWork();
  // Works on a copy, because aborting a socket can run handlers that change connections. The
  // disconnect comes first so that no handler of the owner runs into a half-destroyed Impl.
  for (QTcpSocket *socket : QSet<QTcpSocket *>(connections))
  {
    QObject::disconnect(socket, nullptr, owner, nullptr);
    socket->abort();
    socket->deleteLater();
  }
  connections.clear();
  QObject::disconnect(&server, nullptr, owner, nullptr);
  server.close();
}

void VornPeer::Impl::stopWork()
{
  // Raised before the replies are aborted, since abort emits finished at once and those handlers
  // must already see the new number.
  ++generation;
  pollTimer.stop();
  poolTimer.stop();
  for (QNetworkReply *reply : QSet<QNetworkReply *>(pending))
    reply->abort();
}

qint64 VornPeer::Impl::now() { return QDateTime::currentMSecsSinceEpoch(); }

namespace
{
// Qt hands the work to a pool thread, and its end back, under locks inside its
// own library; these atomics state the same order in a form the thread
// sanitizer sees: what the caller wrote before the work, what the work wrote
// before `then`.
std::atomic<unsigned> handedToPool{0};
}  // namespace

void VornPeer::Impl::offThread(std::function<void()> work, std::function<void()> then)
{
  auto promise = std::make_shared<QPromise<void>>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The owner is the watcher's parent and the connection's context, so if the peer goes first,
  // then is never called.
  auto *watcher = new QFutureWatcher<void>(owner);
  // Connected before setFuture, so that work which ends quickly cannot finish unnoticed.
  QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done, then = std::move(then)] {
    watcher->deleteLater();
    done->load(std::memory_order_acquire);
    then();
  });
  watcher->setFuture(promise->future());
  promise->start();
  std::function<void()> run = [promise, done, work = std::move(work)]() mutable {
    handedToPool.load(std::memory_order_acquire);
    work();
    // What work held goes before the answer is announced.
    work = nullptr;
    done->store(true, std::memory_order_release);
    promise->finish();
  };
  handedToPool.fetch_add(1, std::memory_order_release);
  QThreadPool::globalInstance()->start(std::move(run));
}

void VornPeer::Impl::reset()
{
  stopWork();
  for (QTcpSocket *socket : QSet<QTcpSocket *>(connections))
    socket->abort();
  polling = poolBusy = localReady = synchronized = false;
  peerCount = 0;
  localCheckedAt = 0;
  candidates.clear();
  roundAnswers.clear();
  poolPeers.clear();
  seen.clear();
  relayed.clear();
  poolCursors.clear();
  localPool.clear();
  localHead = vorn_peer::Head();
  targetHeight = 0;
  const QString status = localEndpoint.isEmpty() ? VornPeer::tr("Místní uzel není spuštěn.")
                                                 : VornPeer::tr("Ověřuji místní uzel a spojení s peery…");
  // Listeners hear of the unsynchronized state before new work starts. With an endpoint, the first
  // poll is due at once and the pool exchange 1.2 s later; without one, both timers stay stopped.
  emit owner->stateChanged(false, 0, 0, 0, status);
  if (!localEndpoint.isEmpty())
  {
    pollTimer.start(0);
    poolTimer.start(1200);
  }
}

// Takes only plain http to a literal loopback IP address with an explicit port and no path beyond
// "/". A host name such as "localhost" is no literal address and fails. A refused endpoint counts
// as an empty one, so it disconnects the current node instead of keeping it.
void VornPeer::setLocalEndpoint(QString endpoint)
{
  QString candidate = endpoint;
  if (!endpoint.isEmpty())
  {
    const QUrl url(endpoint, QUrl::StrictMode);
    const QHostAddress host(url.host(QUrl::FullyDecoded));
    const bool good = url.isValid() && url.scheme() == QLatin1String("http") && !host.isNull() &&
                      host.isLoopback() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
                      url.port() > 0 && (url.path().isEmpty() || url.path() == QLatin1String("/"));
    if (!good)
      candidate.clear();
  }
  if (candidate == impl->localEndpoint)
    return;
  impl->localEndpoint = candidate;
  impl->reset();
}

void VornPeer::setPeers(QStringList urls)
{
  QStringList list;
  for (const QString &entry : urls)
  {
    const QString trimmed = entry.trimmed();
    if (trimmed.size() > 2048)
      continue;
    const QUrl url(trimmed, QUrl::StrictMode);
    // port(80) lets an address without a port through, while an explicit port 0 is refused.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host(QUrl::FullyDecoded).isEmpty() || !url.userInfo().isEmpty() || url.hasFragment() ||
        url.port(80) <= 0)
      continue;
    // Duplicates are compared as text, so the same peer with and without a closing slash takes two
    // of the 16 places.
    if (list.contains(trimmed) || list.size() >= 16)
      continue;
    list.append(trimmed);
  }
  if (list == impl->peers)
    return;
  impl->peers = list;
  // reset leaves backoff alone, so a changed list clears it here and its peers start without old
  // waiting times.
  impl->backoff.clear();
  impl->reset();
}

// A port out of range is ignored and the old one stays in force.
void VornPeer::setListenPort(int port)
{
  if (port < 1 || port > 65535 || port == impl->listenPort)
    return;
  impl->listenPort = port;
  impl->configureServer();
}

void VornPeer::setShareEnabled(bool enabled)
{
  if (enabled == impl->shareEnabled)
    return;
  impl->shareEnabled = enabled;
  impl->configureServer();
}

void VornPeer::pollNow()
{
  if (impl->polling)
    return;
  // The waiting timer is stopped so that the poll it had scheduled does not follow this one.
  impl->pollTimer.stop();
  impl->poll();
}

// Restarting the single-shot timer merges requests less than 100 ms apart into one exchange and
// brings a later one forward. While an exchange is running the request has no effect.
void VornPeer::requestRelay()
{
  if (!impl->poolBusy && !impl->localEndpoint.isEmpty())
    impl->poolTimer.start(100);
}
