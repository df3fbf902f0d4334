// The shared start-up routine, the wallet password prompt and the runner's
// refusals, in process. The start-up routine changes process-wide state (the
// log set-up, the file mask, core dumps), so each run of it has a child of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/program_options/parsers.hpp>
#include <gtest/gtest.h>

#include "common/signal_handler.h"
#include "common/startup.h"
#include "free_seam.h"
#include "hoxa/base64.h"
#include "hoxa/misc_utils.h"
#include "log_capture.h"
#include "scratch_dir.h"
#include "service_options.h"
#include "wallet/multisig/mms/message_transporter.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_args.h"
#include "wallet_rpc_server/wallet_rpc_daemon.h"

namespace
{
namespace po = boost::program_options;

// Drives the wallet program's start-up and compares what it printed, logged or returned. A test
// passes a body to in_child, which runs it in a fork and hands its text back through a pipe;
// startup_run makes the call inside that child and collects the messages, and join flattens them
// for comparison. Assertions belong in the parent, since the child's standard output is discarded
// and its exit status is not examined. Limits, environment variables and the file mask have to be
// set before startup_run is constructed, because the constructor performs the whole run.
const std::string k_banner = "VORN Native 1.0.0 (mainnet)";

// Runs body in a forked child and returns what it reported.
std::string in_child(const std::function<std::string()> &body)
{
  // One way only: the child writes its report to fds[1] and the parent reads it from fds[0]. Each
  // side closes the end it does not use.
  int fds[2];
  if (::pipe(fds) != 0)
    return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    ::close(fds[0]);
    // The child logs to the console too; none of that is the test's output.
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    // The report is sent after body has returned, so a child that dies midway leaves an empty
    // report, which the parent's comparison then shows. The child leaves through _exit, which
    // skips the exit handlers and static destructors it inherited from the test runner.
    const std::string report = body();
    (void)!::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char chunk[4096];
  // Reads to end of file before waiting for the child: a report larger than the pipe's buffer
  // would block the child's write while the parent sat in waitpid. End of file comes once no write
  // end is open, which is why the parent has closed its own copy first.
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof(chunk))) > 0;)
    report.append(chunk, std::size_t(n));
  ::close(fds[0]);
  // Collected so that the child does not stay behind as a zombie; the outcome is judged by the
  // report alone.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return report;
}

