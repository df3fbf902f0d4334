#include "gui/common/session_folder.h"

#include "gui/common/private_file.h"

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

// renameat2 under the same rule, for names within one open folder.
bool renameNoReplaceAt(int folder, const QByteArray &from, const QByteArray &to)
{
  if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  struct stat st;
  return ::fstatat(folder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
         ::renameat(folder, from.constData(), folder, to.constData()) == 0;
}

// Everything in the open folder but `kept`; links are removed, never followed.
void removeInside(int folder, const QByteArray &kept)
{
  for (const QByteArray &name : vorn_private_file::entryNames(folder))
  {
    if (name == kept)
      continue;
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISDIR(st.st_mode))
    {
      ::unlinkat(folder, name.constData(), 0);
      continue;
    }
    const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0)
    {
      // An unpacked tree may hold folders without write permission.
      if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::getuid())
        ::fchmod(inner, (st.st_mode & 07777) | S_IRWXU);
      removeInside(inner, QByteArray());
      ::close(inner);
    }
    ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
  }
}

// Takes down the folder `name` of `parent` (open as `folder`), whose lock the
// caller holds: what it holds first, then it is renamed to "<name>.new" and
// its lock goes, then the folder. Killed after the first step, it still holds
// its lock; after the rename, it holds the lock or nothing: a sweep takes either.
void takeDown(int parent, const QByteArray &name, int folder)
{
  const QByteArray lock = QFile::encodeName(lockName);
  removeInside(folder, lock);
  QByteArray last = name;
  if (!name.endsWith(QByteArray(makingSuffix.data(), makingSuffix.size())))
  {
    const QByteArray parked = name + QByteArray(makingSuffix.data(), makingSuffix.size());
    if (renameNoReplaceAt(parent, name, parked))
      last = parked;
  }
  ::unlinkat(folder, lock.constData(), 0);
  ::unlinkat(parent, last.constData(), AT_REMOVEDIR);
}

// A folder a make of this template names: the stem, six of randomPart's
// letters, and ".new" while it is made.
enum class Named
{
  other,
  made,
  making
};

Named namedBy(const QByteArray &name, const QByteArray &stem)
{
  const QByteArray suffix(makingSuffix.data(), makingSuffix.size());
  const bool making = name.endsWith(suffix);
  const qsizetype length = name.size() - (making ? suffix.size() : 0);
  if (length != stem.size() + 6 || !name.startsWith(stem))
    return Named::other;
  for (qsizetype i = stem.size(); i < length; ++i)
  {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return Named::other;
  }
  return making ? Named::making : Named::made;
}

bool sameFile(int fd, const QByteArray &path)
{
  struct stat held = {}, named = {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Changed within the last minute, by this clock or one a little ahead of it.
bool young(const struct stat &folder)
{
  const time_t age = ::time(nullptr) - folder.st_mtime;
  return age < youngSeconds && age > -youngSeconds;
}

// A make given up: its lock, if it was made, and the folder.
void discardMaking(const QByteArray &making)
{
  ::unlink((making + '/' + QFile::encodeName(lockName)).constData());
  ::rmdir(making.constData());
}
}  // namespace

Folder::Folder(const QString &templatePath)
{
  if (!templatePath.endsWith(QLatin1String("XXXXXX")))
    return;
  const QString stem = templatePath.chopped(6);
  // Made and locked under a name a sweep leaves alone for a minute, then
  // renamed into place: a sweep never meets a made folder whose lock is not yet held.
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
      discardMaking(making);
      return;
    }
    const QByteArray finalPath = QFile::encodeName(named);
    if (!renameNoReplace(making, finalPath))
    {
      const bool taken = errno == EEXIST || errno == ENOTEMPTY;
      ::close(fd);
      discardMaking(making);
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
  // Taken down while the lock is held, so no sweep takes part of it for a dead run's.
  const QFileInfo info(folderPath);
  const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent >= 0)
  {
    const QByteArray name = QFile::encodeName(info.fileName());
    const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0)
    {
      takeDown(parent, name, folder);
      ::close(folder);
    }
    ::close(parent);
  }
  ::close(lock);
}

QDir programFolder(const QString &path)
{
  const QString real = QFileInfo(path).canonicalFilePath();
  return QDir(real.isEmpty() ? path : real);
}

void removeDead(const QDir &parent, const QString &templateName)
{
  if (!templateName.endsWith(QLatin1String("XXXXXX")))
    return;
  const QByteArray stem = QFile::encodeName(templateName.chopped(6));
  const int dir = vorn_private_file::openFolder(parent.absolutePath());
  if (dir < 0)
    return;
  const QByteArray lockFile = QFile::encodeName(lockName);
  for (const QByteArray &name : vorn_private_file::entryNames(dir))
  {
    const Named named = namedBy(name, stem);
    struct stat st;
    if (named == Named::other || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // One being made is taken only once a kill has left it for a minute.
    if (named == Named::making && young(st))
      continue;
    const int folder = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
      continue;
    struct stat held;
    const QList<QByteArray> inside = vorn_private_file::entryNames(folder);
    const int fd = ::openat(folder, lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat lockStat;
    const bool freeLock = fd >= 0 && ::fstat(fd, &lockStat) == 0 && S_ISREG(lockStat.st_mode) &&
                          lockStat.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A make writes its lock and nothing else; a folder without the lock is not this program's.
    const bool dead = named == Named::making ? inside.isEmpty() || (inside == QList<QByteArray>{lockFile} && freeLock)
                                             : freeLock;
    if (dead && ::fstat(folder, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino)
      takeDown(dir, name, folder);
    if (fd >= 0)
      ::close(fd);
    ::close(folder);
  }
  ::close(dir);
}
}  // namespace vorn_session
