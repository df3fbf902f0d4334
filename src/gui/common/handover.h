// Calls handed to the thread of another object through Qt's event queue.
#pragma once

#include <utility>

#include <QMetaObject>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#include <array>
#include <functional>
#include <mutex>

#include <QThread>
#endif

namespace handover
{
#if defined(__SANITIZE_THREAD__)
// Qt's queue is locked inside a library the thread sanitizer does not see, so
// the tool would take every call's data for a race. Under that tool a lock of
// the receiving thread is held around each post and taken at the start of each
// call: the order Qt gives becomes one the tool sees.
inline std::mutex &threadLock(const QThread *thread)
{
  static std::array<std::mutex, 16> locks;
  return locks[std::hash<const void *>()(thread) % locks.size()];
}
#endif

// Runs `call` later on the thread of `context`; dropped when `context` goes first.
template <class Call>
void post(QObject *context, Call &&call)
{
#if defined(__SANITIZE_THREAD__)
  std::lock_guard<std::mutex> posting(threadLock(context->thread()));
  QMetaObject::invokeMethod(
      context,
      [call = std::forward<Call>(call)]() mutable {
        {
          std::lock_guard<std::mutex> seen(threadLock(QThread::currentThread()));
        }
        call();
      },
      Qt::QueuedConnection);
#else
  QMetaObject::invokeMethod(context, std::forward<Call>(call), Qt::QueuedConnection);
#endif
}
}  // namespace handover
