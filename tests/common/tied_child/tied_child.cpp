// vorn_tied_child PARENT_PID PROGRAM [ARGUMENT...]
//
// Runs PROGRAM (looked up on PATH when it has no slash) so that it ends with
// the test program that started it, however that one ends, SIGKILL included:
// a stand-in that outlived its test would hold its port and read a folder
// that is gone. posix_spawn has no step between fork and exec, so the test
// programs start such children through this one, which asks the kernel for
// SIGKILL at its parent's death and then becomes PROGRAM (same process, same
// pid). The kernel ties the child to the parent's thread that started it: the
// test programs start their children from their main thread.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s PARENT_PID PROGRAM [ARGUMENT...]\n", argv[0]);
    return 125;
  }
  char *end = nullptr;
  const long parent = std::strtol(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || parent <= 0)
  {
    std::fprintf(stderr, "%s: no parent pid in \"%s\"\n", argv[0], argv[1]);
    return 125;
  }
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
  {
    std::fprintf(stderr, "%s: cannot ask for the parent-death signal: %s\n", argv[0], std::strerror(errno));
    return 125;
  }
  // A parent that died before the request took hold is not waited for.
  if (::getppid() != parent)
    return 125;
  ::execvp(argv[2], argv + 2);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], argv[2], std::strerror(errno));
  return 127;
}
