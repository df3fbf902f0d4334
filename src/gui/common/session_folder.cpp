#include "gui/common/session_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>

namespace vorn_session
{
namespace
{
const QString lockName = QStringLiteral("owner.lock");
}  // namespace

Folder::Folder(const QString &templatePath) : directory(templatePath)
{
  if (!directory.isValid())
    return;
  lockFile = QFile::encodeName(directory.filePath(lockName));
  const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  // A start that found the new lock free before it was taken removed the
  // folder: the lock then holds a file no longer there.
  struct stat held = {}, named = {};
  if (::flock(fd, LOCK_SH) == 0 && ::fstat(fd, &held) == 0 && ::lstat(lockFile.constData(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    lock = fd;
  else
    ::close(fd);
}

Folder::~Folder()
{
  directory.remove();
  if (lock >= 0)
    ::close(lock);
}

void removeDead(const QDir &parent, const QString &pattern, Lockless lockless)
{
  const QFileInfoList folders =
      parent.entryInfoList({pattern}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
  for (const QFileInfo &folder : folders)
  {
    if (folder.ownerId() != ::getuid())
      continue;
    const QByteArray path = QFile::encodeName(QDir(folder.absoluteFilePath()).absoluteFilePath(lockName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool dead =
        fd < 0 ? errno == ENOENT && lockless == Lockless::Dead : ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (dead)
      QDir(folder.absoluteFilePath()).removeRecursively();
    if (fd >= 0)
      ::close(fd);
  }
}
}  // namespace vorn_session
