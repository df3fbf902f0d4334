// The wallet books: the index and its validity, selecting, the
// compare-and-replace write against other processes, and adding a book in
// each mode through a second service child of the fake.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include "books_support.h"
#include "gui/common/secrets.h"
#include "gui/wallet/walletbooks.h"
#include "gui/wallet/walletbooks_lock.h"
#include "shipped_children.h"
#include "test_process.h"

using namespace books_test;

namespace
{
// These addresses have the shape the index check accepts: a C and 94 more characters, 95 in all,
// with no 0 and no l. The rows of indexValidity break one of these rules at a time.
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString newAddress = QStringLiteral("C") + QString(94, QLatin1Char('n'));
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
const QString password = QStringLiteral("password-123");
// These texts are UTF-8 bytes, not QStrings, so every comparison goes through QString::fromUtf8;
// read as Latin-1 the Czech letters would not match.
const char invalidIndex[] = "Seznam peněženek se nepodařilo ověřit.";
const char notSaved[] = "Výběr peněženky se nepodařilo uložit.";
const char selected[] = "Vybraná peněženka je připravená k odemčení.";
const char refusedCall[] = "Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.";
const char preparing[] = "Připravuji peněženku…";

// The smallest record an index may hold. An addition writes the wallet already open in exactly
// this form, without "personal" or "label", so addingInEachMode can compare whole arrays with it.
QJsonObject bookEntry(const QString &id, const QString &address)
{
  return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("address"), address}};
}

// QJsonObject keeps its keys sorted, so the compact text runs active, books, version, byte for
// byte as WalletBooks writes it; killedWritersLeaveOldOrNew depends on that. The version is a
// QJsonValue so that a row can pass the string "1" instead of the number.
QByteArray indexText(const QJsonValue &active, const QJsonArray &books, const QJsonValue &version = 1)
{
  return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                   {QStringLiteral("active"), active},
                                   {QStringLiteral("books"), books}})
      .toJson(QJsonDocument::Compact);
}

// A base folder with two books that have their keys files.
struct Base
{
  // Removed with everything below it when the Base is destroyed, so declare the Base before the
  // wallet and books that work in it.
  QTemporaryDir dir;
  QString path() const { return dir.path() + QStringLiteral("/native-mainnet"); }
  QString index() const { return path() + QStringLiteral("/books.json"); }
  QString folder(const QString &id) const
  {
    // The "original" book lives in the base folder itself, any other below books/: "book-abcdef"
    // gives <base>/books/book-abcdef. Index, lock and the first book's keys file therefore share
    // one folder.
    return id == QLatin1String("original") ? path() : path() + QStringLiteral("/books/") + id;
  }
  // Plain text stands in for encrypted keys, since these tests need the file only to exist. The id
  // in it tells the books' files apart.
  void keys(const QString &id) const { writeFile(folder(id) + QStringLiteral("/vorn.keys"), "keys of " + id.toUtf8()); }
  // "original" is the active one. The second record also carries "personal" and "label", which
  // selecting() expects to find again after the index is rewritten.
  void twoBooks() const
  {
    keys(QStringLiteral("original"));
    keys(QStringLiteral("book-abcdef"));
    writeFile(index(), indexText(QStringLiteral("original"),
                                 {bookEntry(QStringLiteral("original"), alice),
                                  QJsonObject{{QStringLiteral("id"), QStringLiteral("book-abcdef")},
                                              {QStringLiteral("address"), bob},
                                              {QStringLiteral("personal"), true},
                                              {QStringLiteral("label"), QStringLiteral("kept")}}}));
  }
};

QStringList bookFolders(const QString &base)
{
  // A books folder that does not exist gives an empty list, so isEmpty() covers both "never
  // created" and "created, then cleaned". Names starting with a dot are not listed, as
  // QDir::Hidden is not asked for.
  return QDir(base + QStringLiteral("/books")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Parses the text and writes it again with sorted keys and no spaces, so text that equals its own
// result is already in that form. Python's json.dumps escapes non-ASCII letters by default, so the
// comparison suits the ASCII ids, addresses and labels used here.
QByteArray pythonCompact(const QByteArray &text)
{
  return python(QStringLiteral("import json,sys; o=json.load(sys.stdin); "
                               "sys.stdout.write(json.dumps(o, sort_keys=True, separators=(',',':')))"),
                text);
}

// One lock of "books.lock": this program's own, or QLockFile's as other wallets take it.
struct AnyLock
{
  std::unique_ptr<BooksLock> books;
  std::unique_ptr<QLockFile> qt;

  // Tries once and never waits; ask held() for the outcome. Exactly one of the two pointers is
  // set, chosen by kind, and destroying the object releases the lock. staleMs matters to QLockFile
  // only.
  AnyLock(const QString &kind, const QString &path, int staleMs = 30000)
  {
    if (kind == QLatin1String("books"))
    {
      books = std::make_unique<BooksLock>(path);
      return;
    }
    qt = std::make_unique<QLockFile>(path);
    qt->setStaleLockTime(staleMs);
    qt->tryLock(0);
  }
  // A set books pointer means the BooksLock branch ran; otherwise the constructor went on to set
  // qt, so neither branch dereferences null.
  bool held() const { return books ? books->held() : qt->isLocked(); }
};

// Child modes of this program: hold "books.lock" (QLockFile or ours), try it
// once with QLockFile, count under it, or select back and forth for ever.
int childMain(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  // main has checked that argv[1] and argv[2] exist, no more. --try-qlock also needs argv[3], the
  // stale time, and --count needs argv[3] and argv[4], the kind of lock and the number of rounds,
  // so whoever starts the child must pass them.
  const QString mode = QString::fromLocal8Bit(argv[1]);
  const QString base = QString::fromLocal8Bit(argv[2]);
  if (mode == QLatin1String("--hold-lock") || mode == QLatin1String("--hold-books-lock"))
  {
    // The lock lives until this block returns, which makes the child's standard input the switch
    // that releases it.
    const AnyLock lock(mode == QLatin1String("--hold-lock") ? QStringLiteral("qt") : QStringLiteral("books"),
                       base + QStringLiteral("/books.lock"));
    // Exit code 2 with nothing printed tells the parent that the lock was not obtained; its check
    // for the line "locked" then fails.
    if (!lock.held())
      return 2;
    std::fputs("locked\n", stdout);
    // Standard output is a pipe here and so fully buffered. Without the flush the line would stay
    // in the child, which blocks on its input next, and the parent would wait until its time runs
    // out.
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes the write channel. The return then runs the lock's
    // destructor, whereas a SIGKILL at this point skips it and leaves the lock file behind, which
    // theLockIsTheOneOtherWalletsTake needs.
    while (std::fread(&c, 1, 1, stdin) == 1)
    {
    }
    return 0;
  }
  if (mode == QLatin1String("--try-qlock"))
  {
    // Any lock file older than argv[3] ms counts as stale to this one.
    QLockFile lock(base + QStringLiteral("/books.lock"));
    lock.setStaleLockTime(QString::fromLocal8Bit(argv[3]).toInt());
    if (lock.tryLock(0))
      std::fputs("locked\n", stdout);
    else
    {
      // On refusal the holder's process id is read from the lock file and printed. The parent
      // compares it with its own id, so this also proves that QLockFile can parse what BooksLock
      // wrote.
      qint64 pid = 0;
      QString host;
      QString name;
      lock.getLockInfo(&pid, &host, &name);
      std::printf("refused %lld\n", static_cast<long long>(pid));
    }
    return 0;
  }
  if (mode == QLatin1String("--count"))
  {
    // Read, yield, write back one more: two holders at once lose counts.
    const QString counter = base + QStringLiteral("/counter");
    // The step is missing from the loop head on purpose: i grows only after a write made under the
    // lock, so refused tries cost no round and each process adds exactly n.
    for (int i = 0, n = QString::fromLocal8Bit(argv[4]).toInt(); i < n;)
    {
      // Made anew on each pass and released at the end of it, after the write. Moving it out of
      // the loop would let one process finish all its rounds before the other gets a turn.
      const AnyLock lock(QString::fromLocal8Bit(argv[3]), base + QStringLiteral("/books.lock"));
      if (!lock.held())
      {
        QThread::yieldCurrentThread();
        continue;
      }
      // Nobody creates the counter beforehand; toInt turns empty text into 0, so the first holder
      // writes 1.
      const int seen = readAll(counter).toInt();
      // Yielding between the read and the write widens the gap in which a second holder would do
      // harm: both read 7, both write 8, and the final total comes out as 299 instead of 300.
      QThread::yieldCurrentThread();
      writeFile(counter, QByteArray::number(seen + 1));
      ++i;
    }
    return 0;
  }
  // The one mode left is --select-loop. It runs the real controller and books on the folder, so
  // the parent's kills hit the same write path the wallet uses.
  NativeWallet wallet(base);
  WalletBooks books(base, wallet);
  // Printed once the index has been read, so the parent's random delay starts when the selecting
  // does and not during program start.
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  // Ends only by a signal. The target is worked out from activeId on each pass, so after a
  // selection that fails and leaves activeId alone, the loop tries the same book again.
  for (;;)
    books.select(books.property("activeId").toString() == QLatin1String("original") ? QStringLiteral("book-abcdef")
                                                                                      : QStringLiteral("original"));
}

// Everything the add chain needs from the fake, the new wallet answering with `address`.
QJsonObject addMethods(const QString &address, const QJsonObject &more = QJsonObject())
{
  // The wallet's own seed, as query_key answers it: word0 to word24, 25 words, the count an
  // addition with own words demands. A row of failedAdditionsLeaveNothing puts 24 in its place.
  QString words;
  for (int i = 0; i < 25; ++i)
    words += QStringLiteral("word%1 ").arg(i);
  // Entries in more have to win over these defaults: the failure rows replace create_wallet,
  // query_key, get_address or close_wallet that way and keep the rest of the chain working.
  return merged(QJsonObject{{QStringLiteral("get_address"), addressIs(address)},
                            {QStringLiteral("close_wallet"), result(QJsonObject())},
                            {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                            {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), words}})}},
                more);
}

