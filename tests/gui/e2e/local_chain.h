// The node of scripts/local-chain.sh in a chain folder of the test's own: a
// copy of the shared main-network staking chain, as the script makes it from
// the build folder.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "test_process.h"

struct LocalChain
{
  QTemporaryDir dir;
  quint16 port = 0;

  // The script's answer (its last line), or an empty text when it failed.
  QByteArray run(const QStringList &args)
  {
    TestProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_LOCAL_CHAIN"), dir.path() + QStringLiteral("/chain"));
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VORN_BINARY_DIR));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VORN_SOURCE_DIR "/scripts/local-chain.sh")} + args);
    if (!p.waitForFinished(300000) || p.exitStatus() != TestProcess::NormalExit || p.exitCode() != 0)
      return QByteArray();
    return p.readAllStandardOutput().trimmed();
  }
  bool start()
  {
    port = static_cast<quint16>(run({QStringLiteral("start")}).toUInt());
    return port != 0;
  }
  bool mine(const QString &address, int rounds)
  {
    return run({QStringLiteral("mine"), address, QString::number(rounds)}).startsWith("height ");
  }
  // scripts/local_gateway.py in front of the node on a port the system picks:
  // that port, or 0.
  quint16 gateway() { return static_cast<quint16>(run({QStringLiteral("gateway"), QStringLiteral("0")}).toUInt()); }
  // The chain's height, or -1.
  qint64 height()
  {
    const QByteArray answer = run({QStringLiteral("height")});
    bool ok = false;
    const qint64 value = answer.startsWith("height ") ? answer.mid(7).toLongLong(&ok) : -1;
    return ok ? value : -1;
  }
  ~LocalChain() { run({QStringLiteral("stop")}); }
};
