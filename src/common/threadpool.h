// A fixed set of worker threads for short jobs. The thread that waits for its
// jobs works the queue too; jobs submitted from inside a job run at once in
// that job's thread, and leaf jobs (which may not submit) go to the front.
#pragma once

#include <boost/thread/thread.hpp>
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
}  // namespace tools
