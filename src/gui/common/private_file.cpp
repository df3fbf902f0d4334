#include "gui/common/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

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

namespace
{
const QByteArray writeStem(".vorn-write-");
constexpr qsizetype writeLetters = 6;
constexpr qsizetype longestName = 255;
}  // namespace

QByteArray temporaryName(const QByteArray &target)
{
  // A leftover of a killed write says whose it is; a target too long for
  // that still has a name that fits beside it.
  const QByteArray named = '.' + target + writeStem + QByteArray(writeLetters, 'X');
  return named.size() <= longestName ? named : writeStem + QByteArray(writeLetters, 'X');
}

bool write(const QString &path, const QByteArray &bytes, bool durable)
{
  const QByteArray target = QFile::encodeName(path);
  const QFileInfo info(path);
  const QByteArray folder = QFile::encodeName(info.absolutePath()) + '/';
  QByteArray temporary = folder + temporaryName(QFile::encodeName(info.fileName()));
  // mkostemp creates the file 0600, whatever the umask.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  // A file system of shorter names (eCryptfs: 143 bytes) takes the short form.
  const QByteArray shortForm = writeStem + QByteArray(writeLetters, 'X');
  if (fd < 0 && errno == ENAMETOOLONG && !temporary.endsWith('/' + shortForm))
  {
    temporary = folder + shortForm;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  }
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

int nameError(const QString &path)
{
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return errno == EEXIST ? 0 : errno;
  ::close(fd);
  ::unlink(name.constData());
  return 0;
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

namespace
{
// ".write-check-" and the 16 lower-case hexadecimal digits writeError names it with.
bool checkName(const QByteArray &name)
{
  static const QByteArray stem(".write-check-");
  if (name.size() != stem.size() + 16 || !name.startsWith(stem))
    return false;
  for (qsizetype i = stem.size(); i < name.size(); ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
      return false;
  return true;
}

// What a check writes: one block of zeros at most.
bool checkContent(int folder, const QByteArray &name, const struct stat &named)
{
  const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat held;
  char block[4096];
  ssize_t got = -1;
  if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    got = ::read(fd, block, sizeof block);
  ::close(fd);
  if (got < 0 || got != named.st_size)
    return false;
  for (ssize_t i = 0; i < got; ++i)
    if (block[i] != 0)
      return false;
  return true;
}

// A name write() gives its temporary file: ".vorn-write-" or
// ".<target>.vorn-write-", then six of mkostemp's letters.
bool writeName(const QByteArray &name)
{
  const qsizetype letters = name.size() - writeLetters;
  if (letters < writeStem.size() || name.mid(letters - writeStem.size(), writeStem.size()) != writeStem ||
      !name.startsWith('.'))
    return false;
  for (qsizetype i = letters; i < name.size(); ++i)
  {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return false;
  }
  // The short form, or a target's own name (neither empty nor "." or "..") before the stem.
  const QByteArray target = name.mid(1, letters - writeStem.size() - 1);
  return letters == writeStem.size() || (!target.isEmpty() && target != "." && target != "..");
}
}  // namespace

void removeStaleWriteChecks(const QString &folder)
{
  const int dir = openFolder(folder);
  if (dir < 0)
    return;
  // A check lasts one small synced write; a younger file may be another run's.
  const time_t now = ::time(nullptr);
  for (const QByteArray &name : entryNames(dir))
  {
    struct stat st;
    if (!checkName(name) || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::getuid() || st.st_size > 4096 || std::abs(now - st.st_mtime) < 60)
      continue;
    if (checkContent(dir, name, st))
      ::unlinkat(dir, name.constData(), 0);
  }
  // A write killed before its rename: a file mkostemp made (0600, this
  // user's, no link), a minute old; its target was never replaced.
  for (const QByteArray &name : entryNames(dir))
  {
    struct stat st;
    if (writeName(name) && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 07777) == 0600 && st.st_nlink == 1 && std::abs(now - st.st_mtime) >= 60)
      ::unlinkat(dir, name.constData(), 0);
  }
  ::close(dir);
}

int openFolder(const QString &path)
{
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QList<QByteArray> entryNames(int folder)
{
  QList<QByteArray> names;
  const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (own < 0)
    return names;
  DIR *list = ::fdopendir(own);
  if (!list)
  {
    ::close(own);
    return names;
  }
  ::rewinddir(list);
  while (const struct dirent *entry = ::readdir(list))
  {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..")
      names.append(name);
  }
  ::closedir(list);
  return names;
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
