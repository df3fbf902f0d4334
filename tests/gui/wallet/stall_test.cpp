// The transfer time-out counts silence, not the whole call: a stalled
// "get_balance" ends after 60 s, a "transfer" stalled as long does not.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "shipped_children.h"

// Sends two calls back to back to a fake service scripted to stall both methods, then compares how
// each one ends. The balance call must fail once, within a measured window, while the transfer
// must stay pending past that moment and end without a callback when the wallet is locked.
class StallTest : public QObject
{
  Q_OBJECT

private slots:
  void stalledCallsEndAtTheirTimeOut();
};

void StallTest::stalledCallsEndAtTheirTimeOut()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  FakeService fake(QJsonObject{
      {QStringLiteral("methods"),
       QJsonDocument::fromJson(R"({"get_balance": {"stall": true}, "transfer": {"stall": true}})").object()}});
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  QList<int> balanceCodes;
  int transferEnds = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 balanceEnded = -1;
  wallet.call(
      QStringLiteral("get_balance"), QJsonObject(), [](const QJsonObject &) {}, nullptr,
      [&](int code) {
        balanceCodes << code;
        balanceEnded = clock.elapsed();
      });
  wallet.call(
      QStringLiteral("transfer"), QJsonObject(), [&](const QJsonObject &) { ++transferEnds; }, [&]() { ++transferEnds; },
      [&](int) { ++transferEnds; });
  QVERIFY(waitUntil([&]() { return !balanceCodes.isEmpty(); }, 75000));
  // Exactly one failure report with code 0 is expected, so a second report would fail here too.
  QCOMPARE(balanceCodes, QList<int>{0});
  // The 75 s wait above outlasts this window, so an end at 72000 ms still gets here and fails with
  // its measured time.
  QVERIFY2(balanceEnded >= 59000 && balanceEnded < 70000, qPrintable(QString::number(balanceEnded)));
  // The transfer started just after the balance call; two more seconds would reveal it ending at
  // the same limit.
  QTest::qWait(2000);
  QCOMPARE(transferEnds, 0);
  wallet.lock();
  QTest::qWait(300);
  // Locking drops the pending transfer silently: none of its three callbacks may run.
  QCOMPARE(transferEnds, 0);
}

QTEST_GUILESS_MAIN(StallTest)
#include "stall_test.moc"
