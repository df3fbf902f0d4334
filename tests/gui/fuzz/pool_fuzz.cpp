// What a mining pool sends the embedded miner, line by line: byte 0 picks
// the protocol (0 RandomX, 1 stratum), the rest is the pool's lines. The
// engine is connected to a local pool here and mining with no hashing
// threads, so jobs are read and kept but nothing is hashed. As the engine's
// own reader does, the lines stop where a handler drops the connection; the
// next input meets a new connection and so a new session (a RandomX job
// stays: its preparation is made once).
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "engine_seams.h"
#include "gui/miner/embedded_miner_impl.h"

namespace
{
struct world
{
  int argc = 1;
  char name[14] = "gui_pool_fuzz";
  char *argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  QTcpServer pool;
  EmbeddedMiner *miner = new EmbeddedMiner;
  EmbeddedMiner::Impl &engine = *seams::lastEngine;

  world()
  {
    if (!pool.listen(QHostAddress::LocalHost))
      std::abort();
    // What the engine writes is read and dropped.
    QObject::connect(&pool, &QTcpServer::newConnection, &pool, [this] {
      while (QTcpSocket *socket = pool.nextPendingConnection())
      {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    engine.host = QStringLiteral("127.0.0.1");
    engine.port = pool.serverPort();
    engine.login = QStringLiteral("Cfuzz.desktop");
    engine.threads = 0;
  }

  // Connected afresh when the last input's lines dropped the connection.
  bool connected(vorn_classic::Algorithm algorithm)
  {
    if (engine.algorithm != algorithm)
      engine.socket.abort();
    engine.algorithm = algorithm;
    engine.stopped = false;
    QElapsedTimer timer;
    timer.start();
    if (engine.socket.state() == QAbstractSocket::UnconnectedState)
      engine.socket.connectToHost(engine.host, engine.port);
    while (engine.socket.state() != QAbstractSocket::ConnectedState && timer.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return engine.socket.state() == QAbstractSocket::ConnectedState;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] > 1)
    return 0;
  static world w;
  if (!w.connected(data[0] == 0 ? vorn_classic::RandomX : vorn_classic::Sha256d))
    return 0;
  const QByteArray lines(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
  for (const QByteArray &line : lines.split('\n'))
  {
    if (!line.trimmed().isEmpty())
      w.engine.handleMessage(line.trimmed());
    if (w.engine.socket.state() != QAbstractSocket::ConnectedState)
      break;
  }
  QCoreApplication::processEvents();
  return 0;
}
