// Wallet books with the real service: a book added with own words, its keys
// file saved beside them, and the same book restored from that file and the
// words under another data root.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui/wallet/walletbooks.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_node_process.h"

class E2eBooksTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void personalBookRestoresFromItsBackup();
};

void E2eBooksTest::personalBookRestoresFromItsBackup()
{
  TestNode node;
  QVERIFY(node.start());
  FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
  QVERIFY(local.start());
  const QString password = QStringLiteral("password-123");
  const QString ownWords = QStringLiteral("modrá  obloha\nnad   starým mlýnem");
  QTemporaryDir outside;
  const QString backup = outside.filePath(QStringLiteral("book.vornkeys"));

  QString added;
  {
    QTemporaryDir home;
    const QString base = home.path() + QStringLiteral("/native-mainnet");
    NativeWallet wallet(base);
    QVERIFY(local.route(wallet));
    WalletBooks books(base, wallet);
    QVERIFY(unlockNew(wallet, password));
    const QString first = wallet.property("address").toString();
    books.add(QStringLiteral("personal"), password, ownWords, QUrl::fromLocalFile(backup));
    QVERIFY(waitUntil([&]() { return !books.property("busy").toBool(); }, 120000));
    QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
    const QVariantList entries = books.property("entries").toList();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).toMap().value(QStringLiteral("address")).toString(), first);
    added = entries.at(1).toMap().value(QStringLiteral("address")).toString();
    QCOMPARE(added.size(), 95);
    QVERIFY(added != first);
    QVERIFY(QFile(backup).size() > 0);
    // The main controller opened the new book with the same password.
    QVERIFY(waitUntil([&]() { return wallet.open() && !wallet.busy(); }, 60000));
    QCOMPARE(wallet.property("address").toString(), added);
    QVERIFY(wallet.matchesPassword(password));
    // Its own words are kept in the wallet, as the user typed them, simplified.
    wallet.revealPersonal(password);
    QVERIFY(waitUntil([&]() { return !wallet.property("words").toString().isEmpty(); }, 30000));
    QCOMPARE(wallet.property("words").toString(), QStringLiteral("modrá obloha nad starým mlýnem"));
    wallet.lock();
  }

  QTemporaryDir other;
  const QString base = other.path() + QStringLiteral("/native-mainnet");
  NativeWallet wallet(base);
  QVERIFY(local.route(wallet));
  WalletBooks books(base, wallet);
  // Another password: nothing is open here, so any of at least 8 characters.
  const QString second = QStringLiteral("another-password");
  books.add(QStringLiteral("backup"), second, ownWords, QUrl::fromLocalFile(backup));
  QVERIFY(waitUntil([&]() { return !books.property("busy").toBool(); }, 120000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  const QVariantList entries = books.property("entries").toList();
  QCOMPARE(entries.size(), 1);
  QCOMPARE(entries.at(0).toMap().value(QStringLiteral("address")).toString(), added);
  QVERIFY(entries.at(0).toMap().value(QStringLiteral("personal")).toBool());
  QVERIFY(waitUntil([&]() { return wallet.open() && !wallet.busy(); }, 60000));
  QCOMPARE(wallet.property("address").toString(), added);
  QVERIFY(wallet.matchesPassword(second));
}

QTEST_GUILESS_MAIN(E2eBooksTest)
#include "e2e_books_test.moc"
