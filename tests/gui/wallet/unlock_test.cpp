// Unlocking: the child's start, its login file, the open/create/restore call,
// the relay journal check, and lock.
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui/wallet/save_failure.h"
#include "gui/wallet/walletbooks.h"
#include "gui/common/quit_signals.h"
#include "gui/common/secrets.h"
#include "gui_test_support.h"
#include "shipped_children.h"
#include "test_process.h"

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

// Answered "open_wallet" calls (the first try of each is refused for its login).
int opened(const FakeService &fake)
{
  int n = 0;
  for (const QJsonObject &r : fake.requests(QStringLiteral("open_wallet")))
    n += r.value(QLatin1String("auth")).toBool();
  return n;
}

const char controllerChild[] = "VORN_UNLOCK_CHILD";
// This program started again under the write-fault shim: it unlocks the
// wallet of the folder given and prints the status line's source.
const char fullDiskChild[] = "VORN_FULL_DISK_CHILD";
const QString noSpaceToOpen = QStringLiteral(
    "Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.");
const QString noPermissionToOpen = QStringLiteral(
    "Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.");
const QString noSpaceForNew =
    QStringLiteral("Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na "
                   "disku a zkus to znovu.");
const QString noPermissionForNew =
    QStringLiteral("Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol "
                   "zápis a zkus to znovu.");

// With a book, the wallet of the folder opens and a new book is added beside
// it, with new words or restored from the backup file VORN_FULL_DISK_BACKUP
// and its own words: the books' status line's source is printed then.
int runFullDisk(const QString &directory, bool book)
{
  NativeWallet wallet(directory);
  WalletBooks books(directory, wallet);
  QVariantMap line;
  if (book)
  {
    if (!unlockNew(wallet))
      return 3;
    const QString backup = qEnvironmentVariable("VORN_FULL_DISK_BACKUP");
    if (backup.isEmpty())
      books.add(QStringLiteral("random"), QStringLiteral("password-123"), QString(), QUrl());
    else
      books.add(QStringLiteral("backup"), QStringLiteral("password-123"), QStringLiteral("moje vlastní slova"),
                QUrl::fromLocalFile(backup));
    if (!waitUntil([&]() { return !books.isBusy() && !books.statusText().isEmpty(); }, 30000))
      return 2;
    line = books.statusLineMap();
  }
  else
  {
    wallet.access(QStringLiteral("password-123"));
    if (!waitUntil([&]() { return !wallet.busy(); }, 30000))
      return 2;
    line = wallet.property("statusLine").toMap();
  }
  QFile out;
  out.open(stdout, QIODevice::WriteOnly);
  out.write(line.value(QStringLiteral("source")).toString().toUtf8());
  out.flush();
  return 0;
}
const QString keysInUse = QStringLiteral("Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu.");

// This program started again as a controller with the session's quit
// handling: it unlocks a new wallet in the folder given and says "open".
struct Controller
{
  TestProcess process;

  explicit Controller(const FakeService &fake, bool unsaved = false) : Controller(fake.walletDir(), unsaved) {}
  // On the folder given, with the fake made last.
  explicit Controller(const QString &directory, bool unsaved = false)
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(controllerChild), directory);
    if (unsaved)
      env.insert(QStringLiteral("VORN_UNLOCK_UNSAVED"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
  }
  bool opened()
  {
    return process.waitForStarted() && process.waitForReadyRead(20000) && process.readAll() == "open\n";
  }
  void signal(int number) { ::kill(static_cast<pid_t>(process.processId()), number); }
};

// With VORN_UNLOCK_UNSAVED it says "open" once a contact it adds is not on
// disk, the service's store failing.
int runController(const QString &directory)
{
  QuitSignals quit;
  NativeWallet wallet(directory);
  QObject::connect(&quit, &QuitSignals::received, &wallet, [&wallet]() {
    wallet.lockForSession();
    QCoreApplication::quit();
  });
  if (!unlockNew(wallet))
    return 3;
  if (qEnvironmentVariableIsSet("VORN_UNLOCK_UNSAVED"))
  {
    wallet.saveContact(QStringLiteral("Alice"), QStringLiteral("C") + QString(94, QLatin1Char('a')));
    if (!waitUntil([&]() { return wallet.unsavedChange() && !wallet.busy(); }, 20000))
      return 4;
  }
  QFile out;
  out.open(stdout, QIODevice::WriteOnly);
  out.write("open\n");
  out.flush();
  return QCoreApplication::exec();
}

qint64 fakePid(const FakeService &fake)
{
  for (const QJsonObject &e : fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("start"))
      return e.value(QLatin1String("pid")).toInteger();
  return -1;
}