QString words(int count)
{
  QStringList list;
  for (int i = 0; i < count; ++i)
    list.append(QStringLiteral("slovo%1").arg(i));
  // Joined with a space, a line feed and a space, so the words are counted properly only by code
  // that takes any run of white space as one separator.
  return list.join(QStringLiteral(" \n "));
}
}  // namespace

// Qt Test calls the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. Each test builds its own folder, wallet and books, so none depends on
// what an earlier one left on disk.
class BooksTest : public QObject
{
  Q_OBJECT

private slots:
  void metaObjectIsTheInterface();
  void withoutAnIndex();
  void indexValidity();
  void selecting();
  void theSelectionTextGoesOnceTheWalletIsOpen();
  void writesAreCompareAndReplace();
  void killedWritersLeaveOldOrNew();
  void theLockIsTheOneOtherWalletsTake();
  void twoWalletsNeverHoldTheLockTogether_data();
  void twoWalletsNeverHoldTheLockTogether();
  void admission();
  void addingInEachMode();
  void failedAdditionsLeaveNothing();
  void secretsAreWipedAfterAnAddition();
  void countedSeedWordsLeaveNoCopy();
  void aPaymentUnderReviewHoldsTheBooks();
  void anUnsavedChangeHoldsTheBooks();
};

// Pins what the meta-object offers by name, type and position. A property or method added,
// renamed, retyped or moved in WalletBooks fails here and needs the tables below changed with it.
void BooksTest::metaObjectIsTheInterface()
{
  const QMetaObject &mo = WalletBooks::staticMetaObject;
  QCOMPARE(QByteArray(mo.className()), QByteArray("WalletBooks"));
  QCOMPARE(mo.superClass(), &QObject::staticMetaObject);
  const struct
  {
    const char *name;
    QMetaType::Type type;
  } properties[] = {{"busy", QMetaType::Bool},
                    {"status", QMetaType::QString},
                    {"activeId", QMetaType::QString},
                    {"entries", QMetaType::QVariantList},
                    {"statusLine", QMetaType::QVariantMap}};
  // The offset skips what QObject brings along, such as objectName, so only the class's own five
  // properties count.
  QCOMPARE(mo.propertyCount() - mo.propertyOffset(), 5);
  for (int i = 0; i < 5; ++i)
  {
    const QMetaProperty p = mo.property(mo.propertyOffset() + i);
    QCOMPARE(QByteArray(p.name()), QByteArray(properties[i].name));
    QCOMPARE(p.metaType().id(), int(properties[i].type));
    QVERIFY(p.isReadable());
    QVERIFY(!p.isWritable());
    QCOMPARE(QByteArray(p.notifySignal().name()), QByteArray("changed"));
  }
  const struct
  {
    const char *signature;
    QMetaMethod::MethodType type;
  } methods[] = {{"changed()", QMetaMethod::Signal},
                 {"switching()", QMetaMethod::Signal},
                 {"added()", QMetaMethod::Signal},
                 {"add(QString,QString,QString,QUrl)", QMetaMethod::Method},
                 {"select(QString)", QMetaMethod::Method},
                 {"forgetAddition()", QMetaMethod::Method}};
  // The count covers signals, slots and invokable methods together. A default argument on one of
  // them would raise it too, since moc lists a shorter signature for each argument that can be
  // left out.
  QCOMPARE(mo.methodCount() - mo.methodOffset(), int(std::size(methods)));
  for (int i = 0; i < int(std::size(methods)); ++i)
  {
    const QMetaMethod m = mo.method(mo.methodOffset() + i);
    QCOMPARE(m.methodSignature(), QByteArray(methods[i].signature));
    QCOMPARE(m.methodType(), methods[i].type);
    QCOMPARE(m.returnMetaType().id(), int(QMetaType::Void));
  }
  Base base;
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  QVERIFY(books.qt_metacast("WalletBooks") == &books);
  // setProperty returns false for a property without a setter, so the active book can be changed
  // through select() but not by assignment.
  QVERIFY(!books.setProperty("activeId", QStringLiteral("x")));
}

// A folder without an index is a normal start, not an error: the active id is "original", the list
// and the status are empty. Selecting the active book or one nobody knows emits nothing and
// creates no index.
void BooksTest::withoutAnIndex()
{
  Base base;
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  QSignalSpy changes(&books, &WalletBooks::changed);
  QCOMPARE(books.property("status").toString(), QString());
  QCOMPARE(books.property("activeId").toString(), QStringLiteral("original"));
  QCOMPARE(books.property("entries").toList().size(), 0);
  QVERIFY(!books.property("busy").toBool());
  books.select(QStringLiteral("original"));
  books.select(QStringLiteral("book-abcdef"));
  QCOMPARE(changes.size(), 0);
  QVERIFY(!QFile::exists(base.index()));
}

