// Payment attachments on the fake wallet service and the fake voice service:
// the client's wire and its refusals, registration and index with their
// throttles, sealing a note, delivering and retrying, opening received notes
// and automatic playback. Keys and boxes are checked with Python (PyNaCl,
// python3-cryptography, hashlib).
#include <malloc.h>
#include <sodium.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "fake_clock.h"
#include "gui/common/vorn_sha256.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/paymentvoice.h"
#include "gui_test_support.h"
#include "maker_fake.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_origin.h"
#include "voice_notes.h"

// The foreground state the controller sees.
namespace foreground
{
// A test sets this directly and the wallet sees it through vorn_foreground::active() below. init()
// puts it back to false, so nothing plays by itself unless a test asks for it.
bool active = false;
}
namespace vorn_foreground
{
bool active() { return foreground::active; }
}  // namespace vorn_foreground

namespace
{
// An address here has 95 characters, the C and 94 more; the delivery test refuses 94 and 96. This
// one is the address the fake wallet answers with, and alice is the payee.
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
// 64 lower-case hexadecimal digits, the one form the client accepts: clientRefusals() tries the
// same key in capitals and with 63 digits.
const QString viewKey = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");
const QString txA = QString(64, QLatin1Char('a'));
const QString txB = QString(64, QLatin1Char('b'));
const QString txC = QString(64, QLatin1Char('c'));
const QString voicePhp = QStringLiteral("vorn/mainnet/payment-voice.php");
const QString sigOk = QStringLiteral("SigV2") + QString(60, QLatin1Char('s'));

// Text that does not parse gives an empty object, so a malformed request shows up as a missing
// value in the comparison that follows.
QJsonObject json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
QJsonObject result(const QJsonObject &r) { return QJsonObject{{QStringLiteral("result"), r}}; }
QJsonObject rpcError() { return json(QStringLiteral("{\"error\": {\"code\": -1, \"message\": \"m\"}}")); }
QJsonObject paramsOf(const QJsonObject &request)
{
  // The fake service logs the body of a call as text, so the parameters take a second parse.
  return json(request.value(QLatin1String("body")).toString()).value(QLatin1String("params")).toObject();
}
QJsonObject merged(QJsonObject base, const QJsonObject &more)
{
  // Values from more replace those of the same name in base. The merge is one level deep:
  // overriding a wallet method replaces its complete reply, not single members of it.
  for (auto it = more.begin(); it != more.end(); ++it)
    base.insert(it.key(), it.value());
  return base;
}
// A voice-service reply of the scripted origin.
QJsonObject reply(const QJsonObject &body, int status = 200)
{
  return QJsonObject{{QStringLiteral("status"), status},
                     // The fake sends the body's characters as bytes (Latin-1).
                     {QStringLiteral("body"), QString::fromLatin1(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}
QJsonObject ok(QJsonObject more = QJsonObject())
{
  // The flag is set last and so overrides an ok that the caller passed in. A refusing reply has to
  // be built with reply() directly.
  more.insert(QStringLiteral("ok"), true);
  return reply(more);
}
QJsonObject voiceScript(const QJsonObject &actions)
{
  // The rules are keyed by script path and action, for example the path followed by :index. An
  // action without a rule gets a plain ok, so a test scripts just the calls it cares about.
  QJsonObject rules;
  for (auto it = actions.begin(); it != actions.end(); ++it)
    rules.insert(voicePhp + QLatin1Char(':') + it.key(), it.value());
  return QJsonObject{{QStringLiteral("rules"), rules}, {QStringLiteral("default"), ok()}};
}

// The attachment key pair of a view key, from Python: the seed with hashlib's
// BLAKE2b, the public key with python3-cryptography's X25519.
struct KeyPair
{
  // The secret half is kept as 32 raw bytes for opening boxes, the public half as hexadecimal
  // because that is how it travels in requests and signed texts.
  QByteArray secret;
  QString publicHex;
};
KeyPair pythonKeys(const QString &view)
{
  // The hash step between seed and secret key follows libsodium's crypto_box_seed_keypair, which
  // takes the first 32 bytes of SHA-512 over the seed. The view key goes into BLAKE2b as its key
  // and the fixed label as the message.
  const QList<QByteArray> out =
    python(QStringLiteral(
             "import sys,hashlib\n"
             "from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey\n"
             "from cryptography.hazmat.primitives import serialization as s\n"
             "vk=bytes.fromhex(sys.stdin.read().strip())\n"
             "seed=hashlib.blake2b(b'VORN-VOICE-X25519-V1',key=vk,digest_size=32).digest()\n"
             "sk=hashlib.sha512(seed).digest()[:32]\n"
             "pk=X25519PrivateKey.from_private_bytes(sk).public_key().public_bytes(s.Encoding.Raw,s.PublicFormat.Raw)\n"
             "print(sk.hex(),pk.hex())"),
           view.toLatin1())
      .trimmed()
      .split(' ');
  // value() gives an empty array when the script printed too little, so a broken Python set-up
  // ends in a failed comparison and not in an index error.
  return {QByteArray::fromHex(out.value(0)), QString::fromLatin1(out.value(1))};
}
// Opens a box with PyNaCl's SealedBox; empty when it does not open.
QByteArray pyOpen(const QByteArray &secret, const QByteArray &box)
{
  // A box for another key makes PyNaCl raise an exception. The script turns that into an empty
  // line, which decodes to an empty array.
  return QByteArray::fromHex(
    python(QStringLiteral("import sys,nacl.public as p\nsk,b=sys.stdin.read().split()\n"
                          "try:\n print(p.SealedBox(p.PrivateKey(bytes.fromhex(sk))).decrypt(bytes.fromhex(b)).hex())\n"
                          "except Exception:\n print('')"),
           secret.toHex() + ' ' + box.toHex())
      .trimmed());
}
QByteArray pySeal(const QString &publicHex, const QByteArray &message)
{
  // Each call makes a new one-time key, so sealing the same message twice gives different boxes. A
  // test that checks a digest must keep the box it sent.
  return QByteArray::fromHex(python(QStringLiteral("import sys,nacl.public as p\npk,m=sys.stdin.read().split()\n"
                                                   "print(p.SealedBox(p.PublicKey(bytes.fromhex(pk))).encrypt(bytes.fromhex(m)).hex())"),
                                    publicHex.toLatin1() + ' ' + message.toHex())
                               .trimmed());
}

// 404 bytes that satisfy the media rule but are not an Opus stream: enough for sending and for
// opening on request, not for automatic playback.
QByteArray oggNote(char fill = 'o') { return QByteArray("OggS") + QByteArray(400, fill); }

// Every note the controller hands to playback, as its own copy: the
// controller wipes what it still holds once the signal returns.
void collectPlayed(NativeWallet &wallet, QList<QByteArray> &played)
{
  QObject::connect(&wallet, &NativeWallet::voiceReceived, &wallet,
                   [&played](const QByteArray &data, const QString &) { played << QByteArray(data.constData(), data.size()); });
}

QJsonObject baseMethods()
{
  // The wallet replies for a run in which everything works: the signature is the same whatever is
  // signed, proofs are good and a transfer is ready to be relayed. Tests override single methods.
  // There is no relay_tx here, so a test that sends has to add it.
  return QJsonObject{
    {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), viewKey}})},
    {QStringLiteral("sign"), result(QJsonObject{{QStringLiteral("signature"), sigOk}})},
    {QStringLiteral("verify"),
     result(QJsonObject{{QStringLiteral("good"), true}, {QStringLiteral("signature_type"), QStringLiteral("spend")},
                        {QStringLiteral("old"), false}})},
    {QStringLiteral("get_tx_proof"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("OutProofV2xyz")}})},
    {QStringLiteral("check_tx_proof"), result(QJsonObject{{QStringLiteral("good"), true}, {QStringLiteral("received"), 5}})},
    {QStringLiteral("validate_address"),
     result(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("nettype"), QStringLiteral("mainnet")},
                        {QStringLiteral("integrated"), false}, {QStringLiteral("subaddress"), false}})},
    {QStringLiteral("transfer"),
     result(QJsonObject{{QStringLiteral("tx_hash"), txC}, {QStringLiteral("tx_metadata"), QStringLiteral("beef")},
                        {QStringLiteral("fee"), 5}, {QStringLiteral("amount"), 100000000}})}};
}

