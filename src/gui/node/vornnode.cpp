#include "gui/node/vornnode.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_hex.h"

namespace
{
constexpr int defaultListenPort = 39480;
constexpr qint64 maxActiveFile = 64;
constexpr qint64 maxManifestFile = 65536;

bool portInRange(int port) { return port >= 1024 && port <= 65535; }

QStringList defaultPeers()
{
  const QString base = QString::fromLatin1(vorn_node::peer_base());
  return {base + QStringLiteral("?node=a"), base + QStringLiteral("?node=b")};
}
}  // namespace

VornNodeHost::VornNodeHost(QObject *parent, const QString &dataRoot) : QObject(parent), dataRoot(dataRoot)
{
  rpcManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  QSettings settings;
  autoStart = settings.value(QStringLiteral("node/runAtWalletStartup"), false).toBool();
  peers = settings.value(QStringLiteral("node/peers"), defaultPeers()).toStringList();
  const int storedPort = settings.value(QStringLiteral("node/peerListenPort"), defaultListenPort).toInt();
  listenPort = portInRange(storedPort) ? storedPort : defaultListenPort;
  shareEnabled = settings.value(QStringLiteral("node/sharePublicPeer"), false).toBool();

  status = readInstalled() ? tr("Ověřený uzel je připravený ke spuštění.")
                           : tr("Vlastní VORN uzel ještě není nainstalovaný.");
  pollTimer.setInterval(3000);
  connect(&pollTimer, &QTimer::timeout, this, &VornNodeHost::pollRpc);
  restartTimer.setSingleShot(true);
  connect(&restartTimer, &QTimer::timeout, this, [this]() {
    if (wantRunning)
      start();
  });
  connect(&process, &QProcess::started, this, &VornNodeHost::processStarted);
  connect(&process, &QProcess::finished, this, &VornNodeHost::processFinished);
  connect(&process, &QProcess::errorOccurred, this, &VornNodeHost::processError);
}

VornNodeHost::~VornNodeHost()
{
  wantRunning = false;
  restartTimer.stop();
  if (downloadReply)
    downloadReply->abort();
  if (running())
  {
    shutdownProcess();
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    if (running())
    {
      process.terminate();
      if (!process.waitForFinished(1500))
      {
        process.kill();
        process.waitForFinished(1500);
      }
    }
  }
}

QString VornNodeHost::platform()
{
  if (QSysInfo::buildCpuArchitecture() != QLatin1String("x86_64"))
    return QString();
#if defined(Q_OS_WIN)
  return QStringLiteral("windows-x64");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux-x86_64");
#else
  return QString();
#endif
}

QString VornNodeHost::rootDirectory() const
{
  const QString base =
      dataRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : dataRoot;
  return QDir(base).filePath(QStringLiteral("verified-node"));
}

QString VornNodeHost::dataDirectory() const
{
  const QString base =
      dataRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : dataRoot;
  return QDir(base).filePath(QStringLiteral("node-mainnet"));
}

bool VornNodeHost::readInstalled()
{
  const QDir root(rootDirectory());
  QFile active(root.filePath(QStringLiteral("active")));
  QByteArray activeBytes;
  if (active.open(QIODevice::ReadOnly) && active.size() <= maxActiveFile)
    activeBytes = active.readAll();
  const QString hash = QString::fromLatin1(activeBytes);
  if (!vorn_hex::lowerHex64(hash))
    return false;
  const QString directory = root.filePath(QStringLiteral("packages/") + hash);
  QFile manifestFile(QDir(directory).filePath(QStringLiteral("manifest.json")));
  QByteArray document;
  if (manifestFile.open(QIODevice::ReadOnly) && manifestFile.size() <= maxManifestFile)
    document = manifestFile.readAll();
  vorn_node::Manifest manifest;
  QString decodeError;
  if (!vorn_node::decode(document, platform(), QDateTime::currentSecsSinceEpoch(), 2, false, manifest, decodeError) ||
      manifest.sha256 != hash)
    return false;
  installedManifest = manifest;
  packageDirectory = directory;
  return true;
}

void VornNodeHost::startIfEnabled()
{
  if (autoStart && !platform().isEmpty())
    start();
}

void VornNodeHost::start()
{
  if (platform().isEmpty())
    return fail(tr("Pro tento systém zatím není ověřený VORN uzel."));
  wantRunning = true;
  if (installing || preparing || running() || stopping)
    return;
  restartTimer.stop();
  if (packageDirectory.isEmpty() && !readInstalled())
    return installAndStart();
  if (validateArchive())
    return prepareRuntime();
  status = tr("Uložený balík uzlu neprošel kontrolou. Stahuji ověřenou náhradu…");
  publishState();
  installAndStart();
}

