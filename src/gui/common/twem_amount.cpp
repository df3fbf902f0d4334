/*
 * Reads typed amounts and lays out decimal texts by string work alone, so no digit is lost to
 * floating point. normalizeInput and groupingSign strip spaces alike but judge separately: "1,000"
 * gives "1.000" from the first and, in English, a comma from the second, so a caller has to ask
 * both.
 */
#include "gui/common/twem_amount.h"

#include <QLocale>
#include <QRegularExpression>

namespace
{
// The entered text without its grouping spaces, no-break ones among them.
QString withoutSpaces(const QString &text)
{
  QString t = text.trimmed();
  t.replace(QChar(0x00A0), QLatin1Char(' '));
  t.replace(QChar(0x202F), QLatin1Char(' '));
  t.remove(QLatin1Char(' '));
  return t;
}
}  // namespace

QString TwemAmount::normalizeInput(const QString &text)
{
  QString t = withoutSpaces(text);
  const qsizetype commas = t.count(QLatin1Char(','));
  const qsizetype stops = t.count(QLatin1Char('.'));
  // With two separators the text could be read in more than one way, so "1,000.50" and "1.000.000"
  // both give an empty text.
  if (commas > 1 || stops > 1 || (commas == 1 && stops == 1))
    return QString();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (t.startsWith(QLatin1Char('.')))
    t.prepend(QLatin1Char('0'));
  // A separator needs a digit after it: "5." is no amount, while ".5" has already become "0.5" and
  // passes.
  static const QRegularExpression amount(QStringLiteral("^[0-9]+(?:\\.[0-9]{1,8})?$"));
  return amount.match(t).hasMatch() ? t : QString();
}

QChar TwemAmount::groupingSign(const QString &typed)
{
  const QLocale::Language language = QLocale().language();
  const QChar sign = language == QLocale::English                                ? QLatin1Char(',')
                     : language == QLocale::German || language == QLocale::Czech ? QLatin1Char('.')
                                                                                 : QChar();
  if (sign.isNull())
    return QChar();
  // Digits before the sign: ",500" is no group in any language.
  static const QRegularExpression grouped(QStringLiteral("^[0-9]+[,.][0-9]{3}$"));
  const QString t = withoutSpaces(typed);
  // The pattern leaves exactly three digits after the sign, so the sign is the fourth character
  // from the end: index 1 in "1,000".
  return grouped.match(t).hasMatch() && t.at(t.size() - 4) == sign ? sign : QChar();
}

QString TwemAmount::formatCanonical(const QString &text, bool comma)
{
  static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]+))?$"));
  const QRegularExpressionMatch m = number.match(text.trimmed());
  if (!m.hasMatch())
    return text;
  QString whole = m.captured(2);
  qsizetype zeros = 0;
  // Stops before the last digit, so "000" keeps one zero.
  while (zeros < whole.size() - 1 && whole[zeros] == QLatin1Char('0'))
    ++zeros;
  whole.remove(0, zeros);

  QStringList fraction;
  const QString digits = m.captured(3);
  for (qsizetype i = 0; i < digits.size(); i += 3)
    fraction << digits.mid(i, 3);
  static const QRegularExpression allZero(QStringLiteral("^0+$"));
  // Whole groups go, never single zeros: "0012345.120000" splits its fraction into "120" and
  // "000", loses the second and comes out as "12 345.120".
  while (!fraction.isEmpty() && allZero.match(fraction.last()).hasMatch())
    fraction.removeLast();

  QStringList groups;
  const qsizetype head = whole.size() % 3;
  if (head)
    groups << whole.left(head);
  for (qsizetype i = head; i < whole.size(); i += 3)
    groups << whole.mid(i, 3);

  QString out = m.captured(1) + groups.join(QLatin1Char(' '));
  if (!fraction.isEmpty())
    out += (comma ? QLatin1Char(',') : QLatin1Char('.')) + fraction.join(QLatin1Char(' '));
  return out;
}