QJsonObject transfers(const QJsonArray &in, const QJsonArray &out = QJsonArray())
{
  return result(QJsonObject{{QStringLiteral("in"), in}, {QStringLiteral("out"), out}});
}
QJsonObject incoming(const QString &id, qint64 height)
{
  // Height and timestamp are the same number, so the order of the entries does not depend on which
  // of the two is compared.
  return QJsonObject{{QStringLiteral("txid"), id}, {QStringLiteral("height"), height},
                     {QStringLiteral("amount"), 5}, {QStringLiteral("timestamp"), height}};
}

struct Session
{
  // The order of the members matters. The wallet is built from the directory of the fake service,
  // so that must exist before it; and because members are destroyed in reverse, the wallet goes
  // away while the three fakes are still running.
  MakerFake maker;
  FakeNode node;
  FakeService fake;
  NativeWallet wallet;
  QJsonObject methods;
  bool routed = false;
  explicit Session(const QJsonObject &extra = QJsonObject(), const QJsonObject &voice = voiceScript({}))
      : fake(QJsonObject{{QStringLiteral("methods"), merged(baseMethods(), extra)}}), wallet(fake.walletDir()),
        methods(merged(baseMethods(), extra))
  {
    // The chain height is 100, and the heights of the scripted transfers are chosen around it. The
    // voice script is in place before the wallet is opened, so that the first attachment cycle
    // already meets it.
    node.setHeights({100});
    routed = node.start() && node.route(wallet);
    maker.start(voice);
  }
  QString dir() const { return fake.walletDir(); }
  bool ready() const { return wallet.property("syncReady").toBool(); }
  // When the node did not start or could not be routed, this fails at once instead of waiting.
  // Otherwise it returns after the first synchronisation, with the wallet idle.
  bool open() { return routed && unlockNew(wallet) && waitUntil([&]() { return ready() && !wallet.busy(); }, 15000); }
  void setMethods(const QJsonObject &extra)
  {
    // Overrides add up: a method changed once keeps its new reply until it is replaced. This is
    // why the tables merge each row with baseMethods(), which takes back what the row before
    // changed.
    methods = merged(methods, extra);
    fake.setScenario(QJsonObject{{QStringLiteral("methods"), methods}});
  }
  bool settled() { return waitUntil([&]() { return !wallet.busy(); }, 15000); }
  // One synchronisation round and the attachment cycle after it.
  bool round()
  {
    // A new store request marks the end of a synchronisation. The attachment cycle starts after
    // it, so the 100 ms give it time to make the wallet busy; asking settled() straight away could
    // find the wallet idle before the cycle had begun.
    const qsizetype stores = fake.requests(QStringLiteral("store")).size();
    wallet.refresh();
    const bool done =
      waitUntil([&]() { return fake.requests(QStringLiteral("store")).size() > stores && ready(); }, 15000);
    QTest::qWait(100);
    return done && settled();
  }
  QString status() const { return statusOf(wallet); }
  void registered() const
  {
    // Writes the record that the controller takes as a completed registration, so that no quiet
    // registration mixes into the requests a test counts. The owner alone is enough for it.
    vorn_voicefiles::writeVoiceJson(dir() + QStringLiteral("/payment-registration.json"),
                                    QJsonObject{{QStringLiteral("owner"), own}});
  }
  QStringList voiceIds() const
  {
    // Sorted, because the tests compare which payments have an attachment and not the order in
    // which they are listed.
    QStringList ids = wallet.property("voiceIds").toStringList();
    ids.sort();
    return ids;
  }
};

// These texts contain accented letters in UTF-8 and must be converted with QString::fromUtf8 for a
// comparison; reading them as Latin-1 would give other characters.
const char refusedText[] = "Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky "
                           "příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.";
const char retryText[] = "Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky.";
const char registerFailed[] = "Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky.";
const char unavailable[] = "K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.";

qint64 residentKiB()
{
  // Reads the resident memory of this process from the kernel. The line looks like VmRSS: 12345
  // kB: the first six characters are cut off, and the number before the unit is returned. Without
  // such a line the result is -1.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}
}  // namespace

