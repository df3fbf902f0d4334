// What a mining pool sends the embedded miner, line by line: byte 0 picks
// the protocol (0 RandomX, 1 stratum), the rest is the pool's lines. The
// engine is logged in and mining with no hashing threads, so jobs are read
// and kept but nothing is hashed; each input starts a fresh stratum session
// (a RandomX job stays: its preparation is made once).
#include <cstdint>

#include <QCoreApplication>

#include "engine_seams.h"
#include "gui/miner/embedded_miner_impl.h"

namespace
{
EmbeddedMiner::Impl &engine()
{
  static int argc = 1;
  static char name[] = "gui_pool_fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static EmbeddedMiner *miner = new EmbeddedMiner;
  (void)miner;
  return *seams::lastEngine;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] > 1)
    return 0;
  EmbeddedMiner::Impl &e = engine();
  e.algorithm = data[0] == 0 ? vorn_classic::RandomX : vorn_classic::Sha256d;
  e.threads = 0;
  e.stopped = false;
  e.login = QStringLiteral("Cfuzz.desktop");
  e.workerId.clear();
  e.resetStratum();
  const QByteArray lines(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
  for (const QByteArray &line : lines.split('\n'))
    if (!line.trimmed().isEmpty())
      e.handleMessage(line.trimmed());
  QCoreApplication::processEvents();
  return 0;
}