void BooksTest::indexValidity()
{
  const QJsonArray two{bookEntry(QStringLiteral("original"), alice), bookEntry(QStringLiteral("book-abcdef"), bob)};
  // Keeps a sound "original" record in front, so that just the second record can make the row
  // invalid.
  const auto withBook = [](const QString &id, const QString &address) {
    return QJsonArray{bookEntry(QStringLiteral("original"), alice), bookEntry(id, address)};
  };
  // Pads with spaces right behind the opening brace, where JSON allows them, so the text grows to
  // exactly the size asked for and stays parseable. Of the two sizes used, 1048576 is accepted and
  // 1048577 refused for its length alone. The size must not be below that of the unpadded text.
  const auto padded = [&](qsizetype size) {
    QByteArray bytes = indexText(QStringLiteral("book-abcdef"), two);
    bytes.insert(1, QByteArray(size - bytes.size(), ' '));
    return bytes;
  };
  // Not "original", because that is also the fallback for a refused index; with this id activeId
  // shows whether the index was followed.
  const QString active = QStringLiteral("book-abcdef");
  // Apart from the two accepted rows, each one spoils a single rule. The rows with a trailing line
  // feed matter because a pattern ending in $ also matches just before a final line feed, so such
  // a check would let "book-abcdef\n" through.
  const struct
  {
    const char *name;
    QByteArray index;
    bool valid;
  } rows[] = {
      {"valid", indexText(active, two), true},
      {"1048576 bytes", padded(1048576), true},
      {"1048577 bytes", padded(1048577), false},
      {"version as a string", indexText(active, two, QStringLiteral("1")), false},
      {"version 2", indexText(active, two, 2), false},
      {"no version", [&] { QJsonObject o = QJsonDocument::fromJson(indexText(active, two)).object();
                           // The lambda is called on the spot: it parses a valid index, drops the
                           // one key and writes it back, so the row differs from the valid one in
                           // nothing that counts but the version.
                           o.remove(QStringLiteral("version"));
                           return QJsonDocument(o).toJson(); }(), false},
      {"empty list", indexText(QStringLiteral("original"), QJsonArray()), false},
      {"active not listed", indexText(QStringLiteral("book-zzzzzz"), two), false},
      {"repeated id", indexText(active, {bookEntry(active, alice), bookEntry(active, bob)}), false},
      {"repeated address", indexText(active, withBook(active, alice)), false},
      {"five characters after book-", indexText(QStringLiteral("book-abcde"), withBook(QStringLiteral("book-abcde"), bob)), false},
      {"underscore in the id", indexText(QStringLiteral("book-abc_ef"), withBook(QStringLiteral("book-abc_ef"), bob)), false},
      {"id with a trailing line feed",
       indexText(QStringLiteral("book-abcdef\n"), withBook(QStringLiteral("book-abcdef\n"), bob)), false},
      {"address of 94", indexText(active, withBook(active, bob.left(94))), false},
      {"address with 0", indexText(active, withBook(active, bob.left(94) + QLatin1Char('0'))), false},
      {"address with l", indexText(active, withBook(active, bob.left(94) + QLatin1Char('l'))), false},
      {"address with a trailing line feed", indexText(active, withBook(active, bob + QLatin1Char('\n'))), false},
      {"address not starting with C", indexText(active, withBook(active, QLatin1Char('D') + bob.mid(1))), false},
      {"element not an object", indexText(active, {bookEntry(active, bob), 5}), false},
      {"not JSON", QByteArray("books"), false},
  };
  for (const auto &row : rows)
  {
    // A new folder for each row, so no index or keys file of one row can decide the next.
    Base base;
    // Keys files in every folder the rows name, so only the index decides.
    for (const QString &id : {QStringLiteral("book-abcdef"), QStringLiteral("book-abcde"), QStringLiteral("book-abc_ef"),
                              QStringLiteral("book-zzzzzz"), QStringLiteral("book-abcdef\n")})
      base.keys(id);
    // Must be on disk before the books are constructed, as their status is checked straight after
    // construction with no further call.
    writeFile(base.index(), row.index);
    NativeWallet wallet(base.path());
    WalletBooks books(base.path(), wallet);
    QVERIFY2(books.property("status").toString() == (row.valid ? QString() : QString::fromUtf8(invalidIndex)), row.name);
    QVERIFY2(books.property("activeId").toString() == (row.valid ? active : QStringLiteral("original")), row.name);
    QVERIFY2(books.property("entries").toList().size() == (row.valid ? 2 : 0), row.name);
    // The controller follows a valid index only: the base folder has no keys file.
    QVERIFY2(wallet.exists() == row.valid, row.name);
    // An invalid index is never written.
    if (!row.valid)
    {
      // Both calls would normally write the index. On an invalid one they must leave the bytes as
      // they are, start nothing and keep the message, so that a damaged list is not replaced by a
      // new one.
      books.select(QStringLiteral("original"));
      books.add(QStringLiteral("random"), password, QString(), QUrl());
      QCOMPARE(readAll(base.index()), row.index);
      QVERIFY(!books.property("busy").toBool());
      QCOMPARE(books.property("status").toString(), QString::fromUtf8(invalidIndex));
    }
  }

  // The active book without its keys file.
  Base base;
  // The same text as the valid row, but no keys file exists in this folder, so the refusal comes
  // from the absent file alone.
  writeFile(base.index(), indexText(active, two));
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(invalidIndex));
}

void BooksTest::selecting()
{
  Base base;
  base.twoBooks();
  // Outlives both controllers, whose destructors still emit changed.
  QStringList order;
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  QCOMPARE(books.property("activeId").toString(), QStringLiteral("original"));
  // Entries are fresh copies.
  QVariantList first = books.property("entries").toList();
  QVariantMap changedEntry = first.at(0).toMap();
  changedEntry.insert(QStringLiteral("id"), QStringLiteral("changed"));
  first[0] = changedEntry;
  const QVariantList second = books.property("entries").toList();
  QCOMPARE(second.at(0).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("original"));
  QCOMPARE(second.at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("kept"));
  QVERIFY(second.at(1).toMap().value(QStringLiteral("personal")).toBool());

  // Selecting the active book again or an id not in the list is a no-op, without even a change of
  // status.
  QSignalSpy changes(&books, &WalletBooks::changed);
  books.select(QStringLiteral("original"));
  books.select(QStringLiteral("book-unknown"));
  QCOMPARE(changes.size(), 0);

  // The controller moves only after switching.
  connect(&books, &WalletBooks::switching, this, [&]() { order.append(QStringLiteral("switching")); });
  // The controller's changed signal serves as the mark that it moved to another folder; read
  // together with switching it shows which came first.
  connect(&wallet, &NativeWallet::changed, this, [&]() { order.append(QStringLiteral("moved")); });
  connect(&books, &WalletBooks::changed, this, [&]() {
    order.append(QStringLiteral("changed ") + books.property("status").toString());
  });
  // Extra keys at the top are dropped by the write.
  QJsonObject withExtra = QJsonDocument::fromJson(readAll(base.index())).object();
  withExtra.insert(QStringLiteral("extra"), 1);
  // This puts the file out of step with what the first books object read, so its next write would
  // be refused. That is why a second wallet and books are made below, which read the new bytes.
  writeFile(base.index(), QJsonDocument(withExtra).toJson());
  NativeWallet wallet2(base.path());
  WalletBooks books2(base.path(), wallet2);
  connect(&books2, &WalletBooks::switching, this, [&]() { order.append(QStringLiteral("switching")); });
  connect(&wallet2, &NativeWallet::changed, this, [&]() { order.append(QStringLiteral("moved")); });
  connect(&books2, &WalletBooks::changed, this, [&]() {
    order.append(QStringLiteral("changed ") + books2.property("status").toString());
  });
  books2.select(QStringLiteral("book-abcdef"));
  QVERIFY(order.contains(QStringLiteral("switching")));
  // Cuts off whatever came before the first "switching" and compares the rest exactly: the
  // announcement, two changes of the controller, then the books' own change with the status
  // already set. A listener to changed thus finds the move completed.
  QCOMPARE(order.mid(order.indexOf(QStringLiteral("switching"))),
           (QStringList{QStringLiteral("switching"), QStringLiteral("moved"), QStringLiteral("moved"),
                        QStringLiteral("changed ") + QString::fromUtf8(selected)}));
  QCOMPARE(books2.property("activeId").toString(), QStringLiteral("book-abcdef"));
  const QByteArray written = readAll(base.index());
  // Text equal to its own Python form means sorted keys and no spaces, although the file read
  // before was indented by toJson().
  QCOMPARE(pythonCompact(written), written);
  const QJsonObject index = QJsonDocument::fromJson(written).object();
  QCOMPARE(index.keys(), (QStringList{QStringLiteral("active"), QStringLiteral("books"), QStringLiteral("version")}));
  QCOMPARE(index.value(QLatin1String("active")).toString(), QStringLiteral("book-abcdef"));
  QCOMPARE(index.value(QLatin1String("books")).toArray().at(1).toObject().value(QLatin1String("label")).toString(),
           QStringLiteral("kept"));
  // The controller has followed the selection: it now finds the keys file in the folder of
  // book-abcdef.
  QCOMPARE(wallet2.exists(), true);

  // A book whose keys file went: nothing written, nothing moved.
  QFile::remove(base.folder(QStringLiteral("original")) + QStringLiteral("/vorn.keys"));
  // The index still lists "original", so the selection gets past the check for unknown ids and
  // fails on the absent keys file. Unlike an unknown id, that is reported.
  books2.select(QStringLiteral("original"));
  QCOMPARE(books2.property("status").toString(), QString::fromUtf8(notSaved));
  QCOMPARE(books2.property("activeId").toString(), QStringLiteral("book-abcdef"));
  QCOMPARE(readAll(base.index()), written);
}

