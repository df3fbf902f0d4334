#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "service_control/service_control.h"

TEST(ServiceControl, CommandOfAnInstalledService)
{
  const char *const argv[] = {"C:\\w\\rpc.exe", "--install-service", "--wallet-dir", "x"};
  const std::string arguments = windows::service_arguments(4, argv);
  EXPECT_EQ(arguments, " --install-service --wallet-dir x");
  EXPECT_EQ(windows::service_command("C:\\w\\rpc.exe", arguments + " --run-as-service"),
            "\"C:\\w\\rpc.exe\" --install-service --wallet-dir x --run-as-service");

  const char *const alone[] = {"/usr/bin/vorn-wallet-rpc"};
  EXPECT_EQ(windows::service_arguments(1, alone), "");
  const char *const spaced[] = {"p", "a b", "\"q\""};
  EXPECT_EQ(windows::service_arguments(3, spaced), " a b \"q\"");
  EXPECT_EQ(windows::service_command("/opt/my dir/rpc", ""), "\"/opt/my dir/rpc\"");
}

TEST(ServiceControl, VerbsAnswerThatThereIsNoServiceManager)
{
  bool admin = false;
  ASSERT_TRUE(windows::check_admin(admin));
  EXPECT_EQ(admin, geteuid() == 0);

  const std::string denied = admin ? "Error: Couldn't connect to service manager: the service manager is not "
                                     "available here\n"
                                   : "Error: Admin relaunch failed: elevation is not available here; run the "
                                     "program as root\n";
  const struct
  {
    const char *verb;
    const char *progress;
  } verbs[] = {
      {"install-service", ""},
      {"uninstall-service", ""},
      {"start-service", "Starting service\n"},
      {"stop-service", "Stopping service\n"},
  };
  for (const auto &v : verbs)
  {
    SCOPED_TRACE(v.verb);
    testing::internal::CaptureStdout();
    EXPECT_EQ(windows::run_service_verb(v.verb, " --" + std::string(v.verb)), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), (admin ? std::string(v.progress) : std::string()) + denied);
  }
  EXPECT_EQ(windows::run_service_verb("run-as-service", ""), -1);
  EXPECT_EQ(windows::run_service_verb("", ""), -1);
}

TEST(ServiceControl, EachVerbFailsWithTheManagerMessage)
{
  testing::internal::CaptureStdout();
  EXPECT_FALSE(windows::install_service(windows::service_name, " --run-as-service"));
  EXPECT_FALSE(windows::uninstall_service(windows::service_name));
  EXPECT_FALSE(windows::start_service(windows::service_name));
  EXPECT_FALSE(windows::stop_service(windows::service_name));
  const std::string line = "Error: Couldn't connect to service manager: the service manager is not available here\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            line + line + "Starting service\n" + line + "Stopping service\n" + line);
}

// Without administrator rights no verb gets as far as the service manager.
TEST(ServiceControl, NonAdministratorIsTurnedAway)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to drop to another user";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(99);
    _exit(windows::run_service_verb("start-service", " --start-service"));
  }
  close(out[1]);
  std::string output;
  char buffer[256];
  ssize_t count;
  while ((count = read(out[0], buffer, sizeof(buffer))) > 0)
    output.append(buffer, static_cast<std::size_t>(count));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "Error: Admin relaunch failed: elevation is not available here; run the program as root\n");
}
