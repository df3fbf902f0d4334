// Unlocking: the child's start, its login file, the open/create/restore call,
// the relay journal check, and lock.
#include <signal.h>
#include <sys/stat.h>

#include <malloc.h>

#include <atomic>
#include <cstring>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui/common/secrets.h"
#include "gui_test_support.h"

namespace
{
const QString unlockedText = QStringLiteral("Peněženka je odemčená.");
const QString notStartedText = QStringLiteral("Místní jádro VORN se nepodařilo spustit.");
const QString endedText = QStringLiteral("Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.");
const QString lockedText = QStringLiteral("Kniha je zavřená. Peněženka je zamčená.");
const QString fakeAddress = QStringLiteral("C") + QString(94, QLatin1Char('1'));

QStringList sessionDirs(const QString &walletDir)
{
  return QDir(walletDir).entryList({QStringLiteral(".session-*")}, QDir::Dirs | QDir::Hidden);
}

void touchKeys(const FakeService &fake)
{
  QDir().mkpath(fake.walletDir());
  QFile keys(fake.walletDir() + QStringLiteral("/vorn.keys"));
  keys.open(QIODevice::WriteOnly);
}

bool processAlive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

qint64 fakePid(const FakeService &fake)
{
  for (const QJsonObject &e : fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("start"))
      return e.value(QLatin1String("pid")).toInteger();
  return -1;
}

const char tagReference[] = R"PY(
import hashlib, hmac, sys
lines = sys.stdin.read().split("\n")
key = bytes.fromhex(lines[0])
for l in lines[1:-1]:
    print(hmac.new(key, bytes.fromhex(l), hashlib.sha512).digest()[:32].hex())
)PY";

constexpr unsigned char mask = 0x5a;

// Whether the masked bytes, unmasked, occur in any private writable mapping of
// this process. The needle stays masked, so it never matches itself.
bool inWritableMemory(const QByteArray &masked)
{
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly))
    return true;
  const QByteArray text = maps.readAll();
  const auto first = static_cast<unsigned char>(masked[0] ^ mask);
  for (const QByteArray &line : text.split('\n'))
  {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 2 || f[1] != "rw-p" || (f.size() >= 6 && f[5].startsWith("[v")))
      continue;
    const QList<QByteArray> range = f[0].split('-');
    const auto *p = reinterpret_cast<const unsigned char *>(range[0].toULongLong(nullptr, 16));
    const auto *end = reinterpret_cast<const unsigned char *>(range[1].toULongLong(nullptr, 16));
    const auto n = static_cast<size_t>(masked.size());
    while (p + n <= end)
    {
      p = static_cast<const unsigned char *>(std::memchr(p, first, static_cast<size_t>(end - p)));
      if (p == nullptr || p + n > end)
        break;
      size_t k = 1;
      while (k < n && static_cast<unsigned char>(p[k] ^ mask) == static_cast<unsigned char>(masked[k]))
        ++k;
      if (k == n)
        return true;
      ++p;
    }
  }
  return false;
}

// A sanitizer owns the allocator and maps terabytes of shadow memory: this
// program's free cannot hand its blocks on, and no search can read every
// writable mapping. The copies are looked for in the plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool memorySearched = false;
#else
constexpr bool memorySearched = true;

bool holdsMasked(const unsigned char *p, size_t size, const QByteArray &masked)
{
  const auto n = static_cast<size_t>(masked.size());
  if (n == 0 || size < n)
    return false;
  const auto first = static_cast<unsigned char>(masked[0] ^ mask);
  for (const unsigned char *end = p + size; p + n <= end; ++p)
  {
    p = static_cast<const unsigned char *>(std::memchr(p, first, static_cast<size_t>(end - p)));
    if (p == nullptr || p + n > end)
      return false;
    size_t k = 1;
    while (k < n && static_cast<unsigned char>(p[k] ^ mask) == static_cast<unsigned char>(masked[k]))
      ++k;
    if (k == n)
      return true;
  }
  return false;
}
#endif

