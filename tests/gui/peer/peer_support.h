// Shared pieces of the community peer's tests: fake nodes with a chain
// model, misbehaving peers, honest peers (our own server in front of a
// second fake node) and a probe into the peer's private state.
#pragma once

#include <memory>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/peer/vornpeer.h"
#include "gui/peer/vornpeer_impl.h"
#include "test_process.h"

struct VornPeerProbe
{
  static VornPeer::Impl &of(VornPeer &peer) { return *peer.impl; }
};

// The main network as the test programs link it, with a public endpoint of
// the test's choosing.
vorn_peer::Network testNetwork(const QString &publicUrl = QString());
QString testGenesis();

// A chain of HTP rounds after the genesis block; blocks from fork_at on come
// from another seed with another difficulty.
QJsonObject chain(const QList<int> &rounds, qint64 difficulty = 1, qint64 forkAt = -1, qint64 forkDifficulty = 1,
                  const QString &forkSeed = QStringLiteral("fork"));
QList<int> rounds(int count, int size = 2);

// fakes/fake_vornd on a port of its own.
class FakeNode
{
public:
  explicit FakeNode(const QJsonObject &script);
  ~FakeNode();
  void setScript(const QJsonObject &script) const;
  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
  // Methods called so far, in order, and the params of get_vorn_round calls.
  QStringList calls() const;
  int count(const QString &method) const;
  QList<qint64> roundStartsAsked() const;
  void clearLog() const;
  // Blocking JSON-RPC call (result object) and plain route (reply object).
  QJsonObject rpc(const QString &method, const QJsonObject &params = QJsonObject()) const;
  QJsonObject route(const QString &name, const QJsonObject &body = QJsonObject()) const;
  QJsonObject tip() const;

private:
  QTemporaryDir dir;
  TestProcess process;
  int port = 0;
};

// fakes/fake_peer.py.
class FakePeer
{
public:
  explicit FakePeer(const QJsonObject &script = QJsonObject());
  ~FakePeer();
  void setScript(const QJsonObject &script) const;
  QString url(const QString &path = QStringLiteral("/peer")) const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
  }
  QList<QJsonObject> log() const;

private:
  QTemporaryDir dir;
  TestProcess process;
  int port = 0;
};

// The envelope an honest peer of the test network sends around a result.
QJsonObject envelopeOf(const QJsonValue &result, const QString &peerId = QStringLiteral("0f0e0d0c-0000-4000-8000-000000000001"));

// Our own peer server in front of a fake node, on a port of its own, once
// it has verified its node.
struct HonestPeer
{
  explicit HonestPeer(const FakeNode &node);
  std::unique_ptr<VornPeer> peer;
  QString url() const;
};

// A pool row of the fake node: a small blob and an id derived from i.
QJsonObject poolRow(int i, bool doNotRelay = false);

// Waits until the predicate holds, running the event loop; the predicate
// itself must not run one.
bool waitFor(const std::function<bool()> &done, int ms = 20000);
// The status texts of a spy on stateChanged, in order.
QStringList statuses(const QSignalSpy &spy);
// Blocks the caller's event loop until a status arrives that ends a cycle.
bool waitForStatus(const QSignalSpy &spy, const QString &status, int ms = 30000);
