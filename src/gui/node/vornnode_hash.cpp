#include "gui/node/vornnode_hash.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>

namespace vorn_node
{
Sha256::Sha256() : context(EVP_MD_CTX_new()) { ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1; }

Sha256::~Sha256() { EVP_MD_CTX_free(context); }

void Sha256::add(const char *data, qint64 size)
{
  ok = ok && EVP_DigestUpdate(context, data, static_cast<size_t>(size)) == 1;
}

QString Sha256::hex()
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(context, digest, &length) != 1)
    return QString();
  ok = false;
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length)).toHex());
}

QString fileHash(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  Sha256 hash;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  qint64 got = 0;
  while ((got = file.read(buffer.data(), buffer.size())) > 0)
    hash.add(buffer.constData(), got);
  return got < 0 ? QString() : hash.hex();
}
}  // namespace vorn_node