// While set, every block released through free is searched for these.
std::atomic<const QByteArray *> watchedSecrets[2];
std::atomic<int> unwipedFrees{0};

QByteArray maskedUtf16(const QString &text)
{
  QByteArray out(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
  for (char &c : out)
    c = static_cast<char>(c ^ mask);
  return out;
}
}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void __libc_free(void *);

extern "C" void free(void *p)
{
  if (p != nullptr)
    for (const auto &watched : watchedSecrets)
      if (const QByteArray *needle = watched.load())
        if (holdsMasked(static_cast<const unsigned char *>(p), malloc_usable_size(p), *needle))
          ++unwipedFrees;
  __libc_free(p);
}
#endif

class UnlockTest : public QObject
{
  Q_OBJECT

private slots:
  void childGetsItsArgumentsAndAPrivateSession();
  void loginFiles();
  void childEndingBeforeItsLoginGivesOneText();
  void wrongPasswordReusesTheChild();
  void accessRefusals();
  void restoreSendsTheSimplifiedPhrase();
  void lockDuringTheLoginPoll();
  void childIgnoringTerminateIsKilled();
  void passwordTagAgreesWithPython();
  void journals();
  void unlockSecretsLeaveNoCopies();
};

void UnlockTest::childGetsItsArgumentsAndAPrivateSession()
{
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  QCOMPARE(statusOf(wallet), unlockedText);
  QCOMPARE(wallet.property("address").toString(), fakeAddress);
  QJsonObject start;
  for (const QJsonObject &e : fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("start"))
      start = e;
  const QStringList argv = start.value(QLatin1String("argv")).toVariant().toStringList();
  QCOMPARE(argv.size(), 17);
  const QString port = argv.value(5);
  QVERIFY(port.toUShort() > 0);
  // The node address is the bridge, listening while the wallet is open.
  const quint16 bridgePort = argv.value(7).section(QLatin1Char(':'), 1).toUShort();
  const auto bridgeListens = [bridgePort]() {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), bridgePort);
    return probe.waitForConnected(5000);
  };
  QVERIFY(bridgePort > 0 && bridgeListens());
  const QStringList expected = {QStringLiteral("--wallet-dir"), QDir(fake.walletDir()).absolutePath(),
                                QStringLiteral("--rpc-bind-ip"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--rpc-bind-port"), port,
                                QStringLiteral("--daemon-address"), QStringLiteral("127.0.0.1:%1").arg(bridgePort),
                                QStringLiteral("--rpc-ssl"), QStringLiteral("disabled"),
                                QStringLiteral("--daemon-ssl"), QStringLiteral("disabled"),
                                QStringLiteral("--allow-mismatched-daemon-version"),
                                QStringLiteral("--log-file"), QStringLiteral("/dev/null"),
                                QStringLiteral("--log-level"), QStringLiteral("0")};
  QCOMPARE(argv, expected);

  const QString cwd = start.value(QLatin1String("cwd")).toString();
  const QStringList sessions = sessionDirs(fake.walletDir());
  QCOMPARE(sessions.size(), 1);
  QCOMPARE(QFileInfo(cwd).canonicalFilePath(), QFileInfo(fake.walletDir() + QLatin1Char('/') + sessions[0]).canonicalFilePath());
  QVERIFY(sessions[0].size() == QStringLiteral(".session-XXXXXX").size());
  struct stat st;
  QCOMPARE(::stat(QFile::encodeName(cwd).constData(), &st), 0);
  QCOMPARE(st.st_mode & 07777, 0700u);
  QVERIFY(QFile::exists(cwd + QStringLiteral("/ostrel-wallet-rpc.%1.login").arg(port)));

  QVERIFY(wallet.matchesPassword(QStringLiteral("password-123")));
  QVERIFY(!wallet.matchesPassword(QStringLiteral("password-124")));
  QVERIFY(!wallet.matchesPassword(QString()));

  QSignalSpy closed(&wallet, &NativeWallet::closed);
  wallet.lock();
  QCOMPARE(closed.count(), 1);
  QCOMPARE(statusOf(wallet), lockedText);
  QVERIFY(!wallet.property("open").toBool());
  QVERIFY(!wallet.matchesPassword(QStringLiteral("password-123")));
  QVERIFY(sessionDirs(fake.walletDir()).isEmpty());
  QVERIFY(!bridgeListens());
  QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
}

