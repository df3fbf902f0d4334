// The media rule of voice notes, the "payment-v1" envelope and the record
// files of the attachment flows.
#include "gui/wallet/paymentvoice.h"

#include <sodium.h>

#include <optional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringDecoder>

#include "gui/common/private_file.h"
#include "gui/common/secrets.h"
#include "gui/common/vorn_hex.h"
#include "gui/wallet/history_row.h"

namespace vorn_voice
{
namespace
{
// In bytes. MP3 has this limit of its own, checked in scan(), while mediaLimit holds for Ogg and
// M4A in validMedia(). sealedSizeFits() repeats both numbers with 48 bytes of sealing added, so
// they have to change together.
constexpr qsizetype mp3Limit = 512000;
constexpr qsizetype mediaLimit = 256000;

// Layer III bit rates in kbit/s by index 1 to 14.
constexpr int mpeg1Rates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Serves MPEG-2 and MPEG-2.5 alike. scan() refuses the indexes 0 and 15 before the lookup, so the
// leading 0 is never used as a rate and no index runs past the table.
constexpr int mpeg2Rates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Total samples and the frames' sample rate, or false.
bool scan(const QByteArray &data, qint64 &samples, int &rate)
{
  const qsizetype n = data.size();
  // More than 128 bytes also keep the tag reads at the start and the look back to b[n - 128]
  // within the data.
  if (n <= 128 || n > mp3Limit)
    return false;
  const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
  qsizetype pos = 0;
  if (b[0] == 'I' && b[1] == 'D' && b[2] == '3')
  {
    if ((b[3] != 2 && b[3] != 3 && b[3] != 4) || b[4] == 0xFF || (b[6] | b[7] | b[8] | b[9]) & 0x80)
      return false;
    // An ID3v2 size has seven bits in each byte and leaves out the 10-byte tag header. The size
    // bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the first frame is expected at 267.
    qsizetype tag = 10 + ((qsizetype(b[6]) << 21) | (qsizetype(b[7]) << 14) | (qsizetype(b[8]) << 7) | b[9]);
    // In version 2.4 this flag announces a footer of 10 bytes, which the size does not include.
    if (b[3] == 4 && (b[5] & 0x10))
      tag += 10;
    if (tag >= n)
      return false;
    pos = tag;
  }
  // A trailing ID3v1 block takes the last 128 bytes and is not audio, so the frames have to end
  // right before it.
  const qsizetype end = (b[n - 128] == 'T' && b[n - 127] == 'A' && b[n - 126] == 'G') ? n - 128 : n;

  int version = -1;
  rate = 0;
  samples = 0;
  // Each frame must begin exactly where the one before it ended, and the last one must stop at
  // end. Padding or foreign bytes between frames therefore fail the whole file.
  while (pos != end)
  {
    // pos can already lie beyond end when the ID3v2 tag reaches into the trailing block.
    if (end - pos < 4 || pos > end)
      return false;
    const unsigned char *h = b + pos;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
      return false;
    if (((h[1] >> 1) & 3) != 1)  // Layer III
      return false;
    const int v = (h[1] >> 3) & 3;  // 0: 2.5, 2: MPEG-2, 3: MPEG-1
    const int rateIndex = (h[2] >> 2) & 3;
    const int bitIndex = h[2] >> 4;
    // Reserved version, reserved sample rate, free-format bit rate and invalid bit rate: for none
    // of these can a frame length be computed below.
    if (v == 1 || rateIndex == 3 || bitIndex == 0 || bitIndex == 15)
      return false;
    static constexpr int baseRates[3] = {44100, 48000, 32000};
    // MPEG-2 halves the base rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    const int sampleRate = baseRates[rateIndex] >> (v == 3 ? 0 : v == 2 ? 1 : 2);
    const bool mpeg1 = v == 3;
    const int bitRate = mpeg1 ? mpeg1Rates[bitIndex] : mpeg2Rates[bitIndex];
    // Frame length in bytes, with the padding bit added. MPEG-1 at 128 kbit/s and 44100 Hz gives
    // 144000 * 128 / 44100 = 417, or 418 with padding. The other versions hold half the samples
    // per frame, hence 72000.
    const qsizetype length = (mpeg1 ? 144000 : 72000) * qsizetype(bitRate) / sampleRate + ((h[2] >> 1) & 1);
    if (length < 4 || length > end - pos)
      return false;
    // The first frame fixes version and sample rate for all that follow; the total of samples
    // gives a duration only while the rate stays the same.
    if (version < 0)
    {
      version = v;
      rate = sampleRate;
    }
    else if (v != version || sampleRate != rate)
      return false;
    samples += mpeg1 ? 1152 : 576;
    // Stops as soon as the sum passes 30 s. At 44100 Hz that is 1323000 samples, so 1148 frames of
    // 1152 still pass and the 1149th is refused.
    if (samples * 1000 > qint64(rate) * 30000)
      return false;
    pos += length;
  }
  // version is still -1 when there was no frame at all, for example when a tag fills everything up
  // to end.
  return version >= 0;
}
}  // namespace

bool mp3Duration(const QByteArray &data, qint64 *durationMs)
{
  qint64 samples = 0;
  int rate = 0;
  if (!scan(data, samples, rate))
    return false;
  // Rounded up: a single frame of 1152 samples at 44100 Hz lasts 26.1 ms and is given as 27. rate
  // is not zero here, because scan() succeeds only after at least one frame.
  if (durationMs)
    *durationMs = (samples * 1000 + rate - 1) / rate;
  return true;
}

bool validMedia(const QByteArray &data, const QString &format)
{
  // MP3 goes first because it has its own size limit and is checked frame by frame. For Ogg and
  // M4A only size and signature are looked at here; autoPlayable() examines the structure.
  if (format == QLatin1String("mp3"))
    return mp3Duration(data, nullptr);
  if (data.size() <= 128 || data.size() > mediaLimit)
    return false;
  if (format == QLatin1String("ogg"))
    return data.startsWith("OggS");
  // An MP4 box starts with its four-byte size, so the type stands at offset 4.
  if (format == QLatin1String("m4a"))
    return data.mid(4, 4) == "ftyp";
  return false;
}

namespace
{
// Big-endian, as MP4 stores its numbers. The caller must have checked that four bytes are there.
// The casts to uchar keep bytes from 0x80 up from being extended with their sign.
quint32 be32(QByteArrayView d, qsizetype at)
{
  return quint32(uchar(d[at])) << 24 | quint32(uchar(d[at + 1])) << 16 | quint32(uchar(d[at + 2])) << 8 |
         quint32(uchar(d[at + 3]));
}

// The first page holds the identification header alone, as an Opus stream begins.
bool opusInOgg(QByteArrayView d)
{
  // 27 bytes are the fixed part of an Ogg page header. Byte 4 is the stream version, and byte 5
  // must carry the "beginning of stream" flag and no other.
  if (d.size() < 27 || d[4] != 0 || uchar(d[5]) != 0x02)
    return false;
  const int segments = uchar(d[26]);
  const qsizetype start = 27 + segments;
  if (segments == 0 || d.size() < start)
    return false;
  // The packet length is the sum of the page's segment sizes, where 255 means that the packet goes
  // on. Sizes 255 and 45 make a packet of 300 bytes; a single 19 is the shortest Opus header.
  qsizetype packet = 0;
  for (int i = 0; i < segments; ++i)
  {
    packet += uchar(d[27 + i]);
    // The packet must end with this page's last segment.
    if (uchar(d[27 + i]) < 255 ? i + 1 != segments : i + 1 == segments)
      return false;
  }
  // 19 bytes are the fixed part of the header, so the reads of head[9] and head[18] below stay in
  // range.
  if (packet < 19 || d.size() - start < packet)
    return false;
  const QByteArrayView head = d.sliced(start, packet);
  const int channels = uchar(head[9]);
  const int mapping = uchar(head[18]);
  // Only the upper half of the version byte must be zero, so compatible minor versions pass.
  // Mapping 0 allows one or two channels and has no mapping table, hence exactly 19 bytes.
  return head.startsWith("OpusHead") && (uchar(head[8]) & 0xf0) == 0 && channels >= 1 &&
         (mapping != 0 || (channels <= 2 && packet == 19));
}

// Both members are views into the bytes that were parsed and own nothing, so those bytes must
// outlive every Box.
struct Box
{
  QByteArrayView type;
  QByteArrayView body;
};

// The boxes that fill the bytes exactly, or false.
bool boxes(QByteArrayView d, QList<Box> &out)
{
  for (qsizetype pos = 0; pos < d.size();)
  {
    const qsizetype left = d.size() - pos;
    if (left < 8)
      return false;
    // The size includes the box header. Size 1 means that the real size follows as 64 bits after
    // the type; size 0 means that the box runs to the end of the data.
    quint64 size = be32(d, pos);
    qsizetype header = 8;
    if (size == 1)
    {
      if (left < 16)
        return false;
      size = quint64(be32(d, pos + 8)) << 32 | be32(d, pos + 12);
      header = 16;
    }
    else if (size == 0)
      size = quint64(left);
    // Compared as 64 bits before the casts below, so a huge size cannot wrap. A size of at least
    // the header also makes pos advance each time, which ends the loop.
    if (size < quint64(header) || size > quint64(left))
      return false;
    out.append({d.sliced(pos + 4, 4), d.sliced(pos + header, qsizetype(size) - header)});
    pos += qsizetype(size);
  }
  return true;
}

// The one child box of the type, or none when it is missing, repeated or malformed.
std::optional<QByteArrayView> only(QByteArrayView body, const char *type)
{
  QList<Box> children;
  if (!boxes(body, children))
    return std::nullopt;
  std::optional<QByteArrayView> found;
  for (const Box &b : children)
    if (b.type == QByteArrayView(type, 4))
    {
      // A repeated box gives none instead of the first one. For "trak" this means that a file with
      // two tracks is not taken for a voice note.
      if (found)
        return std::nullopt;
      found = b.body;
    }
  return found;
}

// An MPEG-4 descriptor's tag and length at pos; pos moves past them.
bool descriptor(QByteArrayView d, qsizetype &pos, uchar tag)
{
  if (pos >= d.size() || uchar(d[pos++]) != tag)
    return false;
  // The length takes up to four bytes, and a set top bit says that another follows. Its value is
  // skipped, not used: pos ends up on the first byte of the descriptor's content.
  for (int i = 0; i < 4; ++i)
  {
    if (pos >= d.size())
      return false;
    if ((uchar(d[pos++]) & 0x80) == 0)
      return true;
  }
  return false;
}

// The elementary stream of an "esds" box is AAC (MPEG-4 or MPEG-2 audio).
bool aacStream(QByteArrayView esds)
{
  // Skips version and flags of the box. In a shorter body pos is already past the end, which
  // descriptor() refuses.
  qsizetype pos = 4;
  if (!descriptor(esds, pos, 0x03) || esds.size() - pos < 3)
    return false;
  // Two bytes of stream id come first, then the flags that say which optional fields follow: 0x80
  // another stream id, 0x40 a URL with its length in front, 0x20 a clock reference id.
  const uchar flags = uchar(esds[pos + 2]);
  pos += 3;
  if (flags & 0x80)
    pos += 2;
  // Without a length byte left, pos still moves on beyond the end, and the next descriptor()
  // returns false instead of reading there.
  if (flags & 0x40)
    pos += pos < esds.size() ? 1 + uchar(esds[pos]) : 1;
  if (flags & 0x20)
    pos += 2;
  if (!descriptor(esds, pos, 0x04) || pos >= esds.size())
    return false;
  const uchar objectType = uchar(esds[pos]);
  return objectType == 0x40 || (objectType >= 0x66 && objectType <= 0x68);
}

bool aacInMp4(QByteArrayView d)
{
  QList<Box> top;
  if (!boxes(d, top) || top.isEmpty() || top.first().type != "ftyp")
    return false;
  // Goes down one level at a time; once a box is missing, each later step stays empty, so a single
  // test of the last one covers the whole chain.
  const auto moov = only(d, "moov");
  const auto trak = moov ? only(*moov, "trak") : std::nullopt;
  const auto mdia = trak ? only(*trak, "mdia") : std::nullopt;
  const auto hdlr = mdia ? only(*mdia, "hdlr") : std::nullopt;
  // The handler type follows version, flags and a reserved field, four bytes each for the latter
  // and the first two together; "soun" marks a sound track.
  if (!hdlr || hdlr->size() < 12 || hdlr->sliced(8, 4) != "soun")
    return false;
  const auto minf = only(*mdia, "minf");
  const auto stbl = minf ? only(*minf, "stbl") : std::nullopt;
  const auto stsd = stbl ? only(*stbl, "stsd") : std::nullopt;
  // Version and flags take four bytes, then comes the number of sample descriptions. The
  // descriptions themselves start at offset 8.
  if (!stsd || stsd->size() < 8 || be32(*stsd, 4) != 1)
    return false;
  QList<Box> entries;
  // An audio sample entry has 28 bytes of fixed fields before its child boxes, among which "esds"
  // is looked for.
  if (!boxes(stsd->sliced(8), entries) || entries.size() != 1 || entries.first().type != "mp4a" ||
      entries.first().body.size() < 28)
    return false;
  const auto esds = only(entries.first().body.sliced(28), "esds");
  return esds && aacStream(*esds);
}
}  // namespace

bool autoPlayable(const QByteArray &data, const QString &format)
{
  if (!validMedia(data, format))
    return false;
  if (format == QLatin1String("ogg"))
    return opusInOgg(data);
  if (format == QLatin1String("m4a"))
    return aacInMp4(data);
  // A valid MP3 ends up here too, so it never starts without a click.
  return false;
}
}  // namespace vorn_voice

