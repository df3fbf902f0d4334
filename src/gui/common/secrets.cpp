#include "gui/common/secrets.h"

#include <cstring>

#include <sodium.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace vorn_secret
{
void wipe(QString &text)
{
  // Static text (a literal) is read-only and holds no secret.
  if (text.data_ptr().isMutable() && text.size() > 0)
    sodium_memzero(const_cast<QChar *>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

void wipe(QByteArray &bytes)
{
  if (bytes.data_ptr().isMutable() && bytes.size() > 0)
    sodium_memzero(const_cast<char *>(bytes.constData()), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

QString simplified(const QString &text)
{
  QString out(text.size(), Qt::Uninitialized);
  qsizetype used = 0;
  bool space = false;
  for (const QChar c : text)
  {
    if (c.isSpace())
    {
      space = used > 0;
      continue;
    }
    if (space)
      out[used++] = QLatin1Char(' ');
    space = false;
    out[used++] = c;
  }
  out.truncate(used);
  return out;
}

namespace
{
QByteArray valueText(const QJsonValue &value)
{
  QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}
}  // namespace

JsonWriter::JsonWriter() : text(256, '\0') {}

JsonWriter::~JsonWriter() { wipe(text); }

void JsonWriter::append(const char *data, qsizetype size)
{
  if (used + size > text.size())
  {
    QByteArray larger(std::max(2 * text.size(), used + size), '\0');
    std::memcpy(larger.data(), text.constData(), static_cast<size_t>(used));
    wipe(text);
    text = larger;
  }
  std::memcpy(text.data() + used, data, static_cast<size_t>(size));
  used += size;
}

void JsonWriter::begin()
{
  append("{", 1);
  first = true;
}

void JsonWriter::end() { append("}", 1); }

void JsonWriter::key(const QString &name)
{
  if (!first)
    append(",", 1);
  first = false;
  append(valueText(QJsonValue(name)));
  append(":", 1);
}

void JsonWriter::member(const QString &name, const QJsonValue &value)
{
  key(name);
  append(valueText(value));
}

void JsonWriter::secretMember(const QString &name, const QString &secret)
{
  key(name);
  QByteArray utf8 = secret.toUtf8();
  append("\"", 1);
  for (const char c : utf8)
  {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\')
    {
      const char escaped[2] = {'\\', c};
      append(escaped, 2);
    }
    else if (u < 0x20)
    {
      static const char digits[] = "0123456789abcdef";
      const char escaped[6] = {'\\', 'u', '0', '0', digits[u >> 4], digits[u & 15]};
      append(escaped, 6);
    }
    else
      append(&c, 1);
  }
  append("\"", 1);
  wipe(utf8);
}

void JsonWriter::object(const QJsonObject &object)
{
  begin();
  for (auto it = object.begin(); it != object.end(); ++it)
    member(it.key(), it.value());
  end();
}

QByteArray JsonWriter::take()
{
  QByteArray out(text.constData(), used);
  wipe(text);
  text = QByteArray(256, '\0');
  used = 0;
  first = true;
  return out;
}

QByteArray requestBody(const QString &method, const QByteArray &paramsText)
{
  const QByteArray head = "{\"id\":\"book\",\"jsonrpc\":\"2.0\",\"method\":" + valueText(QJsonValue(method)) +
                          ",\"params\":";
  QByteArray body;
  body.reserve(head.size() + paramsText.size() + 1);
  body.append(head);
  body.append(paramsText);
  body.append('}');
  return body;
}
}  // namespace vorn_secret
