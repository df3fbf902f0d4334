/*
 * Builds status lines and turns them into text when read. The factories and withCode return new
 * lines and leave the original as it was; shown translates the source first and fills the markers
 * after, so the translation may order them differently.
 */
#include "gui/common/status_line.h"

#include <QCoreApplication>
#include <utility>

StatusLine::StatusLine(const char *source, QStringList values, QString suffix)
    : source(QString::fromUtf8(source)), values(std::move(values)), suffix(std::move(suffix))
{
}

StatusLine StatusLine::written(const QString &text)
{
  StatusLine line;
  line.source = text;
  return line;
}

StatusLine StatusLine::withCode(int code) const
{
  StatusLine line = *this;
  line.suffix = QStringLiteral(" (RPC %1)").arg(code);
  return line;
}

QString StatusLine::shown(const char *context) const
{
  if (source.isEmpty())
    return QString();
  const QString text = QCoreApplication::translate(context, source.toUtf8().constData());
  // One pass, as the pages fill their texts: a value that brings a marker
  // along is not filled again.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    // Only ASCII digits count as a marker. Up to two are read together: with one value, "%12" is
    // number 12, out of range, and stays as written instead of becoming value one and a "2". "%0"
    // stays as well.
    if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit() && text[i + 1].unicode() < 0x80)
    {
      qsizetype end = i + 2;
      if (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
      const int number = text.mid(i + 1, end - i - 1).toInt();
      if (number >= 1 && number <= values.size())
      {
        out += values[number - 1];
        i = end - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out + suffix;
}

QVariantMap StatusLine::toMap() const
{
  return {{QStringLiteral("source"), source}, {QStringLiteral("values"), values}, {QStringLiteral("suffix"), suffix}};
}
