// The desktop wallet's road to the local chain, as scripts/run.sh --local-chain
// builds it: the program's own main-network values with the gateway setting on
// a loopback port the system picks, where scripts/local_gateway.py stands in front of the node
// of scripts/local-chain.sh. No local node is offered: the bridge reaches the
// chain only through the gateway.
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "local_chain.h"
#include "local_gateway_values.h"
#include "shipped_children.h"
#include "wallet_calls.h"

class E2eLocalGatewayTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void heightAndMinedCoinsArriveThroughTheGateway();
};

void E2eLocalGatewayTest::heightAndMinedCoinsArriveThroughTheGateway()
{
  LocalChain chain;
  QVERIFY(chain.start());
  const quint16 port = chain.gateway();
  QVERIFY(port != 0);
  local_gateway::setPort(port);
  QTemporaryDir home;
  NativeWallet wallet(home.path() + QStringLiteral("/native-mainnet"));
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 120000));
  const QString address = wallet.property("address").toString();
  QCOMPARE(address.size(), 95);

  QVERIFY(chain.mine(address, 1));
  const qint64 height = chain.height();
  QVERIFY(height > 0);
  wallet.refresh();
  QVERIFY2(waitUntil([&]() { return idle(wallet) && wallet.property("balance").toString() != QStringLiteral("0"); },
                     120000),
           qPrintable(statusOf(wallet)));
  QCOMPARE(wallet.property("networkBlocks").toLongLong(), height);
  wallet.lock();
}

QTEST_GUILESS_MAIN(E2eLocalGatewayTest)
#include "e2e_local_gateway_test.moc"