// A controller run on the folder killed outright, its service gone with it
// and its lock free: the session folder it left in `lands` (the folder itself,
// or where a link of it leads); empty when any step failed.
QString killedRun(const FakeService &fake, const QString &folder, const QString &lands)
{
  Controller killed(folder);
  if (!killed.opened())
    return QString();
  const qint64 pid = fakePid(fake);
  const QStringList left = sessionDirs(lands);
  if (left.size() != 1)
    return QString();
  killed.signal(SIGKILL);
  const QByteArray lock = QFile::encodeName(lands + QLatin1Char('/') + left.at(0) + QStringLiteral("/owner.lock"));
  if (!killed.process.waitForFinished(5000) || !waitUntil([&]() { return !processAlive(pid); }, 3000) ||
      !waitUntil([&]() { return lockFree(lock); }, 3000))
    return QString();
  return left.at(0);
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
// The books' index as a run leaves it: the original book and one more, with the active one.
bool writeBooksIndex(const QDir &root, const QString &book, const QString &active)
{
  QFile index(root.absoluteFilePath(QStringLiteral("books.json")));
  if (!index.open(QIODevice::WriteOnly))
    return false;
  const QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")}, {QStringLiteral("address"), fakeAddress}},
                        QJsonObject{{QStringLiteral("id"), book},
                                    {QStringLiteral("address"), QStringLiteral("C") + QString(94, QLatin1Char('b'))}}};
  const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("active"), active},
                                                    {QStringLiteral("books"), list},
                                                    {QStringLiteral("version"), 1}})
                              .toJson();
  return index.write(text) == text.size() && index.flush();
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
  void childEndingBeforeItsLoginIsStartedAgain();
  void wrongPasswordReusesTheChild();
  void accessRefusals();
  void restoreSendsTheSimplifiedPhrase();
  void lockDuringTheLoginPoll();
  void childIgnoringTerminateIsKilled();
  void passwordTagAgreesWithPython();
  void journals();
  void unlockSecretsLeaveNoCopies();
  void quitRequestsLockTheWallet();
  void killedControllerTakesItsChild();
  void deadSessionsAreRemovedAtStart();
  void theNextStartClearsEveryBook();
  void theNextStartTakesOnlyWhatItMade();
  void aWalletFolderBehindALinkIsSweptAtTheNextStart();
  void aBookFolderBehindALinkIsSweptAtTheNextStart();
  void keysFileInUseHasItsOwnText();
  void aWalletFolderThatTakesNoWriteIsNamed();
  void aFailedWriteTheServiceNamesIsNamed();
  void aWriteErrorNamesItsCause();
  void replySecretsLeaveNoCopies();
};

void UnlockTest::childGetsItsArgumentsAndAPrivateSession()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  // The wallet folder the controller made is the owner's alone.
  QCOMPARE(::stat(QFile::encodeName(fake.walletDir()).constData(), &st), 0);
  QCOMPARE(st.st_mode & 07777, 0700u);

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
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  for (qsizetype i = 0; i < rows.size(); ++i)
  {
    // A login past ASCII is counted in UTF-8 bytes; the network layer's
    // Digest then speaks for it, so only that it was taken is checked.
    const bool ascii = rows[i].login == QString::fromLatin1(rows[i].login.toLatin1()) && rows[i].login.toLatin1().size() == rows[i].login.toUtf8().size();
    if (rows[i].accepted && !ascii)
      QVERIFY(statusOf(*wallets[i]) != notStartedText && !fakes[i]->requests().isEmpty());
    else
    {
      // What the row's fake did, should its outcome differ: started, wrote
      // its login, ended.
      QByteArray told;
      for (const QJsonObject &e : fakes[i]->log())
        told += QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n';
      QVERIFY2(statusOf(*wallets[i]) == (rows[i].accepted ? unlockedText : notStartedText),
               qPrintable(QStringLiteral("row %1: %2\n%3").arg(i).arg(statusOf(*wallets[i]), QString::fromUtf8(told))));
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
  // It was given its three starts, and no more.
  QCOMPARE(fake.events(QStringLiteral("start")), 3);
}

void UnlockTest::childEndingBeforeItsLoginIsStartedAgain()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // A child that cannot bind its port ends before its login; the unlock
  // starts another on a port probed afresh and the user sees one unlock.
  FakeService fake(QJsonObject{{QStringLiteral("exit_before_login"), 1},
                               {QStringLiteral("exit_before_login_starts"), 2}});
  // Outlives the wallet, whose destructor still emits changed.
  QStringList texts;
  NativeWallet wallet(fake.walletDir());
  connect(&wallet, &NativeWallet::changed, this, [&]() {
    if (texts.isEmpty() || texts.last() != statusOf(wallet))
      texts << statusOf(wallet);
  });
  QVERIFY(unlockNew(wallet));
  QCOMPARE(statusOf(wallet), unlockedText);
  QCOMPARE(fake.events(QStringLiteral("start")), 3);
  QVERIFY(!texts.contains(endedText));
  QVERIFY(!texts.contains(notStartedText));
  // The ended children's sessions are gone; the serving one's is the only one.
  QCOMPARE(sessionDirs(fake.walletDir()).size(), 1);
  int created = 0;
  for (const QJsonObject &r : fake.requests(QStringLiteral("create_wallet")))
    created += r.value(QLatin1String("auth")).toBool();
  QCOMPARE(created, 1);
}

