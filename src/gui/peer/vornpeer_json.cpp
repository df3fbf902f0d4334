// The peer's JSON text, byte for byte as QJsonDocument writes it in compact
// form. Qt's writer widens every string to UTF-16 and turns it back into
// UTF-8 one character at a time, which makes a round answer of 64 Mi blob
// characters slow. Here strings are taken in their UTF-8 form through the
// value's CBOR encoding (no widening), and those of printable ASCII without
// quote or backslash (hex blobs, hashes, keys) are copied in one pass.
// Everything else is left to Qt's writer, so the text stays the same.
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QIODevice>
#include <QJsonDocument>

#include "gui/peer/vornpeer_impl.h"

namespace
{
void appendThroughQt(QByteArray &out, const QJsonValue &value)
{
  const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  out.append(text.constData() + 1, text.size() - 2);
}

// Takes a text string's CBOR encoding from Qt's writer: a head of one to nine
// bytes, then the UTF-8 bytes, copied once into the answer as they come. The
// encoding puts '?' for a lone surrogate, so a '?' also goes to Qt's writer.
class TextSink final : public QIODevice
{
public:
  explicit TextSink(QByteArray &out) : out(out), start(out.size())
  {
    out.append('"');
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }

  // False when the string needs Qt's escaping; the answer is then as before.
  bool finish()
  {
    if (special || head.isEmpty() || headLeft != 0)
    {
      out.truncate(start);
      return false;
    }
    out.append('"');
    return true;
  }

protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *data, qint64 size) override
  {
    qint64 used = 0;
    while (headLeft != 0 && used < size)
    {
      const char c = data[used++];
      if (head.isEmpty())
      {
        const uchar first = uchar(c);
        const int info = first & 0x1f;
        special |= unsigned((first >> 5) != 3 || info > 27);
        headLeft = info < 24 ? 0 : (1 << (info - 24));
      }
      else
        --headLeft;
      head.append(c);
    }
    const qint64 length = size - used;
    if (length > 0)
    {
      const qsizetype at = out.size();
      out.resize(at + length);
      char *to = out.data() + at;
      const uchar *from = reinterpret_cast<const uchar *>(data + used);
      for (qint64 i = 0; i < length; ++i)
      {
        const uchar c = from[i];
        special |= unsigned(c - 0x20u > 0x5eu) | unsigned(c == '"') | unsigned(c == '\\') | unsigned(c == '?');
        to[i] = char(c);
      }
    }
    return size;
  }

private:
  QByteArray &out;
  qsizetype start;
  QByteArray head;
  qint64 headLeft = -1;
  unsigned special = 0;
};

void appendString(QByteArray &out, const QCborValue &value)
{
  TextSink sink(out);
  QCborStreamWriter writer(&sink);
  value.toCbor(writer);
  if (!sink.finish())
    appendThroughQt(out, value.toJsonValue());
}

// A JSON object or array shares its storage with the CBOR form.
void appendValue(QByteArray &out, const QCborValue &value)
{
  if (value.isMap())
  {
    const QCborMap map = value.toMap();
    out.append('{');
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    {
      if (it != map.constBegin())
        out.append(',');
      appendString(out, it.key());
      out.append(':');
      appendValue(out, it.value());
    }
    out.append('}');
  }
  else if (value.isArray())
  {
    const QCborArray array = value.toArray();
    out.append('[');
    for (qsizetype i = 0; i < array.size(); ++i)
    {
      if (i)
        out.append(',');
      appendValue(out, array.at(i));
    }
    out.append(']');
  }
  else if (value.isString())
    appendString(out, value);
  else
    appendThroughQt(out, value.toJsonValue());
}
}  // namespace

namespace vorn_peer
{
QByteArray compactJson(const QJsonObject &object)
{
  QByteArray out;
  appendValue(out, QCborMap::fromJsonObject(object));
  return out;
}
}  // namespace vorn_peer