namespace vorn_attachment
{
const QString EnvelopeFormat = QStringLiteral("payment-v1");

namespace
{
// Has to hold the largest recording together with the longest text. An MP3 of 512000 bytes becomes
// 682668 Base64 characters, which leaves 21332 bytes for the JSON around it and a text of 4096
// bytes, at most doubled by escaping.
constexpr qsizetype envelopeLimit = 704000;

// Tab, line feed and carriage return are allowed, so a message may have several lines.
bool isControl(char16_t u) { return QChar::category(u) == QChar::Other_Control && u != 9 && u != 10 && u != 13; }

// A JSON string as the envelope writes it: only quotes, backslashes and
// control characters escaped, everything else as UTF-8.
void appendString(QByteArray &out, const QByteArray &utf8)
{
  out.append('"');
  // run marks the first byte not yet copied. Unescaped stretches are appended in one piece, and
  // after each escaped byte run moves just past it.
  const char *run = utf8.constData();
  const char *const end = run + utf8.size();
  for (const char *p = run; p != end; ++p)
  {
    // Unsigned, because the bytes of multi-byte UTF-8 could be negative as plain char and would
    // then be taken for control characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(run, p - run);
    run = p + 1;
    switch (c)
    {
    case '"': out.append("\\\""); break;
    case '\\': out.append("\\\\"); break;
    case '\n': out.append("\\n"); break;
    case '\r': out.append("\\r"); break;
    case '\t': out.append("\\t"); break;
    case '\b': out.append("\\b"); break;
    case '\f': out.append("\\f"); break;
    default:
    {
      static const char digits[] = "0123456789abcdef";
      const char escaped[6] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
      out.append(escaped, 6);
    }
    }
  }
  out.append(run, end - run);
  out.append('"');
}
}  // namespace

QByteArray strictBase64(const QByteArray &text, bool *ok)
{
  *ok = false;
  if (text.size() % 4 != 0)
    return QByteArray();
  auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok ||
      decoded.decoded.size() != text.size() / 4 * 3 - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0))
    return QByteArray();
  // Every other group was taken whole; the last one must be written as it
  // would be written again (padding, no stray bits).
  const qsizetype tail = decoded.decoded.size() % 3 ? decoded.decoded.size() % 3 : qMin<qsizetype>(3, decoded.decoded.size());
  // "QR==" decodes to the same byte as "QQ==" but would be written again as "QQ==", so it is
  // refused. Empty text has no last group, compares equal and counts as correct with empty data.
  if (decoded.decoded.right(tail).toBase64() != text.right(tail ? 4 : 0))
    return QByteArray();
  *ok = true;
  return std::move(decoded.decoded);
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

