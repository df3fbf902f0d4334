// The test node program as a child process, serving a real node core's short
// main-network chain, a copy of the shared staking chain or a synthetic chain;
// commands go to its standard input one line at a time.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "gui_test_support.h"
#include "test_process.h"

struct TestNode
{
  QTemporaryDir dir;
  TestProcess process;
  quint16 port = 0;

  // A new core chain of whole rounds, at least the given blocks long; a round
  // takes up to a second to mine.
  bool start(int blocks = 20)
  {
    return serve("network main\nchain core\nblocks " + QByteArray::number(blocks) + "\n", 30000 + blocks * 400);
  }

  // Blocks made up by the test node, as many as asked, cheap by the thousand.
  bool startSynthetic(int blocks)
  {
    return serve("network main\nblocks " + QByteArray::number(blocks) + "\nclock now\n", 30000 + blocks * 10);
  }

  // A real node core on a copy of the shared main-network chain past the
  // staking fork (VORN_STAKING_CHAIN), the closed store copied by mdb_copy.
  bool startOnStakingChain()
  {
    const QString source = qEnvironmentVariable("VORN_STAKING_CHAIN") + QStringLiteral("/lmdb");
    const QString chain = dir.path() + QStringLiteral("/chain");
    if (!QFile::exists(source + QStringLiteral("/data.mdb")) || !QDir().mkpath(chain + QStringLiteral("/lmdb")) ||
        TestProcess::execute(QStringLiteral("mdb_copy"), {source, chain + QStringLiteral("/lmdb")}) != 0)
      return false;
    return serve("network main\nstore " + chain.toUtf8() + "\n", 60000);
  }

  bool serve(const QByteArray &text, int waitMs)
  {
    QFile scenario(dir.path() + QStringLiteral("/scenario"));
    if (!scenario.open(QIODevice::WriteOnly))
      return false;
    scenario.write(text);
    scenario.close();
    process.start(QStringLiteral(VORN_TEST_NODE), {scenario.fileName()});
    // A long chain is built before the port is told.
    if (!process.waitForStarted() || !waitUntil([&]() { return process.canReadLine(); }, waitMs))
      return false;
    port = static_cast<quint16>(process.readLine().trimmed().toUInt());
    return port != 0;
  }
  // Over a core chain, mining scores of rounds takes a minute or more.
  QByteArray command(const QByteArray &line)
  {
    process.write(line + '\n');
    if (!waitUntil([&]() { return process.canReadLine(); }, 300000))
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

