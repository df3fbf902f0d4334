/*
 * Packs a variable symbol of 1 to 10 digits into an 8-byte payment id and reads it back. The bytes
 * are "VS", the digit count, then two digits a byte padded with 0xF, so "123" becomes
 * 565303123fffffff.
 */
#include "gui/wallet/vorn_vs.h"

#include <algorithm>

#include <QByteArray>

namespace vorn_vs
{
QString encode(const QString &symbol)
{
  if (symbol.isEmpty() || symbol.size() > 10)
    return {};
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
    // An even position sets the high half and leaves F in the low one; an odd position replaces
    // that F.
    if (i % 2 == 0)
      byte = static_cast<char>(digit << 4 | 0x0f);
    else
      byte = static_cast<char>((static_cast<uchar>(byte) & 0xf0) | digit);
  }
  return QString::fromLatin1(bytes.toHex());
}

namespace
{
int nibble(QChar c)
{
  if (c >= u'0' && c <= u'9')
    return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f')
    return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c.unicode() - u'A' + 10;
  return -1;
}
}  // namespace

// Read in place: the history decodes one id a row.
QString decode(const QString &paymentId)
{
  qsizetype size = paymentId.size();
  // A 64-digit id counts as the short form when its last 48 digits are zeros.
  if (size == 64 && std::all_of(paymentId.cbegin() + 16, paymentId.cend(), [](QChar c) { return c == u'0'; }))
    size = 16;
  if (size != 16)
    return {};
  int n[16];
  for (int i = 0; i < 16; ++i)
    if ((n[i] = nibble(paymentId.at(i))) < 0)
      return {};
  // 5, 6, 5, 3 are the hex digits of "VS".
  if (n[0] != 5 || n[1] != 6 || n[2] != 5 || n[3] != 3)
    return {};
  const int count = n[4] * 16 + n[5];
  if (count < 1 || count > 10)
    return {};
  QChar digits[10];
  for (int i = 0; i < count; ++i)
  {
    if (n[6 + i] > 9)
      return {};
    digits[i] = QChar(u'0' + n[6 + i]);
  }
  // Only the canonical form: the padding must be 0xF throughout.
  for (int i = 6 + count; i < 16; ++i)
    if (n[i] != 15)
      return {};
  return QString(digits, count);
}
}  // namespace vorn_vs
