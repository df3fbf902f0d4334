/*
 * Checks how stop events reach the installed callback, and that start-up initialises the TLS
 * library. Console events are fed straight to win_handler in this process, while real signals go
 * to forked children, because masks and handlers belong to the whole process. Each child reports
 * through a pipe one byte at a time, and the parent's blocking reads keep the two in step.
 */
#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/signal_handler.h"
#include "common/startup.h"
#include "log_capture.h"

namespace
{
std::vector<int> seen;
void record(int event) { seen.push_back(event); }
}  // namespace

TEST(SignalHandler, ConsoleEvents)
{
  test::log_capture logs("global:INFO");
  seen.clear();
  // The callback slot is filled directly, so win_handler can be called without install. It is
  // cleared again at the end because it is shared by the whole process.
  tools::signal_handler::m_handler = record;
  EXPECT_TRUE(tools::signal_handler::win_handler(0));
  EXPECT_TRUE(tools::signal_handler::win_handler(1));
  for (const unsigned event : {2u, 5u, 6u})
  {
    EXPECT_FALSE(tools::signal_handler::win_handler(event));
    EXPECT_EQ(1u, logs.count(el::Level::Info, "global",
                             "Got control signal " + std::to_string(event) + ". Exiting without saving..."));
  }
  // Events 2, 5 and 6 are missing here, which shows they were logged and refused without reaching
  // the callback.
  EXPECT_EQ((std::vector<int>{0, 1}), seen);
  tools::signal_handler::m_handler = nullptr;
}

TEST(SignalHandler, NoCallbackYet)
{
  tools::signal_handler::m_handler = nullptr;
  EXPECT_TRUE(tools::signal_handler::win_handler(0));  // handled: there is nothing to stop yet
  tools::signal_handler::handle_signal(15);
}

// In a child: each stop signal reaches the callback on the signal thread and
// the process lives on; a later install replaces the callback.
TEST(SignalHandler, StopSignalsReachTheCallback)
{
  int report[2];
  ASSERT_EQ(0, ::pipe(report));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    ::close(report[0]);
    const int out = report[1];
    const bool first = tools::signal_handler::install([out](int s) {
      const char c = static_cast<char>(s);
      if (::write(out, &c, 1) != 1)
        _exit(4);
    });
    const bool second = tools::signal_handler::install([out](int s) {
      // The offset shows which callback ran: SIGTERM is 15, so the second one sends 115. The
      // largest sum used here still fits in a signed char.
      const char c = static_cast<char>(s + 100);
      if (::write(out, &c, 1) != 1)
        _exit(4);
    });
    // The ready byte goes out after both installs, so the parent cannot send a signal while the
    // first callback is still in place.
    const char ready = first && second ? 'R' : 'F';
    if (::write(out, &ready, 1) != 1)
      _exit(3);
    for (;;)
      ::pause();
  }
  ::close(report[1]);
  char c = 0;
  ASSERT_EQ(1, ::read(report[0], &c, 1));
  ASSERT_EQ('R', c);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
  {
    SCOPED_TRACE(s);
    ASSERT_EQ(0, ::kill(child, s));
    ASSERT_EQ(1, ::read(report[0], &c, 1));
    EXPECT_EQ(s + 100, c);
    // With WNOHANG, waitpid returns 0 while the child exists and has not ended.
    EXPECT_EQ(0, ::waitpid(child, nullptr, WNOHANG));  // still running
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ::close(report[0]);
}

// In a child: a stop signal that arrives before the callback is installed
// (the service gets one while it starts) reaches the callback, not an empty slot.
TEST(SignalHandler, SignalPendingBeforeInstallReachesTheCallback)
{
  int report[2];
  ASSERT_EQ(0, ::pipe(report));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    ::close(report[0]);
    const int out = report[1];
    // Blocking comes first: an unblocked SIGTERM would end the child by its default action, while
    // a blocked one stays pending until install.
    tools::signal_handler::block_stop_signals();
    ::kill(::getpid(), SIGTERM);
    tools::signal_handler::install([out](int s) {
      const char c = static_cast<char>(s);
      if (::write(out, &c, 1) != 1)
        _exit(4);
      _exit(0);
    });
    ::sleep(10);
    // Reached when the callback has not ended the process within the sleep, so a lost signal shows
    // as exit code 5.
    _exit(5);
  }
  ::close(report[1]);
  char c = 0;
  EXPECT_EQ(1, ::read(report[0], &c, 1));
  EXPECT_EQ(SIGTERM, c);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(report[0]);
}

// The start-up's call into the TLS library, seen through a link-time wrap.
namespace
{
int init_ssl_calls = 0;
// Starts with all bits set, so a recorded 0 must come from a real call.
std::uint64_t init_ssl_options = ~std::uint64_t(0);
const OPENSSL_INIT_SETTINGS *init_ssl_settings = nullptr;
}  // namespace

// Under the linker's wrap option, calls to OPENSSL_init_ssl land in the __wrap_ function, and the
// __real_ name leads to the library's own.
extern "C" int __real_OPENSSL_init_ssl(std::uint64_t options, const OPENSSL_INIT_SETTINGS *settings);
extern "C" int __wrap_OPENSSL_init_ssl(std::uint64_t options, const OPENSSL_INIT_SETTINGS *settings)
{
  ++init_ssl_calls;
  init_ssl_options = options;
  init_ssl_settings = settings;
  return __real_OPENSSL_init_ssl(options, settings);
}

TEST(StartupSteps, OnStartupInitialisesTheTlsLibrary)
{
  // The counter is reset just before on_startup and checked before SSL_CTX_new, so the single call
  // counted belongs to on_startup.
  init_ssl_calls = 0;
  ASSERT_TRUE(tools::on_startup());
  EXPECT_EQ(1, init_ssl_calls);
  EXPECT_EQ(0u, init_ssl_options);
  EXPECT_EQ(nullptr, init_ssl_settings);
  SSL_CTX *ctx = SSL_CTX_new(TLS_method());
  EXPECT_NE(nullptr, ctx);
  SSL_CTX_free(ctx);
}
