#include "common/spawn.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <thread>

#include "logging/log.h"

extern char **environ;

namespace tools
{
namespace
{
constexpr const char *category = "spawn";

bool wait_for(pid_t pid, int &status)
{
  for (;;)
  {
    if (::waitpid(pid, &status, 0) == pid)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// A child nobody waits for is still reaped, so none is left as a zombie.
void reap_later(pid_t pid)
{
  try
  {
    std::thread(
      [pid]
      {
        int status;
        wait_for(pid, status);
      })
      .detach();
  }
  catch (const std::system_error &e)
  {
    MLOG_WARNING(category, "Cannot watch child " << pid << ": " << e.what());
  }
}

// The exit code as a 32-bit value; a child ended by a signal reads like a shell
// sees it, 128 plus the signal number.
std::uint32_t exit_code_of(int status)
{
  if (WIFEXITED(status))
    return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return static_cast<std::uint32_t>(-1);
}

class file_actions
{
public:
  file_actions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~file_actions()
  {
    if (ok_)
      ::posix_spawn_file_actions_destroy(&actions_);
  }
  file_actions(const file_actions &) = delete;
  file_actions &operator=(const file_actions &) = delete;

  // The child gets the standard streams and no other descriptor of ours.
  bool close_inherited()
  {
    return ok_ && ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
  }
  const posix_spawn_file_actions_t *get() const { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
  bool ok_;
};

// Signals the calling thread blocks or the process ignores (a broken pipe, for
// a networked process) are ours, not the child's: it starts with the defaults.
class default_signals
{
public:
  default_signals()
  {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ok_ = ::posix_spawnattr_init(&attr_) == 0;
    if (ok_ && (::posix_spawnattr_setsigmask(&attr_, &none) != 0 ||
                ::posix_spawnattr_setsigdefault(&attr_, &all) != 0 ||
                ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0))
    {
      ::posix_spawnattr_destroy(&attr_);
      ok_ = false;
    }
  }
  ~default_signals()
  {
    if (ok_)
      ::posix_spawnattr_destroy(&attr_);
  }
  default_signals(const default_signals &) = delete;
  default_signals &operator=(const default_signals &) = delete;

  bool ok() const { return ok_; }
  const posix_spawnattr_t *get() const { return &attr_; }

private:
  posix_spawnattr_t attr_;
  bool ok_;
};
}  // namespace

int spawn(const char *program, const std::vector<std::string> &args, bool wait)
{
  std::vector<char *> argv;
  const bool no_words = args.empty() || (args.size() == 1 && args[0].empty());
  if (no_words)
    argv.push_back(const_cast<char *>(program));
  else
  {
    for (const std::string &word : args)
      argv.push_back(const_cast<char *>(word.c_str()));
  }
  argv.push_back(nullptr);

  file_actions actions;
  default_signals attributes;
  if (!actions.close_inherited() || !attributes.ok())
  {
    MLOG_ERROR(category, "CreateProcess failed. Error code " << errno);
    return -1;
  }

  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program, actions.get(), attributes.get(), argv.data(), environ);
  if (error != 0)
  {
    MLOG_ERROR(category, "CreateProcess failed. Error code " << error);
    return -1;
  }

  if (!wait)
  {
    reap_later(pid);
    return 0;
  }

  int status = 0;
  if (!wait_for(pid, status))
  {
    MLOG_ERROR(category, "WaitForSingleObject failed. Result -1, error code " << errno);
    return -1;
  }
  const std::uint32_t code = exit_code_of(status);
  MLOG_INFO(category, "Child exited with " << code);
  return static_cast<int>(code);
}
}  // namespace tools
