// A stand-in engine for the controller's tests: it records how the controller
// drives it and lets the test emit its signals. Replaces embedded_miner*.cpp in
// that program only.
#include "recording_engine.h"

#include <QThread>

struct EmbeddedMiner::Impl
{
};

namespace recording
{
std::mutex mutex;
QList<Start> starts;
int stops = 0;
int deleted = 0;
QList<EmbeddedMiner *> engines;
}  // namespace recording

EmbeddedMiner::EmbeddedMiner(QObject *parent) : QObject(parent)
{
  std::lock_guard<std::mutex> lock(recording::mutex);
  recording::engines.append(this);
}

EmbeddedMiner::~EmbeddedMiner()
{
  std::lock_guard<std::mutex> lock(recording::mutex);
  ++recording::deleted;
  recording::engines.removeAll(this);
}

bool EmbeddedMiner::start(const QString &host, quint16 port, const QString &login, const QString &password,
                          int threads, int limit, int profile, vorn_classic::Algorithm algorithm)
{
  std::lock_guard<std::mutex> lock(recording::mutex);
  recording::starts.append({host, port, login, password, threads, limit, profile, int(algorithm),
                            thread() == QThread::currentThread()});
  return true;
}

void EmbeddedMiner::stop()
{
  std::lock_guard<std::mutex> lock(recording::mutex);
  ++recording::stops;
}