// A file that cannot be opened reads as an empty string, so an empty result does not show by
// itself that the file exists.
std::string read_text(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of the start-up routine in this (child) process, with the service's
// own required option beside it.
struct startup_run
{
  // Passes the program name and args to wallet_args::main and keeps its result in the fields. A
  // null notice leaves the notice message out, so the banner is then the first message. An
  // emphasised message is stored with a trailing "!", so an expected text without one also states
  // that the message was plain. wallet_options adds the wallet's own options, which a test needs
  // if it builds a wallet from the resulting map.
  explicit startup_run(std::vector<std::string> args, const char *notice = "Notice text.",
                       bool wallet_options = false)
  {
    po::options_description desc("Wallet options");
    // The true makes the option required: a start without a port on the command line or in the
    // configuration file is refused, unless help or the version was asked for.
    const command_line::arg_descriptor<std::string, true> port{"rpc-bind-port", "Sets bind port for server"};
    command_line::add_arg(desc, port);
    if (wallet_options)
      tools::wallet2::init_options(desc);
    // Holds pointers into the strings of args, so args must stay unchanged until main returns. It
    // is taken by value, which gives writable storage that lasts for the whole constructor.
    std::vector<char *> argv{const_cast<char *>("vorn-wallet-rpc")};
    for (std::string &a : args)
      argv.push_back(a.data());
    // The printer appends to messages during the call, so the list is complete when main returns.
    // "fallback.log" is not the path used when --log-file is absent: the default path test finds a
    // log named after the running program instead.
    auto [map, should_stop] = wallet_args::main(
        int(argv.size()), argv.data(), "usage text", notice, desc, po::positional_options_description(),
        [this](const std::string &text, bool emphasis) { messages.push_back(text + (emphasis ? "!" : "")); },
        "fallback.log", true);
    vm = std::move(map);
    stop = should_stop;
  }

  // Read together with stop. No map with stop set is a parse failure, a map with stop set is a
  // finished help or version request, and a map without stop means that the program goes on.
  std::optional<po::variables_map> vm;
  bool stop = false;
  std::vector<std::string> messages;
};

// The brackets make the number of messages and their boundaries part of the compared text: an
// empty message shows as "[]", and no messages at all give an empty string.
std::string join(const std::vector<std::string> &messages)
{
  std::string out;
  for (const std::string &m : messages)
    out += "[" + m + "]";
  return out;
}

TEST(WalletStartup, HelpWinsOverEverythingAndPrintsFourMessages)
{
  const std::string report = in_child([] {
    // Neither the port nor the configuration file is looked at.
    startup_run run({"--version", "--help", "--config-file", "/nonexistent/w.conf"});
    if (!run.vm || !run.stop || run.messages.size() != 4)
      return "bad result: " + join(run.messages);
    // The option list is searched for key names and headings instead of being compared whole, so
    // its column layout and its other options may change without breaking the test.
    const std::string &options = run.messages[3];
    for (const char *want : {"General options", "--help", "--version", "Wallet options", "--rpc-bind-port",
                             "--log-file", "--max-concurrency", "--config-file"})
      if (options.find(want) == std::string::npos)
        return std::string("help lacks ") + want;
    return run.messages[0] + "|" + run.messages[1] + "|" + run.messages[2];
  });
  // Help puts a newline after the banner, while a version request or a normal start prints the
  // banner without one.
  EXPECT_EQ(report, k_banner + "\n|" +
                        "This is the TWEM command line wallet. It needs to connect to an TWEM\ndaemon to work correctly.\n"
                        "|Usage:\n  usage text");
}

TEST(WalletStartup, VersionPrintsTheBannerAlone)
{
  // No port is given although it is required, so this also shows that a version request is
  // answered before a missing option can make the start fail.
  EXPECT_EQ(in_child([] {
              startup_run run({"--version"});
              return std::string(run.vm && run.stop ? "stop " : "go ") + join(run.messages);
            }),
            "stop [" + k_banner + "]");
}

TEST(WalletStartup, ANormalStartPrintsNoticeBannerAndLogFile)
{
  test::scratch_dir dir;
  const std::string log = dir.file("w.log");
  // Read in the parent, where the expected text is built. The child inherits the same hard limit,
  // so both sides judge by the same number.
  rlimit memlock;
  ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &memlock), 0);
  const std::string report = in_child([&log] {
    ::umask(022);
    ::setenv("OSTREL_LOGS", "wallet.wallet2:INFO", 1);
    rlimit most;
    ::getrlimit(RLIMIT_MEMLOCK, &most);
    // Raises the soft limit to the hard one, so whether the warning appears depends on the hard
    // limit that the parent has read.
    most.rlim_cur = most.rlim_max;
    ::setrlimit(RLIMIT_MEMLOCK, &most);
    // The mask was set to 022 just before, so a mask of 077 found afterwards must come from the
    // start-up routine.
    startup_run run({"--rpc-bind-port", "1", "--log-file", log});
    if (!run.vm || run.stop)
      return std::string("start-up failed");
    struct stat st;
    if (::stat(log.c_str(), &st) != 0)
      return std::string("no log file");
    // The mask can only be read by setting a new one, which does no harm in a child about to exit.
    // Both values are printed in decimal, so mode 0600 appears as 384 and mask 077 as 63, the same
    // as in the expected text.
    return join(run.messages) + " mode " + std::to_string(st.st_mode & 0777) + " umask " +
           std::to_string(::umask(0));
  });
  // A hard limit of 65536 bytes, for example, is below 1048576 and expects the warning; one of 8
  // MiB does not.
  const bool warned = memlock.rlim_max != RLIM_INFINITY && memlock.rlim_max < 1024 * 1024;
  EXPECT_EQ(report, "[Notice text.\n][" + k_banner + "][Logging to " + log + "]" +
                        (warned ? "[WARNING: You may not have a high enough lockable memory limit, see ulimit -l]" : "") +
                        " mode " + std::to_string(0600) + " umask " + std::to_string(077));
  // Levels taken from the environment are logged as "levels", while the --log-level option is
  // logged as "level" in the next test.
  const std::string text = read_text(log);
  EXPECT_NE(text.find("Setting log levels = wallet.wallet2:INFO"), std::string::npos) << text;
  EXPECT_NE(text.find("Logging to: " + log), std::string::npos) << text;
}