void UnlockTest::wrongPasswordReusesTheChild()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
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
  for (qsizetype i = 0; i < rows.size(); ++i)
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

void UnlockTest::quitRequestsLockTheWallet()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  for (const int number : {SIGTERM, SIGINT, SIGHUP})
  {
    FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
    Controller controller(fake);
    QVERIFY(controller.opened());
    const qint64 pid = fakePid(fake);
    QVERIFY(pid > 0 && processAlive(pid));
    controller.signal(number);
    QVERIFY(controller.process.waitForFinished(8000));
    QCOMPARE(controller.process.exitStatus(), TestProcess::NormalExit);
    QCOMPARE(controller.process.exitCode(), 0);
    // The service was asked to end, which it answers by storing the wallet.
    QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
    QVERIFY(waitUntil([&]() { return !processAlive(pid); }, 1000));
    QVERIFY(sessionDirs(fake.walletDir()).isEmpty());

    NativeWallet again(fake.walletDir());
    QVERIFY(unlockNew(again));
    QCOMPARE(opened(fake), 1);
  }

  // Ended with a change not on disk: the log says whether the service's own
  // save as it ended kept it, as its exit tells.
  const QByteArray held = "the wallet service's own save as it ended succeeded, and what changed since the last save "
                          "is kept.";
  const QByteArray lost = "the wallet service's own save as it ended failed too, and what changed since the last save "
                          "is not kept";
  const struct
  {
    const char *name;
    bool unsaved;
    int serviceExit;
    QByteArray said;
    QByteArray notSaid;
  } rows[] = {{"no change to keep", false, 0, QByteArray(), "Ended by the session"},
              {"the service's last save held", true, 0, held, lost},
              {"the service's last save failed", true, 1, lost, held}};
  for (const auto &row : rows)
  {
    QJsonObject scenario{{QStringLiteral("keys_file"), QStringLiteral("fake keys")},
                         {QStringLiteral("sigterm_exit"), row.serviceExit}};
    if (row.unsaved)
      scenario.insert(QStringLiteral("methods"),
                      QJsonObject{{QStringLiteral("validate_address"),
                                   QJsonObject{{QStringLiteral("result"),
                                                QJsonObject{{QStringLiteral("valid"), true},
                                                            {QStringLiteral("nettype"), QStringLiteral("mainnet")}}}}},
                                  {QStringLiteral("add_address_book"),
                                   QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("index"), 0}}}}},
                                  {QStringLiteral("store"),
                                   QJsonObject{{QStringLiteral("error"),
                                                QJsonObject{{QStringLiteral("code"), -1},
                                                            {QStringLiteral("message"),
                                                             QStringLiteral("failed to save file \"/w/vorn.new\": "
                                                                            "No space left on device")}}}}}});
    FakeService fake(scenario);
    Controller controller(fake, row.unsaved);
    QVERIFY2(controller.opened(), row.name);
    controller.signal(SIGTERM);
    QVERIFY(controller.process.waitForFinished(8000));
    QCOMPARE(controller.process.exitCode(), 0);
    QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
    const QByteArray log = controller.process.readAllStandardError();
    QVERIFY2(log.contains(row.said), qPrintable(QLatin1String(row.name) + QStringLiteral(": ") + QString::fromUtf8(log)));
    QVERIFY2(!log.contains(row.notSaid), row.name);
  }
}

void UnlockTest::killedControllerTakesItsChild()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  Controller controller(fake);
  QVERIFY(controller.opened());
  const qint64 pid = fakePid(fake);
  QVERIFY(pid > 0 && processAlive(pid));
  const QStringList left = sessionDirs(fake.walletDir());
  QCOMPARE(left.size(), 1);
  controller.signal(SIGKILL);
  QVERIFY(controller.process.waitForFinished(5000));
  const bool ended = waitUntil([&]() { return !processAlive(pid); }, 3000);
  if (!ended)
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  QVERIFY(ended);
  QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
  // Its last threads may still hold the session's lock a moment after the
  // process itself is a zombie.
  const QByteArray lockPath = QFile::encodeName(fake.walletDir() + QLatin1Char('/') + left.at(0) + QStringLiteral("/owner.lock"));
  QVERIFY(waitUntil([&]() { return lockFree(lockPath); }, 3000));

  // The next unlock opens the wallet and takes the dead child's folder away.
  NativeWallet again(fake.walletDir());
  QVERIFY(unlockNew(again));
  QCOMPARE(opened(fake), 1);
  const QStringList sessions = sessionDirs(fake.walletDir());
  QCOMPARE(sessions.size(), 1);
  QVERIFY(!sessions.contains(left.at(0)));
}

