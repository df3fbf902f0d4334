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

QUrl proposed(const QString &name)
{
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QDir::homePath();
  return QUrl::fromLocalFile(QDir(folder).absoluteFilePath(name));
}
}  // namespace vorn_picked_file
