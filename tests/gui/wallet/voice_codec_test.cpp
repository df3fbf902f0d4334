// Voice data and the attachment envelope: the MP3 frame scan against
// encoders and ffprobe, the media rule, the envelope against Python's JSON
// and Base64, sealing against PyNaCl, and the record files.
#include <sodium.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_sha256.h"
#include "gui/wallet/paymentvoice.h"
#include "gui_test_support.h"
#include "test_process.h"
#include "voice_notes.h"

namespace
{
// One Layer III frame: version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5), bit-rate
// and sample-rate index, padding; zero payload.
QByteArray frame(int version, int bitIndex, int rateIndex, bool padding = false, int layer = 1)
{
  // The tables are indexed with the raw header fields, so rateIndex must be 0 to 2 and bitIndex 0
  // to 14. The header value 15 has no entry here; the row that needs it patches a finished frame
  // instead.
  static const int base[3] = {44100, 48000, 32000};
  static const int mpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int mpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  // The lower versions halve and quarter the MPEG-1 rates: index 1 gives 48000 Hz for version 3,
  // 24000 for version 2 and 12000 for version 0.
  const int rate = base[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  const int bits = version == 3 ? mpeg1[bitIndex] : mpeg2[bitIndex];
  // Integer division drops the fraction as the format does: 144000 * 32 / 48000 = 96 bytes, while
  // 144000 * 32 / 44100 = 104.49 becomes 104, or 105 with the padding byte. Versions below MPEG-1
  // carry half the samples, hence 72000: 72000 * 8 / 24000 = 24 bytes. Index 0 is free format,
  // whose header gives no bit rate to compute from, so 96 is simply a length to fill.
  int length = bitIndex == 0 ? 96 : (version == 3 ? 144000 : 72000) * bits / rate + (padding ? 1 : 0);
  QByteArray f(length, '\0');
  f[0] = char(0xFF);
  // The first eleven bits set are the frame sync. The layer field counts backwards, 1 for Layer
  // III and 2 for Layer II, and the lowest bit set means that no checksum follows. For the default
  // arguments the byte is 0xFB.
  f[1] = char(0xE0 | (version << 3) | (layer << 1) | 1);
  f[2] = char((bitIndex << 4) | (rateIndex << 2) | (padding ? 2 : 0));
  return f;
}

QByteArray frames(int count, int version = 3, int bitIndex = 1, int rateIndex = 1)
{
  // The defaults give MPEG-1 at 32 kbit/s and 48 kHz: 96 bytes and 1152 / 48000 = 24 ms a frame,
  // so the expected durations below can be counted by hand, for example 100 frames = 2400 ms.
  const QByteArray one = frame(version, bitIndex, rateIndex);
  QByteArray out;
  out.reserve(one.size() * count);
  for (int i = 0; i < count; ++i)
    out += one;
  return out;
}

QByteArray id3v2(int size, int major = 3)
{
  // Builds a ten-byte header and a body of zeros. The size field counts the body without the
  // header, in four bytes of seven bits, most significant first: 300 is written as 0, 0, 2, 44,
  // because 2 * 128 + 44 = 300.
  QByteArray tag("ID3");
  tag += char(major);
  tag += char(0);
  tag += char(0);
  for (int shift : {21, 14, 7, 0})
    tag += char((size >> shift) & 0x7F);
  return tag + QByteArray(size, '\0');
}

// The old tag is a fixed block of 128 bytes at the end of the file: the three letters and 125 more
// bytes.
QByteArray id3v1() { return QByteArray("TAG") + QByteArray(125, ' '); }

qint64 duration(const QByteArray &data)
{
  // Folds the verdict and the length into one number, so that a table row needs a single expected
  // value. A refusal gives -1 whatever the scan may have left in ms.
  qint64 ms = -1;
  return vorn_voice::mp3Duration(data, &ms) ? ms : -1;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
  // A program that is missing or fails gives empty or short output rather than an error here; the
  // comparisons in the callers then fail on it.
  TestProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}
}  // namespace

// QTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending runs once for each of its rows,
// taking the columns by name with QFETCH.
class VoiceCodecTest : public QObject
{
  Q_OBJECT

private slots:
  // libsodium must be initialised before its other functions are used. It returns 1 when that was
  // already done, so only a negative value is a failure.
  void initTestCase() { QVERIFY(sodium_init() >= 0); }