TEST(WalletStartup, LogLevelLineAndDefaultLogPath)
{
  test::scratch_dir dir;
  const std::string report = in_child([] {
    ::unsetenv("OSTREL_LOGS");
    // Installed before the start-up so that it sees the lines logged during it. Other categories
    // may log as well, hence the filter on wallet.wallet2 below.
    test::log_capture logs("*:TRACE");
    startup_run given({"--rpc-bind-port", "1", "--log-file", "", "--log-level", "wallet.wallet2:INFO"}, nullptr);
    std::string out = join(given.messages);
    for (const auto &r : logs.records())
      if (r.category == "wallet.wallet2")
        out += "{" + r.text + "}";
    return out;
  });
  // An empty log file name is a given one: no file, and no default path.
  EXPECT_EQ(report, "[" + k_banner + "][Logging to ]{Setting log level = wallet.wallet2:INFO}{Logging to: }");

  const std::string defaulted = in_child([] {
    ::unsetenv("OSTREL_LOGS");
    startup_run run({"--rpc-bind-port", "1", "--log-level", "wallet.wallet2:INFO"}, nullptr);
    // With no notice, message 0 is the banner and message 1 names the log file.
    return run.messages.size() > 1 ? run.messages[1] : std::string("none");
  });
  // The log goes beside the program, under its own name.
  const std::string prefix = "Logging to ";
  const std::string suffix = "/wallet_rpc_server_tests.log";
  ASSERT_EQ(defaulted.rfind(prefix, 0), 0u) << defaulted;
  // Guards the subtraction below: with a text shorter than the suffix, the unsigned offset would
  // wrap and substr would throw.
  ASSERT_GT(defaulted.size(), prefix.size() + suffix.size());
  EXPECT_EQ(defaulted.substr(defaulted.size() - suffix.size()), suffix) << defaulted;
  // This log lies outside the scratch directory, so it has to be deleted by hand.
  std::remove(defaulted.substr(prefix.size()).c_str());
}

TEST(WalletStartup, LockableMemoryWarningBelowOneMebibyte)
{
  // Runs a start-up under the given soft limit and leaves the hard limit alone. A process without
  // privileges cannot raise the soft limit above the hard one, so such a request reports
  // "unchanged" and the caller skips its check. Lowering to 0 needs no such allowance.
  const auto messages_with_limit = [](rlim_t limit) {
    return in_child([limit] {
      rlimit now;
      ::getrlimit(RLIMIT_MEMLOCK, &now);
      if (now.rlim_max != RLIM_INFINITY && limit > now.rlim_max)
        return std::string("unchanged");
      now.rlim_cur = limit;
      if (::setrlimit(RLIMIT_MEMLOCK, &now) != 0)
        return std::string("unchanged");
      startup_run run({"--rpc-bind-port", "1", "--log-file", ""}, nullptr);
      return join(run.messages);
    });
  };
  EXPECT_EQ(messages_with_limit(0), "[" + k_banner + "][Logging to ]" +
                                        "[WARNING: You may not have a high enough lockable memory limit, see ulimit -l]");
  // Exactly 1048576 bytes must give no warning, so the comparison in the start-up routine is a
  // strict "less than".
  const std::string enough = messages_with_limit(1024 * 1024);
  if (enough != "unchanged")
  {
    EXPECT_EQ(enough, "[" + k_banner + "][Logging to ]");
  }
}

TEST(WalletStartup, MaxConcurrencyOnlyWhenGiven)
{
  const std::string report = in_child([] {
    struct run_row
    {
      // The setting in force before the run. It tells an untouched value from one that the
      // start-up has set.
      unsigned before;
      std::vector<std::string> extra;
    } runs[] = {{1, {}}, {1, {"--max-concurrency", "0"}}, {0, {"--max-concurrency", "1"}}};
    std::string out;
    for (const run_row &r : runs)
    {
      // The three runs share one child and the setting is process-wide, so it is set afresh before
      // each; otherwise a row would begin with the result of the row before it.
      tools::set_max_concurrency(r.before);
      std::vector<std::string> args{"--rpc-bind-port", "1", "--log-file", ""};
      args.insert(args.end(), r.extra.begin(), r.extra.end());
      startup_run run(args, nullptr);
      out += std::to_string(tools::get_max_concurrency()) + " ";
    }
    return out;
  });
  // The second row starts at 1 and passes 0, so it must end at the core count. The third starts at
  // 0 and passes 1, so it must end at 1.
  const unsigned hw = hoxa::misc_utils::usable_cores();
  // Absent: untouched. Given as 0: passed on, which means every usable core.
  EXPECT_EQ(report, "1 " + std::to_string(hw) + " 1 ");
}