void BooksTest::theSelectionTextGoesOnceTheWalletIsOpen()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Base base;
  base.twoBooks();
  // The fake answers with bob because the index lists that address for book-abcdef, the book
  // unlocked below.
  FakeService fake(withMethods({{QStringLiteral("get_address"), addressIs(bob)}}));
  FakeNode node;
  node.setHeights({100});
  QVERIFY(node.start());
  NativeWallet wallet(base.path());
  // Routed before anything is unlocked, so the controller talks to the fake node from its first
  // connection.
  QVERIFY(node.route(wallet));
  WalletBooks books(base.path(), wallet);
  books.select(QStringLiteral("book-abcdef"));
  // True while the selected wallet stays locked, through the controller's own changes.
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(selected));
  // Locking makes the controller emit changes without opening anything. The text must survive
  // them, since it says the wallet is ready to be unlocked.
  wallet.lock();
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(selected));
  QVERIFY(unlockNew(wallet, password));
  QCOMPARE(books.property("status").toString(), QString());
  // Another text of the books is not the selection's and stays.
  books.add(QStringLiteral("random"), QStringLiteral("wrong password"), QString(), QUrl());
  // Only that some text is there matters, so the wording is not pinned; it is kept to compare with
  // after the refresh.
  const QString refused = books.property("status").toString();
  QVERIFY(!refused.isEmpty());
  // Gives the open wallet fresh changes to emit. If the books cleared their status on any change
  // of an open wallet, the refusal would vanish here before the user could read it.
  wallet.refresh();
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 15000));
  QCOMPARE(books.property("status").toString(), refused);
}

void BooksTest::writesAreCompareAndReplace()
{
  Base base;
  base.twoBooks();
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  const QByteArray before = readAll(base.index());

  // Another process holds the lock: refused at once.
  TestProcess holder;
  // The test program starts itself in a child mode, so the lock is held by a real second process
  // with an id of its own.
  holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), base.path()});
  // The child prints only once it holds the lock, so waiting for its line rules out a selection
  // that runs before the lock is taken.
  QVERIFY(holder.waitForReadyRead(10000));
  QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
  QElapsedTimer timer;
  timer.start();
  books.select(QStringLiteral("book-abcdef"));
  // A bound of one second shows that the write gives up at once and does not wait for the holder,
  // which would freeze the caller.
  QVERIFY(timer.elapsed() < 1000);
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(notSaved));
  QCOMPARE(readAll(base.index()), before);
  // End of input lets the holder leave its read loop, release the lock in its destructor and
  // return 0.
  holder.closeWriteChannel();
  QVERIFY(holder.waitForFinished(10000));
  QCOMPARE(holder.exitCode(), 0);

  // Now free: the same selection is written.
  books.select(QStringLiteral("book-abcdef"));
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(selected));

  // Another process rewrote the file: every later write fails and leaves its file.
  const QByteArray theirs = indexText(QStringLiteral("original"), QJsonDocument::fromJson(before).object()
                                                                      .value(QLatin1String("books")).toArray());
  QByteArray rewritten = theirs;
  // The file now differs from the one these books wrote last in its active id and in this trailing
  // space, but is still valid JSON. The refusal therefore comes from the comparison with the
  // remembered bytes, not from a failed parse.
  rewritten.append(' ');
  writeFile(base.index(), rewritten);
  books.select(QStringLiteral("original"));
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(notSaved));
  QCOMPARE(books.property("activeId").toString(), QStringLiteral("book-abcdef"));
  // The trailing space must still be there: neither rewritten nor tidied up.
  QCOMPARE(readAll(base.index()), rewritten);
  // Removed by the other process: also never written again.
  QFile::remove(base.index());
  // A file that has gone counts as a change made by others too. Writing it again would bring back
  // a list that another process removed.
  books.select(QStringLiteral("original"));
  QCOMPARE(books.property("status").toString(), QString::fromUtf8(notSaved));
  QVERIFY(!QFile::exists(base.index()));
}

void BooksTest::killedWritersLeaveOldOrNew()
{
  Base base;
  base.twoBooks();
  // Both states the writer alternates between, as it writes them.
  const QJsonArray list = QJsonDocument::fromJson(readAll(base.index())).object().value(QLatin1String("books")).toArray();
  // Compared byte for byte below, so these must equal what WalletBooks writes: compact, keys
  // sorted, the records unchanged.
  const QByteArray states[] = {indexText(QStringLiteral("original"), list),
                               indexText(QStringLiteral("book-abcdef"), list)};
  // Begins from one of the two known states in compact form, in case the first writer is killed
  // before it writes anything.
  writeFile(base.index(), states[0]);
  // Shared by all rounds and declared outside the loop: a killed child cleans up nothing of its
  // own, and this folder goes when the test ends.
  const QTemporaryDir writerTemp;
  int seenNew = 0;
  for (int round = 0; round < 25; ++round)
  {
    TestProcess writer;
    writer.setProcessEnvironment(environmentWithTemp(writerTemp.path()));
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--select-loop"), base.path()});
    QVERIFY(writer.waitForReadyRead(10000));
    // Between 5 and 44 ms, as bounded(40) yields 0 to 39. The spread lets the kills land at
    // different points of reading, locking, writing and replacing.
    QTest::qSleep(5 + QRandomGenerator::global()->bounded(40));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished(10000));
    // The folder is not reset between rounds, so each writer starts from what the killed one left,
    // including a lock file whose holder is dead.
    const QByteArray now = readAll(base.index());
    QVERIFY2(now == states[0] || now == states[1], now.left(200).constData());
    // Counts the rounds that ended in the second state. The number is only reported, never
    // checked, because it depends on timing.
    seenNew += now == states[1];
    // Nothing half-written is left beside it for a reader to take.
    for (const QString &name : QDir(base.path()).entryList(QDir::Files))
      QVERIFY2(name == QLatin1String("books.json") || name == QLatin1String("vorn.keys") ||
                   name.startsWith(QLatin1String("books.json.")) || name.startsWith(QLatin1String("books.lock")),
               qPrintable(name));
  }
  qInfo("new state after %d of 25 kills", seenNew);
}

void BooksTest::theLockIsTheOneOtherWalletsTake()
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("books.lock"));
  // Each call starts a fresh process that tries QLockFile once and answers "locked" or "refused"
  // with the holder's id. A child that does not finish gives "no answer", which equals neither and
  // so fails the comparison.
  const auto otherWallet = [&](int staleMs) {
    TestProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--try-qlock"), dir.path(), QString::number(staleMs)});
    return other.waitForFinished(30000) ? other.readAllStandardOutput().trimmed() : QByteArray("no answer");
  };
  // Holds this program's own id: for process 4711 the expected answer is "refused 4711". A bare
  // refusal would not show that the other side had read the right holder.
  const QByteArray refused = "refused " + QByteArray::number(QCoreApplication::applicationPid());
  {
    // The inner block ends the lock's life, so the lines after it can check that release removes
    // the file and lets QLockFile in.
    const BooksLock lock(path);
    QVERIFY(lock.held());
    // The text QLockFile writes for this process, so its readers find a live holder.
    const QByteArray text = readAll(path);
    QCOMPARE(text, BooksLock::lockFileText());
    QVERIFY(text.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QCOMPARE(otherWallet(30000), refused);
    // Even a wallet that takes every lock older than 1 ms for stale cannot remove it.
    QCOMPARE(otherWallet(1), refused);
    QCOMPARE(readAll(path), text);
    // A second BooksLock in the same process is refused as well, so two objects of one program
    // cannot both believe they hold it.
    QVERIFY(!BooksLock(path).held());
  }
  QVERIFY(!QFile::exists(path));
  QCOMPARE(otherWallet(30000), QByteArray("locked"));

  // Held by another wallet through QLockFile: refused, the file kept.
  for (const char *mode : {"--hold-lock", "--hold-books-lock"})
  {
    TestProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), dir.path()});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    // Kept to show that a refused attempt leaves the holder's file untouched, whichever of the two
    // kinds wrote it.
    const QByteArray theirs = readAll(path);
    QVERIFY(!BooksLock(path).held());
    QCOMPARE(readAll(path), theirs);
    // Left behind by a wallet killed while holding it: taken over.
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(10000));
    // The kill ran no destructor, so the file is still there although its holder is dead. Without
    // this check the takeover below could pass on a free path.
    QVERIFY(QFile::exists(path));
    // The temporary takes over the dead holder's lock and gives it back at the end of the
    // statement, which is why the file is gone on the next line.
    QVERIFY2(BooksLock(path).held(), mode);
    QVERIFY(!QFile::exists(path));
  }
}

// Each string is a kind that AnyLock understands; "qt" means QLockFile and "books" our own lock.
// The children get them as an argument.
void BooksTest::twoWalletsNeverHoldTheLockTogether_data()
{
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::newRow("both this wallet's lock") << QStringLiteral("books") << QStringLiteral("books");
  QTest::newRow("beside QLockFile") << QStringLiteral("books") << QStringLiteral("qt");
}

