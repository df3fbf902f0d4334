// The signed release manifest at the boundaries of its rules. Payloads are
// signed with a pair made at build time, by python3-nacl and again by
// openssl, whose signatures must agree byte for byte.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "gui/common/vorn_mainnet.h"
#include "gui/node/vornnode_manifest.h"
#include "test_process.h"

namespace
{
// Builds manifests, has them signed and checks whether vorn_node::decode accepts them, or with
// which message it refuses. One test alters the payload field by field under a valid signature;
// the other keeps the payload's content and spoils the envelope around it. A payload has to be
// altered before it is signed, because the signature covers its exact bytes. The clock is a fixed
// value handed to decode, so limits can be tested to the second.
constexpr qint64 now = 1900000000;
// The right form for a checksum: 64 lower-case hex digits. Rows spoil it by case, length or a line
// end.
const QString hash = QString(64, QLatin1Char('a'));

// The messages are compared whole, so a changed word in decode's text fails the tests. This one is
// for a document that is empty or longer than 65536 bytes.
const QString unreadable = QStringLiteral("Podepsaný seznam uzlů nelze ověřit.");
// Covers more than a wrong signature: an envelope of the wrong shape, a payload that is not text
// and one over 32768 bytes end here too.
const QString badSignature = QStringLiteral("Podpis vydavatele VORN uzlu není platný.");
const QString incompatible = QStringLiteral("Vydání uzlu není kompatibilní s touto VORN sítí nebo by snížilo verzi.");
// Also given when the publishing time lies more than 300 s ahead of the clock.
const QString expired =
    QStringLiteral("Platnost podepsaného seznamu uzlů vypršela. Nainstalovaný uzel zůstává zachován.");
// For a platform that decode does not know. A known one without an entry in the list gets the
// asset message instead.
const QString unsupported = QStringLiteral("Pro tento systém zatím není ověřený balík uzlu.");
const QString badAsset = QStringLiteral("Balík uzlu má neplatný název, velikost nebo kontrolní součet.");

QJsonObject linuxAsset()
{
  // The two checksums differ, so decode would be caught if it mixed them up.
  return QJsonObject{{"version", "1.4.2"},
                     {"filename", "VORN-Node-1.4.2-linux-x86_64.tar.gz"},
                     {"bytes", 1000},
                     {"sha256", hash},
                     {"binary_sha256", QString(64, QLatin1Char('b'))}};
}

// Accepted as it stands, with a serial equal to the tests' usual minimum of 5 and the clock
// between publishing and expiry. A row's outcome therefore rests on its own edit.
QJsonObject basePayload()
{
  return QJsonObject{{"schema", "vorn-node-updates-v1"},
                     {"serial", 5},
                     {"published", now - 100},
                     {"expires", now + 86400},
                     {"genesis", QString::fromLatin1(vorn_mainnet::genesis)},
                     {"compatible_with_existing_data", true},
                     {"assets", QJsonObject{{"linux-x86_64", linuxAsset()}}}};
}

using Edit = std::function<void(QJsonObject &)>;

// The key is kept as a pointer, so it must outlive the edit, as a string literal does. The value
// is copied.
Edit set(const char *key, const QJsonValue &value)
{
  return [key, value](QJsonObject &p) { p[QLatin1String(key)] = value; };
}

Edit setAsset(const char *key, const QJsonValue &value)
{
  return [key, value](QJsonObject &p) {
    // The JSON getters return copies, so the altered asset has to be stored back at both levels or
    // the edit would have no effect.
    QJsonObject assets = p["assets"].toObject();
    QJsonObject asset = assets["linux-x86_64"].toObject();
    asset[QLatin1String(key)] = value;
    assets["linux-x86_64"] = asset;
    p["assets"] = assets;
  };
}

// Extra text lands before the closing brace and must bring its own leading comma.
QByteArray envelope(const QByteArray &payload, const QByteArray &signature, const QByteArray &extra = QByteArray())
{
  return "{\"manifest\":\"" + payload.toBase64() + "\",\"signature\":\"" + signature.toBase64() + "\"" + extra + "}";
}
}  // namespace