void UnlockTest::deadSessionsAreRemovedAtStart()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  FakeService fake;
  const QDir folder(fake.walletDir());
  QVERIFY(folder.mkpath(QStringLiteral(".")));
  struct Row
  {
    const char *name;
    int lock;  // 0 none, 1 a lock file nobody holds, 2 one held
    bool kept;
    bool old = true;  // made over a minute ago
  };
  const QList<Row> rows = {
      {".session-aaaaaa", 0, true},        {".session-bbbbbb", 1, false},     {".session-cccccc", 2, true},
      {".session-toolong", 0, true},       {"session-dddddd", 0, true},       {".session-eeeee", 0, true},
      {".session-ffffff", 0, true, false}, {".session-gggggg.new", 1, true},  {".session-hhhhhh.new", 0, true, false},
      {".session-iiiiii.new", 1, false},
  };
  std::vector<int> held;
  for (const Row &r : rows)
  {
    QVERIFY(folder.mkdir(QLatin1String(r.name)));
    // A make leaves its lock alone in a ".new" folder; beside a login file it is no make of this program's.
    const bool onlyTheLock = QByteArray(r.name) == ".session-iiiiii.new";
    QFile inside(folder.filePath(QLatin1String(r.name)) + QStringLiteral("/ostrel-wallet-rpc.1.login"));
    QVERIFY(onlyTheLock || inside.open(QIODevice::WriteOnly));
    if (r.lock != 0)
    {
      const QByteArray path = QFile::encodeName(folder.filePath(QLatin1String(r.name)) + QStringLiteral("/owner.lock"));
      const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      QVERIFY(fd >= 0);
      if (r.lock == 2)
      {
        QCOMPARE(::flock(fd, LOCK_SH), 0);
        held.push_back(fd);
      }
      else
        ::close(fd);
    }
    if (r.old)
    {
      const struct timeval times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
      QCOMPARE(::utimes(QFile::encodeName(folder.filePath(QLatin1String(r.name))).constData(), times), 0);
    }
  }
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  for (const Row &r : rows)
    QVERIFY2(folder.exists(QLatin1String(r.name)) == r.kept, r.name);
  // The kept ones and the own session.
  QCOMPARE(sessionDirs(fake.walletDir()).size(), 8);
  for (const int fd : held)
    ::close(fd);
  wallet.lock();
  QCOMPARE(sessionDirs(fake.walletDir()).size(), 7);
}

// What killed runs left in the folders of the books goes at the next start,
// before any of them is unlocked; what a live run holds stays.
void UnlockTest::theNextStartClearsEveryBook()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QTemporaryDir home;
  const QDir root(home.filePath(QStringLiteral("native-mainnet")));
  const QString book = root.absoluteFilePath(QStringLiteral("books/book-abcdef"));
  QVERIFY(QDir().mkpath(book));

  // A run on the book, killed outright.
  const FakeService bookFake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  QVERIFY(!killedRun(bookFake, book, book).isEmpty());

  // A run on the original wallet that lives on.
  const FakeService liveFake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  Controller live(root.absolutePath());
  QVERIFY(live.opened());
  const QStringList living = sessionDirs(root.absolutePath());
  QCOMPARE(living.size(), 1);

  // Checks of the folders that a kill cut short, a minute old, and one under way.
  const QString stale = QStringLiteral("/.write-check-0123456789abcdef");
  const QString current = QStringLiteral("/.write-check-fedcba9876543210");
  const QStringList staleChecks{root.absolutePath() + stale, root.absoluteFilePath(QStringLiteral("books")) + stale,
                                book + stale};
  // And a session folder whose make a kill cut short.
  const QString unmade = book + QStringLiteral("/.session-zzzzzz.new");
  QVERIFY(QDir().mkdir(unmade));
  const auto makeOld = [](const QString &path) {
    const struct timeval times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
  };
  QVERIFY(makeOld(unmade));
  for (const QString &path : staleChecks + QStringList{book + current})
  {
    QFile check(path);
    QVERIFY(check.open(QIODevice::WriteOnly));
    check.close();
    if (path.endsWith(stale))
      QVERIFY(makeOld(path));
  }
  QVERIFY(writeBooksIndex(root, QStringLiteral("book-abcdef"), QStringLiteral("book-abcdef")));

  // The next start.
  NativeWallet wallet(root.absolutePath());
  WalletBooks books(root.absolutePath(), wallet);
  QCOMPARE(books.active(), QStringLiteral("book-abcdef"));
  QVERIFY(!wallet.open());
  QCOMPARE(sessionDirs(book), QStringList());
  for (const QString &path : staleChecks)
    QVERIFY2(!QFile::exists(path), qPrintable(path));
  QVERIFY(QFile::exists(book + current));
  QCOMPARE(sessionDirs(root.absolutePath()), living);
  QVERIFY(!lockFree(QFile::encodeName(root.absoluteFilePath(living.at(0)) + QStringLiteral("/owner.lock"))));
  live.signal(SIGTERM);
  QVERIFY(live.process.waitForFinished(8000));
  QCOMPARE(sessionDirs(root.absolutePath()), QStringList());
}