void UnlockTest::loginFiles()
{
  struct Row
  {
    QString login;
    bool accepted;
  };
  const QList<Row> rows = {
      {QStringLiteral("u:") + QString(12, QLatin1Char('p')), true},
      {QStringLiteral("u:") + QString(11, QLatin1Char('p')), false},
      {QStringLiteral("u:") + QString(509, QLatin1Char('p')), true},
      {QStringLiteral("u:") + QString(510, QLatin1Char('p')), false},
      {QStringLiteral("u:password:123456"), false},
      {QStringLiteral(":") + QString(20, QLatin1Char('p')), false},
      {QStringLiteral("user:password-1234\r\n"), true},
      {QStringLiteral(" \tuser:password-1234 \n"), true},
      {QStringLiteral("u:") + QString(6, QChar(0x017E)), true},
      {QStringLiteral("u:") + QString(5, QChar(0x017E)) + QLatin1Char('p'), false},
  };
  std::vector<std::unique_ptr<FakeService>> fakes;
  std::vector<std::unique_ptr<NativeWallet>> wallets;
  QElapsedTimer clock;
  clock.start();
  // A login file that is a link to a good one is never followed.
  fakes.push_back(std::make_unique<FakeService>(QJsonObject{{QStringLiteral("login_symlink"), true}}));
  wallets.push_back(std::make_unique<NativeWallet>(fakes.back()->walletDir()));
  wallets.back()->access(QStringLiteral("password-123"));
  for (const Row &r : rows)
  {
    fakes.push_back(std::make_unique<FakeService>(QJsonObject{{QStringLiteral("login"), r.login}}));
    wallets.push_back(std::make_unique<NativeWallet>(fakes.back()->walletDir()));
    wallets.back()->access(QStringLiteral("password-123"));
  }
  QVERIFY(waitUntil(
      [&]() {
        for (auto &w : wallets)
          if (w->busy())
            return false;
        return true;
      },
      25000));
  // 150 polls of 100 ms.
  QVERIFY(clock.elapsed() >= 14500);
  QCOMPARE(statusOf(*wallets[0]), notStartedText);
  QCOMPARE(fakes[0]->requests().size(), 0);
  fakes.erase(fakes.begin());
  wallets.erase(wallets.begin());
  for (size_t i = 0; i < rows.size(); ++i)
  {
    // A login past ASCII is counted in UTF-8 bytes; the network layer's
    // Digest then speaks for it, so only that it was taken is checked.
    const bool ascii = rows[i].login == QString::fromLatin1(rows[i].login.toLatin1()) && rows[i].login.toLatin1().size() == rows[i].login.toUtf8().size();
    if (rows[i].accepted && !ascii)
      QVERIFY(statusOf(*wallets[i]) != notStartedText && !fakes[i]->requests().isEmpty());
    else
    {
      QCOMPARE(statusOf(*wallets[i]), rows[i].accepted ? unlockedText : notStartedText);
      QCOMPARE(wallets[i]->property("open").toBool(), rows[i].accepted);
    }
    if (!rows[i].accepted)
    {
      QCOMPARE(fakes[i]->requests().size(), 0);
      QVERIFY(sessionDirs(fakes[i]->walletDir()).isEmpty());
    }
  }
}

