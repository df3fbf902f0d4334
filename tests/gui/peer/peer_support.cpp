/*
 * Runs the scripted Python fakes as child processes and real peers inside the test's own process,
 * all talking over loopback HTTP. Each fake owns a temporary directory that carries whatever does
 * not go over HTTP: the test writes script.json there and reads back port and log.jsonl. The
 * constructors write the script before starting the process, then wait for the port file. Blocking
 * steps here go through waitFor, apart from the process shutdown, because it keeps the event loop
 * running and peers living in the same thread need that loop to answer.
 */
#include "peer_support.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "gui/common/vorn_mainnet.h"

namespace
{
const QString fakes = QStringLiteral(VORN_GUI_TEST_DIR "/fakes/");

// A fake that exits early ends the wait at once instead of using up the 20 seconds. The result is
// 0 when the file cannot be opened or does not hold a number.
int waitForPort(const QString &file, TestProcess &process)
{
  waitFor([&] { return QFile::exists(file) || process.state() == TestProcess::NotRunning; }, 20000);
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
}

// The document is written aside and moved into place once closed, so a fake that opens the path
// never reads a half-written script.
void writeJson(const QString &path, const QJsonObject &object)
{
  QFile f(path + QStringLiteral(".tmp"));
  f.open(QIODevice::WriteOnly);
  f.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
  f.close();
  // QFile::rename refuses to overwrite an existing file; without this step a second setScript
  // would leave the first script in force.
  QFile::remove(path);
  f.rename(path);
}

QList<QJsonObject> readLog(const QString &path)
{
  QList<QJsonObject> entries;
  QFile f(path);
  // A log that does not exist yet, or was removed by clearLog, reads as no entries. The empty
  // piece after the last newline is skipped.
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray &line : f.readAll().split('\n'))
      if (!line.isEmpty())
        entries.append(QJsonDocument::fromJson(line).object());
  return entries;
}

QJsonObject post(const QString &url, const QJsonObject &body)
{
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(url)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());
  // The reply is delivered by this thread's event loop, so the wait has to run it. An answer that
  // is not a JSON object comes back as an empty object.
  waitFor([reply] { return reply->isFinished(); });
  const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
  reply->deleteLater();
  return object;
}
}  // namespace

vorn_peer::Network testNetwork(const QString &publicUrl)
{
  vorn_peer::Network network = vorn_peer::Network::mainnet();
  network.publicUrl = publicUrl;
  return network;
}

QString testGenesis() { return QString::fromLatin1(vorn_mainnet::genesis); }

// A negative forkAt leaves the three fork keys out, so forkDifficulty and forkSeed then have no
// effect. Example: chain(rounds(4), 1, 5, 3) describes eight blocks after genesis, with heights 5
// to 8 on the fork at difficulty 3.
QJsonObject chain(const QList<int> &sizes, qint64 difficulty, qint64 forkAt, qint64 forkDifficulty,
                  const QString &forkSeed)
{
  QJsonArray list;
  for (int size : sizes)
    list.append(size);
  QJsonObject spec{{QStringLiteral("rounds"), list}, {QStringLiteral("difficulty"), difficulty}};
  if (forkAt >= 0)
  {
    spec.insert(QStringLiteral("fork_at"), forkAt);
    spec.insert(QStringLiteral("fork_difficulty"), forkDifficulty);
    spec.insert(QStringLiteral("fork_seed"), forkSeed);
  }
  return QJsonObject{{QStringLiteral("chain"), spec}, {QStringLiteral("genesis"), testGenesis()}};
}

// The parentheses matter: QList<int>(4, 3) is 3, 3, 3, 3, while braces would make the two-element
// list 4, 3.
QList<int> rounds(int count, int size) { return QList<int>(count, size); }

FakeNode::FakeNode(const QJsonObject &script)
{
  setScript(script);
  // setProcessEnvironment replaces the whole environment, so the inherited one is the base;
  // otherwise the child would lose PATH and the like.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FAKE_VORND_DIR"), dir.path());
  environment.insert(QStringLiteral("FAKE_VORND_PORT_FILE"), dir.filePath(QStringLiteral("port")));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
  // Port 0 leaves the choice of a port to the system, which is why the number in use has to come
  // back through the port file.
  process.start(QStringLiteral(VORN_PYTHON),
                {fakes + QStringLiteral("fake_vornd"), QStringLiteral("--rpc-bind-port"), QStringLiteral("0")});
  port = waitForPort(dir.filePath(QStringLiteral("port")), process);
}

FakeNode::~FakeNode()
{
  // Waiting after the kill makes sure the child is gone before the members are destroyed and the
  // temporary directory is removed.
  process.kill();
  process.waitForFinished();
}

void FakeNode::setScript(const QJsonObject &script) const { writeJson(dir.filePath(QStringLiteral("script.json")), script); }

QStringList FakeNode::calls() const
{
  QStringList list;
  for (const QJsonObject &entry : readLog(dir.filePath(QStringLiteral("log.jsonl"))))
    if (entry.contains(QLatin1String("call")))
      list.append(entry.value(QLatin1String("call")).toString());
  return list;
}

int FakeNode::count(const QString &method) const { return calls().count(method); }