// The wallet folder is the program's own wherever a link of the user's puts
// it (a data folder moved to another disk): a killed run's folder there goes.
void UnlockTest::aWalletFolderBehindALinkIsSweptAtTheNextStart()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QTemporaryDir home;
  const QString moved = home.filePath(QStringLiteral("other-disk/native-mainnet"));
  const QString root = home.filePath(QStringLiteral("native-mainnet"));
  QVERIFY(QDir().mkpath(moved));
  QCOMPARE(::symlink(QFile::encodeName(moved).constData(), QFile::encodeName(root).constData()), 0);

  const FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  QVERIFY(!killedRun(fake, root, moved).isEmpty());

  NativeWallet wallet(root);
  WalletBooks books(root, wallet);
  QVERIFY(!wallet.open());
  QCOMPARE(sessionDirs(moved), QStringList());
}

// A book's folder that is a link is the book's own place: a killed run's
// session folder there goes at the next start; the user's files there stay,
// and no link inside it is followed.
void UnlockTest::aBookFolderBehindALinkIsSweptAtTheNextStart()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QTemporaryDir home;
  const QDir root(home.filePath(QStringLiteral("native-mainnet")));
  const QString place = home.filePath(QStringLiteral("Documents/wallet"));
  const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
  QVERIFY(QDir().mkpath(root.absoluteFilePath(QStringLiteral("books"))) && QDir().mkpath(place));
  const QString book = root.absoluteFilePath(QStringLiteral("books/book-linked"));
  QCOMPARE(::symlink(QFile::encodeName(place).constData(), QFile::encodeName(book).constData()), 0);

  const FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  const QString left = killedRun(fake, book, place);
  QVERIFY(!left.isEmpty());
  const auto file = [](const QString &path) {
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && f.open(QIODevice::WriteOnly) && f.write("mine") == 4;
  };
  // The user's own there; and a link named like a session folder, to a
  // dead-looking one elsewhere that is not the book's.
  const QStringList users{place + QStringLiteral("/notes.txt"), place + QStringLiteral("/.session-notes1/notes.txt"),
                          elsewhere + QStringLiteral("/.session-abcdef/owner.lock")};
  for (const QString &path : users)
    QVERIFY2(file(path), qPrintable(path));
  const QString inside = place + QStringLiteral("/.session-linked");
  QCOMPARE(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/.session-abcdef")).constData(),
                     QFile::encodeName(inside).constData()), 0);
  QVERIFY(writeBooksIndex(root, QStringLiteral("book-linked"), QStringLiteral("original")));

  NativeWallet wallet(root.absolutePath());
  WalletBooks books(root.absolutePath(), wallet);
  QVERIFY(!wallet.open());
  QVERIFY(!QFileInfo::exists(place + QLatin1Char('/') + left));
  for (const QString &path : users)
    QVERIFY2(QFile::exists(path), qPrintable(path));
  QVERIFY(QFileInfo(inside).isSymLink() && QFileInfo(book).isSymLink());
}

