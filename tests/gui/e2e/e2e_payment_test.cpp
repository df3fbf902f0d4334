// Payments with the real service and the test node: a subaddress payment, an
// integrated address with a symbol, a batch of 3, each relayed once and then
// in the history; a stake where the chain is past the staking height. A split
// payment needs more inputs than one transaction holds: the fake covers it.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "gui/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "test_node_process.h"
#include "wallet_calls.h"

namespace
{
bool inHistory(const NativeWallet &w, const QString &id, const QString &category)
{
  for (const QVariant &row : w.property("history").toList())
    if (row.toMap().value(QStringLiteral("id")).toString() == id &&
        row.toMap().value(QStringLiteral("category")).toString() == category)
      return true;
  return false;
}
}  // namespace

class E2ePaymentTest : public QObject
{
  Q_OBJECT

private slots:
  void paymentsAreRelayedOnceAndShown();
};

void E2ePaymentTest::paymentsAreRelayedOnceAndShown()
{
  TestNode node;
  QVERIFY(node.start());
  FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
  QVERIFY(local.start());
  QTemporaryDir home;
  NativeWallet wallet(home.path() + QStringLiteral("/native-mainnet"));
  QVERIFY(local.route(wallet));
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  const QString address = wallet.property("address").toString();
  QCOMPARE(address.size(), 95);

  for (const char *method : {"transfer", "relay_tx", "vorn_stakes"})
  {
    int code = 0;
    callAndWait(wallet, QLatin1String(method), QJsonObject(), code, 60000);
    if (code == -32601)
      QSKIP(qPrintable(QStringLiteral("the service does not answer \"%1\" yet (-32601): the payment methods are "
                                      "still being built")
                           .arg(QLatin1String(method))));
  }

  // Funds, matured.
  wallet.lock();
  QVERIFY(node.command("mine " + address.toUtf8() + " 80").startsWith("height"));
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return idle(wallet); }, 120000));

  int code = 0;
  const QJsonObject sub = callAndWait(wallet, QStringLiteral("create_address"),
                                      QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000);
  QCOMPARE(code, 0);
  const QString subaddress = sub.value(QLatin1String("address")).toString();

  // One payment: reviewed, sent, and exactly one transaction reached the
  // node; mined, it shows as outgoing once the wallet has caught up.
  const auto pay = [&](const std::function<void()> &prepare) {
    prepare();
    if (!waitUntil([&]() { return !wallet.busy(); }, 120000) || wallet.property("review").toMap().isEmpty())
      return QString();
    const QString id = wallet.property("review").toMap().value(QStringLiteral("id")).toString();
    const QByteArray sentBefore = node.command("sent");
    wallet.send();
    if (!waitUntil([&]() { return !wallet.busy() && wallet.property("review").toMap().isEmpty(); }, 120000))
      return QString();
    const QByteArray sentAfter = node.command("sent");
    if (sentAfter.mid(5).toInt() != sentBefore.mid(5).toInt() + 1 ||
        !node.command("mine_pool " + address.toUtf8()).endsWith(" txs 1"))
      return QString();
    wallet.refresh();
    if (!waitUntil([&]() { return idle(wallet) && inHistory(wallet, id, QStringLiteral("out")); }, 120000))
      return QString();
    return id;
  };

  const QString toSubaddress = pay([&]() { wallet.prepare(subaddress, QStringLiteral("1")); });
  QVERIFY2(!toSubaddress.isEmpty(), qPrintable(statusOf(wallet)));

  const QString withSymbol = pay([&]() { wallet.prepare(address, QStringLiteral("2"), QStringLiteral("123")); });
  QVERIFY2(!withSymbol.isEmpty(), qPrintable(statusOf(wallet)));
  // Paid to the wallet's own account, what comes back is change: the symbol
  // shows on the outgoing row, read back from the sent payment id.
  bool symbolShown = false;
  for (const QVariant &row : wallet.property("history").toList())
    symbolShown = symbolShown || (row.toMap().value(QStringLiteral("id")).toString() == withSymbol &&
                                  row.toMap().value(QStringLiteral("category")).toString() == QStringLiteral("out") &&
                                  row.toMap().value(QStringLiteral("variableSymbol")).toString() == QStringLiteral("123"));
  QVERIFY(symbolShown);

  QStringList rows;
  for (int i = 0; i < 3; ++i)
  {
    const QJsonObject more = callAndWait(wallet, QStringLiteral("create_address"),
                                         QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000);
    QCOMPARE(code, 0);
    rows.append(more.value(QLatin1String("address")).toString() + QStringLiteral(";0,5"));
  }
  const QString batch = pay([&]() { wallet.prepareBatch(rows.join(QLatin1Char('\n'))); });
  QVERIFY2(!batch.isEmpty(), qPrintable(statusOf(wallet)));

  if (wallet.property("networkBlocks").toLongLong() <= wallet.property("stakingHeight").toLongLong())
    QSKIP("the payments passed; the stake needs a chain past the staking height (the shared main-network fixture)");
  wallet.loadStakes();
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  const QString stake = pay([&]() { wallet.prepareStake(QStringLiteral("1"), 30); });
  QVERIFY2(!stake.isEmpty(), qPrintable(statusOf(wallet)));
}

QTEST_GUILESS_MAIN(E2ePaymentTest)
#include "e2e_payment_test.moc"
