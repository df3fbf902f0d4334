#include "common/threadpool.h"

#include <stdexcept>

#include "common/startup.h"
#include "logging/log.h"

namespace tools
{
namespace
{
constexpr const char *log_category = "default";
constexpr std::size_t worker_stack_size = 5242880;

thread_local int depth = 0;
thread_local bool is_leaf = false;

// Marks the calling thread as running a pool job for one scope.
class job_scope
{
public:
  explicit job_scope(bool leaf) noexcept
  {
    ++depth;
    is_leaf = leaf;
  }
  ~job_scope()
  {
    --depth;
    is_leaf = false;
  }
  job_scope(const job_scope &) = delete;
  job_scope &operator=(const job_scope &) = delete;
};
}  // namespace

threadpool &threadpool::getInstanceForCompute()
{
  static threadpool instance(0);
  return instance;
}

threadpool &threadpool::getInstanceForIO()
{
  static threadpool instance(8);
  return instance;
}

threadpool::threadpool(unsigned max_threads) : m_active(0), m_sleeping(0), m_max(0), m_running(true)
{
  create(max_threads);
}

threadpool::~threadpool()
{
  destroy();
}

void threadpool::create(unsigned max_threads)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  m_max = max_threads ? max_threads : tools::get_max_concurrency();
  m_running = true;
  boost::thread::attributes attrs;
  attrs.set_stack_size(worker_stack_size);
  try
  {
    for (unsigned i = 1; i < m_max; ++i)
      m_threads.emplace_back(attrs, [this] { run(false); });
  }
  catch (...)
  {
    // Workers already started would otherwise run on, detached, on a pool that is gone.
    lock.unlock();
    destroy();
    throw;
  }
}

void threadpool::destroy()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_has_work.notify_all();
  }
  for (boost::thread &t : m_threads)
    t.join();
  m_threads.clear();
}

void threadpool::recycle()
{
  destroy();
  create(m_max);
}

unsigned threadpool::get_max_concurrency() const
{
  return m_max;
}

void threadpool::submit(waiter *obj, std::function<void()> f, bool leaf)
{
  if (is_leaf)
  {
    MLOG_ERROR(log_category, "A leaf routine is using a thread pool");
    throw std::runtime_error("A leaf routine is using a thread pool");
  }

  std::unique_lock<std::mutex> lock(m_mutex);
  if (!leaf && ((m_active == static_cast<std::int32_t>(m_max) && !m_queue.empty()) || depth > 0))
  {
    // Queueing a nested job could leave every thread waiting on jobs nobody runs.
    lock.unlock();
    job_scope scope(false);
    f();
    return;
  }
  if (obj)
    obj->inc();
  if (leaf)
    m_queue.push_front({obj, std::move(f), leaf});
  else
    m_queue.push_back({obj, std::move(f), leaf});
  // Waking a worker that is not asleep costs a system call and buys nothing.
  if (m_sleeping > 0)
    m_has_work.notify_one();
}

void threadpool::run(bool flush)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  while (m_running)
  {
    if (m_queue.empty())
    {
      if (flush)
        return;
      ++m_sleeping;
      m_has_work.wait(lock, [this] { return !m_queue.empty() || !m_running; });
      --m_sleeping;
      continue;
    }
    ++m_active;
    entry e = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();

    try
    {
      job_scope scope(e.is_leaf);
      e.f();
    }
    catch (const std::exception &ex)
    {
      if (e.wo)
        e.wo->set_error();
      MLOG_ERROR(log_category, "Exception in threadpool job: " << ex.what());
    }
    catch (...)
    {
      // Whatever a job throws must reach its waiter, not end the worker.
      if (e.wo)
        e.wo->set_error();
      MLOG_ERROR(log_category, "Exception in threadpool job: unknown exception");
    }
    // What the job holds goes before its waiter may return, and never under the pool mutex.
    e.f = nullptr;
    if (e.wo)
      e.wo->dec();

    lock.lock();
    --m_active;
  }
}

threadpool::waiter::waiter(threadpool &pool) : m_pool(pool), m_num(0), m_error(false) {}

threadpool::waiter::~waiter()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_num)
      MLOG_ERROR(log_category, "wait should have been called before waiter dtor - waiting now");
  }
  wait();
}

void threadpool::waiter::set_error()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_error = true;
}

void threadpool::waiter::inc()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_num;
}

void threadpool::waiter::dec()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_num;
  if (m_num == 0)
    m_cv.notify_all();
}

bool threadpool::waiter::wait()
{
  m_pool.run(true);
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [this] { return m_num == 0; });
  return !m_error;
}
}  // namespace tools