// The sweep at the start takes what a killed run of this program left and
// nothing of the user's, however like it it is named, and nothing where a
// book's folder that is a link leads.
void UnlockTest::theNextStartTakesOnlyWhatItMade()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QTemporaryDir home;
  const QDir root(home.filePath(QStringLiteral("native-mainnet")));
  const QString documents = home.filePath(QStringLiteral("Documents"));
  QVERIFY(QDir().mkpath(root.absoluteFilePath(QStringLiteral("books"))) && QDir().mkpath(documents));
  const QString linkedBook = root.absoluteFilePath(QStringLiteral("books/book-linked"));
  QCOMPARE(::symlink(QFile::encodeName(documents).constData(), QFile::encodeName(linkedBook).constData()), 0);

  // A run on the wallet folder, killed outright.
  const FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("fake keys")}});
  const QString left = killedRun(fake, root.absolutePath(), root.absolutePath());
  QVERIFY(!left.isEmpty());

  const auto makeOld = [](const QString &path) {
    const struct timeval times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
  };
  const auto file = [&](const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  // The user's own, a minute old and more; each kept with what it holds.
  const QStringList users{
      root.absoluteFilePath(QStringLiteral(".session-backup/important.txt")),
      root.absoluteFilePath(QStringLiteral(".session-abc123/ostrel-wallet-rpc.1.login")),
      // Named as a session folder in another case, with a lock nobody holds.
      root.absoluteFilePath(QStringLiteral(".SESSION-abcdef/owner.lock")),
      // What a book's folder that is a link leads to, but the program's own dead sessions.
      documents + QStringLiteral("/.session-notes1/notes.txt"),
      documents + QStringLiteral("/.write-check-0123456789abcdef"),
      // Files named like the checks of the folder, that no check made.
      root.absoluteFilePath(QStringLiteral(".write-check-0123456789ABCDEF")),
      root.absoluteFilePath(QStringLiteral(".write-check-fedcba9876543210")),
      root.absoluteFilePath(QStringLiteral(".write-check-0123456789abcdefa")),
  };
  for (const QString &path : users)
  {
    QVERIFY2(file(path, path.contains(QLatin1String("fedcba")) ? QByteArray("my notes") : QByteArray()), qPrintable(path));
    QVERIFY(makeOld(path) && makeOld(QFileInfo(path).absolutePath()));
  }
  // A check's name on a link to the user's file, and on a folder.
  const QString linkedCheck = root.absoluteFilePath(QStringLiteral(".write-check-1111111111111111"));
  QCOMPARE(::symlink(QFile::encodeName(users.at(0)).constData(), QFile::encodeName(linkedCheck).constData()), 0);
  const QString folderCheck = root.absoluteFilePath(QStringLiteral(".write-check-2222222222222222"));
  QVERIFY(QDir().mkdir(folderCheck) && makeOld(linkedCheck) && makeOld(folderCheck));
  // And one a killed check left.
  const QString stale = root.absoluteFilePath(QStringLiteral(".write-check-3333333333333333"));
  QVERIFY(file(stale, QByteArray(4096, '\0')) && makeOld(stale));
  // Temporary files of writes killed before their rename, made 0600 as a write makes them.
  const QStringList staleWrites{root.absoluteFilePath(QStringLiteral(".vorn-write-Ab12Cd")),
                                root.absoluteFilePath(QStringLiteral(".vorn.keys.vorn-write-Xy34Zw")),
                                root.absoluteFilePath(QStringLiteral("books/.books.json.vorn-write-Qr56St"))};
  // Named alike but none of them: a name no write gives, another mode, one a
  // write may still be making, one where a linked book leads, a link.
  const QStringList keptWrites{root.absoluteFilePath(QStringLiteral(".vorn-write-abc12")),
                               root.absoluteFilePath(QStringLiteral("..vorn-write-Mm3Nn4")),
                               root.absoluteFilePath(QStringLiteral("vorn.keys.vorn-write-Pp7Oo8")),
                               root.absoluteFilePath(QStringLiteral(".vorn-write-Zz9Yy8")),
                               root.absoluteFilePath(QStringLiteral(".vorn-write-Yo0ng1")),
                               documents + QStringLiteral("/.zaloha.vornkeys.vorn-write-Qq1Ww2")};
  for (const QString &path : staleWrites + keptWrites)
  {
    QVERIFY2(file(path, "keys"), qPrintable(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), path.endsWith(QLatin1String("Zz9Yy8")) ? 0644 : 0600), 0);
    if (!path.endsWith(QLatin1String("Yo0ng1")))
      QVERIFY(makeOld(path));
  }
  const QString linkedWrite = root.absoluteFilePath(QStringLiteral(".vorn-write-Li1Nk2"));
  QCOMPARE(::symlink(QFile::encodeName(users.at(0)).constData(), QFile::encodeName(linkedWrite).constData()), 0);
  QVERIFY(makeOld(linkedWrite));

  QVERIFY(writeBooksIndex(root, QStringLiteral("book-linked"), QStringLiteral("original")));

  // The next start.
  NativeWallet wallet(root.absolutePath());
  WalletBooks books(root.absolutePath(), wallet);
  QVERIFY(!wallet.open());
  QVERIFY(!QFileInfo::exists(root.absoluteFilePath(left)));
  for (const QString &path : users)
    QVERIFY2(QFile::exists(path), qPrintable(path));
  QCOMPARE(WalletBooks::readFile(users.at(6), 100), QByteArray("my notes"));
  QVERIFY(QFileInfo(linkedCheck).isSymLink() && QFileInfo(folderCheck).isDir());
  QVERIFY(!QFileInfo::exists(stale));
  for (const QString &path : staleWrites)
    QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
  for (const QString &path : keptWrites)
    QVERIFY2(QFile::exists(path), qPrintable(path));
  QVERIFY(QFileInfo(linkedWrite).isSymLink());
  QVERIFY(QFileInfo(linkedBook).isSymLink());
}

void UnlockTest::keysFileInUseHasItsOwnText()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QString inUse = QStringLiteral("Failed to open wallet : internal error: \"/w/vorn.keys\" is opened by another wallet program");
  struct Row
  {
    QString message;
    QString status;
  };
  const QList<Row> rows = {{inUse, keysInUse},
                           {QStringLiteral("Failed to open wallet : Invalid password."),
                            QStringLiteral("Peněženku se nepodařilo odemknout. Zkontroluj heslo.")}};
  for (const Row &r : rows)
  {
    FakeService fake(QJsonObject{
        {QStringLiteral("methods"),
         QJsonObject{{QStringLiteral("open_wallet"),
                      QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -1},
                                                                       {QStringLiteral("message"), r.message}}}}}}}});
    touchKeys(fake);
    NativeWallet wallet(fake.walletDir());
    wallet.access(QStringLiteral("password-123"));
    QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
    QCOMPARE(statusOf(wallet), r.status);
    QVERIFY(!wallet.open());
  }
}