TEST(WalletStartup, ParseFailuresGoToStandardErrorWithAllOptions)
{
  test::scratch_dir dir;
  const std::string err_path = dir.file("stderr");
  struct row
  {
    std::vector<std::string> args;
    std::string first_line;
  } rows[] = {
      {{"--rpc-bind-port", "1", "--bogus"}, "Failed to parse arguments: unrecognised option '--bogus'"},
      {{}, "Failed to parse arguments: the option '--rpc-bind-port' is required but missing"},
      {{"--rpc-bind-port", "1", "--max-log-files", "many"},
       "Failed to parse arguments: the argument ('many') for option '--max-log-files' is invalid"},
  };
  for (const row &r : rows)
  {
    const std::string report = in_child([&] {
      // Truncated for each row, so the text read back afterwards belongs to that row alone. The
      // redirection is made in the child and leaves the test runner's own standard error in place.
      const int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, STDERR_FILENO);
      startup_run run(r.args);
      return std::string(run.vm ? "map" : "none") + (run.stop ? " stop " : " go ") + join(run.messages);
    });
    // Nothing follows "stop ", so neither the notice nor the banner was printed before the
    // arguments were refused.
    EXPECT_EQ(report, "none stop ");
    const std::string err = read_text(err_path);
    EXPECT_EQ(err.substr(0, err.find('\n')), r.first_line);
    for (const char *want : {"General options:", "--help", "Wallet options:", "--rpc-bind-port", "--config-file"})
      EXPECT_NE(err.find(want), std::string::npos) << want;
  }
}

TEST(WalletStartup, ConfigFileFillsOnlyWhatTheCommandLineLeft)
{
  test::scratch_dir dir;
  const std::string conf = dir.file("w.conf");
  std::ofstream(conf) << "rpc-bind-port=7\nlog-level=2\n";
  const std::string report = in_child([&] {
    // log-level stands in both places and the command line's 1 wins over the file's 2. The port
    // stands in the file alone, which is enough to satisfy the required option.
    startup_run run({"--config-file", conf, "--log-level", "1", "--log-file", ""}, nullptr);
    if (!run.vm)
      return std::string("none");
    return (*run.vm)["rpc-bind-port"].as<std::string>() + " " + (*run.vm)["log-level"].as<std::string>();
  });
  EXPECT_EQ(report, "7 1");

  // A missing file is logged, not written to standard error with the options.
  const std::string err_path = dir.file("stderr");
  const std::string missing = dir.file("absent.conf");
  const std::string logged = in_child([&] {
    const int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    test::log_capture logs("*:TRACE");
    // The port is given, so the missing file is the one reason left for the start to fail.
    startup_run run({"--rpc-bind-port", "1", "--config-file", missing});
    const std::size_t found = logs.count(el::Level::Error, "wallet.wallet2", "Can't find config file " + missing);
    return std::string(run.vm ? "map" : "none") + " " + std::to_string(found);
  });
  EXPECT_EQ(logged, "none 1");
  // The child created this file when it redirected standard error, so empty here means that
  // nothing was written.
  EXPECT_EQ(read_text(err_path), "");
}

TEST(WalletStartup, TranslatedOnlyAfterTheCatalogueIsLoaded)
{
  const std::string report = in_child([] {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    // The language has to be in the environment before the run. LC_ALL is cleared because it takes
    // precedence over LANG and could select another language.
    startup_run run({"--help"});
    return run.messages.size() == 4 ? run.messages[2] + "|" + run.messages[3] : join(run.messages);
  });
  // "Usage:" is fetched after the catalogue is loaded; the help texts before.
  EXPECT_EQ(report.rfind("Aufruf:\n  usage text|", 0), 0u) << report;
  EXPECT_NE(report.find("Produce help message"), std::string::npos);
  EXPECT_EQ(report.find("Hilfetext"), std::string::npos);
}