// The temporary directory holds the files passed to the signing programs and is removed with the
// object.
class ManifestTest : public QObject
{
  Q_OBJECT

  QTemporaryDir dir;

  // Signs every payload with python3-nacl and with openssl; both must agree.
  QList<QByteArray> sign(const QList<QByteArray> &payloads)
  {
    QJsonArray hex;
    for (const QByteArray &p : payloads)
      hex.append(QString::fromLatin1(p.toHex()));
    QFile in(dir.filePath("payloads.json"));
    // Failures in here return an empty list; the callers notice by comparing its size with the
    // number of payloads.
    if (!in.open(QIODevice::WriteOnly))
      return {};
    in.write(QJsonDocument(hex).toJson());
    // Closing writes out what is buffered, so the script reads a complete file.
    in.close();
    const QString out = dir.filePath("signatures.json");
    // One run signs the whole list. The key file that openssl reads below lies beside the script's
    // output, with .pem added.
    if (TestProcess::execute(VORN_PYTHON, {VORN_GUI_TEST_DIR "/release_key.py", "sign", VORN_RELEASE_SEED,
                                        in.fileName(), out}) != 0)
      return {};
    QFile result(out);
    result.open(QIODevice::ReadOnly);
    const QJsonArray signatures = QJsonDocument::fromJson(result.readAll()).array();
    QList<QByteArray> list;
    for (int i = 0; i < payloads.size(); ++i)
    {
      const QByteArray nacl = QByteArray::fromHex(signatures[i].toString().toLatin1());
      // The same file serves each payload, so it is truncated: a short one must not keep the tail
      // of a longer one before it.
      QFile payload(dir.filePath("payload.bin"));
      payload.open(QIODevice::WriteOnly | QIODevice::Truncate);
      payload.write(payloads[i]);
      payload.close();
      TestProcess openssl;
      // Ed25519 signs the message itself and not a digest made beforehand, which is what -rawin
      // asks for.
      openssl.start("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", out + ".pem", "-in", payload.fileName()});
      openssl.waitForFinished(30000);
      // Ed25519 signatures are deterministic, so two right implementations give the same 64 bytes.
      // The size check catches the case where both came out empty and therefore equal.
      if (openssl.readAllStandardOutput() != nacl || nacl.size() != 64)
        return {};
      list.append(nacl);
    }
    return list;
  }