bool validText(const QString &text)
{
  const QByteArray utf8 = text.toUtf8();
  const QString trimmed = QString::fromUtf8(utf8).trimmed();
  // The limit counts UTF-8 bytes, not characters: a letter of two bytes fits at most 2048 times.
  if (trimmed.isEmpty() || utf8.size() > 4096)
    return false;
  // An unpaired surrogate does not survive the way to UTF-8 and back, so the comparison refuses
  // it.
  if (QString::fromUtf8(utf8) != text)
    return false;
  for (const QChar c : text)
    if (isControl(c.unicode()))
      return false;
  return true;
}

// A recording alone keeps its own format and goes out as raw bytes; as soon as there is text, the
// envelope is used, with or without audio. With neither, or with an invalid part, the result stays
// invalid.
Encoded encode(const QJsonObject &request)
{
  const QString text = request.value(QLatin1String("text")).toString();
  // One of the two keys is enough to count as media. A request with data but no format is
  // therefore refused, not sent as text alone.
  const bool hasMedia = request.contains(QLatin1String("data")) || request.contains(QLatin1String("format"));
  const QString format = request.value(QLatin1String("format")).toString();
  const QByteArray b64 = request.value(QLatin1String("data")).toString().toLatin1();
  bool canonical = false;
  QByteArray bytes = strictBase64(b64, &canonical);
  if (hasMedia)
  {
    if (!canonical || !vorn_voice::validMedia(bytes, format))
      return {};
    if (text.isEmpty())
      return {format, bytes, true};
  }
  else if (text.isEmpty())
    return {};
  if (!validText(text))
    return {};

  QByteArray utf8 = text.toUtf8();
  QByteArray out;
  // Covers the whole envelope: valid text needs escapes of at most two bytes, and the fixed JSON
  // parts come to less than 64. A buffer that had to grow would leave a copy behind which the wipe
  // below does not reach.
  out.reserve(b64.size() + utf8.size() * 2 + format.size() + 64);
  out.append('{');
  if (hasMedia)
  {
    // The keys are written in sorted order by hand, "audio", "text", "version" and inside "data",
    // "format". Changing the order changes the bytes of the envelope.
    out.append("\"audio\":{\"data\":");
    appendString(out, b64);
    out.append(",\"format\":");
    appendString(out, format.toUtf8());
    out.append("},");
  }
  out.append("\"text\":");
  appendString(out, utf8);
  out.append(",\"version\":1}");
  vorn_secret::wipe(utf8);
  if (out.size() > envelopeLimit)
  {
    vorn_secret::wipe(out);
    return {};
  }
  return {EnvelopeFormat, out, true};
}