TEST(WalletPasswordPrompter, ReadsOneLineOrLogsTheFailure)
{
  const std::string piped = in_child([] {
    int fds[2];
    if (::pipe(fds) != 0)
      return std::string("pipe failed");
    (void)!::write(fds[1], "secret\nrest", 11);
    ::close(fds[1]);
    ::dup2(fds[0], STDIN_FILENO);
    // The pipe holds "secret", a newline and "rest", 6 + 1 + 4 = 11 bytes. The password must end
    // before the newline, and neither the newline nor "rest" may be part of it.
    const auto password = wallet_args::password_prompter("Wallet password", false);
    return password ? std::string(password->password().data(), password->password().size()) : "none";
  });
  EXPECT_EQ(piped, "secret");

  // A terminal that cannot be read from: the prompt yields nothing.
  const std::string failed = in_child([] {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      return std::string("no terminal");
    // The descriptor is still a terminal, but a read from it fails because it was opened for
    // writing only. O_NOCTTY keeps the open from making it the child's controlling terminal.
    const int write_only = ::open(::ttyname(slave), O_WRONLY | O_NOCTTY);
    ::dup2(write_only, STDIN_FILENO);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    test::log_capture logs("*:TRACE");
    const auto password = wallet_args::password_prompter("Wallet password", true);
    return std::string(password ? "password " : "none ") +
           std::to_string(logs.count(el::Level::Error, "wallet.rpc", "failed to read wallet password"));
  });
  EXPECT_EQ(failed, "none 1");
}

// Parses args against a description of at most two options, far fewer than the service has.
// Without with_password_file even --password-file is unknown to the map, which the last refusal
// row relies on.
po::variables_map daemon_options(const std::vector<std::string> &args, bool with_password_file = true)
{
  po::options_description desc;
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_wallet_dir);
  if (with_password_file)
    command_line::add_arg(desc, wallet_args::arg_password_file());
  // parse_command_line skips the first element as the program name, so a placeholder has to stand
  // there.
  std::vector<const char *> argv{"prog"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  po::variables_map vm;
  po::store(po::parse_command_line(int(argv.size()), argv.data(), desc), vm);
  po::notify(vm);
  return vm;
}

TEST(WalletRpcDaemon, RefusalsBeforeTheServerStarts)
{
  struct row
  {
    po::variables_map vm;
    std::string message;
  } rows[] = {
      {daemon_options({"--wallet-dir", "w", "--password-file", "p"}),
       "--password-file is not allowed in combination with --wallet-dir"},
      {daemon_options({"--wallet-dir", ""}), "Must specify --wallet-file or --generate-from-json or --wallet-dir"},
      {daemon_options({"--wallet-dir", "w"}, false), "Wallet initialization failed: "},
  };
  for (row &r : rows)
  {
    test::log_capture logs("*:TRACE");
    // The daemon takes ownership of the server. These runs need no child, as each is refused and
    // run() returns false without anyone stopping it.
    tools::t_daemon daemon(r.vm, std::make_unique<tools::wallet_rpc_server>());
    EXPECT_FALSE(daemon.run()) << r.message;
    const auto records = logs.records();
    // The capture takes in all categories down to TRACE, so a single record means that nothing
    // else was logged on the way. Stopping here on a mismatch also protects the index below.
    ASSERT_EQ(records.size(), 1u) << r.message;
    EXPECT_EQ(records[0].level, el::Level::Error);
    EXPECT_EQ(records[0].category, "wallet.rpc");
    // Compares the beginning only, since the initialization failure carries further text after the
    // colon.
    EXPECT_EQ(records[0].text.rfind(r.message, 0), 0u) << records[0].text;
  }
}
}  // namespace

