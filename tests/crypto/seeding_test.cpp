/*
 * Runs the probe program in a child process, with or without getrandom blocked, and checks its
 * exit code and stderr. A separate process is needed because seeding happens before main and the
 * filter cannot be removed once installed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace
{
// Makes getrandom fail with EIO in this process and what it executes.
bool block_getrandom()
{
  // Loads the system call number; a match falls through to the EIO return, anything else skips one
  // instruction to the allow.
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog prog = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  // An unprivileged process may install a filter only after giving up new privileges, so the order
  // matters.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

struct outcome
{
  // Stays -1 if the pipe fails or a signal ends the child.
  int code = -1;
  std::string err;
};

outcome run_probe(bool blocked)
{
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return {};
  const pid_t pid = fork();
  if (pid == 0)
  {
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    close(pipefd[1]);
    // 99 marks a refused filter and 98 a failed exec, which keeps both apart from the probe's own
    // codes.
    if (blocked && !block_getrandom())
      _exit(99);
    execl(VORN_SEED_PROBE, VORN_SEED_PROBE, static_cast<char *>(nullptr));
    _exit(98);
  }
  // The parent must close its write end, or the read loop would never see the end of the data.
  close(pipefd[1]);
  outcome o;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
    o.err.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    o.code = WEXITSTATUS(status);
  return o;
}
} // namespace

TEST(RandomSeeding, ProgramRunsWhenTheSystemSourceWorks)
{
  const outcome o = run_probe(false);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
}

TEST(RandomSeeding, FailureEndsTheProcessBeforeMainWithTheCallNamed)
{
  const outcome o = run_probe(true);
  if (o.code == 99)
    GTEST_SKIP() << "seccomp filters are not available here";
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "Failed: getrandom(result, n, 0)");
}
