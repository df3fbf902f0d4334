/*
 * Packs one to ten decimal digits into an 8-byte id written as 16 hex characters, and unpacks it
 * again. decode accepts only what encode would produce, in either letter case; both answer
 * anything else with an empty string.
 */
#include "gui/vorn_vs.h"

#include <QByteArray>

namespace vorn_vs
{
QString encode(const QString &symbol)
{
  if (symbol.isEmpty() || symbol.size() > 10)
    return {};
  // Two digits share a byte, the first in the high half, and unused halves stay 0xF. "123" gives
  // 56 53 03 12 3f ff ff ff.
  QByteArray bytes(8, '\xff');
  bytes[0] = 'V';
  bytes[1] = 'S';
  bytes[2] = static_cast<char>(symbol.size());
  for (qsizetype i = 0; i < symbol.size(); ++i)
  {
    const int digit = symbol.at(i).unicode() - u'0';
    if (digit < 0 || digit > 9)
      return {};
    char &byte = bytes[3 + i / 2];
    if (i % 2 == 0)
      byte = static_cast<char>(digit << 4 | 0x0f);
    else
      byte = static_cast<char>((static_cast<uchar>(byte) & 0xf0) | digit);
  }
  return QString::fromLatin1(bytes.toHex());
}

QString decode(const QString &paymentId)
{
  QString id = paymentId;
  // An id padded with 48 zeros to 64 characters is cut back to its first 16.
  if (id.size() == 64 && id.mid(16).count(QLatin1Char('0')) == 48)
    id.truncate(16);
  if (id.size() != 16)
    return {};
  for (QChar c : id)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
      return {};
  const QByteArray bytes = QByteArray::fromHex(id.toLatin1());
  if (bytes.size() != 8 || bytes[0] != 'V' || bytes[1] != 'S')
    return {};
  const int count = static_cast<uchar>(bytes[2]);
  if (count < 1 || count > 10)
    return {};
  QString digits;
  for (int i = 0; i < count; ++i)
  {
    const uchar byte = static_cast<uchar>(bytes[3 + i / 2]);
    const int digit = i % 2 == 0 ? byte >> 4 : byte & 0x0f;
    if (digit > 9)
      return {};
    digits.append(QChar(u'0' + digit));
  }
  // Only the canonical form: the padding must be 0xF throughout.
  if (encode(digits).compare(id, Qt::CaseInsensitive) != 0)
    return {};
  return digits;
}
}  // namespace vorn_vs
