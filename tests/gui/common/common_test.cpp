// The bottom library's primitives: the hash text check, SHA-256 against
// Python's hashlib, the bound on replies read whole, the whole-number reader
// owner-only files, the secrets taken out of replies, the slots Qt may free
// on another thread, session folders raced by another start and the files the
// pickers give.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include <ctime>
#include <vector>

#include <atomic>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "gui/common/bounded_reply.h"
#include "gui/common/handover.h"
#include "gui/common/json_number.h"
#include "gui/common/picked_file.h"
#include "gui/common/private_file.h"
#include "gui/common/secrets.h"
#include "gui/common/session_folder.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_sha256.h"
#include "stick_mount.h"
#include "test_process.h"

namespace
{
QString pythonSha256(const QByteArray &bytes)
{
  TestProcess python;
  python.start(QStringLiteral(VORN_PYTHON),
               {QStringLiteral("-c"), QStringLiteral("import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())")});
  python.write(bytes);
  python.closeWriteChannel();
  python.waitForFinished(30000);
  return QString::fromLatin1(python.readAllStandardOutput().trimmed());
}
// This program started again as the other start of a race: it makes and
// sweeps session folders in the folder given, from the byte it reads on.
const char raceChild[] = "VORN_SESSION_RACE";
constexpr int raceRounds = 4000;

// Starts as a desktop wallet makes them on its wallet folder: the sweep of
// dead runs' folders, then a folder of its own with a file in it, as the
// service's login. Counts the rounds whose folder was not made or did not
// last: the other start's sweep took it.
int race(const QDir &parent, int rounds)
{
  const QString pattern = QStringLiteral(".session-XXXXXX");
  int taken = 0;
  for (int round = 0; round < rounds; ++round)
  {
    vorn_session::removeDead(parent, pattern);
    const vorn_session::Folder folder(parent.filePath(QStringLiteral(".session-XXXXXX")));
    QFile login(folder.filePath(QStringLiteral("login")));
    const bool made = folder.isValid() && login.open(QIODevice::WriteOnly);
    login.close();
    vorn_session::removeDead(parent, pattern);
    if (!made || !QFile::exists(login.fileName()) || !QFile::exists(QFile::decodeName(folder.lockPath())))
      ++taken;
  }
  return taken;
}

int runRaceChild(const QString &parent)
{
  char go = 0;
  if (::write(STDOUT_FILENO, "ready\n", 6) != 6 || ::read(STDIN_FILENO, &go, 1) != 1)
    return 2;
  const QByteArray taken = QByteArray::number(race(QDir(parent), raceRounds));
  return ::write(STDOUT_FILENO, taken.constData(), size_t(taken.size())) == taken.size() ? 0 : 2;
}
}  // namespace

class CommonTest : public QObject
{
  Q_OBJECT

private slots:
  // Numbers as the JSON parser stores them: integers exactly, the rest as doubles.
  void wholeNumber_data()
  {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("value");
    const qint64 min = std::numeric_limits<qint64>::min();
    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("integer") << QByteArray("3") << min << max << true << qint64(3);
    QTest::newRow("whole double") << QByteArray("3.0") << min << max << true << qint64(3);
    QTest::newRow("exponent") << QByteArray("1e3") << min << max << true << qint64(1000);
    QTest::newRow("fraction") << QByteArray("3.5") << min << max << false << qint64(0);
    QTest::newRow("text") << QByteArray("\"3\"") << min << max << false << qint64(0);
    QTest::newRow("true") << QByteArray("true") << min << max << false << qint64(0);
    QTest::newRow("null") << QByteArray("null") << min << max << false << qint64(0);
    // Past 2^53 a double would round: the integer is read exactly.
    QTest::newRow("2^53 + 1 exactly") << QByteArray("9007199254740993") << min << max << true
                                      << qint64(9007199254740993LL);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << min << max << true << max;
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << min << max << false << qint64(0);
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << min << max << true << min;
    QTest::newRow("at the top of the range") << QByteArray("4") << qint64(0) << qint64(4) << true << qint64(4);
    QTest::newRow("above the range") << QByteArray("5") << qint64(0) << qint64(4) << false << qint64(0);
    QTest::newRow("below the range") << QByteArray("-1") << qint64(0) << qint64(4) << false << qint64(0);
    QTest::newRow("2^53 + 1 past a 2^53 range") << QByteArray("9007199254740993") << -qint64(9007199254740992LL)
                                               << qint64(9007199254740992LL) << false << qint64(0);
  }

