#include "gui/common/child_tie.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

namespace vorn_child
{
void tie(QProcess &process, const QByteArray &heldLock)
{
  // Runs in the child between fork and exec: system calls only.
  process.setChildProcessModifier([parent = ::getpid(), heldLock]() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
      ::_exit(1);
    if (heldLock.isEmpty())
      return;
    // Not closed on exec: the lock lives as long as the child.
    const int fd = ::open(heldLock.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd >= 0)
      ::flock(fd, LOCK_SH);
  });
}
}  // namespace vorn_child