Decoded decode(const QByteArray &plaintext, const QString &format)
{
  // Any other format means that the plaintext is the recording itself, without a text.
  if (format != EnvelopeFormat)
  {
    if (!vorn_voice::validMedia(plaintext, format))
      return {};
    // A copy of its own: the caller wipes the plaintext it opened.
    return {QString(), format, QByteArray(plaintext.constData(), plaintext.size()), true};
  }
  if (plaintext.size() > envelopeLimit)
    return {};
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString asText = utf8(plaintext);
  const bool wellFormed = !utf8.hasError() && asText.toUtf8() == plaintext;
  vorn_secret::wipe(asText);
  if (!wellFormed)
    return {};
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(plaintext, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return {};
  const QJsonObject envelope = document.object();
  const bool withAudio = envelope.contains(QLatin1String("audio"));
  // The exact count together with the required names leaves no room for an unknown key: version
  // and text, plus audio when present.
  if (envelope.size() != (withAudio ? 3 : 2) || !envelope.contains(QLatin1String("version")) ||
      !envelope.contains(QLatin1String("text")))
    return {};
  const QJsonValue version = envelope.value(QLatin1String("version"));
  if (!version.isDouble() || version.toDouble() != 1.0)
    return {};
  const QJsonValue text = envelope.value(QLatin1String("text"));
  if (!text.isString() || !validText(text.toString()))
    return {};
  if (!withAudio)
    return {text.toString(), QString(), QByteArray(), true};
  const QJsonValue audio = envelope.value(QLatin1String("audio"));
  const QJsonObject media = audio.toObject();
  if (!audio.isObject() || media.size() != 2 || !media.value(QLatin1String("format")).isString() ||
      !media.value(QLatin1String("data")).isString())
    return {};
  const QString mediaFormat = media.value(QLatin1String("format")).toString();
  bool canonical = false;
  // toLatin1() puts a "?" in place of a character it cannot represent. That is no Base64
  // character, so strictBase64() refuses it.
  QByteArray bytes = strictBase64(media.value(QLatin1String("data")).toString().toLatin1(), &canonical);
  if (!canonical || !vorn_voice::validMedia(bytes, mediaFormat))
    return {};
  return {text.toString(), mediaFormat, bytes, true};
}

QByteArray seal(const QByteArray &payload, const unsigned char *publicKey)
{
  std::vector<unsigned char> box(size_t(payload.size()) + crypto_box_SEALBYTES);
  if (crypto_box_seal(box.data(), reinterpret_cast<const unsigned char *>(payload.constData()),
                      static_cast<unsigned long long>(payload.size()), publicKey) != 0)
    return {};
  // The length counts a terminating zero. A payload of 152 bytes gives a box of 200, which makes
  // 268 characters and a buffer of 269.
  QByteArray text(qsizetype(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL)), Qt::Uninitialized);
  sodium_bin2base64(text.data(), size_t(text.size()), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  text.chop(1);  // the terminating zero
  return text;
}

bool sealedSizeFits(const QString &format, qsizetype size)
{
  // The upper bounds are the plaintext limits plus the 48 bytes a sealed box adds, such as 704000
  // + 48. For recordings the lower bound comes from the 128 bytes a valid one must exceed: 128 +
  // 48 = 176.
  if (format == EnvelopeFormat)
    return size > 50 && size <= 704048;
  if (format == QLatin1String("ogg") || format == QLatin1String("m4a"))
    return size > 176 && size <= 256048;
  if (format == QLatin1String("mp3"))
    return size > 176 && size <= 512048;
  return false;
}
}  // namespace vorn_attachment

