#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <string>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/startup.h"
#include "common/threadpool.h"
#include "common/time_scale.h"

using tools::threadpool;

TEST(ThreadPool, ProcessWidePoolSizes)
{
  EXPECT_EQ(threadpool::getInstanceForCompute().get_max_concurrency(), tools::get_max_concurrency());
  EXPECT_EQ(threadpool::getInstanceForIO().get_max_concurrency(), 8u);
}

TEST(ThreadPool, SingleThreadPoolRunsJobsOnlyInWait)
{
  threadpool pool(1);
  threadpool::waiter waiter(pool);
  std::atomic<int> ran{0};
  std::thread::id runner;
  pool.submit(&waiter, [&] {
    runner = std::this_thread::get_id();
    ++ran;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(waiter.wait());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(runner, std::this_thread::get_id());
}

TEST(ThreadPool, OrderOfLeafAndOrdinaryJobs)
{
  threadpool pool(1);
  threadpool::waiter waiter(pool);
  std::vector<int> order;
  pool.submit(&waiter, [&] { order.push_back(1); });
  pool.submit(&waiter, [&] { order.push_back(2); });
  pool.submit(&waiter, [&] { order.push_back(3); }, true);
  pool.submit(&waiter, [&] { order.push_back(4); }, true);
  ASSERT_TRUE(waiter.wait());
  EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 2}));
}

TEST(ThreadPool, NestedJobRunsInlineBeforeSubmitReturns)
{
  threadpool pool(2);
  threadpool::waiter outer(pool);
  std::atomic<bool> nested_done_in_time{false};
  pool.submit(&outer, [&] {
    threadpool::waiter inner(pool);
    bool ran = false;
    const auto self = std::this_thread::get_id();
    std::thread::id where;
    pool.submit(&inner, [&] {
      ran = true;
      where = std::this_thread::get_id();
    });
    nested_done_in_time = ran && where == self;
    EXPECT_TRUE(inner.wait());
  });
  EXPECT_TRUE(outer.wait());
  EXPECT_TRUE(nested_done_in_time);
}

TEST(ThreadPool, LeafMayNotSubmit)
{
  threadpool pool(1);
  threadpool::waiter waiter(pool);
  std::string message;
  pool.submit(&waiter,
              [&] {
                try
                {
                  pool.submit(&waiter, [] {}, true);
                }
                catch (const std::runtime_error &e)
                {
                  message = e.what();
                }
              },
              true);
  EXPECT_TRUE(waiter.wait());
  EXPECT_EQ(message, "A leaf routine is using a thread pool");
}

TEST(ThreadPool, EveryKindOfExceptionFailsTheWaiter)
{
  threadpool pool(3);
  for (int kind = 0; kind < 3; ++kind)
  {
    SCOPED_TRACE(kind);
    threadpool::waiter waiter(pool);
    std::atomic<int> others{0};
    for (int i = 0; i < 10; ++i)
      pool.submit(&waiter, [&] { ++others; });
    pool.submit(&waiter, [kind] {
      if (kind == 0)
        throw std::runtime_error("boom");
      if (kind == 1)
        throw 42;
      struct not_an_exception
      {
      };
      throw not_an_exception();
    });
    for (int i = 0; i < 10; ++i)
      pool.submit(&waiter, [&] { ++others; });
    EXPECT_FALSE(waiter.wait());
    EXPECT_EQ(others, 20);
  }
  threadpool::waiter clean(pool);
  pool.submit(&clean, [] {});
  EXPECT_TRUE(clean.wait());
}

TEST(ThreadPool, WaiterDestructorWaitsForItsJobs)
{
  threadpool pool(2);
  std::atomic<int> done{0};
  {
    threadpool::waiter waiter(pool);
    for (int i = 0; i < 20; ++i)
      pool.submit(&waiter, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++done;
      });
  }
  EXPECT_EQ(done, 20);
}

// Every index once, whatever the chunk leaves over at the end, from inside a
// job as from outside one.
TEST(ThreadPool, RunInChunksVisitsEachIndexOnce)
{
  threadpool pool(4);
  for (const std::size_t count : {0, 1, 31, 32, 33, 1000})
    for (const std::size_t chunk : {1, 7, 32})
      for (const bool inside : {false, true})
      {
        SCOPED_TRACE(std::to_string(count) + "/" + std::to_string(chunk) + (inside ? " inside a job" : ""));
        std::vector<std::atomic<int>> seen(count);
        const auto visit = [&](std::size_t n) { ++seen[n]; };
        const auto run = [&] {
          std::atomic<std::size_t> next{0};
          threadpool::waiter waiter(pool);
          run_in_chunks(pool, waiter, count, chunk, true, next, visit);
          EXPECT_TRUE(waiter.wait());
        };
        if (inside)
        {
          threadpool::waiter outer(pool);
          pool.submit(&outer, run);
          EXPECT_TRUE(outer.wait());
        }
        else
          run();
        for (std::size_t n = 0; n < count; ++n)
          ASSERT_EQ(seen[n], 1) << n;
      }
}

