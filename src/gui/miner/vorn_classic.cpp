#include "gui/miner/vorn_classic.h"

#include <cmath>

#include <sodium.h>

#include "gui/common/vorn_sha256.h"

namespace vorn_classic
{
namespace
{
bool isHexDigit(QChar c)
{
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

quint32 readHex32(const QString &text)
{
  return text.toUInt(nullptr, 16);
}

void putLe32(char *at, quint32 v)
{
  for (int i = 0; i < 4; ++i)
    at[i] = char((v >> (8 * i)) & 0xff);
}

QByteArray doubleHash(const QByteArray &data)
{
  QByteArray out(32, '\0');
  sha256d(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
          reinterpret_cast<unsigned char *>(out.data()));
  return out;
}
}  // namespace

bool hexField(const QString &text, int length)
{
  if (text.size() % 2 != 0)
    return false;
  if (length >= 0 && text.size() != length)
    return false;
  for (QChar c : text)
    if (!isHexDigit(c))
      return false;
  return true;
}

bool makeWork(const QJsonArray &params, const QByteArray &extranonce1, const QByteArray &extranonce2,
              const QByteArray &target, Work &work)
{
  if (params.size() != 9)
    return false;
  if (!params[0].isString())
    return false;
  const QString jobId = params[0].toString();
  if (jobId.isEmpty() || jobId.size() > 128)
    return false;
  if (!params[1].isString() || !hexField(params[1].toString(), 64))
    return false;
  if (!params[2].isString() || !hexField(params[2].toString(), -1) || !params[3].isString() ||
      !hexField(params[3].toString(), -1))
    return false;
  if (!params[4].isArray() || params[4].toArray().size() > 32)
    return false;
  for (int i = 5; i <= 7; ++i)
    if (!params[i].isString() || !hexField(params[i].toString(), 8))
      return false;
  if (target.size() != 32 || extranonce1.isEmpty() || extranonce2.isEmpty())
    return false;

  const QByteArray coinbase = QByteArray::fromHex(params[2].toString().toLatin1()) + extranonce1 + extranonce2 +
                              QByteArray::fromHex(params[3].toString().toLatin1());
  QByteArray root = doubleHash(coinbase);
  for (const QJsonValue &branch : params[4].toArray())
  {
    if (!branch.isString() || !hexField(branch.toString(), 64))
      return false;
    root = doubleHash(root + QByteArray::fromHex(branch.toString().toLatin1()));
  }

  QByteArray header(80, '\0');
  putLe32(header.data(), readHex32(params[5].toString()));
  const QByteArray previous = QByteArray::fromHex(params[1].toString().toLatin1());
  for (int group = 0; group < 8; ++group)
    for (int k = 0; k < 4; ++k)
      header[4 + 4 * group + k] = previous[4 * group + 3 - k];
  header.replace(36, 32, root);
  putLe32(header.data() + 68, readHex32(params[7].toString()));
  putLe32(header.data() + 72, readHex32(params[6].toString()));

  work.header = header;
  work.target = target;
  work.jobId = jobId;
  work.extranonce2 = QString::fromLatin1(extranonce2.toHex());
  work.ntime = params[7].toString();
  return true;
}

QByteArray shareTarget(double difficulty, int algorithm)
{
  if (!std::isfinite(difficulty) || difficulty <= 0)
    return QByteArray();
  // 64-bit mantissa: long double on the x86 targets this wallet ships for.
  long double t = std::ldexp(65535.0L, algorithm == Scrypt ? 224 : 208) / static_cast<long double>(difficulty);
  if (t >= std::ldexp(1.0L, 256))
    return QByteArray(32, char(0xff));
  if (t < 1.0L)
    return QByteArray();
  QByteArray out(32, '\0');
  for (int j = 0; j < 32; ++j)
  {
    const long double byte = std::floor(std::ldexp(t, 8 * j - 248));
    out[j] = char(static_cast<unsigned>(byte));
    t -= std::ldexp(byte, 248 - 8 * j);
  }
  return out;
}

bool meetsTarget(const unsigned char *hash, const unsigned char *target)
{
  for (int i = 0; i < 32; ++i)
  {
    const unsigned char h = hash[31 - i];
    if (h != target[i])
      return h < target[i];
  }
  return true;
}

void sha256d(const unsigned char *data, size_t size, unsigned char *out)
{
  unsigned char first[vorn_hash::sha256Bytes];
  vorn_hash::sha256(data, size, first);
  vorn_hash::sha256(first, sizeof first, out);
}

bool scrypt(const unsigned char *header, unsigned char *out)
{
  return crypto_pwhash_scryptsalsa208sha256_ll(header, 80, header, 80, 1024, 1, 1, out, 32) == 0;
}
}  // namespace vorn_classic