private slots:
  void payloadRulesAtTheirBoundaries()
  {
    struct Case
    {
      const char *name;
      Edit edit;
      QString expected;  // empty: accepted
      QString platform = QStringLiteral("linux-x86_64");
      // Stands for the serial already installed; 0 means that nothing is installed.
      qint64 minimumSerial = 5;
      // False is the start-up case. It drops the comparisons with the clock, while the length of
      // the window is still checked.
      bool checkExpiry = true;
    };
    const Edit none = [](QJsonObject &) {};
    // Limits come in pairs, the last accepted value and the first refused one. Serials run from 2
    // to 100000000, so 1 is refused even with nothing installed. The window may be 60 days,
    // 5184000 s: published at now - 100, an expiry at now - 100 + 5184000 passes and one second
    // more does not. Where several rules could apply, the row is arranged so that one decides.
    const QList<Case> cases = {
        {"as issued", none, QString()},
        {"serial equal to the installed one", set("serial", 5), QString()},
        {"serial below the installed one", set("serial", 4), incompatible},
        {"serial 2 over no installation", set("serial", 2), QString(), "linux-x86_64", 0},
        {"serial 1", set("serial", 1), incompatible, "linux-x86_64", 0},
        {"serial 0", set("serial", 0), incompatible, "linux-x86_64", 0},
        {"serial 100000000", set("serial", 100000000), QString()},
        {"serial 100000001", set("serial", 100000001), incompatible},
        {"fractional serial", set("serial", 5.5), incompatible},
        {"serial as text", set("serial", "5"), incompatible},
        {"published now + 300", set("published", now + 300), QString()},
        {"published now + 301", set("published", now + 301), expired},
        {"published now + 301 at start-up", set("published", now + 301), QString(), "linux-x86_64", 5, false},
        {"expires now", set("expires", now), expired},
        {"expires now at start-up", set("expires", now), QString(), "linux-x86_64", 5, false},
        {"expires now + 1", set("expires", now + 1), QString()},
        {"60-day window", set("expires", now - 100 + 5184000), QString()},
        {"window a second longer", set("expires", now - 100 + 5184001), incompatible},
        {"window a second longer at start-up", set("expires", now - 100 + 5184001), incompatible, "linux-x86_64", 5,
         false},
        {"published 0",
         [](QJsonObject &p) {
           // Expiry moves along with it, so the window is a valid 100 s and the zero is the sole
           // fault. The clock check is off for this row, since it would refuse the expiry too.
           p["published"] = 0;
           p["expires"] = 100;
         },
         incompatible, "linux-x86_64", 5, false},
        {"published at expiry", set("published", now + 86400), incompatible},
        {"compatible as text", set("compatible_with_existing_data", "true"), incompatible},
        {"compatible as 1", set("compatible_with_existing_data", 1), incompatible},
        {"upper-case genesis", set("genesis", QString::fromLatin1(vorn_mainnet::genesis).toUpper()), incompatible},
        {"other schema", set("schema", "vorn-node-updates-v2"), incompatible},
        {"no platform", none, unsupported, QString()},
        {"other platform", none, unsupported, "darwin-arm64"},
        {"windows without an asset", none, badAsset, "windows-x64"},
        {"windows asset",
         [](QJsonObject &p) {
           // The base payload lists Linux alone, so the Windows entry is added with the file name
           // that platform requires.
           QJsonObject assets = p["assets"].toObject();
           QJsonObject asset = linuxAsset();
           asset["filename"] = "VORN-Node-1.4.2-Windows-x64.zip";
           assets["windows-x64"] = asset;
           p["assets"] = assets;
         },
         QString(), "windows-x64"},
        {"bytes 134217728", setAsset("bytes", 134217728), QString()},
        {"bytes 134217729", setAsset("bytes", 134217729), badAsset},
        {"bytes 0", setAsset("bytes", 0), badAsset},
        {"version of two parts", setAsset("version", "1.2"), badAsset},
        {"five-digit version part", setAsset("version", "10000.0.0"), badAsset},
        {"version with a new line", setAsset("version", "1.4.2\n"), badAsset},
        {"file name in other case", setAsset("filename", "vorn-node-1.4.2-linux-x86_64.tar.gz"), badAsset},
        {"upper-case sha256", setAsset("sha256", hash.toUpper()), badAsset},
        {"short binary hash", setAsset("binary_sha256", hash.left(63)), badAsset},
        {"sha256 with a line end", setAsset("sha256", hash + QLatin1Char('\n')), badAsset},
        {"binary hash with a line end", setAsset("binary_sha256", hash + QLatin1Char('\n')), badAsset},
    };
    QList<QByteArray> payloads;
    for (const Case &c : cases)
    {
      QJsonObject payload = basePayload();
      c.edit(payload);
      // These bytes are kept and used again for the envelope; serialising a second time is avoided
      // because the signature is tied to them.
      payloads.append(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }
    const QList<QByteArray> signatures = sign(payloads);
    // An empty list from a failed signing stops the test before it is indexed.
    QCOMPARE(signatures.size(), payloads.size());
    for (int i = 0; i < cases.size(); ++i)
    {
      const Case &c = cases[i];
      vorn_node::Manifest out;
      // Shows that a refused manifest leaves the caller's object as it was.
      out.version = QStringLiteral("untouched");
      // Shows that an accepted manifest clears an old message.
      QString error = QStringLiteral("stale");
      const bool ok =
          vorn_node::decode(envelope(payloads[i], signatures[i]), c.platform, now, c.minimumSerial, c.checkExpiry, out,
                            error);
      // Acceptance and an empty expected text must go together.
      QVERIFY2(ok == c.expected.isEmpty(), c.name);
      QVERIFY2(error == c.expected, qPrintable(QString::fromLatin1(c.name) + ": " + error));
      if (!ok)
        QVERIFY2(out.version == QLatin1String("untouched"), c.name);
    }

    vorn_node::Manifest out;
    QString error;
    // The minimum is below the manifest's serial here, the ordinary case of an update.
    QVERIFY(vorn_node::decode(envelope(payloads[0], signatures[0]), "linux-x86_64", now, 2, true, out, error));
    QCOMPARE(out.payload, QJsonDocument::fromJson(payloads[0]).object());
    QCOMPARE(out.version, QStringLiteral("1.4.2"));
    QCOMPARE(out.filename, QStringLiteral("VORN-Node-1.4.2-linux-x86_64.tar.gz"));
    QCOMPARE(out.sha256, hash);
    QCOMPARE(out.binarySha256, QString(64, QLatin1Char('b')));
    QCOMPARE(out.bytes, 1000);
    QCOMPARE(out.serial, 5);
  }

  void envelopeRules()
  {
    const QByteArray payload = QJsonDocument(basePayload()).toJson(QJsonDocument::Compact);
    // A payload padded to exactly 32768 bytes (JSON allows trailing white space), and one byte more.
    const QByteArray padded = payload + QByteArray(32768 - payload.size(), ' ');
    // Equal content in other bytes: it must fail under the first signature, which proves that
    // bytes are verified and not the parsed object.
    const QByteArray reserialised = QJsonDocument(basePayload()).toJson(QJsonDocument::Indented);
    // The payload of 32769 bytes gets a valid signature too, so its row can fail for size alone.
    const QList<QByteArray> signatures = sign({payload, padded, padded + ' '});
    QCOMPARE(signatures.size(), 3);
    const QByteArray good = envelope(payload, signatures[0]);
    // Fills the envelope with an ignored member up to the given size.
    auto sized = [&](int size) {
      // Measuring the envelope with an empty pad first gives the filler's exact length, whatever
      // the payload and signature take up.
      const QByteArray bare = envelope(payload, signatures[0], ",\"pad\":\"\"");
      return envelope(payload, signatures[0], ",\"pad\":\"" + QByteArray(size - bare.size(), 'p') + "\"");
    };
    QByteArray flipped = signatures[0];
    // Flips the lowest bit of one byte in a copy; the length stays 64.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    struct Case
    {
      const char *name;
      QByteArray document;
      QString expected;
    };
    // A payload of 32768 bytes and an envelope of 65536 are the largest accepted. The oversized
    // envelope is refused as unreadable although its signature is good, so its length is judged
    // first.
    const QList<Case> cases = {
        {"as signed", good, QString()},
        {"re-serialised payload", envelope(reserialised, signatures[0]), badSignature},
        {"flipped signature bit", envelope(payload, flipped), badSignature},
        {"63-byte signature", envelope(payload, signatures[0].left(63)), badSignature},
        {"payload not Base64", "{\"manifest\":\"!!!!\",\"signature\":\"" + signatures[0].toBase64() + "\"}",
         badSignature},
        {"payload a number", "{\"manifest\":5,\"signature\":\"" + signatures[0].toBase64() + "\"}", badSignature},
        {"empty payload", envelope("", signatures[0]), badSignature},
        {"payload of 32768 bytes", envelope(padded, signatures[1]), QString()},
        {"payload of 32769 bytes", envelope(padded + ' ', signatures[2]), badSignature},
        {"array envelope", "[" + good + "]", badSignature},
        {"empty document", QByteArray(), unreadable},
        {"envelope of 65536 bytes", sized(65536), QString()},
        {"envelope of 65537 bytes", sized(65537), unreadable},
    };
    // Checks the helper itself, as the two rows at the limit mean nothing if it is a byte off.
    QCOMPARE(sized(65536).size(), 65536);
    for (const Case &c : cases)
    {
      vorn_node::Manifest out;
      QString error;
      // The message alone decides here: empty means accepted, as the test above establishes.
      vorn_node::decode(c.document, "linux-x86_64", now, 2, true, out, error);
      QVERIFY2(error == c.expected, qPrintable(QString::fromLatin1(c.name) + ": " + error));
    }
  }
};

QTEST_GUILESS_MAIN(ManifestTest)
#include "manifest_test.moc"