void UnlockTest::aWalletFolderThatTakesNoWriteIsNamed()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The folder refuses every write, the controller's and its service's alike
  // (the shim in both): the service cannot write its login and ends, and the
  // unlock says why instead of naming a stopped engine.
  struct Row
  {
    const char *name;
    bool keys;
    int error;
    QString status;
    // A new book beside an open wallet, whose own folder takes no write.
    bool book;
    // The book restored from a sound backup file and own words: its copy into
    // the book's folder fails before a service of its own starts.
    bool restored = false;
  };
  const QList<Row> rows = {{"no space, a wallet to open", true, ENOSPC, noSpaceToOpen, false},
                           {"no space, a new wallet", false, ENOSPC, noSpaceForNew, false},
                           {"no permission", true, EACCES, noPermissionToOpen, false},
                           {"no space, a new book", false, ENOSPC, noSpaceForNew, true},
                           {"no space, a book restored from own words and file", false, ENOSPC, noSpaceForNew, true,
                            true},
                           {"no permission, a book restored from own words and file", false, EACCES,
                            noPermissionForNew, true, true}};
  for (const Row &row : rows)
  {
    FakeService fake;
    QVERIFY(QDir().mkpath(fake.walletDir()));
    if (row.keys)
      touchKeys(fake);
    // The names the service's working folder gives, links resolved.
    const QString folder = QFileInfo(fake.walletDir()).canonicalFilePath();
    const QString refusing = row.book ? folder + QStringLiteral("/books") : folder;
    const QString control = fake.control.path() + QStringLiteral("/faults");
    QFile faults(control);
    QVERIFY(faults.open(QIODevice::WriteOnly));
    faults.write(QByteArrayLiteral("1 1 ") + QByteArray::number(row.error));
    faults.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(fullDiskChild), folder);
    if (row.book)
      env.insert(QStringLiteral("VORN_FULL_DISK_BOOK"), QStringLiteral("1"));
    const QString backup = fake.control.path() + QStringLiteral("/saved.vornkeys");
    if (row.restored)
    {
      QFile file(backup);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write("backup keys") == 11);
      file.close();
      env.insert(QStringLiteral("VORN_FULL_DISK_BACKUP"), backup);
    }
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VORN_WRITE_FAULT_SHIM));
    env.insert(QStringLiteral("VORN_FAULT_DIR"), refusing);
    env.insert(QStringLiteral("VORN_FAULT_CONTROL"), control);
    // AddressSanitizer's runtime would otherwise insist on coming first.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    TestProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(child.waitForFinished(60000) && child.exitCode() == 0, row.name);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), row.status);
    // Each of its three starts (after the open wallet's own) ended before a
    // login, and nothing was asked there.
    const int before = row.book ? 1 : 0;
    QCOMPARE(fake.events(QStringLiteral("start")), before + (row.restored ? 0 : 3));
    QCOMPARE(fake.events(QStringLiteral("login")), before);
    // The backup stays as it was.
    if (row.restored)
      QCOMPARE(WalletBooks::readFile(backup, 100), QByteArray("backup keys"));
    if (!row.book)
      QCOMPARE(fake.requests().size(), 0);
    // The check of the folder leaves nothing behind, nor do the sessions.
    QCOMPARE(QDir(refusing).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             row.keys ? QStringList{QStringLiteral("vorn.keys")} : QStringList());
  }
}

// What a failed write's errno names: a full disk, a folder refused, and a
// name the folder's file system does not take (vfat and exfat answer EINVAL
// or EILSEQ for ":", "?" or "*"); anything else has no cause of its own.
void UnlockTest::aWriteErrorNamesItsCause()
{
  const struct
  {
    int error;
    vorn_save::Cause cause;
  } rows[] = {{ENOSPC, vorn_save::Cause::noSpace},       {EDQUOT, vorn_save::Cause::noSpace},
              {EACCES, vorn_save::Cause::noPermission},  {EPERM, vorn_save::Cause::noPermission},
              {EROFS, vorn_save::Cause::noPermission},   {EINVAL, vorn_save::Cause::badName},
              {EILSEQ, vorn_save::Cause::badName},       {EIO, vorn_save::Cause::unknown},
              {ENOENT, vorn_save::Cause::unknown},       {0, vorn_save::Cause::unknown}};
  for (const auto &row : rows)
    QVERIFY2(vorn_save::ofErrno(row.error) == row.cause, qPrintable(QString::number(row.error)));
}

