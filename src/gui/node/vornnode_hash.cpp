/*
 * Hashes a file in pieces of 1 MiB, so memory use does not grow with the size of the archive.
 */
#include "gui/node/vornnode_hash.h"

#include <QByteArray>
#include <QFile>

#include "gui/common/vorn_sha256.h"

namespace vorn_node
{
QString fileHash(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  vorn_hash::Sha256 hash;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  qint64 got = 0;
  while ((got = file.read(buffer.data(), buffer.size())) > 0)
    hash.add(buffer.constData(), got);
  // A read error midway gives the empty string, not the hash of the part read so far.
  return got < 0 ? QString() : hash.hex();
}
}  // namespace vorn_node
