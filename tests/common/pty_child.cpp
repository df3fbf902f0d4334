/*
 * Runs a body in a forked child on a pseudo-terminal and plays the user from the parent. The
 * constructor starts the child, then expect_prompt and type hold the dialogue through the master
 * side, and finish collects the result. What the body returns travels through a separate pipe, so
 * it stays apart from the text the child prints, which gathers in `output`.
 */
#include "pty_child.h"

#include "time_scale.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace test_child
{
namespace
{
bool read_until(int fd, std::string &seen, const std::string &wanted)
{
  const auto deadline = std::chrono::steady_clock::now() + test::scaled(std::chrono::seconds(5));
  while (seen.find(wanted) == std::string::npos)
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the loop head, where the deadline decides
    // whether to give up.
    if (::poll(&p, 1, int(left.count())) <= 0)
      continue;
    char chunk[512];
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n <= 0)
      return false;
    seen.append(chunk, std::size_t(n));
  }
  return true;
}
}  // namespace

std::string read_all(int fd)
{
  std::string out;
  char chunk[512];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof(chunk))) > 0;)
    out.append(chunk, std::size_t(n));
  return out;
}

tty_child::tty_child(const std::function<std::string()> &body)
{
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0)
    return;
  pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0)
  {
    ::close(pipe_fds[0]);
    const std::string report = body();
    (void)!::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  report_fd_ = pipe_fds[0];
  if (pid_ > 0)
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
}

tty_child::~tty_child()
{
  if (pid_ > 0)
  {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, report_fd_})
  {
    if (fd >= 0)
      ::close(fd);
  }
}

bool tty_child::expect_prompt(const std::string &prompt)
{
  if (!read_until(master_, output, prompt))
    return false;
  // With a scale of 1 this is 500 tries 5 ms apart, about 2.5 seconds.
  for (int i = 0; i < 500 * test::time_scale(); ++i)
  {
    termios now;
    if (::tcgetattr(slave_, &now) == 0 && !(now.c_lflag & (ICANON | ECHO)) && !(now.c_iflag & ICRNL))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void tty_child::type(const std::string &keys)
{
  (void)!::write(master_, keys.data(), keys.size());
}

std::string tty_child::finish()
{
  // The report is read to its end before waitpid, because a child blocked on a full pipe could not
  // exit.
  std::string report = read_all(report_fd_);
  ::waitpid(pid_, nullptr, 0);
  // Clearing the pid keeps the destructor from signalling a process that is already reaped.
  pid_ = -1;
  char chunk[4096];
  pollfd p{master_, POLLIN, 0};
  // Output still buffered in the terminal is drained until 50 ms pass with nothing new.
  while (::poll(&p, 1, 50) > 0)
  {
    const ssize_t n = ::read(master_, chunk, sizeof(chunk));
    if (n <= 0)
      break;
    output.append(chunk, std::size_t(n));
  }
  return report;
}
}  // namespace test_child