void UnlockTest::childEndingBeforeItsLoginGivesOneText()
{
  FakeService fake(QJsonObject{{QStringLiteral("exit_before_login"), 3}, {QStringLiteral("login_delay_ms"), 300}});
  // Outlives the wallet, whose destructor still emits changed.
  QStringList texts;
  NativeWallet wallet(fake.walletDir());
  connect(&wallet, &NativeWallet::changed, this, [&]() {
    if (texts.isEmpty() || texts.last() != statusOf(wallet))
      texts << statusOf(wallet);
  });
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 10000));
  QTest::qWait(500);
  QCOMPARE(statusOf(wallet), endedText);
  QVERIFY(!texts.contains(notStartedText));
  QVERIFY(sessionDirs(fake.walletDir()).isEmpty());
}

void UnlockTest::wrongPasswordReusesTheChild()
{
  FakeService fake(QJsonObject{
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("open_wallet"),
                    QJsonArray{QJsonObject{{QStringLiteral("error"),
                                            QJsonObject{{QStringLiteral("code"), -1},
                                                        {QStringLiteral("message"), QStringLiteral("bad password")}}}},
                               QJsonObject{{QStringLiteral("result"), QJsonObject()}}}}}}});
  touchKeys(fake);
  NativeWallet wallet(fake.walletDir());
  wallet.access(QStringLiteral("wrong-password"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), QStringLiteral("Peněženku se nepodařilo odemknout. Zkontroluj heslo."));
  QVERIFY(!wallet.property("open").toBool());
  // One character opens an existing wallet; the same child and login serve it.
  wallet.access(QStringLiteral("x"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), unlockedText);
  QCOMPARE(fake.events(QStringLiteral("start")), 1);
  QCOMPARE(fake.requests(QStringLiteral("open_wallet")).size() >= 2, true);
  QVERIFY(wallet.matchesPassword(QStringLiteral("x")));
  QVERIFY(!wallet.matchesPassword(QStringLiteral("wrong-password")));
}

void UnlockTest::accessRefusals()
{
  const QString shortText = QStringLiteral("Pro novou peněženku zadej heslo alespoň o osmi znacích.");
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  wallet.access(QString());
  QCOMPARE(statusOf(wallet), shortText);
  wallet.access(QStringLiteral("1234567"));
  QCOMPARE(statusOf(wallet), shortText);
  QVERIFY(!wallet.busy());
  touchKeys(fake);
  wallet.access(QString());
  QCOMPARE(statusOf(wallet), shortText);
  wallet.access(QStringLiteral("password-123"), QStringLiteral("abbey"));
  QCOMPARE(statusOf(wallet), QStringLiteral("V tomto zařízení už je uložená nativní peněženka."));
  wallet.operationBusy = true;
  wallet.access(QStringLiteral("password-123"));
  QCOMPARE(statusOf(wallet), QStringLiteral("V tomto zařízení už je uložená nativní peněženka."));
  QCOMPARE(fake.events(QStringLiteral("start")), 0);
}

void UnlockTest::restoreSendsTheSimplifiedPhrase()
{
  FakeService restoring;
  NativeWallet wallet(restoring.walletDir());
  wallet.access(QStringLiteral("password-123"), QStringLiteral("  abbey \t ability\n\"able\"  "));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), unlockedText);
  const QList<QJsonObject> calls = restoring.requests(QStringLiteral("restore_deterministic_wallet"));
  QVERIFY(!calls.isEmpty());
  QCOMPARE(calls.last().value(QLatin1String("body")).toString(),
           QStringLiteral("{\"id\":\"book\",\"jsonrpc\":\"2.0\",\"method\":\"restore_deterministic_wallet\","
                          "\"params\":{\"filename\":\"vorn\",\"password\":\"password-123\",\"restore_height\":0,"
                          "\"seed\":\"abbey ability \\\"able\\\"\"}}"));

  // White space alone is no phrase: a new wallet.
  FakeService creating;
  NativeWallet other(creating.walletDir());
  other.access(QStringLiteral("password-123"), QStringLiteral(" \t\n"));
  QVERIFY(waitUntil([&]() { return !other.busy(); }, 20000));
  QCOMPARE(creating.requests(QStringLiteral("create_wallet")).size() > 0, true);
  QCOMPARE(creating.requests(QStringLiteral("restore_deterministic_wallet")).size(), 0);
}

