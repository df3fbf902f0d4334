/*
 * Turns what a picker returns or a user types into a local path, with an empty string meaning that
 * no file is named. path() reads a picked URL, while typed() and blank() judge a typed name by its
 * last part. They work on the text alone; only proposed() looks at the disk.
 */
#include "gui/common/picked_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorn_picked_file
{
QString path(const QUrl &picked)
{
  if (picked.isLocalFile())
    return picked.toLocalFile();
  if (!picked.isValid() || !picked.scheme().isEmpty() || !picked.host().isEmpty() || picked.hasQuery() ||
      picked.hasFragment())
    return QString();
  const QString local = picked.path(QUrl::FullyDecoded);
  return QDir::isAbsolutePath(local) ? local : QString();
}

QString typed(const QString &folder, const QString &name, const QString &suffix)
{
  // Only the last part counts: "/home/first.last/zaloha" has no suffix of its own.
  const QString own = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (own.isEmpty() || own == QLatin1String(".") || own == QLatin1String(".."))
    return QString();
  const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
  if (!QDir::isAbsolutePath(path))
    return QString();
  if (suffix.isEmpty())
    return path;
  // The dot is already there: "a." with suffix "txt" gives "a.txt".
  if (own.endsWith(QLatin1Char('.')))
    return path + suffix;
  // A dot in first place marks a hidden file, not a suffix: ".zaloha" gets one added, "a.b" stays.
  return own.lastIndexOf(QLatin1Char('.')) > 0 ? path : path + QLatin1Char('.') + suffix;
}

bool blank(const QString &name, const QString &suffix)
{
  QString own = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (!suffix.isEmpty() && own.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
    own.chop(suffix.size() + 1);
  // A bare ".vornkeys" is cut to nothing and does not count as blank.
  return !own.isEmpty() && own.trimmed().isEmpty();
}

QUrl proposed(const QString &name)
{
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QDir::homePath();
  return QUrl::fromLocalFile(QDir(folder).absoluteFilePath(name));
}
}  // namespace vorn_picked_file