QList<qint64> FakeNode::roundStartsAsked() const
{
  QList<qint64> starts;
  for (const QJsonObject &entry : readLog(dir.filePath(QStringLiteral("log.jsonl"))))
    if (entry.value(QLatin1String("call")).toString() == QLatin1String("get_vorn_round"))
      starts.append(entry.value(QLatin1String("params")).toObject().value(QLatin1String("start_height")).toInteger());
  return starts;
}

void FakeNode::clearLog() const { QFile::remove(dir.filePath(QStringLiteral("log.jsonl"))); }

// Only the result member is returned: an answer carrying an error instead gives an empty object.
QJsonObject FakeNode::rpc(const QString &method, const QJsonObject &params) const
{
  return post(endpoint() + QStringLiteral("/json_rpc"),
              {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), QStringLiteral("test")},
               {QStringLiteral("method"), method}, {QStringLiteral("params"), params}})
      .value(QLatin1String("result"))
      .toObject();
}

QJsonObject FakeNode::route(const QString &name, const QJsonObject &body) const
{
  return post(endpoint() + QLatin1Char('/') + name, body);
}

QJsonObject FakeNode::tip() const
{
  return rpc(QStringLiteral("get_last_block_header")).value(QLatin1String("block_header")).toObject();
}

FakePeer::FakePeer(const QJsonObject &script)
{
  setScript(script);
  process.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(VORN_PYTHON), {fakes + QStringLiteral("fake_peer.py"), dir.path()});
  port = waitForPort(dir.filePath(QStringLiteral("port")), process);
}

FakePeer::~FakePeer()
{
  process.kill();
  process.waitForFinished();
}

void FakePeer::setScript(const QJsonObject &script) const { writeJson(dir.filePath(QStringLiteral("script.json")), script); }

QList<QJsonObject> FakePeer::log() const { return readLog(dir.filePath(QStringLiteral("log.jsonl"))); }

// The genesis is the one chain() puts into the fake nodes' scripts, so envelope and nodes agree.
QJsonObject envelopeOf(const QJsonValue &result, const QString &peerId)
{
  return {{QStringLiteral("network"), QStringLiteral("vorn-htp-mainnet")},
          {QStringLiteral("genesis"), testGenesis()},
          {QStringLiteral("result"), result},
          {QStringLiteral("peer_protocol"), 2},
          {QStringLiteral("peer_id"), peerId},
          {QStringLiteral("capabilities"), QJsonArray{QStringLiteral("pool"), QStringLiteral("submit")}},
          {QStringLiteral("staking_activation_height"), 10000},
          {QStringLiteral("vorn_rules_version"), 1}};
}

HonestPeer::HonestPeer(const FakeNode &node) : peer(std::make_unique<VornPeer>(testNetwork()))
{
  // Set before sharing is enabled and the node is known, so the server asks for any free port and
  // several honest peers can run in one test. url() reads the real port from activePort.
  VornPeerProbe::of(*peer).listenPort = 0;
  peer->setShareEnabled(true);
  peer->setLocalEndpoint(node.endpoint());
  VornPeer::Impl &impl = VornPeerProbe::of(*peer);
  waitFor([&impl] { return impl.gateOpen(); });
}

QString HonestPeer::url() const { return QStringLiteral("http://127.0.0.1:%1/peer").arg(peer->activePort()); }

// The same i gives the same row each time, and different values give different ones. For i = 1 the
// id is the SHA-256 of the text "1" and the blob is its hex 31 followed by 00, that is 3100.
QJsonObject poolRow(int i, bool doNotRelay)
{
  return {{QStringLiteral("id_hash"),
           QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex())},
          {QStringLiteral("tx_blob"), QString::fromLatin1(QByteArray::number(i).toHex() + "00")},
          {QStringLiteral("do_not_relay"), doNotRelay}};
}

bool waitFor(const std::function<bool()> &done, int ms)
{
  // Checked whenever the loop is about to sleep: a polling wait would add
  // its own sleep to every hop of a request chain.
  if (done())
    return true;
  QEventLoop loop;
  bool result = false;
  // Once done has held it is not called again from here, although both signals can still fire
  // before exec returns. That matters for predicates that store something, such as the one in
  // Follower::until.
  auto check = [&] {
    if (!result && done())
    {
      result = true;
      loop.quit();
    }
  };
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Wakes a loop that has no events of its own, so that a change outside Qt, such as a port file
  // appearing, is noticed within about 20 ms.
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, check);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, check);
  deadline.start(ms);
  tick.start(20);
  loop.exec();
  // Carries out pending deleteLater calls now; a test function may not return to an event loop
  // before it ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The last call catches a condition that came true just as the deadline fired.
  return result || done();
}

QStringList statuses(const QSignalSpy &spy)
{
  QStringList list;
  for (const QList<QVariant> &arguments : spy)
    list.append(arguments.at(4).toString());
  return list;
}

// A status recorded before the call counts as well, so clear the spy first to wait for a new one.
bool waitForStatus(const QSignalSpy &spy, const QString &status, int ms)
{
  return waitFor([&] { return statuses(spy).contains(status); }, ms);
}