void BooksTest::twoWalletsNeverHoldTheLockTogether()
{
  QFETCH(QString, first);
  QFETCH(QString, second);
  QTemporaryDir dir;
  // Each child makes this many counted writes, so the total must be 300. One overlap of two
  // holders is enough to lose a count and fail the test.
  const int rounds = 150;
  TestProcess a;
  TestProcess b;
  a.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--count"), dir.path(), first, QString::number(rounds)});
  b.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--count"), dir.path(), second, QString::number(rounds)});
  // The wait is long because both children spin for the same lock, and a refused try costs time
  // without counting.
  QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
  QCOMPARE(a.exitCode() + b.exitCode(), 0);
  QCOMPARE(readAll(dir.filePath(QStringLiteral("counter"))).toInt(), 2 * rounds);
  // Whoever held the lock last has removed its file, so neither kind leaves one behind after a
  // normal end.
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("books.lock"))));
}

// Checks what add() refuses before it starts anything. The wallet is never opened here, so each
// answer comes at once and can be read straight after the call.
void BooksTest::admission()
{
  FakeService fake(withMethods(addMethods(newAddress)));
  Base base;
  FakeNode node;
  node.setHeights({100});
  QVERIFY(node.start());
  NativeWallet wallet(base.path());
  QVERIFY(node.route(wallet));
  WalletBooks books(base.path(), wallet);
  QSignalSpy changes(&books, &WalletBooks::changed);
  // No wallet yet: a password of at least 8 characters; capitalised and unknown modes do nothing.
  books.add(QStringLiteral("random"), QStringLiteral("short"), QString(), QUrl());
  QCOMPARE(books.property("status").toString(), QStringLiteral("Zkontroluj heslo peněženky."));
  for (const QString &mode : {QStringLiteral("Random"), QString(), QStringLiteral("seeds")})
  {
    // An unknown mode changes nothing, so the text of the short password stays. The count of
    // signals below tells this apart from the same text being set again.
    books.add(mode, password, QString(), QUrl());
    QCOMPARE(books.property("status").toString(), QStringLiteral("Zkontroluj heslo peněženky."));
  }
  QCOMPARE(changes.size(), 1);
  QVERIFY(!QDir(base.path() + QStringLiteral("/books")).exists());

  const QString seedHint = QStringLiteral("Zadej všech 25 slov nativní zálohy ve správném pořadí.");
  const QString fileHint = QStringLiteral("Vyber záložní soubor a zadej vlastní slova.");
  const QString wordsHint = QStringLiteral("Zadej vlastní slova (nejvýš 2048 znaků).");
  const QString outside = QStringLiteral("Vyber záložní soubor mimo složku peněženky.");
  QTemporaryDir elsewhere;
  // Names a file that does not exist. The two rows with bad words still expect the hint about
  // words, so those are judged before the file is looked at.
  const QUrl backup = QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("my.vornkeys")));
  // These two files exist, so their rows are refused for where they lie and not for being absent.
  writeFile(base.path() + QStringLiteral("/inside.vornkeys"), "x");
  writeFile(base.path() + QStringLiteral("/deeper/inside.vornkeys"), "x");
  writeFile(elsewhere.filePath(QStringLiteral("target.vornkeys")), "x");
  // The target exists and lies outside the wallet folder, so being a link is the only thing wrong
  // with it, whether the file is to be read or written.
  QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target.vornkeys")), elsewhere.filePath(QStringLiteral("link.vornkeys"))));
  const QString isALink = QStringLiteral("Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz.")
                              .arg(elsewhere.filePath(QStringLiteral("link.vornkeys")));
  // The limits are tested from the wrong side: 24 and 26 words around the required 25, and 2049
  // characters, one past the 2048 allowed. White space alone counts as no words at all.
  const struct
  {
    const char *name;
    QString mode;
    QString words;
    QUrl backup;
    QString status;
  } rows[] = {
      {"24 seed words", QStringLiteral("seed"), words(24), QUrl(), seedHint},
      {"26 seed words", QStringLiteral("seed"), words(26), QUrl(), seedHint},
      {"own words missing", QStringLiteral("personal"), QStringLiteral(" \n "), backup, wordsHint},
      {"2049 characters", QStringLiteral("personal"), QString(2049, QLatin1Char('w')), backup, wordsHint},
      {"no file", QStringLiteral("backup"), QStringLiteral("own words"), QUrl(), fileHint},
      {"not a local file", QStringLiteral("backup"), QStringLiteral("own words"),
       QUrl(QStringLiteral("https://example.invalid/x.vornkeys")), fileHint},
      {"in the base folder", QStringLiteral("backup"), QStringLiteral("own words"),
       QUrl::fromLocalFile(base.path() + QStringLiteral("/inside.vornkeys")), outside},
      {"below the base folder", QStringLiteral("personal"), QStringLiteral("own words"),
       QUrl::fromLocalFile(base.path() + QStringLiteral("/deeper/inside.vornkeys")), outside},
      {"a symbolic link to restore from", QStringLiteral("backup"), QStringLiteral("own words"),
       QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("link.vornkeys"))), isALink},
      {"a symbolic link to save to", QStringLiteral("personal"), QStringLiteral("own words"),
       QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("link.vornkeys"))), isALink},
  };
  for (const auto &row : rows)
  {
    books.add(row.mode, password, row.words, row.backup);
    QVERIFY2(books.property("status").toString() == row.status, row.name);
    QVERIFY(!books.property("busy").toBool());
    QVERIFY2(bookFolders(base.path()).isEmpty(), row.name);
  }
  // No row started a service child, so all of these checks run before the costly part of an
  // addition.
  QCOMPARE(fake.events(QStringLiteral("start")), 0);
}

namespace
{
// The permission bits of a file or folder, or a value no mode has.
unsigned modeOf(const QString &path)
{
  struct stat st;
  // The mask drops the file type bits, so a folder open to its owner only gives 0700 and not
  // 040700. stat follows links and reports on their target.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xffffffffu;
}
}  // namespace

