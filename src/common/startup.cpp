/*
 * Prepares process-wide state at start-up and answers questions about the platform. on_startup
 * sets up logging first because the later steps may write log lines, then checks the locale and
 * the TLS and DNS libraries. The concurrency setting is the one value shared between calls, kept
 * behind a mutex. The other functions stand alone and mostly wrap a system call, reporting failure
 * through their result where they have one.
 */
#include "common/startup.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>
#include <openssl/ssl.h>
#include <unbound.h>

#include "hoxa/misc_utils.h"
#include "hoxa/mlog.h"
#include "logging/log.h"

namespace tools
{
namespace
{
std::mutex max_concurrency_lock;

// Set on first use, so that static initialisers elsewhere never see it unset.
unsigned &max_concurrency()
{
  static unsigned value = hoxa::misc_utils::usable_cores();
  return value;
}

// Reads the first character of a sysfs flag file: '1' yes, '0' no.
boost::optional<bool> read_flag(const std::string &path)
{
  std::ifstream in(path);
  char c = 0;
  // An unreadable file and an unexpected character both count as unknown, not as no.
  if (!(in >> c) || (c != '0' && c != '1'))
    return boost::none;
  return c == '1';
}
}  // namespace

bool on_startup()
{
  // Console only until the program knows its log file and configures logging again.
  mlog_configure(std::string(), true, 104850000, 50);
  sanitize_locale();
  OPENSSL_init_ssl(0, nullptr);
  if (!unbound_built_with_threads())
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "libunbound was not built with threads enabled - crashes may occur");
  return true;
}

bool sanitize_locale()
{
  // The path type converts through the locale; a broken locale makes it throw.
  try
  {
    // Building and joining a path forces the locale conversion, so a bad setting shows up here and
    // not at some later path.
    boost::filesystem::path p{std::string("test")};
    p /= std::string("test");
  }
  catch (...)
  {
    // LC_ALL outranks the other locale variables; the final 1 overwrites a value already set.
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    return true;
  }
  return false;
}

bool unbound_built_with_threads()
{
  ub_ctx *ctx = ub_ctx_create();
  if (ctx == nullptr)
    return false;
  // Adding a zone finalises the context; only then does the thread request answer truthfully.
  std::string zone = "ostrel", type = "unbound";
  ub_ctx_zone_add(ctx, &zone[0], &type[0]);
  // Non-zero is an error code: a threaded build refuses the change on a finalised context, while
  // one without threads returns 0 before that check.
  const bool with_threads = ub_ctx_async(ctx, 1) != 0;
  ub_ctx_delete(ctx);
  MLOG_INFO("util", "libunbound was built " << (with_threads ? "with" : "without") << " threads");
  return with_threads;
}

void set_max_concurrency(unsigned n)
{
  const unsigned hardware = hoxa::misc_utils::usable_cores();
  // On 8 usable cores, 0 and 12 both become 8. A pool reads the setting when it is created, so a
  // later change does not resize it.
  if (n < 1 || n > hardware)
    n = hardware;
  std::lock_guard<std::mutex> lock(max_concurrency_lock);
  max_concurrency() = n;
}

unsigned get_max_concurrency()
{
  std::lock_guard<std::mutex> lock(max_concurrency_lock);
  return max_concurrency();
}

bool disable_core_dumps()
{
  // The hard limit drops to 0 as well, so an unprivileged process cannot raise it again.
  const struct rlimit none = {0, 0};
  const bool no_core = setrlimit(RLIMIT_CORE, &none) == 0;
  // Runs even if the limit could not be set; the result is true only when both steps worked.
  const bool not_dumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  return no_core && not_dumpable;
}

std::uint64_t get_lockable_memory()
{
  struct rlimit limit;
  // A failed query is reported like no limit, as the largest value.
  if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::uint64_t>::max();
  return limit.rlim_cur;
}

void set_strict_default_file_permissions(bool strict)
{
  // The mask 077 turns a file requested as 0666 into 0600. Passing false leaves the current mask
  // alone and does not undo an earlier strict call.
  if (strict)
    umask(S_IRWXG | S_IRWXO);
}

boost::optional<bool> is_hdd(const char *path)
{
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0)
    return boost::none;
  // Sysfs names block devices by number, such as 8:1 for a partition.
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  // A partition has no queue of its own; its disk one level up has.
  boost::optional<bool> rotational = read_flag(device + "/queue/rotational");
  if (!rotational)
    rotational = read_flag(device + "/../queue/rotational");
  return rotational;
}

std::string input_line_win()
{
  // Opening the terminal directly works even when standard input is redirected.
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return std::string();
  // Drops anything typed before the prompt, so it is not taken as the answer.
  tcflush(fd, TCIFLUSH);
  struct termios saved;
  const bool have_mode = tcgetattr(fd, &saved) == 0;
  if (have_mode)
  {
    struct termios line = saved;
    // Line mode makes the single read below wait for a finished line; at most 1023 bytes of it are
    // returned.
    line.c_lflag |= ICANON | ECHO;
    tcsetattr(fd, TCSANOW, &line);
  }
  char buffer[1023];
  const ssize_t count = ::read(fd, buffer, sizeof(buffer));
  // The terminal outlives this call, so its earlier mode is restored before the result is
  // examined.
  if (have_mode)
    tcsetattr(fd, TCSANOW, &saved);
  ::close(fd);
  if (count <= 0)
    return std::string();
  return std::string(buffer, static_cast<std::size_t>(count));
}

void closefrom(int fd)
{
  // A negative fd starts at 0 and so closes the standard streams too; numbers that are not open
  // just make close fail, which is ignored.
  for (int i = fd < 0 ? 0 : fd; i <= 65535; ++i)
    ::close(i);
}

void clear_screen()
{
  static const char *const sequences[] = {"\033[2K", "\033c", "\033[2J", "\033[3J", "\033[1;1H"};
  for (const char *sequence : sequences)
    std::cout << sequence << std::flush;
  // Blanks the first 48 columns of the line and leaves the cursor at its start.
  std::cout << '\r' << std::string(48, ' ') << '\r' << std::flush;
}
}  // namespace tools
