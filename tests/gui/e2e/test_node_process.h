// The test node program as a child process, serving a short main-network
// chain; commands go to its standard input one line at a time.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/nativewallet.h"
#include "gui/vorn_mainnet.h"
#include "gui_test_support.h"

struct TestNode
{
  QTemporaryDir dir;
  QProcess process;
  quint16 port = 0;

  bool start(int blocks = 20)
  {
    QFile scenario(dir.path() + QStringLiteral("/scenario"));
    if (!scenario.open(QIODevice::WriteOnly))
      return false;
    scenario.write("network main\nblocks " + QByteArray::number(blocks) + "\nclock now\n");
    scenario.close();
    process.start(QStringLiteral(VORN_TEST_NODE), {scenario.fileName()});
    if (!process.waitForStarted() || !waitUntil([&]() { return process.canReadLine(); }, 30000))
      return false;
    port = static_cast<quint16>(process.readLine().trimmed().toUInt());
    return port != 0;
  }
  QByteArray command(const QByteArray &line)
  {
    process.write(line + '\n');
    if (!waitUntil([&]() { return process.canReadLine(); }, 60000))
      return QByteArray();
    return process.readLine().trimmed();
  }
  ~TestNode()
  {
    process.closeWriteChannel();
    if (!process.waitForFinished(3000))
      process.kill();
  }
};

// fakes/fake_vornd as the wallet's local node: it proves the main network's
// identity to the bridge and passes every call on to a test node, logging
// each with the test node's status.
struct LocalNode
{
  QTemporaryDir control;
  QProcess process;
  quint16 port = 0;

  bool start(quint16 testNodePort)
  {
    QFile script(control.filePath(QStringLiteral("script.json")));
    if (!script.open(QIODevice::WriteOnly))
      return false;
    script.write(QJsonDocument(QJsonObject{{QStringLiteral("forward"), testNodePort},
                                           {QStringLiteral("genesis"), QLatin1String(vorn_mainnet::genesis)}})
                     .toJson());
    script.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FAKE_VORND_DIR"), control.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORN_PYTHON), {QStringLiteral(VORN_FAKE_VORND), QStringLiteral("--rpc-bind-port"),
                                                QStringLiteral("0")});
    if (!process.waitForStarted() || !waitUntil([&]() { return process.canReadLine(); }, 30000))
      return false;
    port = static_cast<quint16>(process.readLine().trimmed().split(' ').last().toUInt());
    return port != 0;
  }
  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
  // The calls passed on so far: "/route" or the JSON-RPC method, with the test node's status.
  QList<QPair<QString, int>> calls() const
  {
    QList<QPair<QString, int>> out;
    QFile log(control.filePath(QStringLiteral("log.jsonl")));
    if (log.open(QIODevice::ReadOnly))
      for (const QByteArray &line : log.readAll().split('\n'))
      {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.contains(QLatin1String("status")))
          out.append({entry.value(QLatin1String("call")).toString(), entry.value(QLatin1String("status")).toInt()});
      }
    return out;
  }
  ~LocalNode()
  {
    process.kill();
    process.waitForFinished(3000);
  }
};

// Offers node to the closed wallet's bridge and waits until the bridge has
// verified it: each change of route shows as a change of the sync state.
inline bool routeThrough(NativeWallet &wallet, const LocalNode &node)
{
  QSignalSpy changed(&wallet, &NativeWallet::syncChanged);
  wallet.setLocalNodeEndpoint(node.endpoint());
  return waitUntil([&]() { return changed.count() >= 2; }, 30000);
}