void UnlockTest::lockDuringTheLoginPoll()
{
  FakeService fake(QJsonObject{{QStringLiteral("login_delay_ms"), 3000}});
  NativeWallet wallet(fake.walletDir());
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return fake.events(QStringLiteral("start")) == 1; }, 5000));
  QTest::qWait(300);
  wallet.lock();
  QVERIFY(statusOf(wallet).isEmpty());
  QVERIFY(!wallet.busy());
  QTest::qWait(1000);
  QVERIFY(statusOf(wallet).isEmpty());
  QCOMPARE(wallet.findChildren<QTimer *>().size(), 0);
  QVERIFY(sessionDirs(fake.walletDir()).isEmpty());
  QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
  QCOMPARE(fake.events(QStringLiteral("login")), 0);
}

void UnlockTest::childIgnoringTerminateIsKilled()
{
  FakeService fake(QJsonObject{{QStringLiteral("ignore_sigterm"), true}});
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  const qint64 pid = fakePid(fake);
  QVERIFY(pid > 0 && processAlive(pid));
  QElapsedTimer clock;
  clock.start();
  wallet.lock();
  const qint64 took = clock.elapsed();
  QVERIFY2(took >= 3400 && took < 5000, qPrintable(QString::number(took)));
  QVERIFY(waitUntil([&]() { return !processAlive(pid); }, 1000));
  QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
  QVERIFY(sessionDirs(fake.walletDir()).isEmpty());
}

void UnlockTest::passwordTagAgreesWithPython()
{
  const QStringList passwords = {QStringLiteral("password-123"), QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy"),
                                 QStringLiteral("пароль"), QStringLiteral("密码🔑"), QStringLiteral("x"), QString(),
                                 QString(300, QChar(0x00E9))};
  QByteArray key(32, '\0');
  for (int i = 0; i < key.size(); ++i)
    key[i] = static_cast<char>(37 * i + 11);
  QByteArray input = key.toHex() + '\n';
  for (const QString &p : passwords)
    input += p.toUtf8().toHex() + '\n';
  const QByteArray out = python(QString::fromLatin1(tagReference), input);
  const QList<QByteArray> tags = out.split('\n');
  QCOMPARE(tags.size(), passwords.size() + 1);
  for (int i = 0; i < passwords.size(); ++i)
    QCOMPARE(passwordTag(passwords[i], key).toHex(), tags[i]);
}

