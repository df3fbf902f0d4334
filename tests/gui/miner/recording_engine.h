#pragma once

#include <mutex>

#include <QList>
#include <QString>

#include "gui/miner/embedded_miner.h"

namespace recording
{
struct Start
{
  QString host;
  quint16 port;
  QString login, password;
  int threads, limit, profile, algorithm;
  // True when start() ran in the thread the engine object belongs to.
  bool onOwnThread;
};
extern std::mutex mutex;
extern QList<Start> starts;
extern int stops;
extern int deleted;
// Engines alive now, oldest first.
extern QList<EmbeddedMiner *> engines;
}  // namespace recording