void VornNodeHost::stop()
{
  wantRunning = false;
  setAutoStart(false);
  restartTimer.stop();
  installLock.reset();
  installing = false;
  preparing = false;
  if (downloadReply)
    downloadReply->abort();
  if (running())
  {
    shutdownProcess();
  }
  else
  {
    ++generation;
    invalidateRpc();
    runtimeDirectory.reset();
    if (candidatePending)
      rejectCandidate(tr("Instalace uzlu byla zastavena před aktivací."));
  }
  status = tr("Vlastní uzel je vypnutý. Automatické spuštění uzlu je vypnuté.");
  publishState();
}

void VornNodeHost::setAutoStart(bool enabled)
{
  if (platform().isEmpty() || enabled == autoStart)
    return;
  QSettings settings;
  settings.setValue(QStringLiteral("node/runAtWalletStartup"), enabled);
  settings.sync();
  if (settings.status() != QSettings::NoError)
    return fail(tr("Automatické spuštění uzlu se nepodařilo uložit."));
  autoStart = enabled;
  publishState();
}

bool VornNodeHost::configurePeers(const QString &addresses, int port, bool share)
{
  auto refuse = [this](const QString &text) {
    error = text;
    publishState();
    return false;
  };
  if (!portInRange(port) || addresses.size() > 8192)
    return refuse(tr("Zadej port 1024–65535 a nejvýše 16 adres uzlů."));
  QStringList list;
  for (const QString &line : addresses.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
  {
    const QString text = line.trimmed();
    if (text.isEmpty())
      continue;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment() || url.port() == 0 ||
        text.size() > 512)
      return refuse(tr("Každý uzel musí mít úplnou HTTP nebo HTTPS adresu bez hesla a fragmentu."));
    const QString encoded = url.toString(QUrl::FullyEncoded);
    if (!list.contains(encoded))
      list.append(encoded);
  }
  if (list.isEmpty() || list.size() > 16)
    return refuse(tr("Ulož 1 až 16 známých VORN peer adres."));
  QSettings settings;
  settings.setValue(QStringLiteral("node/peers"), list);
  settings.setValue(QStringLiteral("node/peerListenPort"), port);
  settings.setValue(QStringLiteral("node/sharePublicPeer"), share);
  settings.sync();
  if (settings.status() != QSettings::NoError)
    return refuse(tr("Nastavení ostatních uzlů se nepodařilo uložit."));
  peers = list;
  listenPort = port;
  shareEnabled = share;
  error.clear();
  emit peerConfigurationChanged(peers, listenPort, shareEnabled);
  publishState();
  return true;
}

void VornNodeHost::setPeerState(bool isReady, qlonglong local, qlonglong target, int count, QString text)
{
  if (!rpcVerified || stopping || !running())
    return;
  height = std::max<qlonglong>(local, 0);
  targetHeight = std::max<qlonglong>(target, 0);
  peerCount = std::max(count, 0);
  if (isReady && height >= targetHeight && count > 0)
  {
    synced = true;
    error.clear();
    status = tr("Vlastní uzel je ověřený a synchronizovaný. Peněženka používá místní spojení.");
    if (startClock.isValid() && startClock.elapsed() > 60000)
      crashCount = 0;
  }
  else
  {
    synced = false;
    status = text.isEmpty() ? tr("Uzel se synchronizuje s ostatními VORN uzly…") : text;
  }
  publishState();
}

void VornNodeHost::setListenState(int activePort, QString text)
{
  activeListenPort = portInRange(activePort) ? activePort : 0;
  sharingStatus = text;
  publishState();
}

void VornNodeHost::publishState()
{
  const QString endpoint = currentLocalEndpoint();
  if (endpoint != localEndpoint)
  {
    localEndpoint = endpoint;
    emit localEndpointChanged(endpoint);
  }
  emit changed();
}

void VornNodeHost::invalidateRpc()
{
  pollInFlight = false;
  rpcVerified = false;
  synced = false;
  peerCount = 0;
  if (!announcedRpcEndpoint.isEmpty())
  {
    announcedRpcEndpoint.clear();
    emit rpcEndpointChanged(QString());
  }
  publishState();
}

void VornNodeHost::fail(const QString &message)
{
  if (candidatePending && !running())
    return rejectCandidate(message);
  installLock.reset();
  installing = false;
  preparing = false;
  status = message;
  error = message;
  publishState();
}