// Each test builds its own Session, a wallet with three fakes around it, and then works from
// outside: it changes a script, moves the fake clock, calls the wallet, and reads the logged
// requests, the status text and the files.
class VoiceFlowsTest : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    // Runs before each test function. The throttles and the backoff read this clock, which stands
    // still until a test moves it, so waits of minutes cost no real time.
    fake_clock::now = 1000;
    foreground::active = false;
  }

  // With no registration the first cycle registers quietly, with the key
  // Python derives from the view key, then asks for the index at once.
  void quietRegistrationThenIndex()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    Session s;
    QVERIFY(s.open());
    // The index request comes after the registration, so once it is in the log the registration is
    // complete and its requests can be counted.
    QVERIFY(waitUntil([&]() { return !s.maker.requests(QStringLiteral("index")).isEmpty(); }, 15000));
    const KeyPair keys = pythonKeys(viewKey);
    const QList<QJsonObject> registers = s.maker.requests(QStringLiteral("register"));
    QCOMPARE(registers.size(), 1);
    QCOMPARE(registers[0].value(QLatin1String("key")).toString(), keys.publicHex);
    QCOMPARE(registers[0].value(QLatin1String("address")).toString(), own);
    QCOMPARE(registers[0].value(QLatin1String("signature")).toString(), sigOk);
    // A registration that the user did not ask for leaves no message, even when it succeeds.
    QCOMPARE(s.status(), QString());
    // The signed texts: joined by LF, none at the end.
    const QList<QJsonObject> signs = s.fake.requests(QStringLiteral("sign"));
    // The first signature belongs to the registration and the second to the index request. At
    // least two, since a further request may already have been signed.
    QVERIFY(signs.size() >= 2);
    QCOMPARE(paramsOf(signs[0]).value(QLatin1String("data")).toString(),
             QStringLiteral("VORN-VOICE-REGISTER-1\n") + own + QLatin1Char('\n') + keys.publicHex);
    QCOMPARE(paramsOf(signs[0]).value(QLatin1String("signature_type")).toString(), QStringLiteral("spend"));
    const QJsonObject index = s.maker.requests(QStringLiteral("index")).at(0);
    // The timestamp travels as text, so the signed text can repeat it character by character. The
    // nonce is 16 bytes in lower-case hexadecimal.
    QVERIFY(index.value(QLatin1String("timestamp")).isString());
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(index.value(QLatin1String("nonce")).toString()).hasMatch());
    QCOMPARE(paramsOf(signs[1]).value(QLatin1String("data")).toString(),
             QStringList({QStringLiteral("VORN-VOICE-INDEX-1"), own, index.value(QLatin1String("timestamp")).toString(),
                          index.value(QLatin1String("nonce")).toString()})
               .join(QLatin1Char('\n')));
    const QString file = s.dir() + QStringLiteral("/payment-registration.json");
    const QJsonObject stored = vorn_voicefiles::readVoiceJson(file);
    // The comparison covers the whole object, so a further member in the file would be noticed
    // too.
    QCOMPARE(stored, (QJsonObject{{QStringLiteral("owner"), own}, {QStringLiteral("key"), keys.publicHex},
                                  {QStringLiteral("version"), 1}}));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
  }

  // A failed quiet registration waits 300 s; index requests come once a minute.
  void throttles()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    // The service answers properly but with ok false, so what fails is the registration itself and
    // not the connection.
    Session s({}, voiceScript({{QStringLiteral("register"), reply(QJsonObject{{QStringLiteral("ok"), false}})}}));
    QVERIFY(s.open());
    QVERIFY(waitUntil([&]() { return s.maker.requests(QStringLiteral("register")).size() == 1; }, 15000));
    QVERIFY(s.settled());
    QVERIFY(s.status() != QString::fromUtf8(registerFailed));  // quiet
    // The first attempt was made at 1000. At 1299 the pause of 300 s is not over and no second
    // attempt may come; at 1300 it must.
    fake_clock::now += 299;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("register")).size(), 1);
    QCOMPARE(s.maker.requests(QStringLiteral("index")).size(), 1);  // the cycle goes on unregistered
    fake_clock::now += 1;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("register")).size(), 2);
    // A manual registration is taken at any time and says why it failed.
    s.wallet.registerVoice();
    // The clock has not moved since the quiet attempt failed, so this call would come too early if
    // the pause applied to it as well.
    QVERIFY(s.settled());
    QCOMPARE(s.maker.requests(QStringLiteral("register")).size(), 3);
    QCOMPARE(s.status(), QString::fromUtf8(registerFailed));

    // From here the wallet counts as registered, and the last line of the test confirms that the
    // number of registrations stays at 3 while the index requests go on.
    s.registered();
    const qsizetype before = s.maker.requests(QStringLiteral("index")).size();
    fake_clock::now += 60;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("index")).size(), before + 1);
    // 59 s after the last index request a round sends none, and one second later it does: the
    // minute is measured from the request, and 60 s are enough.
    fake_clock::now += 59;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("index")).size(), before + 1);
    fake_clock::now += 1;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("index")).size(), before + 2);
    QCOMPARE(s.maker.requests(QStringLiteral("register")).size(), 3);
  }

  // The index reply decides with the history and the local files.
  void indexReplies()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    // The ids are the numbers 0 to 1999 in 64 hexadecimal digits. Number 5 is also put into the
    // history below, so that a full list of 2000 contains one payment the wallet knows.
    QJsonArray many;
    for (int i = 0; i < 2000; ++i)
      many.append(QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')));
    // The index names txA and txC, but txC is an outgoing payment, so the expected set is txA
    // alone.
    Session s({{QStringLiteral("get_transfers"),
                transfers({incoming(txA, 90), incoming(txB, 91), incoming(many[5].toString(), 92)},
                          {QJsonObject{{QStringLiteral("txid"), txC}, {QStringLiteral("height"), 93},
                                       {QStringLiteral("amount"), 1}, {QStringLiteral("timestamp"), 93}}})}},
              voiceScript({{QStringLiteral("index"), ok({{QStringLiteral("ids"), QJsonArray{txA, txC}}})}}));
    s.registered();
    QVERIFY(s.open());
    // Outgoing entries count only through their sent copy.
    QVERIFY(waitUntil([&]() { return s.voiceIds() == QStringList{txA}; }, 15000));

    struct Row
    {
      // The order of the rows matters. A spoiled reply leaves the previous set as it was, so the
      // first three rows all expect the txA from before the table; the fourth is accepted and
      // replaces the set, and the last one empties it.
      const char *name;
      QJsonValue ids;
      QStringList expected;
    };
    QJsonArray tooMany = many;
    tooMany.append(txB);
    QJsonArray withUpper = QJsonArray{txB};
    withUpper.append(txA.toUpper());
    // The list stays at 2000 entries because an entry is replaced rather than added. Of these the
    // history knows txB and number 5. txA is missing from the list and drops out of the set.
    QJsonArray allowed = many;
    allowed.replace(0, txB);
    const Row rows[] = {{"2001 ids ignored", tooMany, {txA}},
                        {"an upper-case id spoils the reply", withUpper, {txA}},
                        {"a number spoils the reply", QJsonArray{txB, 5}, {txA}},
                        {"2000 ids accepted", allowed, {many[5].toString(), txB}},
                        {"missing ids empty the set", QJsonValue(), {}}};
    for (const Row &row : rows)
    {
      QJsonObject answer;
      // The row without a list sends a reply that has no ids member at all, instead of one that is
      // null.
      if (!row.ids.isUndefined() && !row.ids.isNull())
        answer.insert(QStringLiteral("ids"), row.ids);
      s.maker.setScript(voiceScript({{QStringLiteral("index"), ok(answer)}}));
      // Without the 60 s the round would send no index request, and the new script would not be
      // seen.
      fake_clock::now += 60;
      QVERIFY(s.round());
      QStringList expected = row.expected;
      expected.sort();
      QVERIFY2(s.voiceIds() == expected, row.name);
    }
    // Local files count without the service: an inbox copy for incoming, a
    // sent copy for outgoing; an unchanged result emits nothing.
    QDir(s.dir()).mkpath(QStringLiteral("voice-inbox"));
    QDir(s.dir()).mkpath(QStringLiteral("voice-sent"));
    // Opening for writing creates the files empty, which is enough: for the list their presence
    // counts, not their content. The clock stands still, so no index reply takes part in this
    // round.
    QFile(s.dir() + QStringLiteral("/voice-inbox/") + txB + QStringLiteral(".json")).open(QIODevice::WriteOnly);
    QFile(s.dir() + QStringLiteral("/voice-sent/") + txC + QStringLiteral(".json")).open(QIODevice::WriteOnly);
    // txA is an incoming payment, and a copy among the sent notes says nothing about it, so it is
    // missing from the expected result. txB counts through its inbox copy and txC through its sent
    // copy.
    QFile(s.dir() + QStringLiteral("/voice-sent/") + txA + QStringLiteral(".json")).open(QIODevice::WriteOnly);
    QVERIFY(s.round());
    QCOMPARE(s.voiceIds(), (QStringList{txB, txC}));
    QSignalSpy changed(&s.wallet, &NativeWallet::changed);
    QVERIFY(s.round());
    QCOMPARE(s.voiceIds(), (QStringList{txB, txC}));
  }

  // The client's refusals, seen through a manual registration.
  void clientRefusals()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    Session s;
    QVERIFY(s.open());
    // The registration and the index request of the first cycle have to be over, otherwise they
    // could land in the log that the loop clears and counts.
    QVERIFY(waitUntil([&]() { return !s.maker.requests(QStringLiteral("index")).isEmpty(); }, 15000));
    QVERIFY(s.settled());
    struct Row
    {
      const char *name;
      QJsonObject rule;
      QJsonObject methods;
    };
    // The rows go through the parts of the exchange in turn: a reply whose ok is not the value
    // true, a wrong HTTP status, a redirect, a body one byte over 1 MiB, and then signatures and
    // view keys from the wallet in a form that must not be used.
    const Row rows[] = {
      {"ok as a string", reply(json(QStringLiteral("{\"ok\": \"true\"}"))), {}},
      {"ok false", reply(json(QStringLiteral("{\"ok\": false}"))), {}},
      {"HTTP 500 with ok", reply(json(QStringLiteral("{\"ok\": true}")), 500), {}},
      {"redirect", QJsonObject{{QStringLiteral("redirect"), QString::fromStdString(test_origin::value) + QStringLiteral("/elsewhere")}}, {}},
      {"1048577 bytes", QJsonObject{{QStringLiteral("size"), 1048577}}, {}},
      {"lower-case sigv2",
       ok(),
       {{QStringLiteral("sign"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("sigv2abc")}})}}},
      {"121-character signature",
       ok(),
       {{QStringLiteral("sign"),
         result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("SigV2") + QString(116, QLatin1Char('x'))}})}}},
      {"upper-case view key", ok(), {{QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), viewKey.toUpper()}})}}},
      {"63-digit view key", ok(), {{QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), viewKey.left(63)}})}}},
      {"sign fails", ok(), {{QStringLiteral("sign"), rpcError()}}},
    };
    for (const Row &row : rows)
    {
      // Starting from baseMethods() takes back the faulty signature or key of the previous row, so
      // that each row fails for its own reason.
      s.setMethods(merged(baseMethods(), row.methods));
      s.maker.setScript(voiceScript({{QStringLiteral("register"), row.rule}}));
      s.maker.clearLog();
      s.wallet.registerVoice();
      QVERIFY(s.settled());
      QVERIFY2(s.status() == QString::fromUtf8(registerFailed), row.name);
      QVERIFY2(s.maker.requestCount() <= 1, row.name);  // a redirect is not followed
    }
    // A 120-character signature is still taken.
    s.setMethods(merged(baseMethods(), {{QStringLiteral("sign"),
                                         result(QJsonObject{{QStringLiteral("signature"),
                                                             QStringLiteral("SigV2") + QString(115, QLatin1Char('x'))}})}}));
    s.maker.setScript(voiceScript({}));
    s.wallet.registerVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Příjem zpráv a zvuku je zapnutý pro tuto adresu."));
  }

  // An endless reply is cut while it streams: memory stays flat.
  void endlessReplyIsAborted()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    Session s;
    // The stored registration spares the first cycle a quiet registration, which would reach the
    // service at an unpredictable moment of the measurement.
    s.registered();
    QVERIFY(s.open());
    QVERIFY(s.settled());
    // A first ordinary request starts the network machinery.
    s.wallet.registerVoice();
    QVERIFY(s.settled());
    s.maker.setScript(voiceScript({{QStringLiteral("register"), QJsonObject{{QStringLiteral("endless"), true}}}}));
    // Hands free heap memory back to the kernel, so that the starting value is low. Otherwise the
    // reply could fill memory the process already held, and its growth would not show.
    malloc_trim(0);
    const qint64 before = residentKiB();
    s.wallet.registerVoice();
    // The limit is longer than elsewhere, since the reply has to stream up to the cap before it is
    // cut.
    QVERIFY(waitUntil([&]() { return !s.wallet.busy(); }, 30000));
    QCOMPARE(s.status(), QString::fromUtf8(registerFailed));
    // What the process keeps, not what the allocator has yet to hand back.
    malloc_trim(0);
    const qint64 growth = residentKiB() - before;
    // The capped read buffer (1 MiB), the chunk the network thread has in
    // flight when the abort lands and the allocator's slack stay (4 MiB was
    // once passed by 40 KiB under load); an uncapped reply would take the
    // endless body, hundreds of MiB before the time-out.
    QVERIFY2(growth < 16384, qPrintable(QStringLiteral("the reply grew the process by %1 KiB").arg(growth)));
  }

  // A reply arriving after lock runs nothing.
  void lateReplyAfterLock()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    Session s;
    s.registered();
    QVERIFY(s.open());
    QVERIFY(s.settled());
    // The delay leaves a gap between the arrival of the request, which the log shows, and the
    // reply, and the wallet is locked in this gap.
    s.maker.setScript(voiceScript({{QStringLiteral("register"), merged(ok(), {{QStringLiteral("delay"), 1}})}}));
    s.wallet.registerVoice();
    QVERIFY(waitUntil([&]() { return !s.maker.requests(QStringLiteral("register")).isEmpty(); }, 15000));
    // The file from the start of the test would hide the result. With it gone, a file at the end
    // could only come from the late reply having been handled.
    QFile::remove(s.dir() + QStringLiteral("/payment-registration.json"));
    s.wallet.lock();
    // The wait has to outlast the scripted delay. If it were shorter, the checks would pass before
    // there was a reply to ignore.
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(s.dir() + QStringLiteral("/payment-registration.json")));
    QVERIFY(s.status() != QStringLiteral("Příjem zpráv a zvuku je zapnutý pro tuto adresu."));
  }

  // A payment with a note: the recipient's key checked, the note sealed for
  // the recipient and for the sender, the refusals before any payment.
  void attachingNotes()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    // Another view key gives the payee a key pair of its own, so a box for the payee and the
    // sender's own copy cannot be mistaken for each other.
    const KeyPair recipient = pythonKeys(QString(64, QLatin1Char('7')));
    const KeyPair mine = pythonKeys(viewKey);
    // The service gives out the key together with the signature its owner registered it with and
    // the formats that may be sent there. The envelope name stands first in the list, which the
    // edit further down relies on.
    const QJsonObject keyReply = ok({{QStringLiteral("key"), recipient.publicHex},
                                     {QStringLiteral("signature"), sigOk},
                                     {QStringLiteral("formats"), QJsonArray{QStringLiteral("payment-v1"), QStringLiteral("ogg")}}});
    Session s({}, voiceScript({{QStringLiteral("key"), keyReply}}));
    s.registered();
    QVERIFY(s.open());
    QVERIFY(s.settled());

    const QString note = QStringLiteral("Díky <b>za</b> oběd");
    s.wallet.prepare(alice, QStringLiteral("1"), QString(), note);
    QVERIFY(s.settled());
    const QVariantMap review = s.wallet.property("review").toMap();
    QVERIFY2(!review.isEmpty(), qPrintable(s.status()));
    QVERIFY(review.value(QStringLiteral("hasMessage")).toBool());
    QVERIFY(!review.value(QStringLiteral("hasVoice")).toBool());
    // The signature is checked over the payee's registration text, with the payee's address and
    // the key just received. The service cannot slip in a key of its own, because the signature
    // would not cover it.
    const QJsonObject verify = paramsOf(s.fake.requests(QStringLiteral("verify")).last());
    QCOMPARE(verify.value(QLatin1String("data")).toString(),
             QStringLiteral("VORN-VOICE-REGISTER-1\n") + alice + QLatin1Char('\n') + recipient.publicHex);
    QCOMPARE(verify.value(QLatin1String("address")).toString(), alice);
    // The journal the transfer carries; the boxes open with PyNaCl.
    const QJsonObject transfer = paramsOf(s.fake.requests(QStringLiteral("transfer")).last());
    QCOMPARE(transfer.value(QLatin1String("destinations")).toArray().at(0).toObject().value(QLatin1String("address")).toString(),
             alice);
    // The prepared payment has to be given up before the next one can be prepared.
    s.wallet.cancelReview();

    // The sealed record and the sender copy, through the acceptance files.
    const QByteArray ogg = oggNote();
    // With an empty text the recording is sent bare, so the box opens to exactly these bytes and
    // the format is ogg rather than the envelope name.
    s.wallet.prepareWithVoice(alice, QStringLiteral("1"), QString(), ogg, QStringLiteral("ogg"), QString());
    QVERIFY(s.settled());
    QVERIFY2(!s.wallet.property("review").toMap().isEmpty(), qPrintable(s.status()));
    QVERIFY(s.wallet.property("review").toMap().value(QStringLiteral("hasVoice")).toBool());
    // The reply for relaying is added just before the payment is sent. The hash is that of the
    // prepared transfer, and the attachment is filed under it.
    s.setMethods({{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txC}})}});
    s.maker.clearLog();
    s.wallet.send();
    QVERIFY(waitUntil([&]() { return !s.maker.requests(QStringLiteral("upload")).isEmpty(); }, 15000));
    QVERIFY(s.settled());
    const QJsonObject upload = s.maker.requests(QStringLiteral("upload")).at(0);
    const QByteArray box = QByteArray::fromBase64(upload.value(QLatin1String("ciphertext")).toString().toLatin1());
    // 404 bytes of recording and the 48 bytes that sealing adds make 452.
    QCOMPARE(box.size(), ogg.size() + 48);
    QCOMPARE(pyOpen(recipient.secret, box), ogg);
    QCOMPARE(upload.value(QLatin1String("format")).toString(), QStringLiteral("ogg"));
    QCOMPARE(upload.value(QLatin1String("to")).toString(), alice);
    QCOMPARE(upload.value(QLatin1String("from")).toString(), own);
    QCOMPARE(upload.value(QLatin1String("id")).toString(), txC);
    QCOMPARE(upload.value(QLatin1String("proof")).toString(), QStringLiteral("OutProofV2xyz"));
    // The digest is taken over the sealed box, not over the recording. The payment proof ties
    // payee, payment, digest and format together, and the signature of the upload also covers the
    // sender, the payee's key and that proof, so the proof has to be fetched first.
    const QString digest = vorn_hash::sha256Hex(box);
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("get_tx_proof")).last()).value(QLatin1String("message")).toString(),
             QStringList({QStringLiteral("VORN-VOICE-PROOF-1"), alice, txC, digest, QStringLiteral("ogg")}).join(QLatin1Char('\n')));
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("sign")).last()).value(QLatin1String("data")).toString(),
             QStringList({QStringLiteral("VORN-VOICE-UPLOAD-1"), own, alice, txC, digest, recipient.publicHex,
                          QStringLiteral("ogg"), QStringLiteral("OutProofV2xyz")})
               .join(QLatin1Char('\n')));
    QCOMPARE(s.status(), QStringLiteral("Platba byla odeslána a její příloha doručena do schránky příjemce."));
    // The record waiting for delivery goes away after the upload. What stays is the sender's own
    // copy, sealed for the sender's key, since the box for the payee cannot be opened again by its
    // sender.
    QVERIFY(!QFile::exists(s.dir() + QStringLiteral("/voice-outbox/") + txC + QStringLiteral(".json")));
    const QJsonObject copy = vorn_voicefiles::readVoiceJson(s.dir() + QStringLiteral("/voice-sent/") + txC + QStringLiteral(".json"));
    QCOMPARE(copy.value(QLatin1String("owner")).toString(), own);
    QCOMPARE(pyOpen(mine.secret, QByteArray::fromBase64(copy.value(QLatin1String("ciphertext")).toString().toLatin1())), ogg);

    struct Row
    {
      const char *name;
      QString recipient;
      QString message;
      QJsonObject key;
      QJsonObject methods;
      QString status;
    };
    const QString refused = QString::fromUtf8(refusedText);
    QJsonObject noEnvelope = keyReply;
    // The name is cut out of the text together with its comma, which works because the JSON is
    // compact and the name is the first in the list. What remains is a list with ogg alone.
    noEnvelope.insert(QStringLiteral("body"), QString::fromUtf8(QJsonDocument(json(noEnvelope.value(QLatin1String("body")).toString()))
                                                                  .toJson(QJsonDocument::Compact))
                                                .replace(QStringLiteral("\"payment-v1\","), QString()));
    // Takes the good reply and replaces one member, so that a refusal can only be due to that
    // member. The ok is already in the copied body.
    auto keyWith = [&](const char *member, const QJsonValue &value) {
      QJsonObject body = json(keyReply.value(QLatin1String("body")).toString());
      body.insert(QLatin1String(member), value);
      return reply(body);
    };
    const Row rows[] = {
      {"own address", own, QStringLiteral("a"), keyReply, {}, QStringLiteral("Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto.")},
      {"text too long", alice, QString(4097, QLatin1Char('a')), keyReply, {},
       QStringLiteral("Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8.")},
      {"no payment-v1 among the formats", alice, QStringLiteral("a"), noEnvelope, {},
       QStringLiteral("Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby.")},
      {"upper-case key", alice, QStringLiteral("a"), keyWith("key", recipient.publicHex.toUpper()), {}, refused},
      {"121-character signature", alice, QStringLiteral("a"), keyWith("signature", QStringLiteral("SigV2") + QString(116, QLatin1Char('x'))), {}, refused},
      {"signature not SigV2", alice, QStringLiteral("a"), keyWith("signature", QStringLiteral("SigV1abc")), {}, refused},
      {"key service down", alice, QStringLiteral("a"), reply(QJsonObject{}, 503), {}, refused},
      {"view-key signature", alice, QStringLiteral("a"), keyReply,
       {{QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), true}, {QStringLiteral("signature_type"), QStringLiteral("view")}})}},
       refused},
      {"old signature", alice, QStringLiteral("a"), keyReply,
       {{QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), true}, {QStringLiteral("signature_type"), QStringLiteral("spend")}, {QStringLiteral("old"), true}})}},
       refused},
      {"bad signature", alice, QStringLiteral("a"), keyReply,
       {{QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), false}, {QStringLiteral("signature_type"), QStringLiteral("spend")}})}},
       refused},
    };
    // After the payment the wallet synchronises again, and a payment prepared in the meantime
    // could be refused for that reason instead of the one under test.
    QVERIFY(waitUntil([&]() { return s.ready() && !s.wallet.busy(); }, 15000));
    for (const Row &row : rows)
    {
      s.setMethods(merged(baseMethods(), row.methods));
      s.maker.setScript(voiceScript({{QStringLiteral("key"), row.key}}));
      s.maker.clearLog();
      // Counting the transfers shows that the refusal comes before the wallet service is asked to
      // build a payment: no payment without its note is left for the user to confirm.
      const qsizetype transfersBefore = s.fake.requests(QStringLiteral("transfer")).size();
      s.wallet.prepare(row.recipient, QStringLiteral("1"), QString(), row.message);
      QVERIFY(s.settled());
      QVERIFY2(s.status() == row.status, qPrintable(QLatin1String(row.name) + QStringLiteral(": ") + s.status()));
      QVERIFY2(s.fake.requests(QStringLiteral("transfer")).size() == transfersBefore, row.name);
      // The payee being the wallet itself is noticed locally, before the service is asked for a
      // key.
      if (row.recipient == own)
        QVERIFY2(s.maker.requestCount() == 0, row.name);
    }
    // A recording alone is not held back by a service without envelopes.
    s.setMethods(baseMethods());
    s.maker.setScript(voiceScript({{QStringLiteral("key"), noEnvelope}}));
    // A bare recording does not need the envelope format, so the same reply that refused a text
    // lets it through to the review.
    s.wallet.prepareWithVoice(alice, QStringLiteral("1"), QString(), ogg, QStringLiteral("ogg"), QString());
    QVERIFY(s.settled());
    QVERIFY2(!s.wallet.property("review").toMap().isEmpty(), qPrintable(s.status()));
  }

  // Delivery: the backoff, the record checks, and one bad note not blocking newer ones.
  void deliveryAndRetries()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    Session s;
    s.registered();
    QVERIFY(s.open());
    QVERIFY(s.settled());
    const QString outbox = s.dir() + QStringLiteral("/voice-outbox/");
    QDir(s.dir()).mkpath(QStringLiteral("voice-outbox"));
    // By default the payee has the right 95 characters, and the third argument is the size of the
    // sealed box. Its content is filler, as the delivery looks at the size and format of a box it
    // cannot open.
    auto record = [&](const QString &id, const QString &format, int boxSize, int toLength = 95) {
      return QJsonObject{{QStringLiteral("id"), id},
                         {QStringLiteral("to"), QStringLiteral("C") + QString(toLength - 1, QLatin1Char('a'))},
                         {QStringLiteral("format"), format},
                         {QStringLiteral("key"), QString(64, QLatin1Char('e'))},
                         {QStringLiteral("ciphertext"), QString::fromLatin1(QByteArray(boxSize, 'x').toBase64())}};
    };
    // The file is named after the id in the record, and its modification time is moved into the
    // past, because the delivery takes the oldest file first. This uses the real time of the file
    // system and not the fake clock.
    auto queue = [&](const QJsonObject &r, qint64 age) {
      const QString path = outbox + r.value(QLatin1String("id")).toString() + QStringLiteral(".json");
      QVERIFY(vorn_voicefiles::writeVoiceJson(path, r));
      QFile f(path);
      f.open(QIODevice::ReadWrite);
      f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    };

    // The record checks: each failure leaves the file and backs off.
    struct Row
    {
      const char *name;
      QJsonObject record;
      bool uploaded;
    };
    // The size limits are those of the plain formats plus 48, each tried on both sides: 51 and 50
    // for the smallest envelope, 256048 and 256049 for ogg, 512048 and 512049 for mp3.
    const Row rows[] = {{"to of 94", record(txA, QStringLiteral("ogg"), 300, 94), false},
                        {"to of 96", record(txA, QStringLiteral("ogg"), 300, 96), false},
                        {"wav", record(txA, QStringLiteral("wav"), 300), false},
                        {"envelope of 50", record(txA, QStringLiteral("payment-v1"), 50), false},
                        {"envelope of 51", record(txA, QStringLiteral("payment-v1"), 51), true},
                        {"ogg of 256049", record(txA, QStringLiteral("ogg"), 256049), false},
                        {"ogg of 256048", record(txA, QStringLiteral("ogg"), 256048), true},
                        {"mp3 of 512049", record(txA, QStringLiteral("mp3"), 512049), false},
                        {"mp3 of 512048", record(txA, QStringLiteral("mp3"), 512048), true}};
    for (const Row &row : rows)
    {
      queue(row.record, 10);
      s.maker.clearLog();
      // A retry by hand does not wait for the backoff, so the rows can follow one another with the
      // clock standing still.
      s.wallet.retryVoice();
      QVERIFY(s.settled());
      // An upload and the disappearance of the file belong together: what was sent is removed, and
      // what was not sent stays for a later attempt.
      QVERIFY2(s.maker.requests(QStringLiteral("upload")).isEmpty() != row.uploaded, row.name);
      QVERIFY2(QFile::exists(outbox + txA + QStringLiteral(".json")) != row.uploaded, row.name);
      if (!row.uploaded)
        QVERIFY2(s.status() == QString::fromUtf8(retryText), row.name);
      QFile::remove(outbox + txA + QStringLiteral(".json"));
    }

    // A note that never gets its proof (a payment that never confirmed)
    // does not hold back a newer one.
    s.setMethods({{QStringLiteral("get_tx_proof"), rpcError()}});
    // txA is the older of the two and is tried first. Without a proof it cannot be uploaded, and
    // the next retry turns to txB although txA is still there and its proof would now be given.
    queue(record(txA, QStringLiteral("ogg"), 300), 100);
    queue(record(txB, QStringLiteral("ogg"), 300), 50);
    s.maker.clearLog();
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QString::fromUtf8(retryText));
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("get_tx_proof")).last()).value(QLatin1String("txid")).toString(), txA);
    s.setMethods({{QStringLiteral("get_tx_proof"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("OutProofV2xyz")}})}});
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.maker.requests(QStringLiteral("upload")).size(), 1);
    QCOMPARE(s.maker.requests(QStringLiteral("upload")).at(0).value(QLatin1String("id")).toString(), txB);
    QVERIFY(QFile::exists(outbox + txA + QStringLiteral(".json")));
    // After the success the oldest is tried again.
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.maker.requests(QStringLiteral("upload")).last().value(QLatin1String("id")).toString(), txA);
    // Both notes are delivered by now. With an empty directory the retry says so instead of
    // reporting a failure.
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Žádné zprávy ani zvukové přílohy nečekají na doručení."));

    // A damaged file and a misnamed one: both stay, neither blocks the good note.
    QFile damaged(outbox + txA + QStringLiteral(".json"));
    QVERIFY(damaged.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // One byte over the size at which record files are still read, so the file is refused before
    // its content matters.
    damaged.write(QByteArray(1048577, ' '));
    // The bytes must be on disk before the time is set. If they were written at close, the file
    // would get a new modification time and would no longer be the oldest.
    damaged.flush();
    damaged.setFileTime(QDateTime::currentDateTime().addSecs(-300), QFileDevice::FileModificationTime);
    damaged.close();
    queue(record(txB, QStringLiteral("ogg"), 300), 200);
    // Renaming keeps the modification time but leaves the id txB inside a file called txC, which
    // the check of the record has to notice.
    QVERIFY(QFile::rename(outbox + txB + QStringLiteral(".json"), outbox + txC + QStringLiteral(".json")));
    // The ages 300, 200 and 100 s fix the order: the damaged file, the misnamed one, then the good
    // one. Three retries go through them in turn, and the third one uploads.
    queue(record(QString(64, QLatin1Char('d')), QStringLiteral("ogg"), 300), 100);
    s.maker.clearLog();
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Rozpracovanou přílohu nelze načíst."));
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Rozpracovanou přílohu nelze ověřit."));
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.maker.requests(QStringLiteral("upload")).size(), 1);
    QVERIFY(QFile::exists(outbox + txA + QStringLiteral(".json")));
    QVERIFY(QFile::exists(outbox + txC + QStringLiteral(".json")));
    // With every remaining file failed, the oldest comes round again.
    s.wallet.retryVoice();
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Rozpracovanou přílohu nelze načíst."));
  }

  // Automatic delivery: 30, 60, 120, 240, then 300 s; after a success 15 s.
  void backoff()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    // The proof fails from the start, so each attempt ends there. The number of proof requests
    // therefore serves as the number of attempts.
    Session s({{QStringLiteral("get_tx_proof"), rpcError()}});
    s.registered();
    QDir(s.dir()).mkpath(QStringLiteral("voice-outbox"));
    // The note is put in place before the wallet is opened, so the first cycle after opening
    // already makes the first attempt.
    vorn_voicefiles::writeVoiceJson(s.dir() + QStringLiteral("/voice-outbox/") + txA + QStringLiteral(".json"),
                                    QJsonObject{{QStringLiteral("id"), txA},
                                                {QStringLiteral("to"), alice},
                                                {QStringLiteral("format"), QStringLiteral("ogg")},
                                                {QStringLiteral("key"), QString(64, QLatin1Char('e'))},
                                                {QStringLiteral("ciphertext"), QString::fromLatin1(QByteArray(300, 'x').toBase64())}});
    QVERIFY(s.open());
    QVERIFY(waitUntil([&]() { return s.fake.requests(QStringLiteral("get_tx_proof")).size() == 1; }, 15000));
    QVERIFY(s.settled());
    // The pause doubles from 30 s and would be 480 s after the fourth failure, but stops at 300.
    // Each pause is tried one second before its end, where nothing may happen, and then at its
    // end.
    for (qint64 wait : {30, 60, 120, 240, 300, 300})
    {
      const qsizetype before = s.fake.requests(QStringLiteral("get_tx_proof")).size();
      fake_clock::now += wait - 1;
      QVERIFY(s.round());
      QCOMPARE(s.fake.requests(QStringLiteral("get_tx_proof")).size(), before);
      fake_clock::now += 1;
      QVERIFY(s.round());
      QCOMPARE(s.fake.requests(QStringLiteral("get_tx_proof")).size(), before + 1);
    }
    s.setMethods({{QStringLiteral("get_tx_proof"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("OutProofV2xyz")}})}});
    fake_clock::now += 300;
    QVERIFY(s.round());
    QCOMPARE(s.maker.requests(QStringLiteral("upload")).size(), 1);
    QCOMPARE(s.status(), QStringLiteral("Platba byla odeslána a její příloha doručena do schránky příjemce."));
  }

  // Received notes: proof checked, opened with the own key (sealed by PyNaCl),
  // text before voice, the inbox copy and the played marker written.
  void receivingNotes()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    const KeyPair mine = pythonKeys(viewKey);
    const QByteArray ogg = oggNote('r');
    const vorn_attachment::Encoded envelope = vorn_attachment::encode(
      QJsonObject{{QStringLiteral("text"), QStringLiteral("<b>ahoj</b> <img src=x>")},
                  {QStringLiteral("format"), QStringLiteral("ogg")},
                  {QStringLiteral("data"), QString::fromLatin1(ogg.toBase64())}});
    QVERIFY(envelope.valid);
    // The box is made by PyNaCl, so the wallet opens something that its own code has not written.
    const QByteArray box = pySeal(mine.publicHex, envelope.data);
    QCOMPARE(box.size(), envelope.data.size() + 48);
    const QJsonObject record{{QStringLiteral("format"), QStringLiteral("payment-v1")},
                             {QStringLiteral("ciphertext"), QString::fromLatin1(box.toBase64())},
                             {QStringLiteral("proof"), QStringLiteral("OutProofV2abc")}};
    Session s({{QStringLiteral("get_transfers"), transfers({incoming(txA, 90), incoming(txB, 91)})}},
              voiceScript({{QStringLiteral("inbox"), ok(record)},
                           {QStringLiteral("index"), ok({{QStringLiteral("ids"), QJsonArray{txA, txB}}})}}));
    s.registered();
    QVERIFY(s.open());
    // Both payments have to be listed before the refusals start. The window counts as inactive
    // here, so nothing is opened by itself and every playback below comes from a call.
    QVERIFY(waitUntil([&]() { return s.voiceIds().size() == 2; }, 15000));
    QVERIFY(s.settled());

    QStringList order;
    QString text;
    QByteArray voice;
    // The text and the recording are copied character by character for the same reason as in
    // collectPlayed(). The list called order collects both signals, so their sequence can be
    // checked.
    QObject::connect(&s.wallet, &NativeWallet::paymentMessageReceived, &s.wallet, [&](const QString &id, const QString &t) {
      order << QStringLiteral("text:") + id;
      text = QString(t.constData(), t.size());
    });
    QObject::connect(&s.wallet, &NativeWallet::voiceReceived, &s.wallet, [&](const QByteArray &data, const QString &format) {
      order << QStringLiteral("voice:") + format;
      voice = QByteArray(data.constData(), data.size());
    });
    // Refusals first: a proof not proving a payment, or none at all.
    struct Row
    {
      const char *name;
      QJsonObject record;
      QJsonObject methods;
    };
    QJsonObject inProof = record;
    inProof.insert(QStringLiteral("proof"), QStringLiteral("InProofV2abc"));
    QJsonObject longProof = record;
    // 10 + 2391 = 2401 characters, in the right form apart from the length.
    longProof.insert(QStringLiteral("proof"), QStringLiteral("OutProofV2") + QString(2391, QLatin1Char('x')));
    QJsonObject shortBox = record;
    shortBox.insert(QStringLiteral("ciphertext"), QString::fromLatin1(QByteArray(50, 'x').toBase64()));
    // The scripted proof check accepts this box, so the refusal comes from the last step, where
    // the wallet's own key does not open it.
    QJsonObject foreignBox = record;
    foreignBox.insert(QStringLiteral("ciphertext"), QString::fromLatin1(pySeal(pythonKeys(QString(64, QLatin1Char('7'))).publicHex, envelope.data).toBase64()));
    const Row rows[] = {
      {"received 0", record, {{QStringLiteral("check_tx_proof"), result(QJsonObject{{QStringLiteral("good"), true}, {QStringLiteral("received"), 0}})}}},
      {"not good", record, {{QStringLiteral("check_tx_proof"), result(QJsonObject{{QStringLiteral("good"), false}, {QStringLiteral("received"), 5}})}}},
      {"proof check fails", record, {{QStringLiteral("check_tx_proof"), rpcError()}}},
      {"InProofV2", inProof, {}},
      {"2401-character proof", longProof, {}},
      {"box of 50 bytes", shortBox, {}},
      {"sealed for another key", foreignBox, {}},
    };
    for (const Row &row : rows)
    {
      // The history has to be given again with each row: merging from baseMethods() restores the
      // usual replies, and the row's own reply then replaces one of them.
      s.setMethods(merged(baseMethods(), merged(row.methods, {{QStringLiteral("get_transfers"), transfers({incoming(txA, 90), incoming(txB, 91)})}})));
      s.maker.setScript(voiceScript({{QStringLiteral("inbox"), ok(row.record)}}));
      s.wallet.receiveVoice(txA);
      QVERIFY(s.settled());
      // The reason of the refusal is not told apart for the user: all rows end with the same text,
      // no signal and no copy on disk, so a rejected note cannot come back from the cache.
      QVERIFY2(s.status() == QString::fromUtf8(unavailable), row.name);
      QVERIFY2(order.isEmpty(), row.name);
      QVERIFY2(!QFile::exists(s.dir() + QStringLiteral("/voice-inbox/") + txA + QStringLiteral(".json")), row.name);
    }
    s.setMethods(merged(baseMethods(), {{QStringLiteral("get_transfers"), transfers({incoming(txA, 90), incoming(txB, 91)})}}));
    s.maker.setScript(voiceScript({{QStringLiteral("inbox"), ok(record)}}));
    s.maker.clearLog();
    s.wallet.receiveVoice(txA);
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QStringLiteral("Zpráva k platbě byla ověřena a dešifrována."));
    QCOMPARE(order, (QStringList{QStringLiteral("text:") + txA, QStringLiteral("voice:ogg")}));
    QCOMPARE(text, QStringLiteral("<b>ahoj</b> <img src=x>"));
    QCOMPARE(voice, ogg);
    const QJsonObject check = paramsOf(s.fake.requests(QStringLiteral("check_tx_proof")).last());
    // The proof is asked for with the digest of the box as received and the wallet's own address
    // as the payee. A proof made for another box or another payee gives a different text.
    QCOMPARE(check.value(QLatin1String("message")).toString(),
             QStringList({QStringLiteral("VORN-VOICE-PROOF-1"), own, txA, vorn_hash::sha256Hex(box), QStringLiteral("payment-v1")})
               .join(QLatin1Char('\n')));
    const QJsonObject inbox = s.maker.requests(QStringLiteral("inbox")).at(0);
    QCOMPARE(inbox.value(QLatin1String("id")).toString(), txA);
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("sign")).last()).value(QLatin1String("data")).toString(),
             QStringList({QStringLiteral("VORN-VOICE-INBOX-1"), own, txA, inbox.value(QLatin1String("timestamp")).toString(),
                          inbox.value(QLatin1String("nonce")).toString()})
               .join(QLatin1Char('\n')));
    const QJsonObject stored = vorn_voicefiles::readVoiceJson(s.dir() + QStringLiteral("/voice-inbox/") + txA + QStringLiteral(".json"));
    // The copy on disk keeps the box as it came, still sealed, and contains no readable text.
    QCOMPARE(stored.value(QLatin1String("ciphertext")), record.value(QLatin1String("ciphertext")));
    QCOMPARE(stored.value(QLatin1String("owner")).toString(), own);
    QVERIFY(!stored.contains(QLatin1String("text")));
    QVERIFY(QFile::exists(s.dir() + QStringLiteral("/voice-played/") + txA + QStringLiteral(".json")));

    // The cached copy opens without the service, the proof asked again.
    order.clear();
    s.maker.clearLog();
    // The second opening sends nothing to the voice service, as the box comes from the local copy.
    // The proof check is still counted once more: being on disk does not replace it.
    const qsizetype checks = s.fake.requests(QStringLiteral("check_tx_proof")).size();
    s.wallet.receiveVoice(txA);
    QVERIFY(s.settled());
    QCOMPARE(s.maker.requestCount(), 0);
    QCOMPARE(s.fake.requests(QStringLiteral("check_tx_proof")).size(), checks + 1);
    QCOMPARE(order.size(), 2);

    // Bad ids and unknown ones do nothing.
    s.wallet.setProperty("status", QString());
    // One digit short, in capitals, and well-formed but not in the history. The check right after
    // the call shows that no work was even started.
    for (const QString &id : {txA.left(63), txA.toUpper(), QString(64, QLatin1Char('9'))})
    {
      s.wallet.receiveVoice(id);
      QVERIFY(!s.wallet.busy());
    }
    QCOMPARE(s.status(), QString());
  }

  // One automatic playback per cycle, the newest first; none while the
  // window is inactive or a payment is under review.
  void automaticPlayback()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    const KeyPair mine = pythonKeys(viewKey);
    // The three payments get the same box, as the scripted service answers alike for each id.
    // Which payment was opened can therefore be seen from the requests and not from the sound.
    auto recordOf = [&](char fill) {
      const QByteArray box = pySeal(mine.publicHex, voice_notes::opusNote(fill));
      return QJsonObject{{QStringLiteral("format"), QStringLiteral("ogg")},
                         {QStringLiteral("ciphertext"), QString::fromLatin1(box.toBase64())},
                         {QStringLiteral("proof"), QStringLiteral("OutProofV2abc")}};
    };
    // The chain stands at 100 when the wallet is opened. txA at 100 and txB at 101 count as new,
    // while txC at 50 lies below the baseline and is left for a call by hand.
    Session s({{QStringLiteral("get_transfers"), transfers({incoming(txA, 100), incoming(txB, 101), incoming(txC, 50)})}},
              voiceScript({{QStringLiteral("inbox"), ok(recordOf('p'))},
                           {QStringLiteral("index"), ok({{QStringLiteral("ids"), QJsonArray{txA, txB, txC}}})}}));
    s.registered();
    QList<QByteArray> played;
    collectPlayed(s.wallet, played);
    // Set before the wallet is opened, since the first playback is expected in the cycle that
    // follows.
    foreground::active = true;
    QVERIFY(s.open());
    // Two new notes are waiting, but the first cycle plays a single one; the second is still
    // unplayed when the window becomes inactive.
    QVERIFY(waitUntil([&]() { return played.size() == 1; }, 15000));
    QVERIFY(s.settled());
    // A bare recording arrives whole, not as the wiped plaintext it was opened into.
    QCOMPARE(played.at(0), voice_notes::opusNote('p'));
    // The entry nearest the end of the history (newest first) came first.
    QCOMPARE(s.maker.requests(QStringLiteral("inbox")).at(0).value(QLatin1String("id")).toString(), txA);
    QCOMPARE(s.status(), QStringLiteral("Přehrávám ověřený zvuk k platbě."));

    // Inactive window: nothing plays.
    foreground::active = false;
    fake_clock::now += 60;
    QVERIFY(s.round());
    QCOMPARE(played.size(), 1);
    // Active again: the other new one; the one below the baseline never.
    foreground::active = true;
    fake_clock::now += 60;
    QVERIFY(s.round());
    QCOMPARE(played.size(), 2);
    QCOMPARE(s.maker.requests(QStringLiteral("inbox")).at(1).value(QLatin1String("id")).toString(), txB);
    // With both new notes played, a further cycle plays nothing: they are marked as played, and
    // txC stays below the baseline.
    fake_clock::now += 60;
    QVERIFY(s.round());
    QCOMPARE(played.size(), 2);
    // It still opens on request.
    s.wallet.receiveVoice(txC);
    QVERIFY(s.settled());
    QCOMPARE(played.size(), 3);
  }

  // A payer's bytes that are no voice note never reach the decoders by
  // themselves; the user can still play them.
  void foreignMediaOnlyOnRequest()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
    const KeyPair mine = pythonKeys(viewKey);
    const struct
    {
      const char *name;
      const char *format;
      // Both recordings satisfy the media rule, so sender and service could pass them on, but
      // neither has the structure that automatic playback asks for.
      QByteArray data;
    } rows[] = {{"ogg magic and noise", "ogg", oggNote('f')},
                {"m4a with a video track", "m4a", voice_notes::mp4Note({voice_notes::track("vide", "avc1")})}};
    for (const auto &row : rows)
    {
      const QByteArray box = pySeal(mine.publicHex, row.data);
      const QJsonObject record{{QStringLiteral("format"), QLatin1String(row.format)},
                               {QStringLiteral("ciphertext"), QString::fromLatin1(box.toBase64())},
                               {QStringLiteral("proof"), QStringLiteral("OutProofV2abc")}};
      // A new session for each row, because the first attempt marks what has been dealt with and
      // the second row would inherit its files.
      Session s({{QStringLiteral("get_transfers"), transfers({incoming(txA, 100)})}},
                voiceScript({{QStringLiteral("inbox"), ok(record)},
                             {QStringLiteral("index"), ok({{QStringLiteral("ids"), QJsonArray{txA}}})}}));
      s.registered();
      QList<QByteArray> played;
      collectPlayed(s.wallet, played);
      foreground::active = true;
      QVERIFY(s.open());
      // The single inbox request shows that the note was fetched, so an empty list of played notes
      // comes from the check of the content and not from the note having been skipped earlier.
      QVERIFY2(waitUntil([&]() { return s.maker.requests(QStringLiteral("inbox")).size() == 1 && !s.wallet.busy(); },
                         15000), row.name);
      QVERIFY(s.settled());
      QCOMPARE(s.status(), QStringLiteral("Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. "
                                          "Pustit si ho můžeš ručně."));
      QVERIFY2(played.isEmpty(), row.name);
      // The same bytes are handed over unchanged when the user asks for them, so the check holds
      // back the automatic start and not the note.
      s.wallet.receiveVoice(txA);
      QVERIFY(s.settled());
      QCOMPARE(played, QList<QByteArray>{row.data});
    }
  }
};

QTEST_MAIN(VoiceFlowsTest)
#include "voice_flows_test.moc"