// Runs the whole chain once in each mode: open a main wallet, add a book through a second child,
// then compare the signals, the index, the child's calls with their parameters, and the files with
// their permissions.
void BooksTest::addingInEachMode()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QString keysText = QStringLiteral("encrypted keys");
  QString seedWords;
  // Extra spaces and line feeds around the words, as from a pasted seed; the service must get them
  // as "seed0 seed1 …", joined by single spaces.
  for (int i = 0; i < 25; ++i)
    seedWords += QStringLiteral("  seed%1\n").arg(i);
  const QString simplifiedSeed = seedWords.simplified();
  // Exactly the longest text accepted; admission() refuses one character more.
  const QString ownWords = QString(2048, QLatin1Char('w'));
  QTemporaryDir elsewhere;
  const QString backupPath = elsewhere.filePath(QStringLiteral("book.vornkeys"));
  // Likewise the largest backup accepted, 4194304 bytes. failedAdditionsLeaveNothing uses one byte
  // more.
  const QByteArray backupBytes = QByteArray(4194304, 'k');
  const QString savedPath = elsewhere.filePath(QStringLiteral("saved.vornkeys"));
  // The calls are listed in the order the temporary child must get them. The checks of parameters
  // further down pick requests by their place in these lists, so a call added here shifts those
  // numbers.
  const struct
  {
    const char *mode;
    QString words;
    QString backup;
    QStringList calls;
    bool personal;
  } rows[] = {
      {"random", QString(), QString(),
       {"create_wallet", "get_address", "close_wallet", "open_wallet", "get_address", "close_wallet"}, false},
      {"seed", seedWords, QString(),
       {"restore_deterministic_wallet", "get_address", "close_wallet", "open_wallet", "get_address", "close_wallet"},
       false},
      {"personal", ownWords, savedPath,
       {"create_wallet", "get_address", "query_key", "close_wallet", "open_wallet", "change_wallet_password",
        "set_attribute", "store", "close_wallet", "open_wallet", "get_address", "close_wallet"},
       true},
      {"backup", QStringLiteral("  own \n words "), backupPath,
       {"open_wallet", "get_address", "query_key", "close_wallet", "open_wallet", "change_wallet_password",
        "set_attribute", "store", "close_wallet", "open_wallet", "get_address", "close_wallet"},
       true},
  };
  for (const auto &row : rows)
  {
    FakeNode node;
    node.setHeights({100});
    QVERIFY(node.start());
    Base base;
    writeFile(backupPath, backupBytes);
    // In this first scenario get_address gives the main wallet's address. It is replaced after the
    // unlocking below, since a new wallet with the same address would be refused as already
    // stored.
    FakeService fake(QJsonObject{{QStringLiteral("keys_file"), keysText},
                                 {QStringLiteral("methods"), QJsonObject{{QStringLiteral("get_address"), addressIs(own)}}}});
    NativeWallet wallet(base.path());
    QVERIFY(node.route(wallet));
    WalletBooks books(base.path(), wallet);
    QVERIFY(unlockNew(wallet, password));
    QVERIFY(wallet.exists());
    // keys_file has to be repeated, as the personal mode saves the file the fake writes and
    // compares it with this text.
    fake.setScenario(QJsonObject{{QStringLiteral("keys_file"), keysText},
                                 {QStringLiteral("methods"), addMethods(newAddress)}});
    QStringList order;
    connect(&books, &WalletBooks::switching, this, [&]() { order.append(QStringLiteral("switching")); });
    connect(&books, &WalletBooks::changed, this, [&]() { order.append(books.property("status").toString()); });
    connect(&books, &WalletBooks::added, this, [&]() { order.append(QStringLiteral("added")); });
    books.add(QLatin1String(row.mode), password, row.words,
              row.backup.isEmpty() ? QUrl() : QUrl::fromLocalFile(row.backup));
    // add() returns while the work is still going on in the child; the outcome arrives later
    // through the event loop.
    QVERIFY(books.property("busy").toBool());
    QCOMPARE(books.property("status").toString(), QString::fromUtf8(preparing));
    // A second addition, or a selection, while one runs does nothing.
    books.add(QLatin1String(row.mode), password, row.words, QUrl());
    QVERIFY2(waitUntil([&]() { return !books.property("busy").toBool(); }, 30000), row.mode);
    QVERIFY2(books.property("status").toString() == QStringLiteral("Nová peněženka je vybraná."),
             qPrintable(books.property("status").toString()));
    // switching comes before the new status, so listeners can let go of the old wallet first, and
    // added comes last, when the new book is already the active one.
    QCOMPARE(order, (QStringList{QString::fromUtf8(preparing), QStringLiteral("switching"),
                                 QStringLiteral("Nová peněženka je vybraná."), QStringLiteral("added")}));
    const QString id = books.property("activeId").toString();
    QVERIFY(WalletBooks::validId(id));
    QCOMPARE(bookFolders(base.path()), QStringList{id});
    // The index: the open wallet as "original", then the new book.
    const QByteArray written = readAll(base.index());
    QCOMPARE(pythonCompact(written), written);
    const QJsonObject index = QJsonDocument::fromJson(written).object();
    QCOMPARE(index.value(QLatin1String("active")).toString(), id);
    QCOMPARE(index.value(QLatin1String("books")).toArray(),
             (QJsonArray{bookEntry(QStringLiteral("original"), own),
                         QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("address"), newAddress},
                                     {QStringLiteral("personal"), row.personal}}}));
    // The temporary child's calls, in order, with their params.
    const int port = [&] {
      int p = 0;
      for (const QJsonObject &r : answered(fake, QStringLiteral("close_wallet")))
        p = r.value(QLatin1String("port")).toInt();
      return p;
    }();
    QStringList expected;
    for (const QString &call : row.calls)
      expected.append(call);
    // Compares the full list, so a call left out, repeated or out of order fails, even when the
    // addition as a whole succeeds.
    QCOMPARE(methodsCalled(fake, port), expected);
    const QList<QJsonObject> requests = answered(fake, QString(), port);
    if (QLatin1String(row.mode) == QLatin1String("seed"))
      QCOMPARE(paramsOf(requests.at(0)),
               (QJsonObject{{QStringLiteral("filename"), QStringLiteral("vorn")},
                            {QStringLiteral("password"), password},
                            {QStringLiteral("restore_height"), 0},
                            {QStringLiteral("seed"), simplifiedSeed}}));
    if (QLatin1String(row.mode) == QLatin1String("random"))
      QCOMPARE(paramsOf(requests.at(0)),
               (QJsonObject{{QStringLiteral("filename"), QStringLiteral("vorn")},
                            {QStringLiteral("language"), QStringLiteral("English")},
                            {QStringLiteral("password"), password}}));
    if (row.personal)
    {
      // White space is evened out before use: "  own \n words " reaches the service as "own
      // words".
      const QString normal = row.words.simplified();
      QCOMPARE(paramsOf(requests.at(0)).value(QLatin1String("password")).toString(), normal);
      // The own words are the wallet's first password. Request 5 swaps them for the chosen
      // password, request 6 stores them as an attribute inside the wallet, and request 9 opens it
      // again to prove that the new password holds.
      QCOMPARE(paramsOf(requests.at(5)),
               (QJsonObject{{QStringLiteral("old_password"), normal}, {QStringLiteral("new_password"), password}}));
      QCOMPARE(paramsOf(requests.at(6)),
               (QJsonObject{{QStringLiteral("key"), QStringLiteral("vorn.personal.words.v1")},
                            {QStringLiteral("value"), normal}}));
      QCOMPARE(paramsOf(requests.at(9)).value(QLatin1String("password")).toString(), password);
    }
    if (QLatin1String(row.mode) == QLatin1String("personal"))
    {
      // The saved backup holds the text the fake puts into its keys file, so it is a true copy,
      // readable and writable by its owner only.
      QCOMPARE(readAll(savedPath), keysText.toUtf8());
      QCOMPARE(modeOf(savedPath), 0600u);
    }
    if (QLatin1String(row.mode) == QLatin1String("backup"))
    {
      // The backup is copied into the book's folder unchanged; its length at the limit also shows
      // that nothing was cut off.
      QCOMPARE(readAll(base.folder(id) + QStringLiteral("/vorn.keys")), backupBytes);
      QCOMPARE(modeOf(base.folder(id) + QStringLiteral("/vorn.keys")), 0600u);
    }
    QCOMPARE(modeOf(base.path() + QStringLiteral("/books")), 0700u);
    QCOMPARE(modeOf(base.folder(id)), 0700u);
    // The temporary child is gone; the main controller opens the new book.
    QVERIFY(waitUntil([&]() { return wallet.open() && !wallet.busy(); }, 20000));
    // Lets the next row start without this file. In the rows that never save one, the call just
    // returns false.
    QFile::remove(savedPath);
  }
}