  void mp3Scan_data()
  {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("expected");  // -1: refused
    // 1250 * 24 ms is exactly 30000 ms, in 1250 * 96 = 120000 bytes. One more frame makes 30024 ms
    // and is refused by duration alone, far below the byte limit.
    const QByteArray limit = frames(1250);  // 30 s at 48 kHz, 96-byte frames
    QTest::newRow("30 s at 48 kHz") << limit << qint64(30000);
    QTest::newRow("one frame more") << frames(1251) << qint64(-1);
    // Here the length does not come out even: 1000 * 1152 * 1000 / 44100 = 26122.4 ms, which has
    // to be rounded up to 26123.
    QTest::newRow("1000 frames at 44.1 kHz") << frames(1000, 3, 1, 0) << qint64(26123);
    QTest::newRow("MPEG-2 at 24 kHz") << frames(100, 2, 1, 1) << qint64(2400);
    QTest::newRow("MPEG-2.5 at 8 kHz") << frames(20, 0, 1, 2) << qint64(1440);
    QTest::newRow("both tags") << id3v2(300) + frames(100) + id3v1() << qint64(2400);
    // Flag 0x10 announces a ten-byte footer that the size field leaves out, so the first frame
    // starts at 10 + 40 + 10 = 60. The next row has the same bytes without the flag: the scan then
    // expects a frame at 50, finds zeros and must refuse.
    QTest::newRow("ID3v2.4 with footer") << [] {
      QByteArray tag = id3v2(40, 4);
      tag[5] = 0x10;
      return tag + QByteArray(10, '\0') + frames(10);
    }() << qint64(240);
    QTest::newRow("ID3v2.4 footer not counted") << [] {
      QByteArray tag = id3v2(40, 4);
      return tag + QByteArray(10, '\0') + frames(10);
    }() << qint64(-1);
    QTest::newRow("ID3v2 major 5") << id3v2(20, 5) + frames(10) << qint64(-1);
    // Bytes 6 to 9 hold the size, seven bits in each. A set top bit makes the field malformed, and
    // the file is refused instead of the bit being masked off.
    QTest::newRow("ID3v2 size byte with the top bit") << [] {
      QByteArray d = id3v2(20) + frames(10);
      d[7] = char(0x80);
      return d;
    }() << qint64(-1);
    // The tag's 210 bytes are the whole file, so not one frame is left behind it, and a file
    // without a frame has no duration.
    QTest::newRow("tag as long as the file") << id3v2(200) << qint64(-1);
    QTest::newRow("stray byte between frames") << frames(50) + QByteArray(1, '\0') + frames(50) << qint64(-1);
    // Three bytes are too few for a frame header, although 0xFF is how one begins. The scan must
    // neither read past the end nor let the remainder pass.
    QTest::newRow("junk after the last frame") << frames(50) + QByteArray(3, '\xFF') << qint64(-1);
    QTest::newRow("Layer II frame") << frames(20) + frame(3, 1, 1, false, 2) << qint64(-1);
    QTest::newRow("free format frame") << frames(20) + frame(3, 0, 1) << qint64(-1);
    // 0xF4 keeps rate index 1 and sets the bit-rate index to 15, which the format forbids; frame()
    // cannot build it, since its tables end at 14.
    QTest::newRow("bit-rate index 15") << [] {
      QByteArray d = frames(20);
      d[2] = char(0xF4);
      return d;
    }() << qint64(-1);
    // Sample rate and version must stay those of the first frame. The bit rate may change: 20 + 5
    // frames of 24 ms still add up to 600 ms, although the last five are 384 bytes long.
    QTest::newRow("second sample rate") << frames(20) + frames(5, 3, 1, 0) << qint64(-1);
    QTest::newRow("second version") << frames(20) + frames(5, 2, 1, 1) << qint64(-1);
    QTest::newRow("bit rate changes") << frames(20) + frames(5, 3, 9, 1) << qint64(600);
    QTest::newRow("padded frame") << frames(10) + frame(3, 1, 0, true) + frames(2, 3, 1, 0) << qint64(-1);
    // The first frame is 105 bytes long and the others 104. Were the padding byte not counted, the
    // scan would look for the second header one byte early. The length is 11 * 1152 * 1000 / 44100
    // = 287.3, rounded up to 288 ms.
    QTest::newRow("padding counted") << frame(3, 1, 0, true) + frames(10, 3, 1, 0) << qint64(288);
    // The tag fills the file up: 391990 bytes of body, 10 of header and 120000 of frames make
    // 512000. The audio is the same in both rows, so the single extra byte decides.
    QTest::newRow("512000 bytes") << id3v2(512000 - limit.size() - 10) + limit << qint64(30000);
    QTest::newRow("512001 bytes") << id3v2(512001 - limit.size() - 10) + limit << qint64(-1);
    QTest::newRow("128 bytes") << frame(3, 1, 1) + QByteArray(32, '\0') << qint64(-1);
  }

  void mp3Scan()
  {
    QFETCH(QByteArray, data);
    QFETCH(qint64, expected);
    QCOMPARE(duration(data), expected);
    // The media rule for mp3 has to agree with the scan on every row, including those refused for
    // their size.
    QCOMPARE(vorn_voice::validMedia(data, QStringLiteral("mp3")), expected >= 0);
  }

