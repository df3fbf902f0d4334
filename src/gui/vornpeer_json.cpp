// The peer's JSON text, byte for byte as QJsonDocument writes it in compact
// form. Qt's writer turns every character into UTF-8 on its own, which makes
// a round answer of 64 Mi blob characters slow; strings of printable ASCII
// without quote or backslash (hex blobs, hashes, keys) are copied here in
// one pass, and everything else is left to Qt's writer so the text stays
// the same.
#include <QJsonDocument>

#include "gui/vornpeer_impl.h"

namespace
{
void appendValue(QByteArray &out, const QJsonValue &value);

void appendThroughQt(QByteArray &out, const QJsonValue &value)
{
  const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  out.append(text.constData() + 1, text.size() - 2);
}

void appendString(QByteArray &out, const QString &text)
{
  const qsizetype start = out.size();
  out.resize(start + text.size() + 2);
  char *to = out.data() + start;
  const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
  unsigned special = 0;
  *to++ = '"';
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    const char16_t c = from[i];
    special |= unsigned(c - 0x20u > 0x5eu) | unsigned(c == u'"') | unsigned(c == u'\\');
    to[i] = char(c);
  }
  to[text.size()] = '"';
  if (special)
  {
    out.truncate(start);
    appendThroughQt(out, text);
  }
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
  switch (value.type())
  {
  case QJsonValue::Object:
  {
    const QJsonObject object = value.toObject();
    out.append('{');
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
      if (it != object.constBegin())
        out.append(',');
      appendString(out, it.key());
      out.append(':');
      appendValue(out, it.value());
    }
    out.append('}');
    return;
  }
  case QJsonValue::Array:
  {
    const QJsonArray array = value.toArray();
    out.append('[');
    for (qsizetype i = 0; i < array.size(); ++i)
    {
      if (i)
        out.append(',');
      appendValue(out, array.at(i));
    }
    out.append(']');
    return;
  }
  case QJsonValue::String:
    return appendString(out, value.toString());
  default:
    return appendThroughQt(out, value);
  }
}
}  // namespace

namespace vorn_peer
{
QByteArray compactJson(const QJsonObject &object)
{
  QByteArray out;
  appendValue(out, object);
  return out;
}
}  // namespace vorn_peer
