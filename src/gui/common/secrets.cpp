/*
 * Writes JSON text that carries a secret and lifts a secret out of JSON text, zeroing the working
 * buffers it passes through. A JsonWriter is driven as begin(), members, end(), then take(), and
 * can be used again after that. For replies, Reader walks the text in place and hands out pointers
 * into it, and unescape() decodes the wanted string into a separate buffer. The wipes write into
 * implicitly shared data, so nothing may detach it first.
 */
#include "gui/common/secrets.h"

#include <cctype>
#include <cstring>

#include <sodium.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace vorn_secret
{
// Writes through constData() because data() would detach a shared string: the zeros would land in
// a fresh copy and the old characters would stay in memory.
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
  // The result is never longer than the input, so this buffer is not reallocated and leaves no
  // partial copy behind.
  QString out(text.size(), Qt::Uninitialized);
  qsizetype used = 0;
  bool space = false;
  for (const QChar c : text)
  {
    if (c.isSpace())
    {
      // A run is only remembered here and written before the next character. Leading space is
      // dropped as used is still 0, trailing space as nothing follows: "  a  b " gives "a b".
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
  // QJsonDocument holds only an array or an object, so a lone value is wrapped in an array and the
  // two brackets are cut off again.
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
    // Doubles, or takes the exact need when that is more: with 250 of 256 bytes used, 10 more give
    // 512, and 600 more give 850.
    QByteArray larger(std::max(2 * text.size(), used + size), '\0');
    std::memcpy(larger.data(), text.constData(), static_cast<size_t>(used));
    // Wiped before the assignment, which would otherwise release the old buffer with its contents
    // intact.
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
  // Escaped by hand, since valueText() would leave the secret in Qt's own JSON buffers. Bytes from
  // 0x80 up pass through as they are, which JSON in UTF-8 allows.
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
  // A deep copy of the used part, so wiping the buffer leaves the result whole. Wiping the result
  // is up to the caller.
  QByteArray out(text.constData(), used);
  wipe(text);
  text = QByteArray(256, '\0');
  used = 0;
  first = true;
  return out;
}

namespace
{
// A reader over JSON text that skips values and finds string contents.
struct Reader
{
  const char *p;
  const char *end;

  void space()
  {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
      ++p;
  }
  bool take(char c)
  {
    space();
    if (p >= end || *p != c)
      return false;
    ++p;
    return true;
  }
  // At a string: its contents between the quotes.
  bool string(const char *&begin, const char *&stop)
  {
    if (!take('"'))
      return false;
    begin = p;
    // An escape is stepped over as a pair, so \" does not end the string. A backslash as the last
    // byte takes p past the end, which the next test catches.
    while (p < end && *p != '"')
      p += *p == '\\' ? 2 : 1;
    if (p >= end)
      return false;
    stop = p++;
    return true;
  }
  bool value(int depth)
  {
    space();
    // The depth limit bounds the recursion on deeply nested input.
    if (p >= end || depth > 64)
      return false;
    const char *begin = nullptr;
    const char *stop = nullptr;
    if (*p == '"')
      return string(begin, stop);
    if (*p == '{' || *p == '[')
    {
      const char close = *p == '{' ? '}' : ']';
      const bool object = *p++ == '{';
      if (take(close))
        return true;
      do
      {
        if (object && (!string(begin, stop) || !take(':')))
          return false;
        if (!value(depth + 1))
          return false;
      } while (take(','));
      return take(close);
    }
    // Numbers, true, false and null are passed over by their characters, without checking their
    // form.
    while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.'))
      ++p;
    return true;
  }
};

int hexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

int hex4(const char *p, const char *end)
{
  if (end - p < 4)
    return -1;
  int v = 0;
  for (int i = 0; i < 4; ++i)
  {
    const int d = hexDigit(p[i]);
    if (d < 0)
      return -1;
    v = v * 16 + d;
  }
  return v;
}

// The JSON string contents decoded into UTF-8 of their own buffer; false on a bad escape.
bool unescape(const char *p, const char *end, QByteArray &out)
{
  out = QByteArray(end - p, '\0');
  qsizetype n = 0;
  while (p < end)
  {
    if (*p != '\\')
    {
      out[n++] = *p++;
      continue;
    }
    if (end - p < 2)
      return false;
    const char e = p[1];
    p += 2;
    const char *simple = "\"\\/bfnrt";
    const char *meaning = "\"\\/\b\f\n\r\t";
    // strchr() would match a zero byte at the terminator of the list, so that byte is kept out.
    if (const char *at = e ? std::strchr(simple, e) : nullptr)
    {
      out[n++] = meaning[at - simple];
      continue;
    }
    if (e != 'u')
      return false;
    int code = hex4(p, end);
    // With fewer than four digits left hex4() gives -1, and the function returns before p is read
    // again.
    p += 4;
    if (code >= 0xd800 && code < 0xdc00)
    {
      const int low = end - p >= 6 && p[0] == '\\' && p[1] == 'u' ? hex4(p + 2, end) : -1;
      if (low < 0xdc00 || low >= 0xe000)
        return false;
      // Joins a surrogate pair: d83d and de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600.
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
      p += 6;
    }
    else if (code < 0 || (code >= 0xdc00 && code < 0xe000))
      return false;
    if (code < 0x80)
      out[n++] = char(code);
    else if (code < 0x800)
    {
      // U+00E9 becomes the bytes c3 a9.
      out[n++] = char(0xc0 | code >> 6);
      out[n++] = char(0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
      out[n++] = char(0xe0 | code >> 12);
      out[n++] = char(0x80 | ((code >> 6) & 0x3f));
      out[n++] = char(0x80 | (code & 0x3f));
    }
    else
    {
      out[n++] = char(0xf0 | code >> 18);
      out[n++] = char(0x80 | ((code >> 12) & 0x3f));
      out[n++] = char(0x80 | ((code >> 6) & 0x3f));
      out[n++] = char(0x80 | (code & 0x3f));
    }
  }
  out.truncate(n);
  return true;
}

bool named(const char *begin, const char *stop, const char *name)
{
  const size_t length = std::strlen(name);
  return size_t(stop - begin) == length && std::memcmp(begin, name, length) == 0;
}
}  // namespace

QString takeResultText(QByteArray &reply, const char *member)
{
  // Static bytes cannot be overwritten, so such a reply is left unread.
  if (reply.isEmpty() || !reply.data_ptr().isMutable())
    return {};
  char *const text = const_cast<char *>(reply.constData());
  Reader r{text, text + reply.size()};
  QByteArray utf8;
  int count = 0;
  bool decoded = false;
  const char *begin = nullptr;
  const char *stop = nullptr;
  if (r.take('{') && !r.take('}'))
    do
    {
      if (!r.string(begin, stop) || !r.take(':'))
        break;
      if (!named(begin, stop, "result") || !r.take('{'))
      {
        if (!r.value(0))
          break;
        // In a do loop, continue still runs the test for a comma, so the walk moves on to the next
        // member.
        continue;
      }
      if (r.take('}'))
        continue;
      do
      {
        const char *key = nullptr;
        const char *keyEnd = nullptr;
        if (!r.string(key, keyEnd) || !r.take(':'))
          break;
        // The check below looks at the byte itself, so white space has to be skipped first.
        r.space();
        if (!named(key, keyEnd, member) || r.p >= r.end || *r.p != '"')
        {
          if (!r.value(1))
            break;
          continue;
        }
        if (!r.string(begin, stop))
          break;
        // A repeated member replaces the earlier text, which is wiped before its buffer is let go.
        wipe(utf8);
        decoded = unescape(begin, stop, utf8);
        ++count;
        // Spaces keep the text a valid JSON string.
        std::memset(const_cast<char *>(begin), ' ', size_t(stop - begin));
      } while (r.take(','));
      r.take('}');
    } while (r.take(','));
  // Two members of the name, or a bad escape, give an empty result, though their characters are
  // already blanked in the reply.
  QString secret = count == 1 && decoded ? QString::fromUtf8(utf8) : QString();
  wipe(utf8);
  return secret;
}

QByteArray requestBody(const QString &method, const QByteArray &paramsText)
{
  const QByteArray head = "{\"id\":\"book\",\"jsonrpc\":\"2.0\",\"method\":" + valueText(QJsonValue(method)) +
                          ",\"params\":";
  QByteArray body;
  // Room for everything, closing brace included, so no append reallocates and leaves a stray copy
  // of the parameters.
  body.reserve(head.size() + paramsText.size() + 1);
  body.append(head);
  body.append(paramsText);
  body.append('}');
  return body;
}
}  // namespace vorn_secret