void UnlockTest::aFailedWriteTheServiceNamesIsNamed()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The system's texts as the service writes them (the C locale), from Python.
  const QStringList causes = QString::fromUtf8(python(QStringLiteral("import errno, os\n"
                                                                     "for e in (errno.ENOSPC, errno.EDQUOT, "
                                                                     "errno.EROFS, errno.EIO):\n"
                                                                     "    print(os.strerror(e))"),
                                                      {}))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(causes.size(), 4);
  const auto failedSave = [](const QString &cause) {
    return QStringLiteral("failed to save file \"/w/vorn.new\": ") + cause;
  };
  // An open puts its own words before the failure.
  const auto failedOpen = [&](const QString &cause) {
    return QStringLiteral("Failed to open wallet : ") + failedSave(cause);
  };
  struct Row
  {
    const char *method;
    QString message;
    QString status;
  };
  const QList<Row> rows = {
      {"open_wallet", failedOpen(causes[0]), noSpaceToOpen},
      {"open_wallet", failedOpen(causes[1]), noSpaceToOpen},
      {"open_wallet", failedOpen(causes[2]), noPermissionToOpen},
      // A cause the pages have no words for, and the words elsewhere: the old texts.
      {"open_wallet", failedOpen(causes[3]), QStringLiteral("Peněženku se nepodařilo odemknout. Zkontroluj heslo.")},
      {"open_wallet", QStringLiteral("Failed to open wallet : failed to read file \"/w/vorn\": ") + causes[0],
       QStringLiteral("Peněženku se nepodařilo odemknout. Zkontroluj heslo.")},
      {"create_wallet", failedSave(causes[0]), noSpaceForNew},
      {"create_wallet", QStringLiteral("failed to save file \"/w/vorn.keys\""),
       QStringLiteral("Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí.")},
  };
  for (const Row &r : rows)
  {
    FakeService fake(QJsonObject{
        {QStringLiteral("methods"),
         QJsonObject{{QLatin1String(r.method),
                      QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -1},
                                                                       {QStringLiteral("message"), r.message}}}}}}}});
    if (QByteArray(r.method) == "open_wallet")
      touchKeys(fake);
    NativeWallet wallet(fake.walletDir());
    wallet.access(QStringLiteral("password-123"));
    QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
    QVERIFY2(statusOf(wallet) == r.status, qPrintable(r.message));
    QVERIFY(!wallet.open());
  }
}

void UnlockTest::replySecretsLeaveNoCopies()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // Built at run time; non-ASCII, so that a parsed reply would hold them as UTF-16.
  const QString tail = QString::number(QRandomGenerator::global()->generate64(), 36);
  QString words = QStringLiteral("žluťoučká slova ") + tail;
  QString viewKey = QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'))
                        .repeated(4);
  QString personal = QStringLiteral("vlastní ďábelská slova ") + tail;
  QString restored = QStringLiteral("obnovená úplná fráze ") + tail;
  const QByteArray needles[] = {maskedUtf16(words), maskedUtf16(viewKey), maskedUtf16(personal),
                                maskedUtf16(restored)};
  // The fake's answers written as UTF-8 through wiped buffers: a JSON object
  // of the test holding them as UTF-16 would leave copies on the heap.
  const auto answer = [](const char *member, const QString &secret) {
    vorn_secret::JsonWriter writer;
    writer.begin();
    writer.secretMember(QLatin1String(member), secret);
    writer.end();
    QByteArray object = writer.take();
    QByteArray text = "{\"result\":" + object + "}";
    vorn_secret::wipe(object);
    return text;
  };
  FakeService fake;
  {
    QByteArray seed = answer("seed", restored);
    QByteArray mnemonic = answer("key", words);
    QByteArray view = answer("key", viewKey);
    QByteArray value = answer("value", personal);
    QByteArray scenario = "{\"methods\":{\"restore_deterministic_wallet\":" + seed + ",\"query_key\":[" + mnemonic +
                          "," + view + "],\"get_attribute\":" + value + "}}";
    QFile file(fake.control.path() + QStringLiteral("/scenario.json"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(scenario) == scenario.size());
    for (QByteArray *b : {&seed, &mnemonic, &view, &value, &scenario})
      vorn_secret::wipe(*b);
  }
  vorn_secret::wipe(restored);
  NativeWallet wallet(fake.walletDir());
  watchedSecrets[0] = &needles[0];
  watchedSecrets[1] = &needles[3];
  wallet.access(QStringLiteral("password-123"), QStringLiteral("abbey ability able"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), unlockedText);
  wallet.reveal(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.words().isEmpty(); }, 10000));
  // Compared without QCOMPARE, whose texts of the values would be copies.
  QVERIFY(wallet.words() == words);
  wallet.hideWords();
  watchedSecrets[1] = &needles[2];
  wallet.revealPersonal(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.words().isEmpty(); }, 10000));
  QVERIFY(wallet.words() == personal);
  wallet.hideWords();
  vorn_secret::wipe(words);
  vorn_secret::wipe(personal);
  vorn_secret::wipe(viewKey);
  QTest::qWait(200);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  watchedSecrets[0] = nullptr;
  watchedSecrets[1] = nullptr;
  if (memorySearched)
  {
    // No reply released a copy unwiped, and none is left.
    QCOMPARE(unwipedFrees.load(), 0);
    for (const QByteArray &needle : needles)
      QVERIFY(!inWritableMemory(needle));
  }
  wallet.lock();
  // The replies still ran here, for the sanitizer to watch their wiping.
  if (!memorySearched)
    QSKIP("a sanitizer owns the allocator and the address space");
}

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QString directory = qEnvironmentVariable(controllerChild);
  if (!directory.isEmpty())
    return runController(directory);
  const QString full = qEnvironmentVariable(fullDiskChild);
  if (!full.isEmpty())
    return runFullDisk(full, qEnvironmentVariableIsSet("VORN_FULL_DISK_BOOK"));
  UnlockTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "unlock_test.moc"
