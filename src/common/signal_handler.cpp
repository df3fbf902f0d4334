#include "common/signal_handler.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>
#include <utility>

#include "logging/log.h"

namespace tools
{
signal_handler::handler signal_handler::m_handler;

namespace
{
// Guards m_handler: the signal thread calls it while the installer may replace it.
std::mutex &handler_mutex()
{
  static std::mutex m_mutex;
  return m_mutex;
}

sigset_t stop_signals()
{
  sigset_t set;
  sigemptyset(&set);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&set, s);
  return set;
}

// Every stop signal asks for an orderly stop: the desktop wallet stops its
// service with TERM, and only an orderly stop stores the open wallet.
void wait_for_signals()
{
  const sigset_t set = stop_signals();
  for (;;)
  {
    int received = 0;
    if (sigwait(&set, &received) != 0)
      continue;
    signal_handler::handle_signal(received);
  }
}
}  // namespace

bool signal_handler::block_stop_signals()
{
  const sigset_t set = stop_signals();
  return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool signal_handler::install(handler f)
{
  static bool started = false;
  static std::mutex start_mutex;
  std::lock_guard<std::mutex> start_lock(start_mutex);
  if (!started && !block_stop_signals())
    return false;
  // Stored before the thread starts: a signal already pending reaches f, not an empty slot.
  handler previous;
  {
    std::lock_guard<std::mutex> lock(handler_mutex());
    previous = std::exchange(m_handler, std::move(f));
  }
  if (started)
    return true;
  try
  {
    std::thread(wait_for_signals).detach();
  }
  catch (const std::system_error &)
  {
    std::lock_guard<std::mutex> lock(handler_mutex());
    m_handler = std::move(previous);
    return false;
  }
  started = true;
  return true;
}

void signal_handler::clear()
{
  handler dropped;
  std::lock_guard<std::mutex> lock(handler_mutex());
  dropped = std::exchange(m_handler, nullptr);
}

bool signal_handler::win_handler(std::uint32_t event)
{
  if (event == 0 || event == 1)
  {
    handle_signal(static_cast<int>(event));
    return true;
  }
  MLOG_INFO("global", "Got control signal " << event << ". Exiting without saving...");
  return false;
}

void signal_handler::handle_signal(int event)
{
  std::lock_guard<std::mutex> lock(handler_mutex());
  if (m_handler)
    m_handler(event);
}
}  // namespace tools
