// Other running wallets take "books.lock" through QLockFile, which syncs the
// new lock file to disk each time: that sync costs as much as the index write
// it guards. The lock is taken here the way QLockFile takes it (created
// exclusively, then flock and a POSIX record lock, then its text), only
// without the sync: the text only matters to a process that finds the file
// while its holder may still run, and a power loss leaves no holder (a lock
// file from before a restart is stale to QLockFile either way). A file that
// is already there goes to QLockFile, which tells a held lock from one left
// by a wallet that ended without unlocking.
#include "gui/wallet/walletbooks_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include "gui/wallet/walletbooks.h"

namespace
{
bool nativeLocks(int fd)
{
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return false;
  struct flock whole
  {
  };
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  return ::fcntl(fd, F_SETLK, &whole) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
  qsizetype done = 0;
  while (done < bytes.size())
  {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}
}  // namespace

QByteArray BooksLock::lockFileText()
{
  // Learnt from a lock in a scratch folder: reading a held "books.lock"
  // through a second descriptor would drop its record lock on close.
  static const QByteArray text = []() {
    QTemporaryDir scratch;
    if (!scratch.isValid())
      return QByteArray();
    const QString path = scratch.filePath(QStringLiteral("probe.lock"));
    QLockFile probe(path);
    if (!probe.tryLock(0))
      return QByteArray();
    return WalletBooks::readFile(path, 4096);
  }();
  return text;
}

BooksLock::BooksLock(const QString &path) : name(QFile::encodeName(path))
{
  const QByteArray text = lockFileText();
  if (!text.isEmpty())
  {
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
      if (nativeLocks(fd) && writeAll(fd, text))
      {
        descriptor = fd;
        return;
      }
      ::unlink(name.constData());
      ::close(fd);
      return;
    }
    if (errno != EEXIST)
      return;
  }
  auto lock = std::make_unique<QLockFile>(path);
  if (lock->tryLock(0))
    fallback = std::move(lock);
}

BooksLock::~BooksLock()
{
  if (descriptor < 0)
    return;
  // Removed while still held, so nobody takes the file on its way out.
  ::unlink(name.constData());
  ::close(descriptor);
}
