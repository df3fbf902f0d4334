// The test-network account: key file, password derivation and addresses
// against Python models (python3-cryptography, python3-argon2, PyNaCl) and the
// argon2 tool; the ledger view against a loopback node.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui/services/devwallet.h"
#include "gui_test_support.h"
#include "maker_fake.h"
#include "test_origin.h"
#include "test_process.h"

namespace
{
// Shared by the tests and by the --create-key mode of main, so the parent process can unlock a
// file that a child process created. Its 21 characters lie inside the accepted 12 to 256.
const QString password = QStringLiteral("correct horse battery");
// Same length as the right password and different in the last letter alone, so the refusal comes
// from the derived key and not from a length check.
const QString wrongPassword = QStringLiteral("correct horse batterz");
// The expected messages are compared as whole strings, so rewording one in the wallet means
// changing it here too.
const QString badFile = QStringLiteral("Soubor klíče je poškozený nebo patří jiné síti.");
const QString badPassword = QStringLiteral("Nesprávné heslo nebo poškozený klíč.");
const QString noFile = QStringLiteral("Soubor klíče není dostupný.");
const QString badEndpoint = QStringLiteral("Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty.");
const QString badReply = QStringLiteral("Odpověď neodpovídá testovací síti nebo sledované adrese.");
const QString noAddress = QStringLiteral("Vytvoř, odemkni nebo zadej platnou testovací adresu VORN.");

// The address model of the demo generator, for a seed given in hex.
QString modelAddress(const QByteArray &seedHex, const QString &chain = DevWallet::chainId())
{
  // The raw literal is split so that the preprocessor can insert the source folder into the
  // script's import path. Seed and chain travel over standard input and are parted by split(), so
  // neither may contain white space; trimmed() drops the newline that print adds.
  return QString::fromLatin1(python(QStringLiteral(R"(
import sys
sys.path.insert(0, ")" VORN_SOURCE_DIR R"(/scripts/gui-assets")
from make_payment_demo import address
seed, chain = sys.stdin.read().split()
print(address(bytes.fromhex(seed), chain))
)"), seedHex + ' ' + chain.toLatin1()).trimmed());
}

QByteArray seedFromHex(const char *hex)
{
  return QByteArray::fromHex(hex);
}

// A file that cannot be read or parsed comes back as an empty object, which then fails the
// caller's comparisons.
QJsonObject readJson(const QString &path)
{
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(file.readAll()).object();
}

// With padTo the file grows to that many bytes by trailing spaces, which JSON allows, so the size
// changes and the content does not. QVERIFY returns without a value, which is why this helper has
// to stay void.
void writeJson(const QString &path, const QJsonObject &object, int padTo = 0)
{
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
  if (padTo > text.size())
    text += QByteArray(padTo - text.size(), ' ');
  file.write(text);
}

// The number becomes a 64-digit hexadecimal txid padded with zeros: 60 gives 62 zeros followed by
// 3c, so entries with different numbers have different txids. The default height of 3 lies below
// the height of 10 that ledger() reports.
QJsonObject entry(int n, const QString &kind = QStringLiteral("transfer"), qint64 delta = 5, qint64 height = 3)
{
  return QJsonObject{{"kind", kind}, {"txid", QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0'))},
                     {"delta_atoms", delta}, {"height", height}};
}

// A reply the wallet accepts: 3 coins confirmed, 2 of them spendable, a lower-case tip and a
// history below the reported height. The refused rows of replies_data each break this in one
// place.
QJsonObject ledger(const QString &address, const QJsonArray &history = {entry(1)})
{
  return QJsonObject{{"chain_id", DevWallet::chainId()}, {"address", address}, {"confirmed_atoms", 300000000},
                     {"spendable_atoms", 200000000}, {"height", 10}, {"tip", QString(64, 'a')}, {"history", history}};
}
}

// QtTest runs the private slots in order, calling init before every test and every data row. The
// fake node, the temporary folder and the watched address last for the whole run; the key file
// does not.
class DevnetTest : public QObject
{
  Q_OBJECT

  QTemporaryDir dir;
  // init does not clear its log, so a test that counts requests has to call clearLog first.
  MakerFake fake;
  // Address of the seed made of 32 bytes 0x77, worked out once because the model runs a Python
  // script. The served ledgers and the refresh calls must agree on it.
  QString watched;

  // The test-network node: this body at the path.
  void serve(const QString &path, const QByteArray &body, const QJsonObject &extra = {})
  {
    QVERIFY(fake.serve(path, body, extra));
  }

  QString nodeUrl() const { return QString::fromStdString(test_origin::value); }

  // Wallet objects built on this path share one key file, which is how the tests look at a key
  // again from a fresh object.
  QString keyPath() const { return dir.filePath(QStringLiteral("vorn-dev-key-v1.json")); }

  bool settled(DevWallet &wallet) { return waitUntil([&] { return !wallet.busy(); }, 20000); }

private slots:
  // The data functions build their rows from watched, so it has to be set here, before QtTest asks
  // for the first row.
  void initTestCase()
  {
    QVERIFY(fake.start());
    watched = modelAddress(QByteArray(64, '7'));
    QVERIFY(DevWallet::validAddress(watched));
  }

  // createKey refuses to replace an existing key, so a file left by an earlier test or row would
  // make the next creation fail. Removing a file that is not there does no harm.
  void init() { QFile::remove(keyPath()); }

  void addressesAgainstModel()
  {
    // RFC 8032 test 1.
    const QByteArray seed = seedFromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    // The wallet takes the seed as raw bytes while the model takes the same seed as hex text.
    const QString address = vorn_devnet::seedAddress(reinterpret_cast<const unsigned char *>(seed.constData()));
    QCOMPARE(address, modelAddress(seed.toHex()));
    QCOMPARE(address.size(), 64);
    QVERIFY(DevWallet::validAddress(address));
    // Another chain: the same body with another checksum.
    const QString other = modelAddress(seed.toHex(), QString(64, 'f'));
    // The first 56 characters do not depend on the chain and the last 8 do. That is how
    // validAddress can refuse an address of another chain from the text alone.
    QCOMPARE(other.left(56), address.left(56));
    QVERIFY(!DevWallet::validAddress(other));

    QString wrongLast = address;
    // Index 55 is the last character before the checksum and index 63 the last of the checksum.
    // The conditional picks a replacement that differs from what stands there, as writing a fixed
    // character might change nothing.
    wrongLast[55] = wrongLast[55] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    QString wrongSum = address;
    wrongSum[63] = wrongSum[63] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    // validAddress neither folds case nor trims, so upper case and a leading space fail just like
    // a changed character. refresh, in contrast, accepts spaces around the address.
    for (const QString &text : {address.toUpper(), QStringLiteral(" ") + address, wrongLast, wrongSum, QString()})
      QVERIFY2(!DevWallet::validAddress(text), qPrintable(text));
  }

  void derivationAgainstReferences()
  {
    // The salt is 16 bytes of plain text without a newline: the script below splits its input at
    // the newline into exactly two parts, and the argon2 tool takes the salt as a command-line
    // argument.
    const QByteArray salt("vorn-salt-16byte");
    QByteArray key(32, 0);
    QVERIFY(vorn_devnet::derive(password, salt, reinterpret_cast<unsigned char *>(key.data())));
    // Two passes, 65536 KiB (64 MiB) of memory, one lane and a 32-byte result. These costs,
    // repeated in the tool's arguments and in the key file test, must match what derive uses, or
    // existing key files no longer open.
    const QByteArray model = python(QStringLiteral(R"(
import sys
from argon2.low_level import Type, hash_secret_raw
password, salt = sys.stdin.buffer.read().split(b"\n")
print(hash_secret_raw(password, salt, time_cost=2, memory_cost=65536, parallelism=1, hash_len=32, type=Type.ID).hex())
)"), password.toUtf8() + '\n' + salt);
    QCOMPARE(key.toHex(), model.trimmed());
    TestProcess tool;
    // The options repeat the costs of the Python model; -r makes the tool print just the hash in
    // hex, so its output can be compared directly.
    tool.start(QStringLiteral("argon2"), {QString::fromLatin1(salt), QStringLiteral("-id"), QStringLiteral("-t"),
                                          QStringLiteral("2"), QStringLiteral("-k"), QStringLiteral("65536"),
                                          QStringLiteral("-p"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("32"), QStringLiteral("-r")});
    if (!tool.waitForStarted(10000))
      QSKIP("the argon2 tool is not installed");
    // The tool reads the password up to the end of input, so a newline here would become part of
    // it, and without closing the channel it would wait for more.
    tool.write(password.toUtf8());
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.readAllStandardOutput().trimmed(), key.toHex());
    // derive has its own upper limit of 256 characters, besides the check that createKey makes.
    QVERIFY(!vorn_devnet::derive(QString(257, 'p'), salt, reinterpret_cast<unsigned char *>(key.data())));
  }

  void keyFileOpensWithOutsideTools()
  {
    DevWallet wallet(keyPath());
    QVERIFY(!wallet.hasKey());
    QSignalSpy identity(&wallet, &DevWallet::identityChanged);
    // An empty string means success; otherwise the text is the message for the user. The call
    // finishes its work before returning, so the checks below need no waiting.
    QCOMPARE(wallet.createKey(password), QString());
    QCOMPARE(identity.size(), 1);
    QVERIFY(wallet.hasKey());
    QVERIFY(DevWallet::validAddress(wallet.unlockedAddress()));
    // Qt also reports the owner bits, which lie above this mask. What remains are the user, group
    // and other bits, so the comparison proves that nobody but the user may read or write the
    // file.
    QCOMPARE(QFile(keyPath()).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!QFile::exists(keyPath() + QStringLiteral(".lock")));
    const QJsonObject file = readJson(keyPath());
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the full list
    // also catches an added field, for instance a seed stored in the clear.
    QCOMPARE(file.keys(), (QStringList{"address", "chain_id", "encrypted", "nonce", "salt", "version"}));
    // Base64 turns 3 bytes into 4 characters: 64 characters are 48 bytes, a 32-byte seed with the
    // 16-byte tag of the secret box. The nonce's 32 characters are 24 bytes, and the salt's 24
    // characters with padding are 16 bytes.
    QCOMPARE(file.value("encrypted").toString().size(), 64);
    QCOMPARE(file.value("nonce").toString().size(), 32);
    QCOMPARE(file.value("salt").toString().size(), 24);
    // Argon2id and the secret box from PyNaCl open it to a seed of that address.
    const QByteArray seed = python(QStringLiteral(R"(
import base64, json, sys
from argon2.low_level import Type, hash_secret_raw
from nacl.secret import SecretBox
path, password = sys.stdin.read().split("\n", 1)
doc = json.load(open(path))
key = hash_secret_raw(password.encode(), base64.b64decode(doc["salt"]), time_cost=2, memory_cost=65536,
                      parallelism=1, hash_len=32, type=Type.ID)
print(SecretBox(key).decrypt(base64.b64decode(doc["encrypted"]), base64.b64decode(doc["nonce"])).hex())
)"), keyPath().toUtf8() + '\n' + password.toUtf8());
    QCOMPARE(modelAddress(seed.trimmed()), wallet.unlockedAddress());

    // A second object unlocks it; a fresh object starts with no address.
    DevWallet again(keyPath());
    QVERIFY(again.unlockedAddress().isEmpty());
    QCOMPARE(again.unlock(wrongPassword), badPassword);
    // A password below the minimum length gets the same answer as a wrong one, and neither failure
    // stands in the way of the right password afterwards.
    QCOMPARE(again.unlock(QStringLiteral("short")), badPassword);
    QCOMPARE(again.unlock(password), QString());
    QCOMPARE(again.unlockedAddress(), wallet.unlockedAddress());
    // A second creation must leave the existing key alone even with the right password, since
    // replacing the file would lose the seed behind the address.
    QCOMPARE(wallet.createKey(password), QStringLiteral("Klíč už existuje nebo se právě vytváří."));

    again.copyAddress();
    QCOMPARE(QGuiApplication::clipboard()->text(), wallet.unlockedAddress());
    // The marker tells a wallet that leaves the clipboard alone from one that copies an empty
    // address: the fresh object below has a key file but is still locked.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    DevWallet(keyPath()).copyAddress();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  }

  void passwordLengths_data()
  {
    // Both limits are tried from both sides: 12 and 256 characters pass, 11 and 257 do not.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("11") << 11 << false;
    QTest::newRow("12") << 12 << true;
    QTest::newRow("256") << 256 << true;
    QTest::newRow("257") << 257 << false;
  }

  void passwordLengths()
  {
    QFETCH(int, length);
    QFETCH(bool, accepted);
    DevWallet wallet(keyPath());
    QCOMPARE(wallet.createKey(QString(length, QLatin1Char('p'))),
             accepted ? QString() : QStringLiteral("Zvol heslo dlouhé 12 až 256 znaků."));
    // A refused password must not leave a key file behind.
    QCOMPARE(wallet.hasKey(), accepted);
  }

  void damagedKeyFiles_data()
  {
    // Damage that can be seen in the file itself gives badFile; damage that shows up only when the
    // box is opened gives badPassword.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("version 2") << "version" << QJsonValue(2) << badFile;
    // A null value tells the test to remove the field instead of changing it.
    QTest::newRow("no version") << "version" << QJsonValue() << badFile;
    QTest::newRow("other chain") << "chain_id" << QJsonValue(QString(64, 'f')) << badFile;
    QTest::newRow("salt of 23") << "salt" << QJsonValue(QString(23, 'A')) << badFile;
    QTest::newRow("salt of 25") << "salt" << QJsonValue(QString(25, 'A')) << badFile;
    // The asterisk is outside the Base64 alphabet. A decoder that skips unknown characters, as
    // Qt's does by default, would let it pass.
    QTest::newRow("salt outside Base64") << "salt" << QJsonValue(QStringLiteral("AAAAAAAAAAAAAAAAAAAA*A==")) << badFile;
    // damagedKeyFiles replaces both the value and the message of this row.
    QTest::newRow("address of another key") << "address" << QJsonValue(QStringLiteral("other")) << badFile;
    // Well-formed, so reading succeeds, but the box no longer authenticates, which looks the same
    // as a wrong password.
    QTest::newRow("nonce changed") << "nonce" << QJsonValue(QString(32, 'A')) << badPassword;
  }

  void damagedKeyFiles()
  {
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QCOMPARE(DevWallet(keyPath()).createKey(password), QString());
    QJsonObject file = readJson(keyPath());
    if (value.isNull())
      file.remove(field);
    else if (field == QLatin1String("address"))
      file[field] = watched;
    else
      file[field] = value;
    // The watched address is valid for this chain, so the file reads well, and the mismatch
    // appears only once the decrypted seed gives another address.
    if (field == QLatin1String("address"))
      message = badPassword;
    writeJson(keyPath(), file);
    DevWallet wallet(keyPath());
    QCOMPARE(wallet.unlock(password), message);
    QVERIFY(wallet.unlockedAddress().isEmpty());
  }

  void keyFileSize()
  {
    QCOMPARE(DevWallet(keyPath()).createKey(password), QString());
    const QJsonObject file = readJson(keyPath());
    writeJson(keyPath(), file, 2048);
    QCOMPARE(DevWallet(keyPath()).unlock(password), QString());
    // One byte past the limit of 2048 the file counts as unavailable, with the same message as a
    // missing one, although its JSON is still intact.
    writeJson(keyPath(), file, 2049);
    QCOMPARE(DevWallet(keyPath()).unlock(password), noFile);
    QFile::remove(keyPath());
    QCOMPARE(DevWallet(keyPath()).unlock(password), noFile);
  }

  void twoProcessesCreating()
  {
    TestProcess first;
    TestProcess second;
    // Both children run this same program, whose main creates a key at the given path instead of
    // running tests. They are started before either is waited for, so that they can overlap.
    for (TestProcess *child : {&first, &second})
      child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--create-key"), keyPath()});
    QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
    QStringList outcomes{QString::fromUtf8(first.readAllStandardOutput()),
                         QString::fromUtf8(second.readAllStandardOutput())};
    // Which child wins is not fixed. Sorting puts the winner's empty output first and the loser's
    // message second.
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{QString(), QStringLiteral("Klíč už existuje nebo se právě vytváří.")}));
    QCOMPARE(DevWallet(keyPath()).unlock(password), QString());
  }

  void formatAtoms_data()
  {
    // A coin has 100000000 atoms. 1124990000 is 11 coins and 24990000 atoms; the fraction loses
    // its trailing zeros and gives 11,2499.
    QTest::addColumn<qint64>("atoms");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("5") << qint64(5) << "0,00000005";
    QTest::newRow("1 coin") << qint64(100000000) << "1";
    QTest::newRow("11,2499") << qint64(1124990000) << "11,2499";
    QTest::newRow("negative") << qint64(-125010000) << "-1,2501";
    QTest::newRow("grouped") << qint64(123456789012345678) << "1 234 567 890,12345678";
    // The smallest qint64 has no positive counterpart, so a formatter that simply negates the
    // number would overflow here.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92 233 720 368,54775808";
  }

  void formatAtoms()
  {
    QFETCH(qint64, atoms);
    QFETCH(QString, text);
    QCOMPARE(vorn_devnet::formatAtoms(atoms), text);
  }

  void demoView()
  {
    DevWallet wallet(keyPath());
    wallet.demo();
    const QVariantMap view = wallet.ledgerView();
    QVERIFY(wallet.errorText().isEmpty());
    QCOMPARE(view.value("demo").toBool(), true);
    QVERIFY(DevWallet::validAddress(view.value("address").toString()));
    QCOMPARE(view.value("height").toString(), QStringLiteral("18"));
    // The balance follows from the two history entries: 12,5 received less 1,2501 sent is 11,2499.
    QCOMPARE(view.value("confirmed").toString(), QStringLiteral("11,2499"));
    QCOMPARE(view.value("spendable").toString(), QStringLiteral("11,2499"));
    QCOMPARE(view.value("historyCount").toLongLong(), 2);
    const QVariantList history = view.value("history").toList();
    QCOMPARE(history.size(), 2);
    // The newest entry comes first. Incoming amounts carry an explicit plus, unlike the balances.
    QCOMPARE(history[0].toMap().value("label").toString(), QStringLiteral("Odchozí převod"));
    QCOMPARE(history[0].toMap().value("height").toString(), QStringLiteral("16"));
    QCOMPARE(history[0].toMap().value("amount").toString(), QStringLiteral("-1,2501"));
    QCOMPARE(history[1].toMap().value("label").toString(), QStringLiteral("Příchozí převod"));
    QCOMPARE(history[1].toMap().value("amount").toString(), QStringLiteral("+12,5"));
  }

  void endpoints_data()
  {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("usable");
    // endpoints puts the fake node's address in place of %1.
    QTest::newRow("loopback with port") << "%1" << true;
    QTest::newRow("loopback with slash") << "%1/" << true;
    QTest::newRow("spaces around") << "  %1  " << true;
    // Refused although the name usually means this machine: plain HTTP is accepted for a literal
    // loopback address, not for a name that has to be resolved.
    QTest::newRow("localhost") << "http://localhost:1" << false;
    QTest::newRow("other host over HTTP") << "http://10.0.0.1:1" << false;
    QTest::newRow("path") << "%1/v1" << false;
    QTest::newRow("query") << "%1/?a=1" << false;
    QTest::newRow("fragment") << "%1/#top" << false;
    QTest::newRow("user") << "http://u@127.0.0.1:1" << false;
    QTest::newRow("port 0") << "http://127.0.0.1:0" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1:1" << false;
    QTest::newRow("empty") << "" << false;
  }

  void endpoints()
  {
    QFETCH(QString, endpoint);
    QFETCH(bool, usable);
    serve("/v1/devnet/wallet/" + watched, QJsonDocument(ledger(watched)).toJson());
    // The served reply stays the same for every row, but the count below must cover this refresh
    // alone.
    fake.clearLog();
    DevWallet wallet(keyPath());
    wallet.refresh(QString(endpoint).replace(QStringLiteral("%1"), nodeUrl()), QStringLiteral(" ") + watched + QStringLiteral(" "));
    QVERIFY(settled(wallet));
    QCOMPARE(wallet.errorText(), usable ? QString() : badEndpoint);
    // A refused endpoint must not cause a request; this matters for the path, query and fragment
    // rows, which do point at the fake node.
    QCOMPARE(fake.requestCount(), usable ? 1 : 0);
    if (usable)
      QCOMPARE(wallet.ledgerView().value("spendable").toString(), QStringLiteral("2"));
  }

  void ipv6Loopback()
  {
    DevWallet wallet(keyPath());
    // Nothing listens there; the endpoint is accepted and the request fails.
    wallet.refresh(QStringLiteral("http://[::1]:9"), watched);
    // Endpoint errors are set before refresh returns, so an empty text here means that the address
    // was accepted.
    QVERIFY(wallet.errorText().isEmpty());
    QVERIFY(settled(wallet));
    QCOMPARE(wallet.errorText(), QStringLiteral("Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu."));
  }

  void noWatchedAddress()
  {
    DevWallet wallet(keyPath());
    fake.clearLog();
    // Blank text counts as no address, and this wallet has no unlocked one to use instead, so the
    // refusal comes at once and nothing is sent.
    wallet.refresh(nodeUrl(), QStringLiteral("   "));
    QCOMPARE(wallet.errorText(), noAddress);
    QCOMPARE(fake.requestCount(), 0);
  }

  void replies_data()
  {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("accepted");
    // One entry more than the 60 that the view shows.
    QJsonArray sixtyOne;
    for (int i = 0; i < 61; ++i)
      sixtyOne.append(entry(i));
    QJsonArray badLast = sixtyOne;
    // An unknown kind in the one entry that would not be shown still makes the whole reply
    // invalid, so entries are checked before the list is cut.
    badLast[60] = entry(60, QStringLiteral("gift"));
    // Copies a good ledger and replaces one field, so a refusal can be traced to that field.
    auto with = [&](const QString &key, const QJsonValue &value) {
      QJsonObject o = ledger(watched);
      o[key] = value;
      return o;
    };
    QTest::newRow("plain") << ledger(watched) << true;
    QTest::newRow("61 entries") << ledger(watched, sixtyOne) << true;
    QTest::newRow("invalid 61st") << ledger(watched, badLast) << false;
    QTest::newRow("other address") << ledger(modelAddress(QByteArray(64, '8'))) << false;
    QTest::newRow("other chain") << with("chain_id", QString(64, 'f')) << false;
    // One atom more than the 300000000 confirmed.
    QTest::newRow("spendable over confirmed") << with("spendable_atoms", 300000001) << false;
    QTest::newRow("upper-case tip") << with("tip", QString(64, 'A')) << false;
    QTest::newRow("fractional height") << with("height", 10.5) << false;
    QTest::newRow("history not a list") << with("history", QJsonObject()) << false;
    // A mining entry has to bring something, while a transfer may leave the balance unchanged, as
    // the next row shows.
    QTest::newRow("mining of 0") << ledger(watched, {entry(1, "mining", 0)}) << false;
    QTest::newRow("transfer of 0") << ledger(watched, {entry(1, "transfer", 0)}) << true;
    // Entry heights run from 1 to the ledger's own height of 10, so 0 and 11 both fall outside.
    QTest::newRow("height 0") << ledger(watched, {entry(1, "transfer", 5, 0)}) << false;
    QTest::newRow("above the top") << ledger(watched, {entry(1, "transfer", 5, 11)}) << false;
    QTest::newRow("no change") << ledger(watched, {QJsonObject{{"kind", "transfer"}, {"txid", QString(64, 'b')}, {"height", 2}}}) << false;
  }

  void replies()
  {
    QFETCH(QJsonObject, reply);
    QFETCH(bool, accepted);
    serve("/v1/devnet/wallet/" + watched, QJsonDocument(reply).toJson());
    DevWallet wallet(keyPath());
    wallet.refresh(nodeUrl(), watched);
    QVERIFY(settled(wallet));
    QCOMPARE(wallet.errorText(), accepted ? QString() : badReply);
    QCOMPARE(wallet.ledgerView().isEmpty(), !accepted);
    if (!accepted)
      return;
    const QVariantMap view = wallet.ledgerView();
    const QJsonArray history = reply.value("history").toArray();
    // The count covers the full history even where the list stops: with 61 entries it says 61 and
    // the list holds 60.
    QCOMPARE(view.value("historyCount").toLongLong(), history.size());
    QCOMPARE(view.value("history").toList().size(), qMin<qsizetype>(60, history.size()));
    const QVariantMap first = view.value("history").toList().first().toMap();
    if (history.first().toObject().value("delta_atoms").toInt() == 0)
      QCOMPARE(first.value("amount").toString(), QStringLiteral("0"));
    // Holds for the transfer of 0 as well, which is labelled as incoming but shown without a plus.
    QCOMPARE(first.value("label").toString(), QStringLiteral("Příchozí převod"));
  }

  void replySize_data()
  {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("error");
    // The limit is 4 MiB plus 4096 bytes: 4194304 + 4096 = 4198400.
    QTest::newRow("4198400") << 4198400 << QString();
    QTest::newRow("4198401") << 4198401 << QStringLiteral("Odpověď uzlu je příliš velká.");
  }

  void replySize()
  {
    QFETCH(int, size);
    QFETCH(QString, error);
    QByteArray body = QJsonDocument(ledger(watched)).toJson(QJsonDocument::Compact);
    body += QByteArray(size - body.size(), ' ');
    serve("/v1/devnet/wallet/" + watched, body);
    DevWallet wallet(keyPath());
    wallet.refresh(nodeUrl(), watched);
    QVERIFY(settled(wallet));
    // The oversized reply is cut off either while it streams or at its end.
    if (error.isEmpty())
      QCOMPARE(wallet.errorText(), error);
    else
      QVERIFY2(wallet.errorText() == error || wallet.errorText() == badReply, qPrintable(wallet.errorText()));
    QCOMPARE(wallet.ledgerView().isEmpty(), !error.isEmpty());
  }

  void secondRefreshWins()
  {
    // The delay keeps the refresh pending while demo() is called.
    serve("/v1/devnet/wallet/" + watched, QJsonDocument(ledger(watched)).toJson(), {{"delay", 0.3}});
    DevWallet wallet(keyPath());
    wallet.refresh(nodeUrl(), watched);
    wallet.demo();
    QVERIFY(!wallet.busy());
    // Longer than the delay of 0.3 seconds, so the late reply has had time to arrive and would
    // have replaced the demo by now.
    QTest::qWait(600);
    QCOMPARE(wallet.ledgerView().value("demo").toBool(), true);
    QVERIFY(wallet.errorText().isEmpty());
  }
};

int main(int argc, char **argv)
{
  // Child mode for twoProcessesCreating. The parent judges by the output, where nothing printed
  // means success, and not by the exit code.
  if (argc == 3 && qstrcmp(argv[1], "--create-key") == 0)
  {
    QCoreApplication app(argc, argv);
    printf("%s", DevWallet(QString::fromLocal8Bit(argv[2])).createKey(password).toUtf8().constData());
    return 0;
  }
  // The clipboard test needs a GUI application, whereas creating a key above gets by with a core
  // one.
  QGuiApplication app(argc, argv);
  DevnetTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "devnet_test.moc"