void BooksTest::failedAdditionsLeaveNothing()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  QTemporaryDir elsewhere;
  const QString tooLarge = elsewhere.filePath(QStringLiteral("large.vornkeys"));
  // One byte over the largest backup that addingInEachMode sees accepted.
  writeFile(tooLarge, QByteArray(4194305, 'k'));
  const QString badWords = QStringLiteral("Záloha neobsahuje nativní peněženku s 25 slovy.");
  // Ordered roughly by how far the addition gets. In the row with two get_address answers the fake
  // gives newAddress first and alice on reopening. The last row delays close_wallet by 600 ms,
  // which leaves time to lock the main wallet while the addition runs.
  const struct
  {
    const char *name;
    QString mode;
    QString words;
    QUrl backup;
    QJsonObject scenario;
    bool lockMain;
    QString status;
  } rows[] = {
      {"backup of 4194305 bytes", QStringLiteral("backup"), QStringLiteral("own"), QUrl::fromLocalFile(tooLarge),
       withMethods(addMethods(newAddress)), false, QStringLiteral("Záložní soubor se nepodařilo načíst.")},
      {"the child cannot start", QStringLiteral("random"), QString(), QUrl(),
       QJsonObject{{QStringLiteral("exit_before_login"), 3}}, false, QStringLiteral("Místní jádro se nepodařilo otevřít.")},
      {"the open wallet's own address", QStringLiteral("random"), QString(), QUrl(), withMethods(addMethods(own)), false,
       QStringLiteral("Tuto adresu už máš mezi uloženými peněženkami.")},
      {"no address", QStringLiteral("random"), QString(), QUrl(), withMethods(addMethods(QStringLiteral("C1"))), false,
       QStringLiteral("Jádro nevrátilo nativní adresu VORN.")},
      {"creation refused", QStringLiteral("random"), QString(), QUrl(),
       withMethods(addMethods(newAddress, {{QStringLiteral("create_wallet"), error(-1)}})), false,
       QString::fromUtf8(refusedCall)},
      {"24 words in the wallet", QStringLiteral("personal"), QStringLiteral("own"),
       QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("saved.vornkeys"))),
       withMethods(addMethods(newAddress, {{QStringLiteral("query_key"),
                                            result(QJsonObject{{QStringLiteral("key"), words(24)}})}})),
       false, badWords},
      {"no keys file to save", QStringLiteral("personal"), QStringLiteral("own"),
       QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("saved.vornkeys"))), withMethods(addMethods(newAddress)),
       false, QStringLiteral("Uložení a kontrola záložního souboru se nezdařily.")},
      {"another address when reopened", QStringLiteral("random"), QString(), QUrl(),
       withMethods(addMethods(newAddress, {{QStringLiteral("get_address"),
                                            QJsonArray{addressIs(newAddress), addressIs(alice)}}})),
       false, QStringLiteral("Ověření nové peněženky selhalo.")},
      {"the main wallet locked meanwhile", QStringLiteral("random"), QString(), QUrl(),
       withMethods(addMethods(newAddress, {{QStringLiteral("close_wallet"),
                                            json(R"({"result": {}, "delay_ms": 600})")}})),
       true, QStringLiteral("Stav původní peněženky se změnil. Otevři ji a zkus to znovu.")},
  };
  for (const auto &row : rows)
  {
    FakeNode node;
    node.setHeights({100});
    QVERIFY(node.start());
    Base base;
    FakeService fake(withMethods({{QStringLiteral("get_address"), addressIs(own)}}));
    NativeWallet wallet(base.path());
    QVERIFY(node.route(wallet));
    WalletBooks books(base.path(), wallet);
    QVERIFY(unlockNew(wallet, password));
    // Set only after the main wallet is open with its own address, so the failure meets the
    // temporary child and not the unlocking.
    fake.setScenario(row.scenario);
    books.add(row.mode, password, row.words, row.backup);
    if (row.lockMain)
    {
      // Waits until the addition has got as far as close_wallet. Locking earlier could be refused
      // on other grounds, and locking later might come after the new book is in place.
      QVERIFY(waitUntil([&]() { return !answered(fake, QStringLiteral("close_wallet")).isEmpty(); }, 20000));
      wallet.lock();
    }
    QVERIFY2(waitUntil([&]() { return !books.property("busy").toBool(); }, 30000), row.name);
    QVERIFY2(books.property("status").toString() == row.status, qPrintable(books.property("status").toString()));
    // Whatever step failed, the new book's folder is gone, no index was created, the old book is
    // still active and no backup file remains at the chosen path.
    QVERIFY2(bookFolders(base.path()).isEmpty(), row.name);
    QVERIFY(!QFile::exists(base.index()));
    QCOMPARE(books.property("activeId").toString(), QStringLiteral("original"));
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("saved.vornkeys"))));
  }
}

namespace
{
// Places in this process's writable memory that hold the bytes. The needle
// is kept XOR-masked and unmasked only byte by byte in registers, and the
// memory read is compared as it is, so neither the needle nor the copies of
// memory read count as a find.
int occurrences(const QByteArray &maskedNeedle, char mask)
{
  QFile maps(QStringLiteral("/proc/self/maps"));
  QFile mem(QStringLiteral("/proc/self/mem"));
  // Unbuffered, so QFile keeps no copy of the memory it reads. The -1 on failure makes a search
  // that could not run differ from the 0 the tests expect.
  if (!maps.open(QIODevice::ReadOnly) || !mem.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return -1;
  int found = 0;
  constexpr qsizetype step = 1 << 20;
  // Each chunk reads past its step by the needle's length, so a match lying across the boundary is
  // still seen whole.
  QByteArray chunk(step + maskedNeedle.size(), '\0');
  const qsizetype n = maskedNeedle.size();
  for (const QByteArray &line : maps.readAll().split('\n'))
  {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // The second field of a maps line holds the permissions. Regions without write access are
    // passed over, which leaves out the literals the needles were made from.
    if (fields.size() < 2 || !fields.at(1).startsWith("rw"))
      continue;
    const QList<QByteArray> range = fields.at(0).split('-');
    const quint64 begin = range.at(0).toULongLong(nullptr, 16);
    const quint64 end = range.at(1).toULongLong(nullptr, 16);
    for (quint64 at = begin; at < end; at += step)
    {
      const qsizetype size = static_cast<qsizetype>(std::min<quint64>(step + n, end - at));
      // A stretch that cannot be read in full is passed over and not counted as a failure.
      if (!mem.seek(static_cast<qint64>(at)) || mem.read(chunk.data(), size) != size)
        continue;
      const char *bytes = chunk.constData();
      // Starting points stop at the step, although the chunk goes on: a match beginning there
      // belongs to the next chunk and would otherwise count twice.
      for (qsizetype i = 0; i + n <= size && i < step; ++i)
      {
        qsizetype j = 0;
        // Masking the byte from memory and comparing it with the masked needle gives the same
        // answer as comparing both in plain: with the mask 0x5a, an 'h' (0x68) becomes 0x32 on
        // both sides.
        while (j < n && char(bytes[i + j] ^ mask) == maskedNeedle[j])
          ++j;
        found += j == n;
      }
    }
  }
  return found;
}

QByteArray maskedUtf16(QStringView text, char mask)
{
  // Takes the UTF-16 bytes as QString holds them in memory, two for each code unit. The plain copy
  // made here is masked in place by the loop, so it does not linger for the search to find.
  QByteArray bytes(reinterpret_cast<const char *>(text.data()), text.size() * 2);
  for (char &c : bytes)
    c ^= mask;
  return bytes;
}

// Each word of the literal words on its own, looked for through views of the
// literal, so that the search makes no copy of its own.
int wordOccurrences(const QString &words, char mask)
{
  int found = 0;
  // Every word costs a full pass over the memory. A search for the whole text would not notice
  // words that were split up and left behind one by one.
  for (const QStringView word : QStringView(words).tokenize(u' ', Qt::SkipEmptyParts))
    found += occurrences(maskedUtf16(word, mask), mask);
  return found;
}
}  // namespace

void BooksTest::secretsAreWipedAfterAnAddition()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer reserves terabytes of writable shadow and heap: no search
  // reads them all. The copies are looked for in the plain build.
  QSKIP("a sanitizer owns the address space");
#endif
  // Literals live in read-only memory: any copy found in writable memory is one
  // the controller or the books left behind. Non-ASCII, so that a JSON object
  // holding them keeps them as UTF-16.
  const QString secretPassword = QStringLiteral("heslo-žluťoučký-kůň-7");
  const QString secretWords = QStringLiteral("moje vlastní slova úplně tajná");
  constexpr char mask = 0x5a;
  const QByteArray passwordNeedle = maskedUtf16(secretPassword, mask);
  const QByteArray wordsNeedle = maskedUtf16(secretWords, mask);
  // Twenty-five words, the count an addition accepts, so the chain runs to its end with them.
  const QString newWords = QStringLiteral("žluť kůň úpěl ďábel óda říp čáp šíp ňouma ťuk půl dým být mýt lýko sýr "
                                          "výr žák říje šum čaj ďas ťop ňaf ěra");
  const QByteArray newWordsNeedle = maskedUtf16(newWords, mask);
  // The search must find nothing beforehand. A copy made by the test itself would otherwise be
  // blamed on the books later.
  QCOMPARE(occurrences(passwordNeedle, mask), 0);
  {
    Base base;
    QTemporaryDir elsewhere;
    FakeService fake(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("encrypted keys")},
                                 {QStringLiteral("methods"), QJsonObject{{QStringLiteral("get_address"), addressIs(own)}}}});
    FakeNode node;
  node.setHeights({100});
  QVERIFY(node.start());
    NativeWallet wallet(base.path());
    QVERIFY(node.route(wallet));
    WalletBooks books(base.path(), wallet);
    QVERIFY(unlockNew(wallet, secretPassword));
    {
      // The new wallet's words answered through wiped buffers: a JSON object
      // of the test holding them would leave copies of its own.
      QJsonObject methods = addMethods(newAddress);
      // The default answer goes, because the text inserted below brings its own query_key and an
      // object may hold the key only once.
      methods.remove(QStringLiteral("query_key"));
      QByteArray scenario =
          QJsonDocument(QJsonObject{{QStringLiteral("keys_file"), QStringLiteral("encrypted keys")},
                                    {QStringLiteral("methods"), methods}})
              .toJson(QJsonDocument::Compact);
      vorn_secret::JsonWriter key;
      key.begin();
      key.secretMember(QStringLiteral("key"), newWords);
      key.end();
      QByteArray answer = key.take();
      // The search text is 11 characters long, so this is the place just behind the opening brace.
      // It relies on the compact form, which has no space after the colon, and the comma inserted
      // at the end needs the other methods to follow.
      const qsizetype at = scenario.indexOf("\"methods\":{") + 11;
      scenario.insert(at, "\"query_key\":{\"result\":" + answer + "},");
      QFile file(fake.control.path() + QStringLiteral("/scenario.json"));
      // Written straight into the fake's control folder, since setScenario takes a QJsonObject and
      // such an object would hold the words in plain.
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(scenario) == scenario.size());
      vorn_secret::wipe(answer);
      vorn_secret::wipe(scenario);
    }
    books.add(QStringLiteral("personal"), secretPassword, secretWords,
              QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("saved.vornkeys"))));
    QVERIFY(waitUntil([&]() { return !books.property("busy").toBool(); }, 30000));
    QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
    // The same password opened the new book in the main controller.
    QVERIFY(waitUntil([&]() { return wallet.open() && !wallet.busy(); }, 20000));
    // Done before the searches, so they would also find a copy that checking the password leaves
    // behind.
    QVERIFY(wallet.matchesPassword(secretPassword));
    // Lets the event loop run on, so that queued calls and deferred deletions are done before
    // memory is searched. Wallet and books are still alive then: the search covers what they keep,
    // not just what they freed.
    QTest::qWait(200);
    QCOMPARE(occurrences(passwordNeedle, mask), 0);
    QCOMPARE(occurrences(wordsNeedle, mask), 0);
    QCOMPARE(occurrences(newWordsNeedle, mask), 0);
    QCOMPARE(wordOccurrences(newWords, mask), 0);
    // Read last: the fake's log holds the requests, secrets and all.
    QCOMPARE(paramsOf(answered(fake, QStringLiteral("set_attribute")).last()).value(QLatin1String("value")).toString(),
             secretWords);
  }
}