namespace vorn_voicefiles
{
// Filled in one pass, so a "%" inside a value is never expanded again.
QString proofMessage(const QString &recipient, const QString &txid, const QString &digest, const QString &format)
{
  return QStringLiteral("VORN-VOICE-PROOF-1\n%1\n%2\n%3\n%4").arg(recipient, txid, digest, format);
}

QString registerText(const QString &address, const QString &keyHex)
{
  return QStringLiteral("VORN-VOICE-REGISTER-1\n%1\n%2").arg(address, keyHex);
}

QJsonObject readVoiceJson(const QString &path)
{
  const QFileInfo info(path);
  if (!info.exists() || info.isSymLink())
    return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1048576)
    return {};
  // Asks for one byte more than allowed, so a file that grew after the size check is still
  // noticed.
  const QByteArray text = file.read(1048577);
  if (text.size() > 1048576)
    return {};
  return QJsonDocument::fromJson(text).object();
}

QSet<QString> attachedIds(const QVariantList &history, const QSet<QString> &remote, const QDir &walletDirectory)
{
  // One listing of each folder instead of a file query per entry; the
  // names kept without ".json", so the entries need no new strings.
  const auto listing = [&walletDirectory](const char *folder) {
    // Only names are collected and no file is opened, so an entry counts by being there, whatever
    // it holds.
    QSet<QString> ids;
    for (QString name : QDir(walletDirectory.absoluteFilePath(QLatin1String(folder)))
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
      if (name.endsWith(QLatin1String(".json")))
      {
        name.chop(5);
        ids.insert(name);
      }
    return ids;
  };
  const QSet<QString> inbox = listing("voice-inbox");
  const QSet<QString> sent = listing("voice-sent");
  QSet<QString> result;
  for (const QVariant &entry : history)
  {
    const HistoryRow *row = HistoryRow::of(entry);
    if (!row || !vorn_hex::lowerHex64(row->id))
      continue;
    const QString &id = row->id;
    const bool incoming = row->incoming;
    // The service's list counts for incoming payments only; an outgoing one needs its sent copy.
    if ((incoming && remote.contains(id)) || (incoming ? inbox : sent).contains(id))
      result.insert(id);
  }
  return result;
}

bool writeVoiceJson(const QString &path, const QJsonObject &object)
{
  return vorn_private_file::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
}  // namespace vorn_voicefiles
