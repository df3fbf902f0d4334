// Files and folders that hold keys, words or signed transactions: owner-only
// from their first byte, never a moment readable by others.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorn_private_file
{
// Replaces the file with the bytes through a temporary file beside it, created
// 0600 under a name of fixed length (".vorn-write-XXXXXX") and renamed into place. Durable: the file is synced before the rename
// and its folder after it. On failure errno holds the cause.
bool write(const QString &path, const QByteArray &bytes, bool durable = false);
// The folder, with any missing parents; the folder itself is made 0700.
bool makeFolder(const QString &path);
// Every byte to the open file, through interruptions and short writes.
bool writeAll(int fd, const char *data, qsizetype size);
// What a small synced write in the folder meets now: errno of the first call
// that fails, 0 when the folder takes it. The file it tries is removed.
int writeError(const QString &folder);
// Removes the files of checks a killed run left in the folder: those a minute
// old, named and made as a check is, never through a symbolic link.
void removeStaleWriteChecks(const QString &folder);
// The folder itself, open for reading its entries; -1 when it is a symbolic
// link or no folder.
int openFolder(const QString &path);
// The names in an open folder, without "." and "..".
QList<QByteArray> entryNames(int folder);
}  // namespace vorn_private_file