void BooksTest::countedSeedWordsLeaveNoCopy()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  QSKIP("a sanitizer owns the address space");
#endif
  // 24 words: refused for their count before anything starts, so only the
  // count itself could have left a word behind.
  const QString seedWords = QStringLiteral(
      "přeslička žloutenka ďatlovitý úžlabina čmelákův řeřišnice šťovíkový kůrovcový ňadérkový ťuhýkův "
      "dělostřelba hřebčinec vážkovitý pěnkavčí sýkořice brhlíkův šoupátkový čečetkový ústřičník lžičkovec "
      "kvíčalový mlynaříkův střízlíkův rákosníkův");
  constexpr char mask = 0x36;
  // A starting count of zero, as in the test above, so that a later find can only come from add().
  QCOMPARE(wordOccurrences(seedWords, mask), 0);
  Base base;
  NativeWallet wallet(base.path());
  WalletBooks books(base.path(), wallet);
  books.add(QStringLiteral("seed"), password, seedWords, QUrl());
  QCOMPARE(books.property("status").toString(), QStringLiteral("Zadej všech 25 slov nativní zálohy ve správném pořadí."));
  // A leftover of the whole text contains each of its words, so searching word by word covers that
  // case too.
  QCOMPARE(wordOccurrences(seedWords, mask), 0);
}

void BooksTest::aPaymentUnderReviewHoldsTheBooks()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Base base;
  base.twoBooks();
  const QByteArray before = readAll(base.index());
  // Answers just enough for a payment to reach its review: the address is valid on the main
  // network, and the transfer returns its hash, metadata, fee and amount.
  FakeService fake(withMethods(
      {{QStringLiteral("validate_address"),
        result(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("nettype"), QStringLiteral("mainnet")}})},
       {QStringLiteral("transfer"), result(QJsonObject{{QStringLiteral("tx_hash"), QString(64, QLatin1Char('a'))},
                                                      {QStringLiteral("tx_metadata"), QStringLiteral("beef")},
                                                      {QStringLiteral("fee"), 5},
                                                      {QStringLiteral("amount"), 100000000}})}}));
  FakeNode node;
  node.setHeights({100});
  QVERIFY(node.start());
  NativeWallet wallet(base.path());
  QVERIFY(node.route(wallet));
  WalletBooks books(base.path(), wallet);
  QVERIFY(unlockNew(wallet, password));
  // The node's height has to be taken in first; the payment is prepared only once the wallet
  // reports itself synchronised and idle.
  QVERIFY(waitUntil([&]() { return wallet.property("syncReady").toBool() && !wallet.busy(); }, 15000));
  wallet.prepare(bob, QStringLiteral("1"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 15000));
  // Makes sure that a review really is open. Without it the refusals below would have no cause to
  // test.
  QVERIFY(!wallet.property("review").toMap().isEmpty());
  const QString refusal = QStringLiteral("Nejdřív dokonči nebo zruš rozpracovanou platbu.");
  QSignalSpy switching(&books, &WalletBooks::switching);
  books.select(QStringLiteral("book-abcdef"));
  QCOMPARE(books.property("status").toString(), refusal);
  books.add(QStringLiteral("random"), password, QString(), QUrl());
  QCOMPARE(books.property("status").toString(), refusal);
  QVERIFY(!books.property("busy").toBool());
  // No switching signal means that the controller was never told to leave its wallet, so the
  // prepared payment is still there to finish or cancel.
  QCOMPARE(switching.size(), 0);
  QCOMPARE(readAll(base.index()), before);
  QVERIFY(wallet.open());
  // The one folder is that of twoBooks(); the refused addition has created none beside it.
  QVERIFY(bookFolders(base.path()) == QStringList{QStringLiteral("book-abcdef")});
}

// Another book or a new one would close the wallet in use without its change
// that the full disk kept from being saved: both wait for the save.
void BooksTest::anUnsavedChangeHoldsTheBooks()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Base base;
  base.twoBooks();
  const QByteArray before = readAll(base.index());
  // The store call answers with an error whose message names a full disk, so every attempt to save
  // the wallet fails in the way the controller has to recognise.
  const QJsonObject full{
      {QStringLiteral("store"),
       QJsonObject{{QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), -1},
                                {QStringLiteral("message"),
                                 QStringLiteral("failed to save file \"/w/vorn.new\": No space left on device")}}}}}};
  FakeService fake(withMethods(full));
  FakeNode node;
  node.setHeights({100});
  QVERIFY(node.start());
  NativeWallet wallet(base.path());
  QVERIFY(node.route(wallet));
  WalletBooks books(base.path(), wallet);
  QVERIFY(unlockNew(wallet, password));
  // The flag follows from the failed store during unlocking, so wait for it; a selection made
  // earlier might still be let through.
  QVERIFY(waitUntil([&]() { return wallet.property("unsavedChange").toBool() && !wallet.busy(); }, 15000));
  const QString refusal = QStringLiteral(
      "Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.");
  QSignalSpy switching(&books, &WalletBooks::switching);
  books.select(QStringLiteral("book-abcdef"));
  QCOMPARE(books.property("status").toString(), refusal);
  books.add(QStringLiteral("random"), password, QString(), QUrl());
  QCOMPARE(books.property("status").toString(), refusal);
  QVERIFY(!books.property("busy").toBool());
  QCOMPARE(switching.size(), 0);
  QCOMPARE(readAll(base.index()), before);
  QVERIFY(wallet.open());
  QVERIFY(bookFolders(base.path()) == QStringList{QStringLiteral("book-abcdef")});
  // Once a store holds, the other book opens.
  fake.setScenario(QJsonObject());
  // The change is saved on request. The refusal must lift by this alone, without locking or
  // reopening the wallet.
  wallet.retrySave();
  QVERIFY(waitUntil([&]() { return !wallet.property("unsavedChange").toBool() && !wallet.busy(); }, 15000));
  books.select(QStringLiteral("book-abcdef"));
  QCOMPARE(books.property("activeId").toString(), QStringLiteral("book-abcdef"));
  // Exactly one signal in the whole test: the two refused calls sent none, and the selection after
  // the save sent its own.
  QCOMPARE(switching.size(), 1);
}

int main(int argc, char **argv)
{
  // Child modes are picked out before any application object exists, because childMain makes a
  // QCoreApplication and a process may have only one. A mode handled there but not listed here
  // would be taken for an argument of Qt Test.
  for (const char *mode : {"--hold-lock", "--hold-books-lock", "--try-qlock", "--count", "--select-loop"})
    if (argc >= 3 && std::strcmp(argv[1], mode) == 0)
      return childMain(argc, argv);
  QGuiApplication app(argc, argv);
  BooksTest test;
  // qExec returns the number of failed tests, which becomes the exit code, so 0 means that all
  // passed.
  return QTest::qExec(&test, argc, argv);
}

#include "books_test.moc"