  // Real encoders: our duration equals ffprobe's frame count, rounded up.
  void encodedFilesAgreeWithFfprobe()
  {
    // The skip leaves the whole test, not just the loop, so a machine lacking one of the three
    // tools reports it as skipped rather than failed.
    for (const char *tool : {"sox", "lame", "ffprobe"})
      if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
        QSKIP("sox, lame and ffprobe are needed (scripts/install-deps.sh)");
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    struct Case
    {
      const char *seconds;
      const char *rate;
      QStringList extra;
      bool fits;
    };
    // The cases cover three MPEG-1 rates and one MPEG-2 rate, with no tag, with a leading tag and
    // with a trailing one. At 32 kbit/s the last case is about 124000 bytes, well within the byte
    // limit, so its 31 seconds alone must refuse it.
    const Case cases[] = {{"5", "48000", {}, true},
                          {"12.3", "44100", {QStringLiteral("--add-id3v2"), QStringLiteral("--tt"), QStringLiteral("t")}, true},
                          {"7", "32000", {QStringLiteral("--id3v1-only"), QStringLiteral("--tt"), QStringLiteral("t")}, true},
                          {"4", "22050", {}, true},
                          {"31", "48000", {}, false}};
    for (const Case &c : cases)
    {
      TestProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QLatin1String(c.rate),
                                                QStringLiteral("-c"), QStringLiteral("1"), wav, QStringLiteral("synth"),
                                                QLatin1String(c.seconds), QStringLiteral("sine"), QStringLiteral("440")});
      const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
      // The name is used again for each case, and without the removal a run of lame that wrote
      // nothing could leave the previous file to be measured.
      QFile::remove(mp3);
      // The option -t keeps lame from writing its information frame, which has a valid header but
      // no sound and would blur the comparison of frame counts.
      QStringList args{QStringLiteral("--quiet"), QStringLiteral("-t"), QStringLiteral("--cbr"), QStringLiteral("-b"),
                       QStringLiteral("32"), QStringLiteral("-m"), QStringLiteral("m")};
      args << c.extra << wav << mp3;
      QCOMPARE(TestProcess::execute(QStringLiteral("lame"), args), 0);
      QFile file(mp3);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray data = file.readAll();
      // ffprobe prints the fields in its own order, not in that of the request, so the sample rate
      // comes first and the number of decoded frames second.
      const QList<QByteArray> probe =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
             QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames,sample_rate"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), mp3})
          .trimmed()
          .split(',');
      QCOMPARE(probe.size(), 2);
      const qint64 rate = probe[0].toLongLong();
      const qint64 count = probe[1].toLongLong();
      // A Layer III frame holds 1152 samples in MPEG-1, whose rates start at 32000 Hz, and 576 in
      // the lower versions.
      const qint64 perFrame = rate >= 32000 ? 1152 : 576;
      // Adding rate - 1 before the division rounds up in integers: 100 frames at 44100 Hz are
      // 2612.2 ms and give 2613, while at 48000 Hz the 2400 ms come out exact and stay.
      const qint64 expected = (count * perFrame * 1000 + rate - 1) / rate;
      if (c.fits)
        QCOMPARE(duration(data), expected);
      else
        QCOMPARE(duration(data), qint64(-1));
    }
  }

  void validMedia_data()
  {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("valid");
    // 4 + 125 = 129 bytes is the smallest size taken, and left(128) is the largest refused at the
    // lower end. Apart from the first bytes the content is filler, so the rule looks at size,
    // opening bytes and format name, not at a playable stream.
    const QByteArray ogg = QByteArray("OggS") + QByteArray(125, 'x');
    // The literal is split because f is a hexadecimal digit: written together, the escape would
    // run on into the letters of ftyp. The explicit length of 8 is needed as well, since the
    // string begins with zero bytes.
    const QByteArray m4a = QByteArray("\0\0\0\x20" "ftyp", 8) + QByteArray(121, 'x');
    QTest::newRow("ogg 129") << ogg << "ogg" << true;
    QTest::newRow("ogg 128") << ogg.left(128) << "ogg" << false;
    QTest::newRow("OGG in capitals") << ogg << "OGG" << false;
    QTest::newRow("ogg 256000") << ogg + QByteArray(256000 - 129, 'x') << "ogg" << true;
    QTest::newRow("ogg 256001") << ogg + QByteArray(256001 - 129, 'x') << "ogg" << false;
    QTest::newRow("ogg without magic") << QByteArray(129, 'x') << "ogg" << false;
    QTest::newRow("m4a 129") << m4a << "m4a" << true;
    QTest::newRow("m4a 256000") << m4a + QByteArray(256000 - 129, 'x') << "m4a" << true;
    QTest::newRow("M4A in capitals") << m4a << "M4A" << false;
    QTest::newRow("m4a 128") << m4a.left(128) << "m4a" << false;
    // The format name is compared exactly. The same frames would be acceptable under the
    // lower-case name, and so would the bytes of the two capital rows above.
    QTest::newRow("MP3 in capitals") << frames(10) << "MP3" << false;
    QTest::newRow("ogg bytes as m4a") << ogg << "m4a" << false;
    QTest::newRow("wav") << ogg << "wav" << false;
  }

  void validMedia()
  {
    QFETCH(QByteArray, data);
    QFETCH(QString, format);
    QFETCH(bool, valid);
    QCOMPARE(vorn_voice::validMedia(data, format), valid);
  }

  // What may play without a click: a real Opus or AAC note; every near miss
  // a payer could send only plays on request.
  void autoPlayable_data()
  {
    using namespace voice_notes;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("playable");
    const QByteArray opus = opusNote();
    // The two lacing values, 19 and 5, put two packets on the first page. The Opus header itself
    // is intact, so it is the extra packet that makes the note fail.
    const QByteArray twoPackets = oggPage(0x02, QByteArray("\x13\x05", 2), opusHead() + QByteArray(5, 'x')) + QByteArray(200, 'x');
    // A lacing value of 255 says that the packet goes on, and with no further value on this page
    // its end lies beyond it.
    const QByteArray overPage = oggPage(0x02, QByteArray(1, '\xff'), QByteArray(255, 'x')) + QByteArray(200, 'x');
    // The packet has the 19 bytes of an Opus header but opens with the name of the comment header,
    // which shows that the length alone is not enough.
    const QByteArray tags = oggPage(0x02, QByteArray(1, char(19)), QByteArray("OpusTags", 8) + QByteArray(11, '\0')) +
                            QByteArray(200, 'x');
    const QByteArray vorbis = oggPage(0x02, QByteArray(1, char(30)), QByteArray("\x01vorbis", 7) + QByteArray(23, '\0')) +
                              QByteArray(200, 'x');
    QTest::newRow("opus") << opus << "ogg" << true;
    QTest::newRow("opus, two channels") << opusNote('o', opusHead(1, 2)) << "ogg" << true;
    // Filler that forms no Ogg page still passes, so what is judged is the first page together
    // with the total size.
    QTest::newRow("opus at the size limit") << opus + QByteArray(256000 - opus.size(), 'o') << "ogg" << true;
    QTest::newRow("opus over the size limit") << opus + QByteArray(256001 - opus.size(), 'o') << "ogg" << false;
    QTest::newRow("magic and noise") << QByteArray("OggS") + QByteArray(400, 'x') << "ogg" << false;
    QTest::newRow("no stream start flag") << oggPage(0x00, QByteArray(1, char(19)), opusHead()) + QByteArray(200, 'x')
                                          << "ogg" << false;
    // Version 16 is the first with a bit set in the upper half of the byte, which holds the
    // incompatible major version of the Opus header.
    QTest::newRow("opus version 16") << opusNote('o', opusHead(16)) << "ogg" << false;
    QTest::newRow("opus without channels") << opusNote('o', opusHead(1, 0)) << "ogg" << false;
    // Mapping family 0 covers one or two channels; the rows with 0 and 3 are the values just
    // outside.
    QTest::newRow("three channels in family 0") << opusNote('o', opusHead(1, 3)) << "ogg" << false;
    QTest::newRow("a second packet on the first page") << twoPackets << "ogg" << false;
    QTest::newRow("a first packet past its page") << overPage << "ogg" << false;
    QTest::newRow("comment header first") << tags << "ogg" << false;
    QTest::newRow("vorbis") << vorbis << "ogg" << false;
    QTest::newRow("opus named m4a") << opus << "m4a" << false;
    QTest::newRow("aac") << mp4Note() << "m4a" << true;
    // The last argument is the object type of the track. 0x67 is still AAC, whereas 0x6b further
    // down is MP3 under the same mp4a name, so the sample entry's name alone cannot decide.
    QTest::newRow("mpeg-2 aac") << mp4Note({track("soun", "mp4a", 0x67)}) << "m4a" << true;
    QTest::newRow("ftyp and noise") << QByteArray("\0\0\0\x20" "ftyp", 8) + QByteArray(400, 'x') << "m4a" << false;
    QTest::newRow("two tracks") << mp4Note({track(), track()}) << "m4a" << false;
    QTest::newRow("no track") << mp4Note({}) << "m4a" << false;
    QTest::newRow("a video track") << mp4Note({track("vide", "avc1")}) << "m4a" << false;
    QTest::newRow("an audio track of mp3") << mp4Note({track("soun", "mp4a", 0x6b)}) << "m4a" << false;
    QTest::newRow("alac") << mp4Note({track("soun", "alac")}) << "m4a" << false;
    // With the last byte cut off, a box claims one byte more than the file has, and the walk
    // through the boxes must notice it.
    QTest::newRow("a box past the end") << mp4Note().chopped(1) << "m4a" << false;
    QTest::newRow("aac named ogg") << mp4Note() << "ogg" << false;
    // A well-formed MP3 does not play by itself either: for this format the media rule can pass
    // while automatic playback is refused.
    QTest::newRow("mp3") << frames(10) << "mp3" << false;
  }

  void autoPlayable()
  {
    QFETCH(QByteArray, data);
    QFETCH(QString, format);
    QFETCH(bool, playable);
    QCOMPARE(vorn_voice::autoPlayable(data, format), playable);
  }

  // Envelopes written here equal Python's compact, sorted JSON of the same object.
  void envelopeMatchesPython()
  {
    const QByteArray ogg = QByteArray("OggS") + QByteArray(300, '\x01');
    // The samples take the places where JSON writers tend to differ: letters outside ASCII,
    // control characters and quotes, markup, the U+2028 separator, and finally a text of the full
    // 4096 bytes.
    const QString texts[] = {QStringLiteral("Díky za oběd 🍜"), QStringLiteral("tab\there\nline\r\"quoted\" \\ slash /"),
                             QStringLiteral("<b>bold</b> & <img src=x>"), QString::fromUtf8("\u2028 separator \u00a0"),
                             QString(4096, QLatin1Char('a'))};
    QJsonArray expected;
    QList<QByteArray> ours;
    for (const QString &text : texts)
      for (bool media : {false, true})
      {
        // encode() takes a flat request of text, format and data. The envelope nests the recording
        // under audio and adds the version, as the object for Python below does.
        QJsonObject request{{QStringLiteral("text"), text}};
        if (media)
        {
          request.insert(QStringLiteral("format"), QStringLiteral("ogg"));
          request.insert(QStringLiteral("data"), QString::fromLatin1(ogg.toBase64()));
        }
        const vorn_attachment::Encoded encoded = vorn_attachment::encode(request);
        QVERIFY(encoded.valid);
        QCOMPARE(encoded.format, QStringLiteral("payment-v1"));
        ours << encoded.data;
        QJsonObject object{{QStringLiteral("version"), 1}, {QStringLiteral("text"), text}};
        if (media)
          object.insert(QStringLiteral("audio"), QJsonObject{{QStringLiteral("format"), QStringLiteral("ogg")},
                                                             {QStringLiteral("data"), request.value(QLatin1String("data"))}});
        expected.append(object);
        // Decoding has to give back the text and the raw recording, and an empty recording when
        // none was put in.
        const vorn_attachment::Decoded decoded = vorn_attachment::decode(encoded.data, encoded.format);
        QVERIFY(decoded.valid);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.audio, media ? ogg : QByteArray());
      }
    // The leading colons are needed: the local variable python is already in scope in its own
    // initialiser and would hide the function. The script prints hexadecimal so that each envelope
    // stays on one line whatever it contains.
    const QByteArray python = ::python(
      QStringLiteral("import json,sys\nfor o in json.load(sys.stdin):\n"
                     "  print(json.dumps(o,separators=(',',':'),sort_keys=True,ensure_ascii=False).encode().hex())"),
      QJsonDocument(expected).toJson());
    const QList<QByteArray> lines = python.trimmed().split('\n');
    QCOMPARE(lines.size(), ours.size());
    for (int i = 0; i < ours.size(); ++i)
      QCOMPARE(ours[i].toHex(), lines[i]);
  }

  // Strict Base64 agrees with b64decode(validate=True) followed by re-encoding.
  void strictBase64MatchesPython()
  {
    // Two samples decode without an error and are still refused: in QR== and QUJ= the unused low
    // bits are not zero, so encoding again gives QQ== and QUI=. The empty string is accepted, as
    // it encodes back to itself.
    const QByteArray samples[] = {"", "QQ==", "QUI=", "QUJD", "QQ", "QQ=", "QQ===", "Q Q==", "QQ==\n", "QR==",
                                  "QUJ=", "_-8=", "/+8=", "QUJDRA==", "QUJD\nRA==", "=QUJD", "QU=D", "Zm9v!"};
    QByteArray input;
    // The x in front keeps the empty sample visible: split() drops empty lines, and every later
    // verdict would move up by one. The script removes it again with l[1:].
    for (const QByteArray &s : samples)
      input += 'x' + s.toHex() + '\n';
    const QList<QByteArray> verdict = python(
      QStringLiteral("import base64,binascii,sys\nfor l in sys.stdin.read().split():\n"
                     "  s=bytes.fromhex(l[1:])\n  try:\n    d=base64.b64decode(s,validate=True)\n"
                     "    print('1' if base64.b64encode(d)==s else '0')\n  except binascii.Error:\n    print('0')"),
      input).trimmed().split('\n');
    // If the script stopped early, the loop below would index past its answers, so the number of
    // verdicts is checked first.
    QCOMPARE(verdict.size(), qsizetype(std::size(samples)));
    for (size_t i = 0; i < std::size(samples); ++i)
    {
      bool ok = false;
      vorn_attachment::strictBase64(samples[i], &ok);
      QVERIFY2(ok == (verdict[qsizetype(i)] == "1"), samples[i].constData());
    }
  }

  void encodeRules_data()
  {
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("format");  // empty: invalid
    // 304 bytes leave a remainder of 1 when divided by 3, so the Base64 ends in two equals signs.
    // The row for unpadded data needs them, having otherwise nothing to remove.
    const QByteArray ogg = QByteArray("OggS") + QByteArray(300, '\x02');
    const QString b64 = QString::fromLatin1(ogg.toBase64());
    const QString fmt = QStringLiteral("format");
    const QString data = QStringLiteral("data");
    const QString text = QStringLiteral("text");
    QTest::newRow("text only") << QJsonObject{{text, QStringLiteral("ahoj")}} << "payment-v1";
    QTest::newRow("voice without text is bare") << QJsonObject{{fmt, QStringLiteral("ogg")}, {data, b64}} << "ogg";
    // An empty text counts as no text, and the recording stays bare under its own format name. The
    // row after it differs: a text of blanks is present but invalid, and it spoils the request
    // although the recording is good.
    QTest::newRow("voice with empty text is bare")
      << QJsonObject{{fmt, QStringLiteral("ogg")}, {data, b64}, {text, QString()}} << "ogg";
    QTest::newRow("voice with blank text") << QJsonObject{{fmt, QStringLiteral("ogg")}, {data, b64}, {text, QStringLiteral("   ")}}
                                           << "";
    QTest::newRow("format without data") << QJsonObject{{fmt, QStringLiteral("ogg")}, {text, QStringLiteral("a")}} << "";
    QTest::newRow("nothing") << QJsonObject{} << "";
    QTest::newRow("unpadded data") << QJsonObject{{fmt, QStringLiteral("ogg")}, {data, QString(b64).remove(QLatin1Char('='))}}
                                   << "";
    QTest::newRow("line break in data")
      << QJsonObject{{fmt, QStringLiteral("ogg")}, {data, b64.left(40) + QLatin1Char('\n') + b64.mid(40)}} << "";
    // The bytes 0xfb are chosen for the alphabet: three of them encode as +/v7, in the URL-safe
    // form as -_v7. With 306 bytes there is no padding, so the two characters alone cause the
    // refusal.
    QTest::newRow("URL-safe data") << QJsonObject{{fmt, QStringLiteral("ogg")},
                                                  {data, QString::fromLatin1(QByteArray("OggS\xfb\xff", 6).append(QByteArray(300, '\xfb')).toBase64(QByteArray::Base64UrlEncoding))}}
                                   << "";
    // The limit counts UTF-8 bytes, not characters: 2048 letters of two bytes make 4096, and one
    // more plain letter makes 4097 with just 2049 characters.
    QTest::newRow("4096 bytes") << QJsonObject{{text, QString(2048, QChar(0x00e9))}} << "payment-v1";
    QTest::newRow("4097 bytes") << QJsonObject{{text, QString(2048, QChar(0x00e9)) + QLatin1Char('a')}} << "";
    QTest::newRow("U+0000") << QJsonObject{{text, QStringLiteral("a") + QChar(0) + QStringLiteral("b")}} << "";
    QTest::newRow("U+001B") << QJsonObject{{text, QStringLiteral("a\x1b")}} << "";
    QTest::newRow("U+007F") << QJsonObject{{text, QStringLiteral("a\x7f")}} << "";
    QTest::newRow("tab, LF, CR") << QJsonObject{{text, QStringLiteral("a\tb\nc\r")}} << "payment-v1";
    // Half of a surrogate pair has no UTF-8 form, so the text could not be written without
    // changing it.
    QTest::newRow("lone surrogate") << QJsonObject{{text, QStringLiteral("a") + QChar(0xD800)}} << "";
    QTest::newRow("text not a string") << QJsonObject{{text, 5}} << "";
  }

  void encodeRules()
  {
    QFETCH(QJsonObject, request);
    QFETCH(QString, format);
    const vorn_attachment::Encoded encoded = vorn_attachment::encode(request);
    // An invalid request must also leave the format empty, which is why the empty string serves as
    // the expected value for a refusal.
    QCOMPARE(encoded.valid, !format.isEmpty());
    QCOMPARE(encoded.format, format);
    if (format == QLatin1String("ogg"))
      QVERIFY(encoded.data.startsWith("OggS"));
  }

  void decodeRules_data()
  {
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("valid");
    const QByteArray ogg = QByteArray("OggS") + QByteArray(300, '\x03');
    const QByteArray b64 = ogg.toBase64();
    // The members are glued together as text because the rows need input that encode() does not
    // write, such as a third member or data without padding.
    const QByteArray audio = "{\"format\":\"ogg\",\"data\":\"" + b64 + "\"}";
    QTest::newRow("text") << QByteArray("{\"version\":1,\"text\":\"a\"}") << "payment-v1" << true;
    QTest::newRow("text and audio") << QByteArray("{\"version\":1,\"text\":\"a\",\"audio\":" + audio + "}") << "payment-v1" << true;
    QTest::newRow("version 2") << QByteArray("{\"version\":2,\"text\":\"a\"}") << "payment-v1" << false;
    QTest::newRow("version \"1\"") << QByteArray("{\"version\":\"1\",\"text\":\"a\"}") << "payment-v1" << false;
    // The version must be the number 1 itself. A reader that converted it to an integer would take
    // 1.5, and one that accepted strings would take the row above.
    QTest::newRow("version 1.5") << QByteArray("{\"version\":1.5,\"text\":\"a\"}") << "payment-v1" << false;
    QTest::newRow("further member") << QByteArray("{\"version\":1,\"text\":\"a\",\"x\":0}") << "payment-v1" << false;
    QTest::newRow("no text") << QByteArray("{\"version\":1,\"audio\":" + audio + "}") << "payment-v1" << false;
    QTest::newRow("blank text") << QByteArray("{\"version\":1,\"text\":\"  \"}") << "payment-v1" << false;
    QTest::newRow("audio with a third member")
      << QByteArray("{\"version\":1,\"text\":\"a\",\"audio\":{\"format\":\"ogg\",\"data\":\"" + b64 + "\",\"x\":1}}") << "payment-v1"
      << false;
    QTest::newRow("audio data unpadded")
      << QByteArray("{\"version\":1,\"text\":\"a\",\"audio\":{\"format\":\"ogg\",\"data\":\"" + QByteArray(b64).replace("=", "") + "\"}}")
      << "payment-v1" << false;
    QTest::newRow("array") << QByteArray("[1]") << "payment-v1" << false;
    // 0xc3 opens a sequence of two bytes, but a bracket follows instead of a continuation byte.
    // Replacing it silently would show a text the sender did not write.
    QTest::newRow("not UTF-8") << QByteArray("{\"version\":1,\"text\":\"") + char(0xc3) + QByteArray("(\"}") << "payment-v1" << false;
    QTest::newRow("format in capitals") << QByteArray("{\"version\":1,\"text\":\"a\"}") << "PAYMENT-V1" << false;
    QTest::newRow("bare ogg") << ogg << "ogg" << true;
    QTest::newRow("bare ogg as mp3") << ogg << "mp3" << false;
  }

  void decodeRules()
  {
    QFETCH(QByteArray, plaintext);
    QFETCH(QString, format);
    QFETCH(bool, valid);
    const vorn_attachment::Decoded decoded = vorn_attachment::decode(plaintext, format);
    QCOMPARE(decoded.valid, valid);
    if (valid && format == QLatin1String("ogg"))
    {
      QVERIFY(decoded.text.isEmpty());
      QCOMPARE(decoded.audio, plaintext);
    }
    // A refusal gives nothing away: text, recording and format all stay empty, so a caller that
    // forgot to look at valid would have no half-read content to show.
    if (!valid)
      QVERIFY(decoded.text.isEmpty() && decoded.audio.isEmpty() && decoded.format.isEmpty());
  }

  // 704000 bytes are read, 704001 refused before parsing.
  void envelopeSizeLimit()
  {
    const QByteArray head = "{\"version\":1,\"text\":\"a\"}";
    // JSON allows blanks after the object, so they can bring a tiny envelope to exactly the limit
    // without changing its meaning.
    const QByteArray at = head + QByteArray(704000 - head.size(), ' ');
    QVERIFY(vorn_attachment::decode(at, QStringLiteral("payment-v1")).valid);
    QVERIFY(!vorn_attachment::decode(at + ' ', QStringLiteral("payment-v1")).valid);
    // A 512000-byte MP3 with a 4096-byte text still fits the envelope.
    const QByteArray limit = frames(1250);
    // In Base64 the 512000 bytes become 170667 * 4 = 682668 characters. With 4096 bytes of text
    // that is 686764, which leaves room for the names and brackets within 704000.
    const QByteArray mp3 = id3v2(512000 - limit.size() - 10) + limit;
    const vorn_attachment::Encoded big = vorn_attachment::encode(
      QJsonObject{{QStringLiteral("text"), QString(4096, QLatin1Char('x'))},
                  {QStringLiteral("format"), QStringLiteral("mp3")},
                  {QStringLiteral("data"), QString::fromLatin1(mp3.toBase64())}});
    QVERIFY(big.valid);
    QVERIFY(big.data.size() <= 704000);
  }

  // Sealed boxes are 48 bytes longer and open on the other side, both ways.
  void sealingAgreesWithPyNaCl()
  {
    unsigned char pk[crypto_box_PUBLICKEYBYTES], sk[crypto_box_SECRETKEYBYTES];
    crypto_box_keypair(pk, sk);
    const QByteArray payload = QByteArray("OggS") + QByteArray(1000, '\x05');
    // The 48 bytes are a one-time public key of 32 and an authentication tag of 16. Because that
    // key is new for each box, two boxes of the same message differ, and the test opens them
    // instead of comparing them.
    QByteArray box(payload.size() + 48, '\0');
    QCOMPARE(crypto_box_seal(reinterpret_cast<unsigned char *>(box.data()),
                             reinterpret_cast<const unsigned char *>(payload.constData()), payload.size(), pk),
             0);
    const QByteArray sks = QByteArray(reinterpret_cast<const char *>(sk), 32).toHex();
    const QByteArray pks = QByteArray(reinterpret_cast<const char *>(pk), 32).toHex();
    const QByteArray opened =
      python(QStringLiteral("import sys,nacl.public as p\nsk,box=sys.stdin.read().split()\n"
                            "print(p.SealedBox(p.PrivateKey(bytes.fromhex(sk))).decrypt(bytes.fromhex(box)).hex())"),
             sks + ' ' + box.toHex())
        .trimmed();
    QCOMPARE(opened, payload.toHex());
    const QByteArray theirs = QByteArray::fromHex(
      python(QStringLiteral("import sys,nacl.public as p\npk,m=sys.stdin.read().split()\n"
                            "print(p.SealedBox(p.PublicKey(bytes.fromhex(pk))).encrypt(bytes.fromhex(m)).hex())"),
             pks + ' ' + payload.toHex())
        .trimmed());
    QCOMPARE(theirs.size(), payload.size() + 48);
    // The size of theirs is checked before this line; with a shorter box, as after a failed
    // script, the subtraction would go below zero.
    QByteArray back(theirs.size() - 48, '\0');
    QCOMPARE(crypto_box_seal_open(reinterpret_cast<unsigned char *>(back.data()),
                                  reinterpret_cast<const unsigned char *>(theirs.constData()), theirs.size(), pk, sk),
             0);
    QCOMPARE(back, payload);
    sodium_memzero(sk, sizeof sk);
  }

  void sealedSizes_data()
  {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    // The limits are those of the plain content plus 48: 51 leaves 3 bytes of envelope, 704048 the
    // full 704000, and 177 the 129 bytes that a recording needs at least. A format that is not
    // known fits at no size.
    QTest::newRow("envelope 51") << "payment-v1" << 51 << true;
    QTest::newRow("envelope 50") << "payment-v1" << 50 << false;
    QTest::newRow("envelope 704048") << "payment-v1" << 704048 << true;
    QTest::newRow("envelope 704049") << "payment-v1" << 704049 << false;
    QTest::newRow("ogg 177") << "ogg" << 177 << true;
    QTest::newRow("ogg 176") << "ogg" << 176 << false;
    QTest::newRow("ogg 256048") << "ogg" << 256048 << true;
    QTest::newRow("ogg 256049") << "ogg" << 256049 << false;
    QTest::newRow("m4a 256049") << "m4a" << 256049 << false;
    QTest::newRow("mp3 512048") << "mp3" << 512048 << true;
    QTest::newRow("mp3 512049") << "mp3" << 512049 << false;
    QTest::newRow("wav") << "wav" << 1000 << false;
  }

  void sealedSizes()
  {
    QFETCH(QString, format);
    QFETCH(int, size);
    QFETCH(bool, fits);
    QCOMPARE(vorn_attachment::sealedSizeFits(format, size), fits);
  }

  void textsAndDigest()
  {
    using namespace vorn_voicefiles;
    // The values contain %1 and %2 on purpose. If the text were built by chained QString::arg
    // calls, a marker inside one value would be replaced by the next and the signed text would be
    // a different one.
    QCOMPARE(registerText(QStringLiteral("A%1"), QStringLiteral("K%2")), QStringLiteral("VORN-VOICE-REGISTER-1\nA%1\nK%2"));
    QCOMPARE(proofMessage(QStringLiteral("%2"), QStringLiteral("%1"), QStringLiteral("d"), QStringLiteral("ogg")),
             QStringLiteral("VORN-VOICE-PROOF-1\n%2\n%1\nd\nogg"));
    QVERIFY(vorn_hex::lowerHex64(QString(64, QLatin1Char('a'))));
    QVERIFY(!vorn_hex::lowerHex64(QString(64, QLatin1Char('A'))));
    QVERIFY(!vorn_hex::lowerHex64(QString(63, QLatin1Char('a'))));
    QVERIFY(!vorn_hex::lowerHex64(QString(65, QLatin1Char('a'))));
    QVERIFY(!vorn_hex::lowerHex64(QString(63, QLatin1Char('a')) + QLatin1Char('g')));
    QTemporaryDir dir;
    for (const QByteArray &bytes : {QByteArray(), QByteArray("abc"), QByteArray(100000, '\x7f')})
    {
      QFile file(dir.filePath(QStringLiteral("b")));
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
      file.close();
      // sha256sum prints the digest first and then the file name, so the first 64 characters are
      // the digest. The empty input is among the samples.
      const QByteArray sum = run(QStringLiteral("sha256sum"), {file.fileName()}).left(64);
      QCOMPARE(vorn_hash::sha256Hex(bytes), QString::fromLatin1(sum));
    }
  }

  void recordFiles()
  {
    using namespace vorn_voicefiles;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/r.json"));
    // Writing does not create missing directories but reports failure, and reading a path that is
    // not there gives an empty object.
    QVERIFY(!writeVoiceJson(missing, QJsonObject{{QStringLiteral("a"), 1}}));
    QVERIFY(readVoiceJson(missing).isEmpty());

    const QString path = dir.filePath(QStringLiteral("r.json"));
    QVERIFY(writeVoiceJson(path, QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("a"), 1}}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is compact JSON with sorted names and no line break at the end, although id was put
    // in before a.
    QCOMPARE(file.readAll(), QByteArray("{\"a\":1,\"id\":\"x\"}"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(readVoiceJson(path).value(QLatin1String("id")).toString(), QStringLiteral("x"));

    const QString link = dir.filePath(QStringLiteral("link.json"));
    QVERIFY(QFile::link(path, link));
    // The link points to the record just read successfully, so the empty result comes from the
    // link itself and not from its target.
    QVERIFY(readVoiceJson(link).isEmpty());

    const QString big = dir.filePath(QStringLiteral("big.json"));
    // The file is valid JSON followed by blanks in both rounds, so only the size differs: 1048576
    // bytes are read, one more gives an empty object.
    for (int size : {1048576, 1048577})
    {
      QFile out(big);
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      const QByteArray head = "{\"id\":\"x\"}";
      out.write(head + QByteArray(size - head.size(), ' '));
      out.close();
      QCOMPARE(readVoiceJson(big).isEmpty(), size > 1048576);
    }
    QFile array(dir.filePath(QStringLiteral("array.json")));
    QVERIFY(array.open(QIODevice::WriteOnly));
    array.write("[1,2]");
    array.close();
    QVERIFY(readVoiceJson(array.fileName()).isEmpty());
  }
};

// The class is declared in a source file, so the generated moc code has to be included after it.
// No window system is needed for these tests.
QTEST_GUILESS_MAIN(VoiceCodecTest)
#include "voice_codec_test.moc"
