// Files and folders that hold keys, words or signed transactions: owner-only
// from their first byte, never a moment readable by others.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorn_private_file
{
// Replaces the file with the bytes through a temporary file beside it, created
// 0600 under temporaryName and renamed into place. Durable: the file is synced
// before the rename and its folder after it. On failure errno holds the cause.
bool write(const QString &path, const QByteArray &bytes, bool durable = false);
// The template of write's temporary file beside a file of this name:
// ".<name>.vorn-write-XXXXXX", or ".vorn-write-XXXXXX" where that is longer
// than a folder takes.
QByteArray temporaryName(const QByteArray &target);
// The folder, with any missing parents; the folder itself is made 0700.
bool makeFolder(const QString &path);
// Every byte to the open file, through interruptions and short writes.
bool writeAll(int fd, const char *data, qsizetype size);
// What a small synced write in the folder meets now: errno of the first call
// that fails, 0 when the folder takes it. The file it tries is removed.
int writeError(const QString &folder);
// What creating a file of this name meets, where none is: errno of the
// exclusive create, 0 when the folder's file system takes the name (or a
// file of the name is there). The file it made is removed again.
int nameError(const QString &path);
// Removes the files of checks and of writes a killed run left in the folder
// (one of the program's own): those a minute old, named and made as a check
// or a write's temporary file is, never through a symbolic link.
void removeStaleWriteChecks(const QString &folder);
// The folder itself, open for reading its entries; -1 when it is a symbolic
// link or no folder.
int openFolder(const QString &path);
// The names in an open folder, without "." and "..".
QList<QByteArray> entryNames(int folder);
}  // namespace vorn_private_file
