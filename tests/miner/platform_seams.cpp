// The test program's copy of the miner's platform calls (linked before the
// library's archive, so the archive member is never pulled in).
#include "miner/platform_seams.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/thread/thread.hpp>

#include "cryptonote_basic/miner_platform.h"

namespace minertest
{
namespace
{
// This one lock guards all the state below, because tests change it from their own thread while
// other threads read it through the miner_platform functions.
std::mutex lock;
std::string proc_stat;
std::string power_root;
// An empty optional means that the real clock is read, which leaves every number, 0 included, free
// for a test to set.
std::optional<std::uint64_t> process_ns;
std::optional<std::uint64_t> mono_ns;
bool holding = false;
// begun numbers the sleeps, so the third gets ticket 3. released is the highest ticket allowed to
// return.
std::size_t begun = 0;
std::size_t released = 0;
std::vector<std::chrono::milliseconds> durations;

std::uint64_t steady_now_ns()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
} // namespace

void set_proc_stat_path(const std::string &path)
{
  std::lock_guard<std::mutex> g(lock);
  proc_stat = path;
}
void set_power_supply_root(const std::string &path)
{
  std::lock_guard<std::mutex> g(lock);
  power_root = path;
}
void set_process_time_ns(std::uint64_t ns)
{
  std::lock_guard<std::mutex> g(lock);
  process_ns = ns;
}
void use_real_process_time()
{
  std::lock_guard<std::mutex> g(lock);
  process_ns.reset();
}
void set_monotonic_ns(std::uint64_t ns)
{
  std::lock_guard<std::mutex> g(lock);
  mono_ns = ns;
}
void use_real_monotonic()
{
  std::lock_guard<std::mutex> g(lock);
  mono_ns.reset();
}

void hold_controller_sleeps(bool hold)
{
  std::lock_guard<std::mutex> g(lock);
  holding = hold;
}

// Polls once a millisecond and drops the lock in between, since controller_sleep needs it to count
// a new sleep. With a timeout of zero it returns false without looking at the count.
bool wait_for_sleeps(std::size_t count, std::chrono::milliseconds timeout)
{
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until)
  {
    {
      std::lock_guard<std::mutex> g(lock);
      if (begun >= count)
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A release given ahead of its sleep is kept: if released is already 1, ticket 1 returns at its
// first check.
void release_sleep()
{
  std::lock_guard<std::mutex> g(lock);
  ++released;
}

std::vector<std::chrono::milliseconds> sleep_durations()
{
  std::lock_guard<std::mutex> g(lock);
  return durations;
}

// Tickets start again at 1 after this. A sleep still held keeps its old number, so ticket 3 would
// need three new releases; call this when none is held.
void reset_sleeps()
{
  std::lock_guard<std::mutex> g(lock);
  begun = 0;
  released = 0;
  durations.clear();
}
} // namespace minertest

namespace cryptonote::miner_platform
{
std::string proc_stat_path()
{
  std::lock_guard<std::mutex> g(minertest::lock);
  return minertest::proc_stat.empty() ? "/proc/stat" : minertest::proc_stat;
}

std::string power_supply_root()
{
  std::lock_guard<std::mutex> g(minertest::lock);
  return minertest::power_root.empty() ? "/sys/class/power_supply" : minertest::power_root;
}

// A time set by a test always succeeds. Otherwise false means that clock_gettime failed and ns was
// left as it was.
bool process_cpu_time_ns(std::uint64_t &ns)
{
  {
    std::lock_guard<std::mutex> g(minertest::lock);
    if (minertest::process_ns)
    {
      ns = *minertest::process_ns;
      return true;
    }
  }
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
    return false;
  // The cast comes before the product, so it is worked out in 64 bits: 2 seconds and 5 nanoseconds
  // give 2000000005.
  ns = std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
  return true;
}

std::uint64_t monotonic_ns()
{
  std::lock_guard<std::mutex> g(minertest::lock);
  return minertest::mono_ns ? *minertest::mono_ns : minertest::steady_now_ns();
}

void controller_sleep(std::chrono::milliseconds duration)
{
  std::size_t ticket = 0;
  bool held = false;
  {
    std::lock_guard<std::mutex> g(minertest::lock);
    minertest::durations.push_back(duration);
    ticket = ++minertest::begun;
    held = minertest::holding;
    // A free sleep counts as released at once, so holding can be turned on later without old
    // credit or debt: after five free sleeps released is 5, and ticket 6 waits for one release.
    if (!held)
      minertest::released = ticket;
  }
  if (!held)
  {
    // The short pause keeps a loop around this call from spinning, and it is a point where the
    // thread can be interrupted.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    return;
  }
  for (;;)
  {
    {
      std::lock_guard<std::mutex> g(minertest::lock);
      // Turning the hold off frees the waiting sleeps whatever their tickets.
      if (minertest::released >= ticket || !minertest::holding)
        return;
    }
    // An interruption point, as the real sleep is.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
  }
}
} // namespace cryptonote::miner_platform
