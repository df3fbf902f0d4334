// The test node program as a child process, serving a short main-network
// chain; commands go to its standard input one line at a time.
#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    // A long chain is built before the port is told.
    if (!process.waitForStarted() || !waitUntil([&]() { return process.canReadLine(); }, 30000 + blocks * 10))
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

