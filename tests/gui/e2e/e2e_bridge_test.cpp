// The service behind the real node bridge, once through the public endpoint's
// stand-in and once through fakes/fake_vornd as the verified local node; both
// pass the calls on to the test node. The service synchronises, sends at
// automatic priority and lists its stakes; every call it made is one the
// bridge was meant to forward, and the routes the bridge refuses reach the
// service as the node's refusal.
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "bridge_test_support.h"
#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_node_process.h"
#include "wallet_calls.h"

namespace
{
QSet<QString> listedCalls()
{
  QSet<QString> out;
  QFile file(QStringLiteral(VORN_SOURCE_DIR "/tests/rpc/node_calls.txt"));
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray &line : file.readAll().split('\n'))
      if (!line.trimmed().isEmpty() && !line.startsWith('#'))
        out.insert(QString::fromLatin1(line.trimmed()));
  return out;
}
}  // namespace

class E2eBridgeTest : public QObject
{
  Q_OBJECT

  BridgeOrigins origins;

private slots:
  void initTestCase()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives");
    QVERIFY2(origins.start(), "the origins did not start");
  }

  void serviceThroughTheBridge_data()
  {
    QTest::addColumn<bool>("viaLocalNode");
    QTest::newRow("public endpoint") << false;
    QTest::newRow("local node") << true;
  }

  void serviceThroughTheBridge()
  {
    QFETCH(bool, viaLocalNode);
    TestNode node;
    // More blocks than one reply of the service's first scan carries. Synthetic:
    // 400 core rounds would cost minutes a row and run hours ahead of the clock.
    QVERIFY(node.startSynthetic(1200));
    FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
    QVERIFY(local.start());
    // The stand-in passes its calls to the same forwarder, which logs them;
    // the maker's voice service on the same origin is not a node call.
    origins.setPublic(QJsonObject{
        {"default", QJsonObject{{"forward", local.port()}}},
        {"rules", QJsonObject{{"vorn/mainnet/payment-voice.php", QJsonObject{{"status", 503}}}}}});

    QTemporaryDir home;
    NativeWallet wallet(home.path() + QStringLiteral("/native-mainnet"));
    if (viaLocalNode)
      QVERIFY(local.route(wallet));
    const QString password = QStringLiteral("password-123");
    wallet.access(password);
    QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 120000));
    QVERIFY2(wallet.open(), qPrintable(statusOf(wallet)));
    const QString address = wallet.property("address").toString();
    if (!waitUntil([&]() { return idle(wallet); }, 180000))
    {
      QStringList seen;
      for (const auto &call : local.forwarded())
        seen << call.first + QLatin1Char(' ') + QString::number(call.second);
      QFAIL(qPrintable(syncStatusOf(wallet) + QLatin1Char('\n') + seen.join(QLatin1Char('\n'))));
    }
    QCOMPARE(wallet.property("scannedBlocks").toLongLong(), node.command("height").mid(7).toLongLong());

    wallet.lock();
    QVERIFY(node.command("mine " + address.toUtf8() + " 80").startsWith("height"));
    wallet.access(password);
    QVERIFY(waitUntil([&]() { return !wallet.busy() && wallet.open(); }, 120000));
    QVERIFY(waitUntil([&]() { return idle(wallet); }, 180000));

    int code = 0;
    const QJsonObject balance = callAndWait(wallet, QStringLiteral("get_balance"), QJsonObject(), code, 120000);
    QCOMPARE(code, 0);
    const qint64 unlocked = balance.value(QLatin1String("unlocked_balance")).toInteger();
    QVERIFY(unlocked > 0);
    const QByteArray sentBefore = node.command("sent");
    const QJsonObject sent = callAndWait(
        wallet, QStringLiteral("transfer"),
        QJsonObject{{QStringLiteral("destinations"),
                     QJsonArray{QJsonObject{{QStringLiteral("amount"), unlocked / 4}, {QStringLiteral("address"), address}}}},
                    {QStringLiteral("priority"), 0}},
        code, 120000);
    QVERIFY2(code == 0, qPrintable(QStringLiteral("transfer: %1").arg(code)));
    QCOMPARE(sent.value(QLatin1String("tx_hash")).toString().size(), 64);
    QCOMPARE(node.command("sent").mid(5).toInt(), sentBefore.mid(5).toInt() + 1);

    callAndWait(wallet, QStringLiteral("vorn_stakes"), QJsonObject(), code, 120000);
    QVERIFY2(code == 0, qPrintable(QStringLiteral("vorn_stakes: %1").arg(code)));

    // Mining is refused at the bridge: the service hears a refusing node.
    callAndWait(wallet, QStringLiteral("start_mining"), QJsonObject{{QStringLiteral("threads_count"), 1}}, code, 120000);
    QVERIFY(code != 0 && code != 1);
    wallet.lock();

    const QSet<QString> listed = listedCalls();
    QSet<QString> made;
    for (const auto &call : local.forwarded())
    {
      made.insert(call.first);
      QVERIFY2(listed.contains(call.first), qPrintable(call.first + QStringLiteral(" is not in node_calls.txt")));
      QVERIFY2(call.second != 404, qPrintable(call.first + QStringLiteral(" got 404")));
    }
    for (const QString &refused : {QStringLiteral("/start_mining"), QStringLiteral("/stop_mining"),
                                   QStringLiteral("/mining_status"), QStringLiteral("/get_public_nodes")})
      QVERIFY2(!made.contains(refused), qPrintable(refused));
    // Automatic priority asked the pool's backlog; blocks came as ".bin".
    QVERIFY(made.contains(QStringLiteral("get_txpool_backlog")));
    QVERIFY(made.contains(QStringLiteral("/getblocks.bin")));
  }
};

QTEST_GUILESS_MAIN(E2eBridgeTest)
#include "e2e_bridge_test.moc"
