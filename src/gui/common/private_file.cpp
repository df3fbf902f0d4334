#include "gui/common/private_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vorn_private_file
{
bool writeAll(int fd, const char *data, qsizetype size)
{
  while (size > 0)
  {
    const ssize_t done = ::write(fd, data, static_cast<size_t>(size));
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    data += done;
    size -= done;
  }
  return true;
}

namespace
{
bool syncFolder(const QByteArray &path)
{
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}
}  // namespace

bool write(const QString &path, const QByteArray &bytes, bool durable)
{
  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary = target + ".XXXXXX";
  // mkostemp creates the file 0600, whatever the umask.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = writeAll(fd, bytes.constData(), bytes.size()) && (!durable || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
  if (!ok)
  {
    // The caller names the cause by errno, which the clean-up must not change.
    const int cause = errno;
    ::unlink(temporary.constData());
    errno = cause;
    return false;
  }
  return !durable || syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

int writeError(const QString &folder)
{
  // Opened and written by the plain calls, not through mkostemp: the error
  // is the one any program writing there meets.
  const QByteArray path = QFile::encodeName(QDir(folder).absoluteFilePath(
      QStringLiteral(".write-check-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return errno;
  // One block, as the smallest file the folder's wallet files need.
  const QByteArray block(4096, '\0');
  int error = 0;
  errno = 0;
  if (!writeAll(fd, block.constData(), block.size()) || ::fsync(fd) != 0)
    error = errno != 0 ? errno : EIO;
  if (::close(fd) != 0 && error == 0)
    error = errno;
  ::unlink(path.constData());
  return error;
}

void removeStaleWriteChecks(const QString &folder)
{
  // A check lasts one small synced write; a younger file may be another run's.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QFileInfoList checks = QDir(folder).entryInfoList({QStringLiteral(".write-check-????????????????")},
                                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo &check : checks)
    if (check.ownerId() == ::getuid() && std::abs(check.lastModified().secsTo(now)) >= 60)
      QFile::remove(check.absoluteFilePath());
}

bool makeFolder(const QString &path)
{
  const QFileInfo info(path);
  if (info.isDir())
    return true;
  if (!QDir().mkpath(info.absolutePath()))
    return false;
  return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 || QFileInfo(path).isDir();
}
}  // namespace vorn_private_file
