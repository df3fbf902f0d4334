// Alone in its archive member, so that a test program can link a clock of its own.
#include "gui/common/vorn_clock.h"

#include <chrono>

#include <QDateTime>

namespace vorn_clock
{
qint64 seconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

qint64 milliseconds()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

qint64 wallSeconds() { return QDateTime::currentSecsSinceEpoch(); }
}  // namespace vorn_clock
