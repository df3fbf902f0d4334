/*
 * Runs the separately built probe program as a child process and compares the bytes it prints:
 * colour escapes, log records and a log path. Each test goes through runProbe, which sets the
 * environment in the child after the fork, so the test process keeps its own environment and
 * standard output. The tests then look for exact escape sequences, or for their absence, in the
 * returned text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "log_test_util.h"

namespace
{
enum class Output
{
  Terminal,
  Pipe
};

// Runs the probe with its standard output on a pseudo-terminal or a pipe and
// returns everything it printed.
std::string runProbe(Output output, const char *noColor, const char *program = CONSOLE_PROBE,
                     const char *mode = "colors")
{
  int master = -1;
  int pipeFds[2] = {-1, -1};
  pid_t pid;
  if (output == Output::Terminal)
  {
    // Raw mode turns off output processing on the terminal. Without it a "\n" from the probe would
    // arrive as "\r\n" and the exact comparisons would fail.
    struct termios raw{};
    ::cfmakeraw(&raw);
    pid = ::forkpty(&master, nullptr, &raw, nullptr);
  }
  else
  {
    if (::pipe(pipeFds) != 0)
      return "pipe failed";
    pid = ::fork();
  }
  if (pid < 0)
    return "fork failed";
  if (pid == 0)
  {
    // forkpty has already put the child's standard streams on the terminal, so only the pipe case
    // redirects here.
    if (output == Output::Pipe)
    {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    // Null removes the variable, while "" sets it to an empty value; EmptyNoColorStillColours
    // depends on that difference.
    if (noColor)
      ::setenv("NO_COLOR", noColor, 1);
    else
      ::unsetenv("NO_COLOR");
    ::unsetenv("OSTREL_LOGS");
    ::unsetenv("OSTREL_LOG_FORMAT");
    ::execl(program, program, mode, static_cast<char *>(nullptr));
    ::_exit(127);
  }
  const int fd = output == Output::Terminal ? master : pipeFds[0];
  // The parent has to drop its own write end, or read would never report end of file after the
  // child exits.
  if (output == Output::Pipe)
    ::close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  // The output is drained before waitpid, because a child blocked on a full buffer would never
  // exit.
  while (true)
  {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;  // EIO on a terminal whose other side closed
  }
  ::close(fd);
  // The status is not examined: a failed exec shows up as empty output.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(ConsoleColours, OnATerminal)
{
  const std::string out = runProbe(Output::Terminal, nullptr);
  EXPECT_NE(out.find("vt=1\n"), std::string::npos) << out;
  // Codes outside 0..7 leave the console alone; blue is always intense.
  EXPECT_NE(out.find("[-1][-1!]\x1b[0m[0]\x1b[1;37m[0!]\x1b[0;37m[1]\x1b[1;37m[1!]\x1b[0;31m[2]\x1b[1;31m[2!]"
                     "\x1b[0;32m[3]\x1b[1;32m[3!]\x1b[1;34m[4]\x1b[1;34m[4!]\x1b[0;36m[5]\x1b[1;36m[5!]"
                     "\x1b[0;35m[6]\x1b[1;35m[6!]\x1b[0;33m[7]\x1b[1;33m[7!][8][8!]\x1b[0m\n"),
            std::string::npos)
      << out;
  // Log records: header and text in the level colour, or the text in the
  // record's own colour, bright.
  EXPECT_NE(out.find("\x1b[0;33m"), std::string::npos);
  EXPECT_NE(out.find("\tW \x1b[0;33mwarned\n\x1b[0m"), std::string::npos) << out;
  EXPECT_NE(out.find("\tE \x1b[1;32mgreen error\n\x1b[0m"), std::string::npos) << out;
}

TEST(ConsoleColours, EmptyNoColorStillColours)
{
  const std::string out = runProbe(Output::Terminal, "");
  EXPECT_NE(out.find("\x1b[0;31m[2]"), std::string::npos) << out;
}

TEST(ConsoleColours, NoneWithNoColorOrRedirected)
{
  for (Output output : {Output::Terminal, Output::Pipe})
  {
    // The pipe run leaves NO_COLOR unset, so there the redirection alone has to suppress the
    // colours.
    const std::string out = runProbe(output, output == Output::Terminal ? "1" : nullptr);
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find("[-1][-1!][0][0!][1][1!][2][2!]"), std::string::npos) << out;
    EXPECT_NE(out.find("\tW warned"), std::string::npos) << out;
  }
  EXPECT_NE(runProbe(Output::Pipe, nullptr).find("vt=0\n"), std::string::npos);
}

TEST(DefaultLogPath, FromTheProgramsOwnName)
{
  log_test::TempDir dir;
  struct Row
  {
    const char *name;
    const char *logName;
  };
  // Just the last extension is replaced, so "a.b.c" gives "a.b.log". In ".hidden" nothing precedes
  // the dot, and the caller's fallback name is used.
  const Row rows[] = {{"vorn-wallet-rpc", "vorn-wallet-rpc.log"},
                      {"probe.bin", "probe.log"},
                      {"a.b.c", "a.b.log"},
                      {".hidden", "fallback.log"}};
  for (const Row &row : rows)
  {
    // The log name follows the running executable, so the probe is copied under each name and
    // started from there.
    const std::string copy = dir.file(row.name);
    std::filesystem::copy_file(CONSOLE_PROBE, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const std::string out = runProbe(Output::Pipe, nullptr, copy.c_str(), "path");
    EXPECT_EQ(out, dir.file(row.logName) + "\n") << row.name;
  }
}
}  // namespace
