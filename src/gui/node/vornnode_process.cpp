/*
 * Runs the local node as a child process reachable only over loopback, and withholds its RPC
 * address until the node has proved to be on VORN mainnet. launch prepares the data directory,
 * ports and arguments; once the process is up, processStarted begins polling. A poll goes from
 * pollRpc through callRpc to checkIdentity and, until the node is verified, on to checkGenesis,
 * which announces the endpoint. shutdownProcess only asks for an end; processFinished then chooses
 * between rejecting a candidate, restarting and staying off. The generation counter ties RPC
 * answers and stop timers to the run they were started for.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTcpServer>
#include <QUrl>

#include "gui/common/child_tie.h"
#include "gui/common/handover.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/common/bounded_reply.h"
#include "gui/node/vornnode.h"

namespace
{
constexpr qint64 maxRpcReply = 65536;
constexpr qint64 maxMarker = 128;
constexpr int rpcTimeoutMs = 2500;
constexpr int stopTimeoutMs = 3000;
constexpr int terminateAfterMs = 15000;
constexpr int killAfterMs = 5000;
// Both limits must be passed before an unanswering node is stopped: more than 90 s since
// processStarted and more than four failed polls, so the fifth failure at the earliest.
constexpr qint64 patienceMs = 90000;
constexpr int patiencePolls = 4;
// A node busy writing a round may miss a poll or two; the route, the
// community peer and a round import in flight stay until it misses this many.
constexpr int missesBeforeWithdrawal = 3;

QString program(const QString &runtimeDir)
{
#if defined(Q_OS_WIN)
  return QDir(runtimeDir).filePath(QStringLiteral("bin/vornd.exe"));
#else
  return QDir(runtimeDir).filePath(QStringLiteral("bin/vornd"));
#endif
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failure or
// crash midway leaves the previous content in place, not half a file.
bool writeAtomically(const QString &path, const QByteArray &bytes)
{
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
}  // namespace

namespace vorn_node
{
// Doubles from 5 s: counts 0 to 3 give 5, 10, 20 and 40 s, and count 4 gives 80 s, cut to 60. The
// inner min also keeps the shift small, so a long run of crashes cannot overflow it. The count
// must not be negative.
int restartDelayMs(int crashCount) { return std::min(5000 << std::min(crashCount, 4), 60000); }

QProcessEnvironment runtimeEnvironment(const QString &runtimeDir)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Order matters: the runtime's own bin folder is searched first, then the application's folder,
  // then whatever PATH the user already had.
  const QStringList path = {QDir::toNativeSeparators(QDir(runtimeDir).filePath(QStringLiteral("bin"))),
                            QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                            environment.value(QStringLiteral("PATH"))};
  environment.insert(QStringLiteral("PATH"), path.join(QDir::listSeparator()));
  return environment;
}
}  // namespace vorn_node

QString VornNodeHost::rpcEndpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(rpcPort); }

void VornNodeHost::launch(const QString &runtimeDir)
{
  const QDir data(dataDirectory());
  if (!QDir().mkpath(data.path()))
    return fail(tr("Datový adresář uzlu nelze vytvořit."));
  const QString marker = data.filePath(QStringLiteral("vorn-genesis"));
  // An unmarked directory is claimed only while it is empty, hidden and system entries included,
  // so data of unknown origin is never adopted. The marker has to be written before the node
  // starts, because the node's files would make the next launch refuse an unmarked directory.
  if (!QFile::exists(marker))
  {
    const bool empty = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
    if (!empty || !writeAtomically(marker, QByteArray(vorn_mainnet::genesis) + '\n'))
      return fail(tr("Datový adresář není prázdný nebo jej nelze označit jako VORN mainnet."));
  }
  else
  {
    QFile file(marker);
    QByteArray content;
    // An unreadable or oversized marker leaves content empty, which then fails the comparison
    // below like a foreign hash. trimmed drops the newline added when the marker was written.
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxMarker)
      content = file.readAll();
    if (content.trimmed() != QByteArray(vorn_mainnet::genesis))
      return fail(tr("Datový adresář patří jiné síti. Nebyl změněn."));
  }

  // All three listeners stay open together, so the system has to hand out three different ports.
  QTcpServer p2p, rpc, zmq;
  for (QTcpServer *server : {&p2p, &rpc, &zmq})
    if (!server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
      return fail(tr("Volné místní porty uzlu nelze rezervovat."));
  rpcPort = rpc.serverPort();
  const QString dataPath = data.absolutePath();
  const QStringList arguments = {
      QStringLiteral("--offline"), QStringLiteral("--non-interactive"), QStringLiteral("--data-dir"), dataPath,
      QStringLiteral("--p2p-bind-ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--p2p-bind-port"),
      QString::number(p2p.serverPort()), QStringLiteral("--rpc-bind-ip"), QStringLiteral("127.0.0.1"),
      QStringLiteral("--rpc-bind-port"), QString::number(rpcPort), QStringLiteral("--rpc-ssl"),
      QStringLiteral("disabled"), QStringLiteral("--no-zmq"), QStringLiteral("--zmq-rpc-bind-ip"),
      QStringLiteral("127.0.0.1"), QStringLiteral("--zmq-rpc-bind-port"), QString::number(zmq.serverPort()),
      QStringLiteral("--disable-dns-checkpoints"), QStringLiteral("--check-updates"), QStringLiteral("disabled"),
      QStringLiteral("--max-concurrency"), QStringLiteral("2"), QStringLiteral("--log-file"),
      QDir(dataPath).filePath(QStringLiteral("vorn.log")), QStringLiteral("--max-log-file-size"), QStringLiteral("5000000"),
      QStringLiteral("--max-log-files"), QStringLiteral("2")};
  process.setProgram(program(runtimeDir));
  process.setArguments(arguments);
  process.setProcessEnvironment(vorn_node::runtimeEnvironment(runtimeDir));
  process.setWorkingDirectory(dataPath);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardOutputFile(data.filePath(QStringLiteral("console-last-start.log")), QIODevice::Truncate);
  // The node ends with this program however it ends, closing its store on the
  // SIGTERM, and holds its runtime folder until it has.
  vorn_child::tie(process, runtimeDirectory ? runtimeDirectory->lockPath() : QByteArray());
  stopping = false;
  // The reserved ports must be released before the start, or the node could not bind them itself.
  p2p.close();
  rpc.close();
  zmq.close();
  status = tr("Spouštím vlastní VORN uzel…");
  process.start(QIODevice::ReadWrite);
  publishState();
}

// Patience is counted from here, not from launch. The first poll goes out at once instead of
// waiting a full timer interval.
void VornNodeHost::processStarted()
{
  startClock.restart();
  pollFailures = 0;
  missedPolls = 0;
  status = tr("Uzel běží. Ověřuji VORN síť a místní spojení…");
  pollTimer.start();
  pollRpc();
  publishState();
}

// Calls back with true only for a clean transfer, HTTP status 200, a body within the limit, no
// "error" member and an object as "result". Malformed JSON parses to an empty object and so ends
// as false. If generation has moved on meanwhile, the callback is not called at all.
void VornNodeHost::callRpc(const QString &method, const QJsonObject &params,
                           std::function<void(QJsonObject, bool)> callback)
{
  const int started = generation;
  QNetworkRequest request(QUrl(rpcEndpoint() + QStringLiteral("/json_rpc")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setTransferTimeout(rpcTimeoutMs);
  // A redirect is not followed; its 3xx status then fails the check for 200, so a call cannot be
  // led to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  const QJsonObject call{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("id"), QStringLiteral("wallet-node-health")},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params}};
  QNetworkReply *reply = rpcManager.post(request, QJsonDocument(call).toJson(QJsonDocument::Compact));
  vorn_reply::bound(reply, maxRpcReply);
  handover::connect(reply, &QNetworkReply::finished, this, [this, reply, started, callback = std::move(callback)]() {
    const QByteArray body = reply->readAll();
    const bool acceptable = reply->error() == QNetworkReply::NoError &&
                            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
                            body.size() <= maxRpcReply;
    reply->deleteLater();
    if (generation != started)
      return;
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QJsonValue result = answer.value(QLatin1String("result"));
    callback(result.toObject(), acceptable && !answer.contains(QLatin1String("error")) && result.isObject());
  });
}

// pollInFlight covers the whole chain, from get_info to the genesis header where that is needed,
// so a timer tick during a slow answer starts no second chain.
void VornNodeHost::pollRpc()
{
  if (!running() || stopping || pollInFlight)
    return;
  pollInFlight = true;
  callRpc(QStringLiteral("get_info"), QJsonObject(), [this](QJsonObject result, bool ok) { checkIdentity(result, ok); });
}

void VornNodeHost::checkIdentity(const QJsonObject &result, bool ok)
{
  const bool patienceOver = startClock.isValid() && startClock.elapsed() > patienceMs;
  if (!ok)
  {
    pollInFlight = false;
    // Misses count only once the node is verified: the first two return with nothing changed, the
    // third goes on to the withdrawal. A good answer in between sets the count back to zero.
    if (rpcVerified && ++missedPolls < missesBeforeWithdrawal)
      return;
    invalidateRpc();
    ++pollFailures;
    status = tr("Čekám na místní VORN uzel…");
    if (patienceOver && pollFailures > patiencePolls)
      shutdownProcess();
    return publishState();
  }
  const QJsonValue rules = result.value(QLatin1String("vorn_rules_version"));
  const QJsonValue staking = result.value(QLatin1String("vorn_staking_activation_height"));
  const QJsonValue reported = result.value(QLatin1String("height"));
  // The double and integer forms of the height must agree, which refuses fractions: 12.5 has no
  // integer form, toInteger gives 0, and 0 differs from 12.5. A height of zero is refused too.
  const bool expected = result.value(QLatin1String("status")).toString() == QLatin1String("OK") &&
                        result.value(QLatin1String("nettype")).toString() == QLatin1String("mainnet") &&
                        rules.isDouble() && rules.toDouble() == 1 && staking.isDouble() &&
                        staking.toDouble() == 10000 && reported.isDouble() &&
                        reported.toDouble() == static_cast<double>(reported.toInteger()) && reported.toInteger() > 0;
  if (!expected)
  {
    pollInFlight = false;
    invalidateRpc();
    ++pollFailures;
    status = error = tr("Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.");
    // Wrong rules will not mend with a restart, so wantRunning is cleared and processFinished
    // leaves the node off. A candidate keeps the flag, since processFinished turns to
    // rejectCandidate before it looks at wantRunning.
    if (!candidatePending)
      wantRunning = false;
    shutdownProcess();
    return publishState();
  }
  height = reported.toInteger();
  missedPolls = 0;
  if (rpcVerified)
  {
    pollInFlight = false;
    pollFailures = 0;
    return publishState();
  }
  // Asked only until the node is verified. pollInFlight stays set across this second call and is
  // cleared by checkGenesis.
  callRpc(QStringLiteral("get_block_header_by_height"), QJsonObject{{QStringLiteral("height"), 0}},
          [this](QJsonObject header, bool headerOk) { checkGenesis(header, headerOk); });
}

void VornNodeHost::checkGenesis(const QJsonObject &result, bool ok)
{
  pollInFlight = false;
  const QString hash = result.value(QLatin1String("block_header")).toObject().value(QLatin1String("hash")).toString();
  if (ok && hash.size() == 64 && hash == QLatin1String(vorn_mainnet::genesis))
  {
    if (candidatePending)
    {
      // The new version is recorded as active only after its node has proved its network. If the
      // write fails, candidatePending stays set, so the shutdown ends in rejectCandidate and not
      // in a normal restart.
      if (!writeAtomically(QDir(rootDirectory()).filePath(QStringLiteral("active")),
                           installedManifest.sha256.toLatin1()))
      {
        error = tr("Ověřenou aktivní verzi uzlu nelze uložit.");
        return shutdownProcess();
      }
      candidatePending = false;
      previousPackageDirectory.clear();
      previousManifest = vorn_node::Manifest();
    }
    rpcVerified = true;
    pollFailures = 0;
    error.clear();
    status = tr("VORN síť ověřena. Synchronizuji úplná kola s ostatními uzly…");
    announcedRpcEndpoint = rpcEndpoint();
    emit rpcEndpointChanged(announcedRpcEndpoint);
    return publishState();
  }
  invalidateRpc();
  status = error = tr("Genesis místního uzlu nesouhlasí s VORN mainnet. Uzel nebude použit.");
  // An answer with a different or absent hash is final and stops the node at once. No usable
  // answer is just another failed poll, tolerated until both patience limits are passed.
  if (ok)
  {
    if (!candidatePending)
      wantRunning = false;
    shutdownProcess();
  }
  else if (++pollFailures > patiencePolls && startClock.isValid() && startClock.elapsed() > patienceMs)
  {
    shutdownProcess();
  }
  publishState();
}

// Stops in three steps: an RPC request, terminate after 15 s, and kill 5 s after that, each taken
// only if the process is still running. Returns at once; processFinished does the rest.
void VornNodeHost::shutdownProcess()
{
  if (!running() || stopping)
    return;
  // The new number makes callRpc drop answers still under way and identifies this stop to its
  // timers.
  const int started = ++generation;
  stopping = true;
  pollTimer.stop();
  invalidateRpc();
  QNetworkRequest request(QUrl(rpcEndpoint() + QStringLiteral("/stop_daemon")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setTransferTimeout(stopTimeoutMs);
  QNetworkReply *reply = rpcManager.post(request, QByteArrayLiteral("{}"));
  connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  // Guards against a timer outliving its stop: launch clears stopping, and a later stop carries
  // another generation, so an old timer cannot hit a newly started process.
  auto stillStopping = [this, started]() { return generation == started && stopping && running(); };
  QTimer::singleShot(terminateAfterMs, this, [this, stillStopping]() {
    if (!stillStopping())
      return;
    process.terminate();
    QTimer::singleShot(killAfterMs, this, [this, stillStopping]() {
      if (stillStopping())
        process.kill();
    });
  });
}

// Reached after a requested stop as well as a crash, so the flags decide what follows. A pending
// candidate comes first; otherwise an end while wantRunning is set counts as a crash, even one
// brought about by shutdownProcess when patience ran out.
void VornNodeHost::processFinished()
{
  pollTimer.stop();
  invalidateRpc();
  runtimeDirectory.reset();
  stopping = false;
  if (candidatePending)
    return rejectCandidate(error.isEmpty() ? tr("Nové vydání uzlu se nepodařilo ověřit při spuštění.") : error);
  if (wantRunning)
    return restartAfterCrash();
  status = tr("Vlastní uzel je vypnutý.");
  publishState();
}

// QProcess sends no finished signal after FailedToStart, so this case must do processFinished's
// work itself. A crash is followed by that signal, and handling it here too would count it twice.
void VornNodeHost::processError(QProcess::ProcessError processError)
{
  if (processError != QProcess::FailedToStart)
    return;
  const QString message = tr("Uzel se nepodařilo spustit: %1").arg(process.errorString());
  if (candidatePending)
    return rejectCandidate(message);
  fail(message);
  invalidateRpc();
  if (wantRunning)
    restartAfterCrash();
}

void VornNodeHost::restartAfterCrash()
{
  if (!wantRunning || restartTimer.isActive())
    return;
  // The count is read before it is raised, so the first crash waits 5 s and the second 10 s.
  const int delay = vorn_node::restartDelayMs(crashCount++);
  status = tr("Uzel se přerušil. Za %1 s jej automaticky spustím znovu.").arg(delay / 1000);
  restartTimer.start(delay);
  publishState();
}
