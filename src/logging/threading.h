// The log core's locks: recursive, so a thread that already writes a record
// can take any of them again (the rotation callback does).
#pragma once

#include <mutex>

namespace el::base::threading
{
namespace internal
{
class Mutex
{
public:
  Mutex() = default;
  Mutex(const Mutex &) = delete;
  Mutex &operator=(const Mutex &) = delete;
  virtual ~Mutex() = default;

  void lock() { m_mutex.lock(); }
  bool try_lock() { return m_mutex.try_lock(); }
  void unlock() { m_mutex.unlock(); }

private:
  std::recursive_mutex m_mutex;
};

template <typename M>
class ScopedLock
{
public:
  explicit ScopedLock(M &mutex) : m_mutex(&mutex) { m_mutex->lock(); }
  ScopedLock(const ScopedLock &) = delete;
  ScopedLock &operator=(const ScopedLock &) = delete;
  virtual ~ScopedLock() { m_mutex->unlock(); }

private:
  M *m_mutex;
};
}  // namespace internal

using ScopedLock = internal::ScopedLock<internal::Mutex>;

// Base of every lockable object of the log core.
class ThreadSafe
{
public:
  virtual void acquireLock() { m_mutex.lock(); }
  virtual void releaseLock() { m_mutex.unlock(); }
  virtual internal::Mutex &lock() { return m_mutex; }

protected:
  ThreadSafe() = default;
  ThreadSafe(const ThreadSafe &) {}
  ThreadSafe &operator=(const ThreadSafe &) { return *this; }
  virtual ~ThreadSafe() = default;

private:
  internal::Mutex m_mutex;
};
}  // namespace el::base::threading
