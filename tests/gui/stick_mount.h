// A stick's file system for the tests that save to one, where no vfat can be
// mounted: stick_fs.py (VORN_STICK_FS) over a folder of its own, mounted by
// FUSE while the object lives.
#pragma once

#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "test_process.h"

// A USB stick's FAT file system where the user saves: stick_fs.py's stand-in
// (no vfat here to mount an image with), refusing the signs FAT refuses in a
// name and full past its capacity. Unmounted at the end, however it ends.
class Stick
{
public:
  // With `nameMax`, its names are at most that many bytes long.
  explicit Stick(qint64 capacity, int nameMax = 255)
  {
    QDir().mkpath(backing());
    QDir().mkpath(path());
    fs.start(QStringLiteral(VORN_PYTHON), {QStringLiteral(VORN_STICK_FS), backing(), path(), QString::number(capacity),
                                           QString::number(nameMax)});
    mounted = fs.waitForReadyRead(10000) && fs.readLine().trimmed() == "mounted";
    if (!mounted)
      why = QString::fromUtf8(fs.readAllStandardError()).trimmed();
  }
  ~Stick()
  {
    // Detached, not unmounted by path: a look at the mount point would wait on the stand-in.
    if (mounted)
      ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    fs.terminate();
    fs.waitForFinished(5000);
  }
  bool isMounted() const { return mounted; }
  QString cause() const { return why; }
  QString path() const { return dir.filePath(QStringLiteral("stick")); }
  // Fills what is left of it, as the user's other files do.
  bool fill() const
  {
    QFile filler(QDir(path()).filePath(QStringLiteral("filmy.bin")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size())
      ;
    return filler.error() != QFileDevice::NoError;
  }

private:
  QString backing() const { return dir.filePath(QStringLiteral("backing")); }
  QTemporaryDir dir;
  TestProcess fs;
  bool mounted = false;
  QString why;
};

