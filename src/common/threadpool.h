// A fixed set of worker threads for short jobs. The thread that waits for its
// jobs works the queue too; jobs submitted from inside a job run at once in
// that job's thread, and leaf jobs (which may not submit) go to the front.
#pragma once

#include <boost/thread/thread.hpp>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace tools
{
class threadpool
{
public:
  static threadpool &getInstanceForCompute();
  static threadpool &getInstanceForIO();

  // 0 threads means the program's concurrency setting.
  explicit threadpool(unsigned max_threads);
  ~threadpool();
  threadpool(const threadpool &) = delete;
  threadpool &operator=(const threadpool &) = delete;

  // Counts the jobs of one submitter and lets it wait for them.
  class waiter
  {
  public:
    explicit waiter(threadpool &pool);
    ~waiter();
    waiter(const waiter &) = delete;
    waiter &operator=(const waiter &) = delete;

    void inc();
    void dec();
    // True when none of the counted jobs failed.
    bool wait();
    void set_error();

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    threadpool &m_pool;
    std::int32_t m_num;
    bool m_error;
  };

  void submit(waiter *obj, std::function<void()> f, bool leaf = false);
  void recycle();
  unsigned get_max_concurrency() const;

private:
  struct entry
  {
    waiter *wo;
    std::function<void()> f;
    bool is_leaf;
  };

  void create(unsigned max_threads);
  void destroy();
  void run(bool flush);

  std::deque<entry> m_queue;
  std::condition_variable m_has_work;
  mutable std::mutex m_mutex;
  std::vector<boost::thread> m_threads;
  std::int32_t m_active;
  std::int32_t m_sleeping;  // workers waiting for work
  unsigned m_max;
  bool m_running;
};

// Runs body(n) for every n below count. The pool gets at most one job per
// thread and each job takes runs of `chunk` items from `next` until none is
// left: a batch costs a few queue operations instead of one or more per
// item, and no thread idles while another still holds queued work. The jobs
// hold `body` and `next` by reference: both, then the waiter, are declared
// before the call, and a temporary body does not compile.
template <typename Body>
void run_in_chunks(threadpool &tpool, threadpool::waiter &waiter, std::size_t count, std::size_t chunk, bool leaf,
                   std::atomic<std::size_t> &next, const Body &body)
{
  const std::size_t chunks = (count + chunk - 1) / chunk;
  const std::size_t jobs = std::min<std::size_t>(chunks, std::max(1u, tpool.get_max_concurrency()));
  for (std::size_t j = 0; j < jobs; ++j)
    tpool.submit(
        &waiter,
        [&next, &body, count, chunk] {
          for (std::size_t first = next.fetch_add(chunk, std::memory_order_relaxed); first < count;
               first = next.fetch_add(chunk, std::memory_order_relaxed))
            for (std::size_t n = first, last = std::min(first + chunk, count); n < last; ++n)
              body(n);
        },
        leaf);
}
template <typename Body>
void run_in_chunks(threadpool &, threadpool::waiter &, std::size_t, std::size_t, bool, std::atomic<std::size_t> &,
                   const Body &&) = delete;
}  // namespace tools