// The stop callback run() hands the signal handler refers to the daemon: once
// the daemon is gone, a late signal must find nothing to call.
TEST(WalletRpcDaemon, StopCallbackGoesWithTheDaemon)
{
  const std::string report = in_child([] {
    test::scratch_dir dir;
    // Port 0 lets the system pick a free port, so parallel test runs do not collide.
    po::variables_map vm =
        rpc_test::service_options({"--rpc-bind-port", "0", "--rpc-bind-ip", "127.0.0.1", "--disable-rpc-login",
                                   "--wallet-dir", dir.path()});
    auto daemon = std::make_unique<tools::t_daemon>(vm, std::make_unique<tools::wallet_rpc_server>());
    std::atomic<bool> done{false};
    // A plain bool is enough: the runner writes it before it ends, and it is read here after
    // join().
    bool ran = false;
    std::thread runner([&] {
      ran = daemon->run();
      done = true;
    });
    while (!done)
    {
      // Calls the handler function directly instead of raising a signal. It is repeated every 10
      // ms because run() may not have installed its callback yet when the first call comes.
      tools::signal_handler::handle_signal(SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runner.join();
    // Taken after run() has returned but before the daemon is destroyed. It shows that a callback
    // was installed, without which finding none afterwards would prove nothing.
    const bool held = bool(tools::signal_handler::m_handler);
    daemon.reset();
    return std::string(ran ? "stopped" : "failed") + (tools::signal_handler::m_handler ? " kept" : " cleared") +
           (held ? " while alive" : "");
  });
  EXPECT_EQ(report, "stopped cleared while alive");
}

// A Bitmessage login given only in the configuration file is the one the
// wallet's transporter presents: a stand-in service on a loopback port
// receives the request and shows its Authorization header.
TEST(WalletStartup, BitmessageLoginFromTheConfigFileReachesTheTransporter)
{
  test::scratch_dir dir;
  const std::string conf = dir.file("w.conf");
  const std::string report = in_child([&] {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the zero initialisation, so bind picks a free one and getsockname
    // writes it back into a for the configuration file.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
      return std::string("no listener");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the start-up reads it.
    std::ofstream(conf) << "bitmessage-address=http://127.0.0.1:" << ntohs(a.sin_port)
                        << "/\nbitmessage-login=cfguser:a config password\n";
    startup_run run({"--config-file", conf, "--rpc-bind-port", "1", "--log-file", ""}, nullptr, true);
    if (!run.vm)
      return std::string("no options");
    auto wallet = tools::wallet2::make_dummy(*run.vm, true, {});

    std::string request;
    // 65536 bytes are set aside at once, so that appending a request of ordinary size does not
    // reallocate. A reallocation would free a buffer holding the header, and the test's own copy
    // would be counted.
    request.reserve(1 << 16);
    const std::string login = "cfguser:a config password";
    const std::vector<std::string> needles = {login, hoxa::string_encoding::base64_encode(login)};
    // Watching starts after the options are read and the wallet is built, so copies freed earlier
    // do not count. The counts come back in the order of needles: plain first, encoded second.
    free_seam::watch(needles);
    std::thread service([&] {
      // The transporter tries TLS first; the stand-in speaks plain HTTP only.
      int fd = -1;
      for (int attempt = 0; attempt < 2; ++attempt)
      {
        fd = ::accept(listener, nullptr, nullptr);
        request.clear();
        char chunk[4096];
        // Stops at the closing tag because the client keeps the connection open for the reply and
        // another recv would block. A first byte of 0x16 marks a TLS handshake record; that
        // connection is closed and the next one accepted.
        for (ssize_t n; request.find("</methodCall>") == std::string::npos && request.rfind("\x16", 0) != 0 &&
                        (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
          request.append(chunk, std::size_t(n));
        if (request.rfind("\x16", 0) != 0)
          break;
        ::close(fd);
      }
      const std::string body = "<methodResponse><params><param><value><string>ok</string></value></param>"
                               "</params></methodResponse>";
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
      (void)!::send(fd, reply.data(), reply.size(), 0);
      ::close(fd);
    });
    // The store reaches its transporter only with a running multisig
    // exchange; the request is made on the transporter itself.
    auto &transporter = const_cast<mms::message_transporter &>(wallet->get_message_store().get_transporter());
    try
    {
      transporter.delete_message("probe");
    }
    catch (const std::exception &e)
    {
      request += std::string("\nthrown: ") + e.what();
    }
    service.join();
    // Called once the service thread has ended, and while login and needles still exist, so their
    // own release is not counted.
    const std::vector<std::size_t> freed = free_seam::stop();
    ::close(listener);
    const std::size_t at = request.find("Authorization: ");
    // Cuts out the header line without its line end. If the header is absent the whole request is
    // reported, so a failed comparison shows what did arrive.
    const std::string header = at == std::string::npos ? request : request.substr(at, request.find("\r\n", at) - at);
    return header + "; freed copies " + std::to_string(freed[0]) + " " + std::to_string(freed[1]);
  });
  // Nor does the transporter leave the login, plain or encoded, in freed memory.
  const std::string freed = free_seam::available() ? "; freed copies 0 0" : report.substr(report.find(';'));
  EXPECT_EQ(report, "Authorization: Basic " + hoxa::string_encoding::base64_encode("cfguser:a config password") + freed);
}