void UnlockTest::journals()
{
  struct Row
  {
    const char *name;
    QByteArray content;
    QString status;
  };
  const QByteArray owned = QJsonDocument(QJsonObject{{QStringLiteral("owner"), fakeAddress},
                                                     {QStringLiteral("metadata"), QStringLiteral("0a0b")},
                                                     {QStringLiteral("recipient"), QStringLiteral("Cabc")},
                                                     {QStringLiteral("amount"), QStringLiteral("1,5")}})
                               .toJson(QJsonDocument::Compact);
  const QString unverifiable = QStringLiteral("Záznam rozpracované platby nelze ověřit.");
  QByteArray huge(33554433, ' ');
  huge.replace(0, owned.size(), owned);
  QByteArray limit(33554432, ' ');
  limit.replace(0, owned.size(), owned);
  const QList<Row> rows = {
      {"valid", owned, unlockedText},
      {"at the limit", limit, unlockedText},
      {"over the limit", huge, QStringLiteral("Záznam rozpracované platby nelze načíst.")},
      {"other owner", QByteArray(owned).replace("C111", "C112"), unverifiable},
      {"not JSON", "{\"owner\":", unverifiable},
      {"no metadata",
       QJsonDocument(QJsonObject{{QStringLiteral("owner"), fakeAddress}, {QStringLiteral("metadata"), QString()}})
           .toJson(),
       unverifiable},
      {"split, not checked yet",
       QJsonDocument(QJsonObject{{QStringLiteral("owner"), fakeAddress},
                                 {QStringLiteral("metadata"), QStringLiteral("0a")},
                                 {QStringLiteral("parts"), QJsonArray()}})
           .toJson(),
       unverifiable},
  };
  std::vector<std::unique_ptr<FakeService>> fakes;
  std::vector<std::unique_ptr<NativeWallet>> wallets;
  for (const Row &r : rows)
  {
    fakes.push_back(std::make_unique<FakeService>());
    QDir().mkpath(fakes.back()->walletDir());
    QFile journal(fakes.back()->walletDir() + QStringLiteral("/relay.json"));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(r.content);
    journal.close();
    wallets.push_back(std::make_unique<NativeWallet>(fakes.back()->walletDir()));
    wallets.back()->access(QStringLiteral("password-123"));
  }
  QVERIFY(waitUntil(
      [&]() {
        for (auto &w : wallets)
          if (w->busy())
            return false;
        return true;
      },
      25000));
  for (size_t i = 0; i < rows.size(); ++i)
  {
    QVERIFY2(statusOf(*wallets[i]) == rows[i].status, rows[i].name);
    const bool unlocked = rows[i].status == unlockedText;
    QCOMPARE(wallets[i]->property("open").toBool(), unlocked);
    QVERIFY2(QFile::exists(fakes[i]->walletDir() + QStringLiteral("/relay.json")), rows[i].name);
    const QVariantMap review = wallets[i]->property("review").toMap();
    QCOMPARE(review.value(QStringLiteral("committed")).toBool(), unlocked);
    if (unlocked)
      QCOMPARE(review.value(QStringLiteral("amount")).toString(), QStringLiteral("1,5"));
    else
      QVERIFY(sessionDirs(fakes[i]->walletDir()).isEmpty());
  }
}

void UnlockTest::unlockSecretsLeaveNoCopies()
{
  if (!memorySearched)
    QSKIP("a sanitizer owns the allocator and the address space");
  {
    // The search finds a live copy.
    const QString probe = QStringLiteral("sonda-") + QString::number(QRandomGenerator::global()->generate64(), 36);
    QVERIFY(inWritableMemory(maskedUtf16(probe)));
  }
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  // Built at run time, so no literal holds the whole text.
  QString password = QStringLiteral("Tajné-heslo-") + QString::number(QRandomGenerator::global()->generate64(), 36);
  QString words = QStringLiteral("slova obnovy ") + QString::number(QRandomGenerator::global()->generate64(), 36);
  const QByteArray passwordNeedle = maskedUtf16(password);
  const QByteArray wordsNeedle = maskedUtf16(words.simplified());
  const QByteArray wordsNeedleAsTyped = maskedUtf16(words);
  watchedSecrets[0] = &passwordNeedle;
  watchedSecrets[1] = &wordsNeedle;
  wallet.access(password, words);
  vorn_secret::wipe(password);
  vorn_secret::wipe(words);
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), unlockedText);
  QTest::qWait(200);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  wallet.lock();
  watchedSecrets[0] = nullptr;
  watchedSecrets[1] = nullptr;
  // No copy was released unwiped, and none is left.
  QCOMPARE(unwipedFrees.load(), 0);
  QVERIFY(!inWritableMemory(passwordNeedle));
  QVERIFY(!inWritableMemory(wordsNeedle));
  QVERIFY(!inWritableMemory(wordsNeedleAsTyped));
}

QTEST_GUILESS_MAIN(UnlockTest)
#include "unlock_test.moc"
