// Create, lock, unlock, synchronise and read a balance with the real service,
// the test node serving the chain through the bridge.
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_node_process.h"
#include "test_process.h"

namespace
{
// Turns the callback-style call into a blocking one: both callbacks write to these locals by
// reference while waitUntil waits for done, at most 30 seconds. A refusal sets done alone, so it
// ends the wait early; refusal and time-out both leave ok false and the object empty.
QJsonObject callAndWait(NativeWallet &wallet, const QString &method, const QJsonObject &params, bool &ok)
{
  QJsonObject out;
  bool done = false;
  ok = false;
  wallet.call(
      method, params,
      [&](const QJsonObject &r) {
        out = r;
        ok = done = true;
      },
      [&]() { done = true; });
  waitUntil([&]() { return done; }, 30000);
  return out;
}
}  // namespace

class E2eTest : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test runs this first, and a skip raised here passes over the test functions that follow.
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void createLockUnlockSyncAndBalance();
};

void E2eTest::createLockUnlockSyncAndBalance()
{
  TestNode node;
  QVERIFY(node.start());
  // The forwarder takes the node's port at construction, so the node has to be started before it.
  FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
  QVERIFY(local.start());

  QTemporaryDir home;
  NativeWallet wallet(home.path() + QStringLiteral("/native-mainnet"));
  QVERIFY(local.route(wallet));
  QVERIFY(!wallet.exists());
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  QCOMPARE(statusOf(wallet), QStringLiteral("Peněženka je odemčená."));
  QVERIFY(wallet.exists());
  const QString address = wallet.property("address").toString();
  QCOMPARE(address.size(), 95);
  // An opened wallet may still be scanning, so the zero balance and the height are compared only
  // once this holds.
  QVERIFY(waitUntil([&]() { return wallet.property("syncReady").toBool(); }, 60000));
  QCOMPARE(wallet.property("balance").toString(), QStringLiteral("0"));
  // mid(7) drops the word "height" and its space, so a reply of "height 61" compares as 61.
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), node.command("height").mid(7).toLongLong());

  // A change the service has not stored yet survives the lock: the service
  // stores the wallet when it is asked to end.
  bool ok = false;
  callAndWait(wallet, QStringLiteral("set_attribute"),
              QJsonObject{{QStringLiteral("key"), QStringLiteral("vorn.test")}, {QStringLiteral("value"), QStringLiteral("kept")}},
              ok);
  QVERIFY(ok);
  wallet.lock();
  QCOMPARE(statusOf(wallet), QStringLiteral("Kniha je zavřená. Peněženka je zamčená."));
  QVERIFY(!wallet.property("open").toBool());

  // Mined while the wallet is locked.
  QTest::qWait(300);
  // The reply reads "height H amount R", four words, so the size check guards the indexes 1 and 3
  // used below.
  const QList<QByteArray> mined = node.command("mine " + address.toUtf8() + " 2").split(' ');
  QCOMPARE(mined.size(), 4);
  const qint64 height = mined[1].toLongLong();
  const qint64 reward = mined[3].toLongLong();
  QVERIFY(reward > 0);

  wallet.access(QStringLiteral("wrong-password"));
  // Only busy is waited for, since a refused password never opens the wallet; the next attempt
  // also waits for open.
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  QCOMPARE(statusOf(wallet), QStringLiteral("Peněženku se nepodařilo odemknout. Zkontroluj heslo."));
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy() && wallet.property("open").toBool(); }, 60000));
  QCOMPARE(wallet.property("address").toString(), address);
  const QJsonObject attribute = callAndWait(wallet, QStringLiteral("get_attribute"),
                                            QJsonObject{{QStringLiteral("key"), QStringLiteral("vorn.test")}}, ok);
  QVERIFY(ok);
  QCOMPARE(attribute.value(QLatin1String("value")).toString(), QStringLiteral("kept"));
  // Equality with the mined height holds because nothing mines after it. The result is stored
  // first so that the message below reads the wallet's state after the wait, whatever order the
  // macro evaluates its arguments in.
  const bool caughtUp = waitUntil(
      [&]() { return wallet.property("syncReady").toBool() && wallet.property("scannedBlocks").toLongLong() == height; },
      60000);
  QVERIFY2(caughtUp, qPrintable(QStringLiteral("%1 at %2 of %3, node %4")
                                    .arg(syncStatusOf(wallet))
                                    .arg(wallet.property("scannedBlocks").toLongLong())
                                    .arg(wallet.property("networkBlocks").toLongLong())
                                    .arg(height)));
  // The balance was 0 before mining, so it must equal the whole reward, still locked coinbases
  // included.
  QCOMPARE(wallet.property("balance").toString(), amountText(reward));
  wallet.lock();
}

QTEST_GUILESS_MAIN(E2eTest)
#include "e2e_test.moc"
