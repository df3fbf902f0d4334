#include "gui/common/session_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vorn_session
{
namespace
{
const QString lockName = QStringLiteral("owner.lock");
const QLatin1String makingSuffix(".new");
constexpr int attempts = 64;
constexpr time_t youngSeconds = 60;

QString randomPart()
{
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString part;
  for (int i = 0; i < 6; ++i)
    part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
  return part;
}

// Never over a folder of that name: rename() would take an empty one's place.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // A file system that cannot refuse to replace: look first.
  struct stat st;
  return ::lstat(to.constData(), &st) != 0 && errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

bool sameFile(int fd, const QByteArray &path)
{
  struct stat held = {}, named = {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Changed within the last minute, by this clock or one a little ahead of it.
bool young(const QFileInfo &folder)
{
  struct stat st;
  if (::lstat(QFile::encodeName(folder.absoluteFilePath()).constData(), &st) != 0)
    return false;
  const time_t age = ::time(nullptr) - st.st_mtime;
  return age < youngSeconds && age > -youngSeconds;
}
}  // namespace

Folder::Folder(const QString &templatePath)
{
  if (!templatePath.endsWith(QLatin1String("XXXXXX")))
    return;
  const QString stem = templatePath.chopped(6);
  // Made and locked under a name no sweep of this template matches, then
  // renamed into place: a sweep never meets a folder whose lock is not yet held.
  for (int attempt = 0; attempt < attempts && lock < 0; ++attempt)
  {
    const QString named = stem + randomPart();
    const QByteArray making = QFile::encodeName(named + makingSuffix);
    if (::mkdir(making.constData(), 0700) != 0)
    {
      if (errno == EEXIST)
        continue;
      return;
    }
    const QByteArray makingLock = making + '/' + QFile::encodeName(lockName);
    const int fd = ::open(makingLock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0 || !sameFile(fd, makingLock))
    {
      if (fd >= 0)
        ::close(fd);
      QDir(QFile::decodeName(making)).removeRecursively();
      return;
    }
    const QByteArray finalPath = QFile::encodeName(named);
    if (!renameNoReplace(making, finalPath))
    {
      const bool taken = errno == EEXIST || errno == ENOTEMPTY;
      ::close(fd);
      QDir(QFile::decodeName(making)).removeRecursively();
      if (taken)
        continue;
      return;
    }
    lockFile = finalPath + '/' + QFile::encodeName(lockName);
    if (!sameFile(fd, lockFile))
    {
      ::close(fd);
      return;
    }
    folderPath = named;
    lock = fd;
  }
}

Folder::~Folder()
{
  if (lock < 0)
    return;
  // Removed while the lock is held, so no sweep takes part of it for a dead run's.
  QDir(folderPath).removeRecursively();
  ::close(lock);
}

void removeDead(const QDir &parent, const QString &pattern, Lockless lockless)
{
  const QFileInfoList folders = parent.entryInfoList({pattern, pattern + makingSuffix},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
  for (const QFileInfo &folder : folders)
  {
    if (folder.ownerId() != ::getuid())
      continue;
    // One being made is taken only once a kill has left it for a minute.
    const bool making = folder.fileName().endsWith(makingSuffix);
    if (making && young(folder))
      continue;
    const QByteArray path = QFile::encodeName(QDir(folder.absoluteFilePath()).absoluteFilePath(lockName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool dead = false;
    if (fd >= 0)
      dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    else if (errno == ENOENT)
      dead = making || (lockless == Lockless::Dead && !young(folder));
    if (dead)
      QDir(folder.absoluteFilePath()).removeRecursively();
    if (fd >= 0)
      ::close(fd);
  }
}
}  // namespace vorn_session