  void wholeNumber()
  {
    QFETCH(QByteArray, json);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QFETCH(bool, accepted);
    QFETCH(qint64, value);
    const QJsonValue number = QJsonDocument::fromJson("[" + json + "]").array().at(0);
    qint64 out = -7;
    QCOMPARE(vorn_json::wholeNumber(number, low, high, out), accepted);
    QCOMPARE(out, accepted ? value : qint64(-7));
    QCOMPARE(vorn_json::wholeNumberOr(number, -7, low, high), accepted ? value : qint64(-7));
  }

  void lowerHex64_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    const QString digits = QStringLiteral("0123456789abcdef").repeated(4);
    QTest::newRow("every digit") << digits << true;
    QTest::newRow("trailing newline") << digits + QLatin1Char('\n') << false;
    QTest::newRow("newline in place of the last digit") << digits.left(63) + QLatin1Char('\n') << false;
    QTest::newRow("leading newline") << QLatin1Char('\n') + digits << false;
    QTest::newRow("leading space") << QLatin1Char(' ') + digits.left(63) << false;
    QTest::newRow("upper case") << digits.toUpper() << false;
    QTest::newRow("one upper-case digit") << digits.left(63) + QLatin1Char('F') << false;
    QTest::newRow("63 digits") << digits.left(63) << false;
    QTest::newRow("65 digits") << digits + QLatin1Char('0') << false;
    QTest::newRow("g") << digits.left(63) + QLatin1Char('g') << false;
    QTest::newRow("empty") << QString() << false;
  }

  void lowerHex64()
  {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(vorn_hex::lowerHex64(text), accepted);
  }

  void sha256MatchesHashlib()
  {
    QByteArray large(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
      large[i] = char(i * 131 + (i >> 9));
    for (const QByteArray &bytes : {QByteArray(), QByteArray("abc"), QByteArray(55, 'x'), QByteArray(64, 'y'), large})
    {
      const QString expected = pythonSha256(bytes);
      QCOMPARE(expected.size(), 64);
      QCOMPARE(vorn_hash::sha256Hex(bytes), expected);
      // The same bytes in uneven pieces.
      vorn_hash::Sha256 stream;
      for (qint64 at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
        stream.add(bytes.constData() + at, std::min<qint64>(piece, bytes.size() - at));
      QCOMPARE(stream.hex(), expected);
      QVERIFY(stream.hex().isEmpty());
    }
  }

  void boundedReply_data()
  {
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the limit") << 4096 << true;
    QTest::newRow("one byte over") << 4097 << false;
    QTest::newRow("far over") << 1048576 << false;
  }

  void boundedReply()
  {
    QFETCH(int, bodySize);
    QFETCH(bool, kept);
    const QByteArray body(bodySize, 'b');
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Sent without a length, so that only the bytes themselves can tell.
    connect(&server, &QTcpServer::newConnection, &server, [&server, body]() {
      QTcpSocket *socket = server.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [socket, body]() {
        if (!socket->readAll().contains("\r\n\r\n"))
          return;
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
      });
    });
    QNetworkAccessManager network;
    QNetworkReply *reply =
      network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))));
    vorn_reply::bound(reply, 4096);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    if (kept)
    {
      QCOMPARE(reply->error(), QNetworkReply::NoError);
      QCOMPARE(reply->readAll(), body);
    }
    else
    {
      QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    }
    reply->deleteLater();
  }

  // A reply's secret taken out before parsing: the value Qt's own parser reads
  // from the untouched text, and a text that still parses with spaces in its place.
  void takeResultText_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << QByteArray("{\"id\":\"book\",\"jsonrpc\":\"2.0\",\"result\":{\"key\":\"abbey ability\"}}") << true;
    QTest::newRow("escapes")
        << QByteArray("{\"result\":{\"a\":[1,{\"key\":\"no\"}],\"key\":\"\\u017elu\\u0165ou\\u010dk\\u00fd \\\"k\\u016f\\u0148\\\" \\\\ \\/ \\n\\ud83d\\udd11\"}}")
        << true;
    QTest::newRow("raw UTF-8") << QByteArray("{\"result\" : { \"key\" : \"\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd\" } }") << true;
    QTest::newRow("after other members")
        << QByteArray("{\"id\":\"book\",\"x\":{\"key\":\"decoy\"},\"result\":{\"n\":1.5e3,\"t\":true,\"key\":\"w\"}}") << true;
    QTest::newRow("only at the top") << QByteArray("{\"key\":\"top\",\"result\":{}}") << false;
    QTest::newRow("only nested") << QByteArray("{\"result\":{\"inner\":{\"key\":\"deep\"}}}") << false;
    QTest::newRow("twice") << QByteArray("{\"result\":{\"key\":\"one\",\"key\":\"two\"}}") << false;
    QTest::newRow("not a text") << QByteArray("{\"result\":{\"key\":25}}") << false;
    QTest::newRow("a bad escape") << QByteArray("{\"result\":{\"key\":\"a\\qb\"}}") << false;
    QTest::newRow("a lone surrogate") << QByteArray("{\"result\":{\"key\":\"a\\ud800b\"}}") << false;
    QTest::newRow("an error") << QByteArray("{\"error\":{\"code\":-1,\"message\":\"m\"}}") << false;
    QTest::newRow("cut short") << QByteArray("{\"result\":{\"key\":\"abbey abil") << false;
  }

  void takeResultText()
  {
    QFETCH(QByteArray, reply);
    QFETCH(bool, taken);
    const QJsonObject original = QJsonDocument::fromJson(reply).object();
    QByteArray text(reply.constData(), reply.size());
    const QString secret = vorn_secret::takeResultText(text, "key");
    QCOMPARE(text.size(), reply.size());
    if (!taken)
    {
      QVERIFY(secret.isEmpty());
      return;
    }
    QCOMPARE(secret, original.value(QLatin1String("result")).toObject().value(QLatin1String("key")).toString());
    QJsonParseError error;
    const QJsonObject left = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QString blank = left.value(QLatin1String("result")).toObject().value(QLatin1String("key")).toString();
    QVERIFY(!blank.isEmpty() && blank.trimmed().isEmpty());
  }

  // Owner-only whatever the umask says, with nothing left beside a file
  // whose replacement failed.
  void privateFiles()
  {
    const mode_t previous = ::umask(0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keys"));
    const bool written = vorn_private_file::write(file, "first") && vorn_private_file::write(file, "second", true);
    const QString folder = dir.filePath(QStringLiteral("a/b/wallet"));
    const bool made = vorn_private_file::makeFolder(folder) && vorn_private_file::makeFolder(folder);
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("taken"))));
    const bool overFolder = vorn_private_file::write(dir.filePath(QStringLiteral("taken")), "x");
    ::umask(previous);
    QVERIFY(written && made && !overFolder);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0700u);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keys")});
  }

  // A write's temporary file says whose it is where the folder takes a name
  // that long, and has the short name of fixed length otherwise; either way
  // the longest name a folder takes is written.
  void aWritesTemporaryNameSaysWhoseItIs()
  {
    const QByteArray stem(".vorn-write-XXXXXX");
    const QByteArray fits(236, 'z');
    const QByteArray over(237, 'z');
    // Two bytes a letter: 118 of them fit with the temporary's 19 bytes.
    const QByteArray wide = QString(118, QChar(0x17e)).toUtf8();
    const struct
    {
      QByteArray target;
      QByteArray temporary;
    } rows[] = {
        {"zaloha.vornkeys", ".zaloha.vornkeys" + stem},
        {"záloha 12.vornkeys", ".záloha 12.vornkeys" + stem},
        {fits, '.' + fits + stem},
        {over, stem},
        {QByteArray(255, 'z'), stem},
        {wide, '.' + wide + stem},
        {wide + 'z', stem},
    };
    for (const auto &row : rows)
    {
      QCOMPARE(vorn_private_file::temporaryName(row.target), row.temporary);
      QVERIFY(vorn_private_file::temporaryName(row.target).size() <= 255);
    }
    QTemporaryDir dir;
    for (const QByteArray &name : {fits, over, QByteArray(255, 'z')})
    {
      const QString file = dir.filePath(QFile::decodeName(name));
      QVERIFY2(vorn_private_file::write(file, "keys"), name.constData());
      QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFile::decodeName(name)});
      QVERIFY(QFile::remove(file));
    }
  }

  // On a file system of 143-byte names (an eCryptfs home): a name whose
  // temporary beside it would be longer than that is written through the
  // short one, the longest name the folder takes is written, and a byte more
  // is refused as too long, leaving nothing behind.
  void aWriteWhereNamesAreShortTakesTheShortTemporaryName()
  {
    Stick folder(1024 * 1024, 143);
    if (!folder.isMounted())
      QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + folder.cause()));
    const struct
    {
      int length;
      bool durable;
      bool written;
    } rows[] = {{124, false, true}, {125, false, true}, {125, true, true}, {130, true, true},
                {143, false, true}, {144, false, false}, {144, true, false}};
    for (const auto &row : rows)
    {
      const QString name(row.length, QLatin1Char('z'));
      const QString file = QDir(folder.path()).filePath(name);
      const QString tag = QStringLiteral("%1 bytes%2").arg(row.length).arg(row.durable ? QStringLiteral(", durable") : QString());
      errno = 0;
      const bool written = vorn_private_file::write(file, "keys", row.durable);
      const int cause = errno;
      QVERIFY2(written == row.written, qPrintable(tag));
      const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
      if (!row.written)
      {
        QVERIFY2(cause == ENAMETOOLONG, qPrintable(tag + QStringLiteral(": errno ") + QString::number(cause)));
        QVERIFY2(left.isEmpty(), qPrintable(tag + QStringLiteral(": ") + left.join(QLatin1Char(' '))));
        continue;
      }
      QVERIFY2(left == QStringList{name}, qPrintable(tag + QStringLiteral(": ") + left.join(QLatin1Char(' '))));
      QFile back(file);
      QVERIFY(back.open(QIODevice::ReadOnly));
      QCOMPARE(back.readAll(), QByteArray("keys"));
      QVERIFY(QFile::remove(file));
    }
  }

  // Two starts on one wallet folder at the same instant, each sweeping while
  // the other makes its folder: no folder is taken while it is made or used,
  // and none is left once both have ended.
  void sessionFoldersRacedByAnotherStart()
  {
    QTemporaryDir dir;
    TestProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(raceChild), dir.path());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(other.waitForStarted());
    QVERIFY(other.waitForReadyRead(30000));
    QCOMPARE(other.readAllStandardOutput(), QByteArray("ready\n"));
    other.write("g");
    const int taken = race(QDir(dir.path()), raceRounds);
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(taken, 0);
    QCOMPARE(other.readAllStandardOutput(), QByteArray("0"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }

  // What a sweep takes: a folder of this program's, named as it names them
  // and holding its lock, once the lock is free; one left while it was made
  // (".new") once it is a minute old and holds its lock alone or nothing.
  // Never a folder without the lock (the user's, however like a session
  // folder it is named), one held, a name another case or length, a link.
  void sessionSweepRules()
  {
    QTemporaryDir dir;
    const QDir parent(dir.path());
    QTemporaryDir user;
    enum Lock { none, free, held, linked };
    const struct
    {
      const char *name;
      Lock lock;
      bool old;
      const char *file;  // a file in it beside the lock, or none
      bool kept;
    } rows[] = {
        {".session-backup", none, true, "important.txt", true},
        {".session-abc123", none, true, "ostrel-wallet-rpc.1.login", true},
        {".session-aaaaaa", none, false, nullptr, true},
        {".session-cccccc", free, false, "ostrel-wallet-rpc.1.login", false},
        {".session-bbbbbb", free, true, nullptr, false},
        {".session-dddddd", held, true, "ostrel-wallet-rpc.1.login", true},
        {".SESSION-abcdef", free, true, "notes.txt", true},
        {".Session-abcdef", free, true, nullptr, true},
        {".session-abc-12", free, true, nullptr, true},
        {".session-abcdefg", free, true, nullptr, true},
        {".session-llllll", linked, true, nullptr, true},
        {".session-eeeeee.new", none, false, nullptr, true},
        {".session-ffffff.new", none, true, nullptr, false},
        {".session-gggggg.new", free, false, nullptr, true},
        {".session-hhhhhh.new", free, true, nullptr, false},
        {".session-iiiiii.new", held, true, nullptr, true},
        {".session-jjjjjj.new", free, true, "ostrel-wallet-rpc.1.login", true},
        {".session-notes1.new", none, true, "notes.txt", true},
        {".session-kkkkkk.old", free, true, nullptr, true},
    };
    const QByteArray elsewhereLock = QFile::encodeName(user.filePath(QStringLiteral("owner.lock")));
    QVERIFY(QFile(QFile::decodeName(elsewhereLock)).open(QIODevice::WriteOnly));
    std::vector<int> heldLocks;
    const auto age = [](const QString &path) {
      const struct timeval times[2] = {{::time(nullptr) - 61, 0}, {::time(nullptr) - 61, 0}};
      return ::utimes(QFile::encodeName(path).constData(), times) == 0;
    };
    for (const auto &row : rows)
    {
      const QString folder = parent.filePath(QLatin1String(row.name));
      QVERIFY(parent.mkdir(QLatin1String(row.name)));
      if (row.file)
      {
        QFile inside(folder + QLatin1Char('/') + QLatin1String(row.file));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
      }
      const QByteArray lock = QFile::encodeName(folder + QStringLiteral("/owner.lock"));
      if (row.lock == linked)
        QCOMPARE(::symlink(elsewhereLock.constData(), lock.constData()), 0);
      else if (row.lock != none)
      {
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        if (row.lock == held)
        {
          QCOMPARE(::flock(fd, LOCK_SH), 0);
          heldLocks.push_back(fd);
        }
        else
          ::close(fd);
      }
      if (row.old)
        QVERIFY(age(folder));
    }
    // A dead run's folder holding a link out to the user's folder: the link goes, not what it leads to.
    const QString withLink = parent.filePath(QStringLiteral(".session-mmmmmm"));
    QVERIFY(parent.mkdir(QStringLiteral(".session-mmmmmm")));
    QVERIFY(QFile(withLink + QStringLiteral("/owner.lock")).open(QIODevice::WriteOnly));
    QVERIFY(QDir(user.path()).mkdir(QStringLiteral("documents")));
    QVERIFY(QFile(user.filePath(QStringLiteral("documents/letter.txt"))).open(QIODevice::WriteOnly));
    QCOMPARE(::symlink(QFile::encodeName(user.filePath(QStringLiteral("documents"))).constData(),
                       QFile::encodeName(withLink + QStringLiteral("/out")).constData()),
             0);
    // A link named as a session folder, to one that looks dead.
    QVERIFY(QDir(user.path()).mkpath(QStringLiteral("target")));
    QVERIFY(QFile(user.filePath(QStringLiteral("target/owner.lock"))).open(QIODevice::WriteOnly));
    QCOMPARE(::symlink(QFile::encodeName(user.filePath(QStringLiteral("target"))).constData(),
                       QFile::encodeName(parent.filePath(QStringLiteral(".session-nnnnnn"))).constData()),
             0);

    vorn_session::removeDead(parent, QStringLiteral(".session-XXXXXX"));
    for (const auto &row : rows)
    {
      QVERIFY2(parent.exists(QLatin1String(row.name)) == row.kept, row.name);
      if (row.kept && row.file)
        QVERIFY2(QFile::exists(parent.filePath(QLatin1String(row.name)) + QLatin1Char('/') + QLatin1String(row.file)),
                 row.name);
    }
    QVERIFY(!QFileInfo::exists(withLink));
    QVERIFY(QFile::exists(user.filePath(QStringLiteral("documents/letter.txt"))));
    QVERIFY(QFileInfo(parent.filePath(QStringLiteral(".session-nnnnnn"))).isSymLink());
    QVERIFY(QFile::exists(user.filePath(QStringLiteral("target/owner.lock"))));
    QVERIFY(QFile::exists(QFile::decodeName(elsewhereLock)));
    for (const int fd : heldLocks)
      ::close(fd);

    // A parent that is a link to a folder holding a dead run's folder: nothing there is taken.
    const QString linkedParent = user.filePath(QStringLiteral("linked"));
    QCOMPARE(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(linkedParent).constData()), 0);
    QVERIFY(parent.exists(QStringLiteral(".session-dddddd")));
    vorn_session::removeDead(QDir(linkedParent), QStringLiteral(".session-XXXXXX"));
    QVERIFY(parent.exists(QStringLiteral(".session-dddddd")));
  }

  // A folder taken down as a run ends leaves nothing; one it is still using,
  // another run's sweep leaves whole.
  void sessionFolderEndsWithItsRun()
  {
    QTemporaryDir dir;
    const QDir parent(dir.path());
    {
      const vorn_session::Folder folder(parent.filePath(QStringLiteral(".session-XXXXXX")));
      QVERIFY(folder.isValid());
      QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("deep/er")));
      QVERIFY(QFile(folder.filePath(QStringLiteral("deep/er/file"))).open(QIODevice::WriteOnly));
      QVERIFY(QFile(folder.filePath(QStringLiteral("login"))).open(QIODevice::WriteOnly));
      vorn_session::removeDead(parent, QStringLiteral(".session-XXXXXX"));
      QVERIFY(QFile::exists(folder.filePath(QStringLiteral("deep/er/file"))));
    }
    QCOMPARE(parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
  }

  // A picked file as the dialogs give it, a file: URL, or an absolute path
  // without a scheme (as Qt's own save dialog gave a typed name).
  void pickedFile_data()
  {
    QTest::addColumn<QUrl>("picked");
    QTest::addColumn<QString>("path");
    QTest::newRow("file URL") << QUrl::fromLocalFile(QStringLiteral("/home/u/my wallet #1.vornkeys"))
                              << QStringLiteral("/home/u/my wallet #1.vornkeys");
    QTest::newRow("typed name") << QUrl(QStringLiteral("/home/u/nová záloha.vornkeys"))
                                << QStringLiteral("/home/u/nová záloha.vornkeys");
    QTest::newRow("typed name with an escape") << QUrl(QStringLiteral("/home/u/a%2520b.json"))
                                               << QStringLiteral("/home/u/a%20b.json");
    // Qt cuts the name at "#" or "?": written under another name, it is refused.
    QTest::newRow("typed name cut at #") << QUrl(QStringLiteral("/home/u/a#b.json")) << QString();
    QTest::newRow("typed name cut at ?") << QUrl(QStringLiteral("/home/u/a?b.json")) << QString();
    QTest::newRow("relative") << QUrl(QStringLiteral("u/a.json")) << QString();
    QTest::newRow("host without scheme") << QUrl(QStringLiteral("//host/a.json")) << QString();
    QTest::newRow("web") << QUrl(QStringLiteral("https://example.invalid/a.json")) << QString();
    QTest::newRow("content") << QUrl(QStringLiteral("content://media/a.json")) << QString();
    QTest::newRow("none") << QUrl() << QString();
  }
  void pickedFile()
  {
    QFETCH(QUrl, picked);
    QFETCH(QString, path);
    QCOMPARE(vorn_picked_file::path(picked), path);
  }

  // A name typed into a save dialog: every character kept, the suffix added
  // when the file's own name has none, whatever dots the folders hold.
  void typedFile_data()
  {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "/home/u" << "zaloha" << "vornkeys" << "/home/u/zaloha.vornkeys";
    QTest::newRow("a dotted home") << "/home/first.last" << "zaloha" << "vornkeys"
                                   << "/home/first.last/zaloha.vornkeys";
    QTest::newRow("its own suffix") << "/home/u" << "doklad.json" << "json" << "/home/u/doklad.json";
    QTest::newRow("another suffix kept") << "/home/u" << "zaloha.bak" << "vornkeys" << "/home/u/zaloha.bak";
    QTest::newRow("a final dot") << "/home/u" << "zaloha." << "vornkeys" << "/home/u/zaloha.vornkeys";
    QTest::newRow("escapes as typed") << "/home/u" << "a%41" << "json" << "/home/u/a%41.json";
    QTest::newRow("an escaped space as typed") << "/home/u" << "a%20b" << "json" << "/home/u/a%20b.json";
    QTest::newRow("signs and Czech letters") << "/home/C# code" << "a #1? řež" << "json"
                                             << "/home/C# code/a #1? řež.json";
    QTest::newRow("a subfolder typed") << "/home/u" << "sub/x" << "json" << "/home/u/sub/x.json";
    QTest::newRow("a path of its own") << "/home/u" << "/tmp/x.y/z" << "json" << "/tmp/x.y/z.json";
    QTest::newRow("a hidden name") << "/home/u" << ".zaloha" << "vornkeys" << "/home/u/.zaloha.vornkeys";
    QTest::newRow("no name") << "/home/u" << "" << "json" << QString();
    QTest::newRow("a folder") << "/home/u" << "sub/" << "json" << QString();
    QTest::newRow("dot") << "/home/u" << "." << "json" << QString();
    QTest::newRow("dot dot") << "/home/u" << "sub/.." << "json" << QString();
  }
  void typedFile()
  {
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, suffix);
    QFETCH(QString, file);
    QCOMPARE(vorn_picked_file::typed(folder, typed, suffix), file);
  }

  // A name of nothing but spaces, its suffix aside, names no file anyone finds.
  void blankName_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("blank");
    QTest::newRow("spaces") << "   " << "json" << true;
    QTest::newRow("spaces with the suffix") << "  .json" << "json" << true;
    QTest::newRow("spaces with the suffix in capitals") << " .VORNKEYS" << "vornkeys" << true;
    QTest::newRow("spaces in a subfolder") << "sub/  " << "json" << true;
    QTest::newRow("a space with no suffix asked") << " " << "" << true;
    QTest::newRow("spaces around a name") << " a " << "json" << false;
    QTest::newRow("spaces and another suffix") << "  .txt" << "json" << false;
    QTest::newRow("the suffix alone") << ".json" << "json" << false;
    QTest::newRow("no name") << "" << "json" << false;
    QTest::newRow("a name then spaces") << "a  .json" << "json" << false;
  }
  void blankName()
  {
    QFETCH(QString, typed);
    QFETCH(QString, suffix);
    QFETCH(bool, blank);
    QCOMPARE(vorn_picked_file::blank(typed, suffix), blank);
  }

  // The proposed place of a saved file is a folder that exists: the
  // documents folder, else the home.
  void proposedFile()
  {
    QTemporaryDir home;
    const QByteArray previous = qgetenv("HOME");
    // No user-dirs.dirs of another configuration folder either.
    const QByteArray documents = qgetenv("XDG_DOCUMENTS_DIR");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    const QUrl missing = vorn_picked_file::proposed(QStringLiteral("VORN-genesis-x.json"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QUrl made = vorn_picked_file::proposed(QStringLiteral("VORN-genesis-x.json"));
    qputenv("HOME", previous);
    if (!documents.isEmpty())
      qputenv("XDG_DOCUMENTS_DIR", documents);
    if (!config.isEmpty())
      qputenv("XDG_CONFIG_HOME", config);
    QCOMPARE(missing, QUrl::fromLocalFile(home.filePath(QStringLiteral("VORN-genesis-x.json"))));
    QCOMPARE(made, QUrl::fromLocalFile(home.filePath(QStringLiteral("Documents/VORN-genesis-x.json"))));
  }

  // A slot called here and let go of on another thread, as Qt's network
  // thread lets go of a reply's: the closure is freed there, ordered only by
  // Qt's own locks. Under the thread sanitizer this fails unless the slot
  // states that order itself.
  void slotFreedOnAnotherThread()
  {
    QObject sender;
    std::atomic<bool> go{false};
    bool disconnected = false;
    // Nothing the tool sees orders the thread after the connection: it waits
    // on a relaxed flag.
    std::thread other([&sender, &go, &disconnected] {
      while (!go.load(std::memory_order_relaxed))
        std::this_thread::yield();
      disconnected = QObject::disconnect(&sender, nullptr, nullptr, nullptr);
    });
    int calls = 0;
    const std::string text(100, 'x');
    handover::connect(&sender, &QObject::objectNameChanged, &sender,
                      [text, &calls](const QString &name) { calls += int(text.size() + name.size()); });
    sender.setObjectName(QStringLiteral("one"));
    go.store(true, std::memory_order_relaxed);
    other.join();
    QVERIFY(disconnected);
    QCOMPARE(calls, 103);
    sender.setObjectName(QStringLiteral("two"));
    QCOMPARE(calls, 103);
  }
};

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(raceChild))
    return runRaceChild(qEnvironmentVariable(raceChild));
  CommonTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "common_test.moc"