TEST(ThreadPool, DeepNestingDoesNotDeadlock)
{
  threadpool pool(4);
  std::atomic<int> leaves{0};
  std::function<void(int)> spread = [&](int level) {
    if (level == 0)
    {
      ++leaves;
      return;
    }
    threadpool::waiter waiter(pool);
    for (int i = 0; i < 4; ++i)
      pool.submit(&waiter, [&, level] { spread(level - 1); });
    for (int i = 0; i < 2; ++i)
      pool.submit(&waiter, [&] { ++leaves; }, true);
    EXPECT_TRUE(waiter.wait());
  };
  for (int round = 0; round < 20; ++round)
  {
    leaves = 0;
    spread(4);
    // 4^4 ordinary leaves plus two leaf jobs at each of the 1 + 4 + 16 + 64 inner calls.
    ASSERT_EQ(leaves, 256 + 2 * 85);
  }
}

TEST(ThreadPool, DestroyLeavesQueuedJobsAndRecycleRunsThem)
{
  threadpool pool(2);
  threadpool::waiter waiter(pool);
  std::atomic<bool> release{false};
  std::atomic<bool> blocker_started{false};
  std::atomic<int> ran{0};
  pool.submit(&waiter, [&] {
    blocker_started = true;
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!blocker_started)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pool.submit(&waiter, [&] { ++ran; });
  pool.submit(&waiter, [&] { ++ran; });

  // The pool's private destroy is reached through recycle on another thread;
  // the queued jobs must wait for the new workers.
  std::thread recycler([&] { pool.recycle(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ran, 0);
  release = true;
  recycler.join();
  EXPECT_TRUE(waiter.wait());
  EXPECT_EQ(ran, 2);
}

namespace
{
// Held by a job's closure; its release is slow, as a closure owning a buffer or a handle may be.
struct slow_release
{
  explicit slow_release(std::atomic<bool> *flag) : released(flag) {}
  slow_release(const slow_release &) = delete;
  slow_release &operator=(const slow_release &) = delete;
  std::atomic<bool> *released;
  ~slow_release()
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    *released = true;
  }
};
}  // namespace

TEST(ThreadPool, JobIsReleasedBeforeItsWaiterReturns)
{
  threadpool pool(2);
  threadpool::waiter waiter(pool);
  std::atomic<bool> released{false};
  std::atomic<bool> started{false};
  {
    auto held = std::make_shared<slow_release>(&released);
    pool.submit(&waiter, [held, &started] {
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
  }
  // Let the worker, not the waiter, take the job, and wait while it runs.
  while (!started)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(waiter.wait());
  EXPECT_TRUE(released);
}

namespace
{
std::size_t thread_count()
{
  std::size_t count = 0;
  for (const auto &entry : boost::filesystem::directory_iterator("/proc/self/task"))
  {
    (void)entry;
    ++count;
  }
  return count;
}

std::size_t address_space_in_use()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 7, "VmSize:") == 0)
      return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// Exits 0 when the pool's start fails and leaves no worker behind.
[[noreturn]] void start_a_pool_with_room_for_two_workers()
{
  // Left-behind workers can hang the process; the alarm makes that a failure.
  ::alarm(10 * test::time_scale());
  // Room for a couple of worker stacks, not for sixty-three.
  const std::size_t before = thread_count();
  const rlimit limit{address_space_in_use() + 12 * 1024 * 1024, RLIM_INFINITY};
  if (limit.rlim_cur == 12 * 1024 * 1024 || ::setrlimit(RLIMIT_AS, &limit) != 0)
    ::_exit(3);
  try
  {
    threadpool pool(64);
    ::_exit(2);
  }
  catch (const boost::thread_resource_error &)
  {
    // Workers already started must not outlive the pool they run on.
    ::_exit(thread_count() == before ? 0 : 1);
  }
}
}  // namespace

TEST(ThreadPool, FailedStartLeavesNoWorkerBehind)
{
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer cannot start threads in the child of a process that
  // already has several; the plain and ASan runs cover this test.
  GTEST_SKIP() << "ThreadSanitizer cannot start threads after a multi-threaded fork";
#endif
  // A fresh process, not a copy of this one: a copy inherits the stacks the C
  // library keeps from this program's earlier threads, so the pool's workers
  // would start without new stacks until AddressSanitizer's own per-thread
  // blocks met the limit, which ends the process instead of failing a start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(start_a_pool_with_room_for_two_workers(), ::testing::ExitedWithCode(0), "");
}
