/*
 * Checks the process-wide start-up helpers: the concurrency limit, address classification, core
 * dump and umask settings, version texts and terminal input. Steps that alter the whole process
 * run in a forked child, which reports by a distinct exit code for each failed step. Others
 * restore what they changed, because later cases share the process. The affinity case goes further
 * and executes this program again, so its first reading of the core count happens under the
 * narrowed mask.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/local_address.h"
#include "common/os_version.h"
#include "common/startup.h"
#include "common/threadpool.h"
#include "hoxa/misc_utils.h"
#include "hoxa/mlog.h"
#include "scratch_dir.h"

TEST(MaxConcurrency, NeverAboveTheHardware)
{
  const unsigned hardware = hoxa::misc_utils::usable_cores();
  const unsigned before = tools::get_max_concurrency();
  // Holds as long as no earlier case has left a changed limit behind, which is why this one
  // restores it at the end.
  EXPECT_EQ(before, hardware);
  {
    tools::threadpool pool(0);
    EXPECT_EQ(pool.get_max_concurrency(), hardware);
  }
  // Both 0 and a value above the hardware give the hardware count, while a smaller positive value
  // such as 1 is kept.
  tools::set_max_concurrency(0);
  EXPECT_EQ(tools::get_max_concurrency(), hardware);
  tools::set_max_concurrency(1000);
  EXPECT_EQ(tools::get_max_concurrency(), hardware);
  tools::set_max_concurrency(1);
  EXPECT_EQ(tools::get_max_concurrency(), 1u);
  tools::set_max_concurrency(before);
}

// A pinned service must not start a thread per core of the machine. The case
// above runs again in a fresh program under a narrower affinity mask, so the
// default is taken where nothing has read it yet.
TEST(MaxConcurrency, PinnedProgramCountsOnlyItsCores)
{
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &own))
      cpus.push_back(c);
  ASSERT_FALSE(cpus.empty());
  // With CPUs 0 to 7 allowed, the masks are {0} and {0, 7}, so the expected counts are 1 and 2.
  std::vector<std::vector<int>> masks{{cpus.front()}};
  if (cpus.size() > 1)
    masks.push_back({cpus.front(), cpus.back()});
  for (const std::vector<int> &mask : masks)
  {
    SCOPED_TRACE(mask.size());
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (int c : mask)
      CPU_SET(c, &narrow);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      close(out[0]);
      // The affinity mask survives execl, so the new program is already pinned when it starts.
      if (sched_setaffinity(0, sizeof(narrow), &narrow) != 0)
        _exit(20);
      if (hoxa::misc_utils::usable_cores() != mask.size())
        _exit(21);
      dup2(out[1], STDOUT_FILENO);
      // An inherited GTEST_OUTPUT would make the nested run write its result file where the outer
      // run writes its own.
      unsetenv("GTEST_OUTPUT");
      execl("/proc/self/exe", "common_tests", "--gtest_filter=MaxConcurrency.NeverAboveTheHardware", nullptr);
      // execl returns only on failure; codes 20, 21 and 22 tell which step went wrong.
      _exit(22);
    }
    // The parent's write end must be closed, or the read loop below would never see the end of the
    // pipe.
    close(out[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof(buf))) > 0;)
      report.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    // A filter that matches nothing passes too.
    EXPECT_NE(report.find("[  PASSED  ] 1 test."), std::string::npos) << report;
  }
}

TEST(LocalAddress, Table)
{
  const std::pair<const char *, bool> cases[] = {
      {"http://localhost:18081", true},
      {"node.localhost", true},
      {"localhost", true},
      {"127.5.6.7:18081", true},
      {"127.0.0.1", true},
      {"http://[::1]:18081/json_rpc", true},
      {"[::2]", false},
      {"192.168.1.1", false},
      {"126.255.255.255", false},
      {"example.org", false},
      {"notlocalhost", false},
      {":18081", false},
      {"http://localhost:99999", false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(tools::is_local_address(c.first), c.second);
  }
}

TEST(LocalAddress, PrivacyNetworks)
{
  EXPECT_TRUE(tools::is_privacy_preserving_network("abcdef.onion"));
  EXPECT_TRUE(tools::is_privacy_preserving_network("abcdef.b32.i2p"));
  // The suffix match is case-sensitive, and the bare word without its dot does not match.
  EXPECT_FALSE(tools::is_privacy_preserving_network("ABCDEF.ONION"));
  EXPECT_FALSE(tools::is_privacy_preserving_network("onion"));
  EXPECT_FALSE(tools::is_privacy_preserving_network("example.org"));
}

// Run in a child: these change the whole process.
TEST(StartupSteps, CoreDumpsOffAndStrictUmask)
{
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    if (!tools::disable_core_dumps())
      _exit(1);
    struct rlimit limit;
    // Both the soft and the hard limit must be 0; with a zero hard limit an unprivileged process
    // cannot raise the soft one again.
    if (getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0)
      _exit(2);
    if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
      _exit(3);
    // umask returns the previous mask, so each umask(0) below both reads the mask and resets it
    // for the next step. Passing false must leave it at 0, and passing true must give 077, which
    // turns a requested 0666 into 0600.
    umask(0);
    tools::set_strict_default_file_permissions(false);
    if (umask(0) != 0)
      _exit(4);
    tools::set_strict_default_file_permissions(true);
    if (umask(0) != 077)
      _exit(5);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StartupSteps, OnStartupAndPlatformFacts)
{
  {
    // The variable exists just while on_startup runs, so the categories checked after the scope
    // show that on_startup took them from it.
    test::scoped_env logs("OSTREL_LOGS", "util:DEBUG");
    EXPECT_TRUE(tools::on_startup());
  }
  EXPECT_EQ(mlog_get_categories(), "util:DEBUG");
  EXPECT_FALSE(tools::sanitize_locale());
  EXPECT_GT(tools::get_lockable_memory(), 0u);
  // An unknown path gives no answer at all, which is different from an answer of false.
  EXPECT_FALSE(tools::is_hdd("/nonexistent/path").has_value());
  EXPECT_FALSE(tools::get_os_version_string().empty());
  EXPECT_EQ(tools::get_windows_version_display_string(), "");
}

TEST(StartupSteps, CloseFromClosesHighDescriptors)
{
  // F_DUPFD picks the lowest free descriptor from 1000 up. Closing from there leaves the test
  // runner's standard streams open.
  const int fd = fcntl(0, F_DUPFD, 1000);
  ASSERT_GE(fd, 1000);
  tools::closefrom(1000);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

namespace
{
// Edition and service pack come last with defaults, since most rows do not set them.
tools::windows_version_record version(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                                      std::uint8_t product_type, std::uint16_t suite, std::uint16_t arch,
                                      std::uint32_t edition = 0, const char *service_pack = "")
{
  tools::windows_version_record r;
  r.major = major;
  r.minor = minor;
  r.build = build;
  r.product_type = product_type;
  r.suite_mask = suite;
  r.architecture = arch;
  r.edition = edition;
  r.service_pack = service_pack;
  return r;
}
}  // namespace

TEST(WindowsVersionText, Table)
{
  // Product type separates the first two rows: 1 gives Windows 10 and 3 gives Server 2016 for the
  // same 10.0 version. Version 10.1 has no name, yet its build and word size are still printed.
  // The suite is a bit mask: 0x82 contains 0x2, and the Datacenter text wins over the Enterprise
  // one.
  const std::pair<tools::windows_version_record, const char *> cases[] = {
      {version(10, 0, 19045, 1, 0, 9), "Microsoft Windows 10  (build 19045), 64-bit"},
      {version(10, 0, 19045, 3, 0, 0, 0, "SP1"), "Microsoft Windows Server 2016  SP1 (build 19045), 32-bit"},
      {version(10, 1, 5, 1, 0, 9), "Microsoft  (build 5), 64-bit"},
      {version(6, 1, 7601, 1, 0, 9, 48), "Microsoft Windows 7 Professional (build 7601), 64-bit"},
      {version(6, 3, 9600, 3, 0, 6, 12),
       "Microsoft Windows Server 2012 R2 Datacenter Edition (core installation) (build 9600)"},
      {version(5, 1, 2600, 1, 0x200, 0), "Microsoft Windows XP Home Edition (build 2600)"},
      {version(5, 2, 0, 3, 0x82, 0), "Microsoft Windows Server 2003, Datacenter Edition (build 0)"},
      {version(5, 2, 0, 3, 0x2, 9), "Microsoft Windows Server 2003, Enterprise x64 Edition (build 0)"},
      {version(5, 2, 0, 1, 0, 9), "Microsoft Windows XP Professional x64 Edition (build 0)"},
      {version(5, 0, 2195, 3, 0x2, 0), "Microsoft Windows 2000 Advanced Server (build 2195)"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.second);
    EXPECT_EQ(tools::windows_version_text(c.first), c.second);
  }

  // Version 4.0 is refused with a message on standard output, so the output is captured around the
  // call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(tools::windows_version_text(version(4, 0, 1381, 1, 0, 0)), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "This sample does not support this version of Windows.\n");
}

TEST(StartupSteps, ClearScreenSequences)
{
  testing::internal::CaptureStdout();
  tools::clear_screen();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\033[2K\033c\033[2J\033[3J\033[1;1H\r" + std::string(48, ' ') + "\r");
}

// The child reads one line from its terminal and hands it back through a pipe.
TEST(StartupSteps, InputLineReadsOneEchoedLineFromTheTerminal)
{
  // The line comes back through a pipe of its own because the terminal's output also carries the
  // echo; this lets the two be checked apart.
  int result_pipe[2];
  ASSERT_EQ(pipe(result_pipe), 0);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    close(result_pipe[0]);
    const std::string line = tools::input_line_win();
    const ssize_t written = write(result_pipe[1], line.data(), line.size());
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
  }
  close(result_pipe[1]);
  // The child discards input typed before it reads, so type again until it answers.
  const std::string typed = "h\xC3\xA9llo world\n";
  struct pollfd answer = {result_pipe[0], POLLIN, 0};
  // Each attempt waits up to 200 ms for the answer, so the loop gives up after about 20 seconds.
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    if (poll(&answer, 1, 200) > 0)
      break;
  }

  std::string line;
  char buffer[256];
  ssize_t count;
  while ((count = read(result_pipe[0], buffer, sizeof(buffer))) > 0)
    line.append(buffer, static_cast<std::size_t>(count));
  close(result_pipe[0]);

  std::string echoed;
  // Non-blocking mode ends the loop once the buffered echo is drained, instead of waiting for
  // more.
  fcntl(master, F_SETFL, O_NONBLOCK);
  while ((count = read(master, buffer, sizeof(buffer))) > 0)
    echoed.append(buffer, static_cast<std::size_t>(count));
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The returned line keeps its newline and its two-byte UTF-8 letter.
  EXPECT_EQ(line, typed);
  // The echo is searched rather than compared whole, since the line may have been typed several
  // times. The newline is left out because a terminal normally echoes it as CR LF.
  EXPECT_NE(echoed.find("h\xC3\xA9llo world"), std::string::npos);
}
