/*
 * Judges a node archive by its two tar listings and, once unpacked, by the tree on disk.
 * safeArchiveListing works on text alone and hands back the top folder's name; runtimeTreeAllowed
 * looks at the real files. Both stop at the first breach and keep no state between calls.
 */
#include "gui/node/vornnode_runtime.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace vorn_node
{
namespace
{
constexpr qsizetype maxNames = 1048576;
constexpr qsizetype maxVerbose = 2097152;
constexpr qsizetype maxMembers = 4096;
constexpr qsizetype maxPath = 1024;
constexpr int maxEntries = 8192;
constexpr qint64 maxTreeBytes = 536870912;
}  // namespace

bool safeArchiveListing(const QByteArray &names, const QByteArray &verbose, QString &root)
{
  if (names.isEmpty() || names.size() > maxNames || verbose.size() > maxVerbose)
    return false;
  const QStringList entries = QString::fromUtf8(names).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (entries.isEmpty() || entries.size() > maxMembers)
    return false;
  QString top;
  for (QString entry : entries)
  {
    if (entry.endsWith(QLatin1Char('\r')))
      entry.chop(1);
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')) || entry.contains(QLatin1Char('\\')) ||
        entry.contains(QLatin1Char(':')) || entry.contains(QChar(0)) || entry.size() > maxPath)
      return false;
    const QStringList parts = entry.split(QLatin1Char('/'));
    for (const QString &part : parts)
      if (part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    if (parts.first().isEmpty())
      return false;
    // The first entry sets the folder and later ones must share it: after "node/bin/a", an entry
    // "other/b" is refused.
    if (top.isEmpty())
      top = parts.first();
    else if (parts.first() != top)
      return false;
  }
  qsizetype lines = 0;
  for (QByteArray line : verbose.split('\n'))
  {
    if (line.endsWith('\r'))
      line.chop(1);
    if (line.isEmpty())
      continue;
    // The first character of a verbose line is the member's type, so symbolic links ("l"), hard
    // links ("h") and devices are refused here.
    if (line[0] != '-' && line[0] != 'd')
      return false;
    ++lines;
  }
  // Both listings must describe the same number of members; three names with two verbose lines
  // would leave one member's type unchecked.
  if (lines != entries.size())
    return false;
  root = top;
  return true;
}

bool runtimeTreeAllowed(const QString &runtimeDirectory)
{
  // Canonical on both sides: below a data root reached through a symbolic
  // link every entry's canonical path differs from the path as built.
  const QString base = QFileInfo(runtimeDirectory).canonicalFilePath();
  if (base.isEmpty())
    return false;
  // The closing slash matters: without it a sibling such as "run2" would pass as lying inside
  // "run".
  const QString prefix = base + QLatin1Char('/');
  QDirIterator it(runtimeDirectory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  int entries = 0;
  qint64 bytes = 0;
  while (it.hasNext())
  {
    it.next();
    const QFileInfo entry = it.fileInfo();
    if (entry.isSymLink() || !entry.canonicalFilePath().startsWith(prefix) || ++entries > maxEntries)
      return false;
    if (entry.isFile() && (bytes += entry.size()) > maxTreeBytes)
      return false;
  }
  return true;
}
}  // namespace vorn_node
