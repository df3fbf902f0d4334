// Calls handed to the thread of another object through Qt's event queue, and
// slots whose closure Qt may free on a thread of its own.
#pragma once

#include <atomic>
#include <type_traits>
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

// Qt frees a connection's slot under its own signal lock, on whichever thread
// lets go of the connection last: for a network reply that can be Qt's network
// thread, tearing down its own receivers of the reply. That order is real but
// kept inside Qt, where the thread sanitizer does not see it; a slot connected
// through connect() below states it on an atomic of its own: its closure is
// published once made and after every call, and taken back before it is
// destroyed. Nothing else is ordered by it, so the tool still sees any other
// hand-off that the closure's data takes.
template <class Slot>
class ConnectedSlot
{
public:
  explicit ConnectedSlot(Slot slot) : slot_(std::move(slot)) { published_.store(0, std::memory_order_release); }
  // Qt moves the closure into its own slot object: the new one is published
  // from the thread that connects.
  ConnectedSlot(ConnectedSlot &&other) : slot_(std::move(other.slot_))
  {
    published_.store(0, std::memory_order_release);
  }
  ConnectedSlot &operator=(ConnectedSlot &&) = delete;
  // Runs before the closure's members go.
  ~ConnectedSlot() { published_.load(std::memory_order_acquire); }

  template <class... Args>
  auto operator()(Args &&...args) -> decltype(std::declval<Slot &>()(std::forward<Args>(args)...))
  {
    // What the call read and wrote goes before the closure may be freed elsewhere.
    struct Published
    {
      std::atomic<unsigned> &calls;
      ~Published() { calls.fetch_add(1, std::memory_order_release); }
    } published{published_};
    return slot_(std::forward<Args>(args)...);
  }

private:
  Slot slot_;
  std::atomic<unsigned> published_{0};
};

template <class Sender, class Signal, class Slot>
QMetaObject::Connection connect(const Sender *sender, Signal signal, const QObject *context, Slot &&slot)
{
  return QObject::connect(sender, signal, context, ConnectedSlot<std::decay_t<Slot>>(std::forward<Slot>(slot)));
}
}  // namespace handover
