// Payments with the real service and the test node: a subaddress payment, a
// payment with a symbol, a batch of 3 and a payment larger than one
// transaction holds (split into parts) on a real node core's short
// main-network chain; a stake on a copy of the shared main-network chain past
// the staking fork. Each transaction relayed once and then in the history.
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "forwarded_wallet.h"
#include "shipped_children.h"
#include "test_node_process.h"
#include "test_process.h"
#include "wallet_calls.h"

namespace
{
bool inHistory(const NativeWallet &w, const QString &id, const QString &category)
{
  for (const QVariant &row : w.property("history").toList())
    if (scriptView(row).value(QStringLiteral("id")).toString() == id &&
        scriptView(row).value(QStringLiteral("category")).toString() == category)
      return true;
  return false;
}

// A new wallet on the test node, through the local node's stand-in.
struct Road
{
  TestNode node;
  std::unique_ptr<FakeNode> local;
  QTemporaryDir home;
  std::unique_ptr<NativeWallet> wallet;
  QString address;

  // On a new short core chain, or with blocks 0 on a copy of the shared staking chain.
  bool start(int blocks)
  {
    if (!(blocks ? node.start(blocks) : node.startOnStakingChain()))
      return false;
    address = openForwarded(local, wallet, home.path(), node.port);
    return !address.isEmpty();
  }

  // Mined to the wallet in rounds of three coinbases, matured, and seen by it.
  qint64 fund(int rounds)
  {
    const QList<QByteArray> mined = node.command("mine " + address.toUtf8() + ' ' + QByteArray::number(rounds)).split(' ');
    if (mined.value(2) != "amount" || !node.command("blocks 60").startsWith("height"))
      return 0;
    wallet->refresh();
    if (!waitUntil([&]() { return idle(*wallet); }, 120000))
      return 0;
    return mined.value(3).toLongLong();
  }

  // One payment: reviewed, sent, and exactly one transaction a part reached
  // the node; mined, its first and last part show as outgoing once the
  // wallet has caught up. The first part's id, or why not.
  QString pay(const std::function<void()> &prepare, int parts = 1)
  {
    prepare();
    if (!waitUntil([&]() { return !wallet->busy(); }, 300000) || wallet->property("review").toMap().isEmpty())
      return QStringLiteral("no review: ") + statusOf(*wallet);
    const QVariantMap review = wallet->property("review").toMap();
    const int partCount = review.value(QStringLiteral("partCount")).toInt();
    if (partCount != (parts == 1 ? 0 : parts))
      return QStringLiteral("parts: %1").arg(partCount);
    const QString id = review.value(QStringLiteral("id")).toString();
    const int sentBefore = node.command("sent").mid(5).toInt();
    wallet->send();
    if (!waitUntil([&]() { return !wallet->busy() && wallet->property("review").toMap().isEmpty(); }, 300000))
      return QStringLiteral("not accepted: ") + statusOf(*wallet);
    const QString last = wallet->property("transferId").toString();
    const int sent = node.command("sent").mid(5).toInt() - sentBefore;
    const QByteArray mined = node.command("mine_pool " + address.toUtf8());
    if (sent != parts || !mined.endsWith(" txs " + QByteArray::number(parts)) || (parts == 1) != (last == id))
      return QStringLiteral("sent %1, mined \"%2\"").arg(sent).arg(QString::fromUtf8(mined));
    wallet->refresh();
    if (!waitUntil(
            [&]() {
              return idle(*wallet) && inHistory(*wallet, id, QStringLiteral("out")) &&
                     inHistory(*wallet, last, QStringLiteral("out"));
            },
            120000))
      return QStringLiteral("not in the history");
    return id;
  }
};

bool isId(const QString &text) { return text.size() == 64; }
}  // namespace

class E2ePaymentTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void paymentsAreRelayedOnceAndShown();
  void aPaymentLargerThanOneTransactionIsSplit();
  void aStakeIsRelayedOnceAndListed();
};

void E2ePaymentTest::paymentsAreRelayedOnceAndShown()
{
  Road road;
  QVERIFY(road.start(20));
  NativeWallet &wallet = *road.wallet;
  for (const char *method : {"transfer", "transfer_split", "relay_tx"})
  {
    int code = 0;
    callAndWait(wallet, QLatin1String(method), QJsonObject(), code, 60000);
    if (code == -32601)
      QSKIP(qPrintable(QStringLiteral("the service does not answer \"%1\" yet (-32601): the payment methods are "
                                      "still being built")
                           .arg(QLatin1String(method))));
  }
  // 2 rounds, 6 coinbases: each payment below spends one, and its change and
  // the coinbases of the round it is mined into stay locked.
  QVERIFY(road.fund(2) > 0);

  int code = 0;
  const QJsonObject sub = callAndWait(wallet, QStringLiteral("create_address"),
                                      QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000);
  QCOMPARE(code, 0);
  const QString subaddress = sub.value(QLatin1String("address")).toString();

  const QString toSubaddress = road.pay([&]() { wallet.prepare(subaddress, QStringLiteral("1")); });
  QVERIFY2(isId(toSubaddress), qPrintable(toSubaddress));

  const QString withSymbol = road.pay([&]() { wallet.prepare(road.address, QStringLiteral("2"), QStringLiteral("123")); });
  QVERIFY2(isId(withSymbol), qPrintable(withSymbol));
  // Paid to the wallet's own account, what comes back is change: the symbol
  // shows on the outgoing row, read back from the sent payment id.
  bool symbolShown = false;
  for (const QVariant &row : wallet.property("history").toList())
    symbolShown = symbolShown || (scriptView(row).value(QStringLiteral("id")).toString() == withSymbol &&
                                  scriptView(row).value(QStringLiteral("category")).toString() == QStringLiteral("out") &&
                                  scriptView(row).value(QStringLiteral("variableSymbol")).toString() == QStringLiteral("123"));
  QVERIFY(symbolShown);

  QStringList rows;
  for (int i = 0; i < 3; ++i)
  {
    const QJsonObject more = callAndWait(wallet, QStringLiteral("create_address"),
                                         QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000);
    QCOMPARE(code, 0);
    rows.append(more.value(QLatin1String("address")).toString() + QStringLiteral(";0,5"));
  }
  const QString batch = road.pay([&]() { wallet.prepareBatch(rows.join(QLatin1Char('\n'))); });
  QVERIFY2(isId(batch), qPrintable(batch));
}

// More than one transaction holds: many mined outputs, nearly all of them
// spent, so "transfer" refuses (-18) and the parts of "transfer_split" go out
// in order. (A chain this short leaves the ring members' spread unchecked.)
void E2ePaymentTest::aPaymentLargerThanOneTransactionIsSplit()
{
  Road road;
  QVERIFY(road.start(20));
  NativeWallet &wallet = *road.wallet;
  int code = 0;
  const QString subaddress = callAndWait(wallet, QStringLiteral("create_address"),
                                         QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000)
                                 .value(QLatin1String("address"))
                                 .toString();
  QCOMPARE(code, 0);
  // 67 rounds: 201 coinbases, so what is left unpaid is two of them or more.
  const qint64 mined = road.fund(67);
  QVERIFY(mined > 0);
  const QJsonObject balance = callAndWait(wallet, QStringLiteral("get_balance"),
                                          QJsonObject{{QStringLiteral("account_index"), 0}}, code, 60000);
  QCOMPARE(code, 0);
  const qint64 unlocked = balance.value(QLatin1String("unlocked_balance")).toInteger();
  QCOMPARE(unlocked, mined);
  const QString split =
      road.pay([&]() { wallet.prepare(subaddress, amountText(unlocked - 2 * (mined / 200))); }, 2);
  QVERIFY2(isId(split), qPrintable(split));
}

void E2ePaymentTest::aStakeIsRelayedOnceAndListed()
{
  Road road;
  QVERIFY(road.start(0));
  NativeWallet &wallet = *road.wallet;
  QVERIFY(road.fund(20) > 0);
  QVERIFY(wallet.property("networkBlocks").toLongLong() > wallet.property("stakingHeight").toLongLong());

  wallet.loadStakes();
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  QVERIFY2(wallet.property("stakingReady").toBool(), qPrintable(statusOf(wallet)));
  const QString stake = road.pay([&]() { wallet.prepareStake(QStringLiteral("1"), 30); });
  QVERIFY2(isId(stake), qPrintable(stake));
  wallet.loadStakes();
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 60000));
  bool listed = false;
  for (const QVariant &position : wallet.property("stakes").toList())
    listed = listed || (position.toMap().value(QStringLiteral("id")).toString() == stake &&
                        position.toMap().value(QStringLiteral("days")).toInt() == 30);
  QVERIFY(listed);
}

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  E2ePaymentTest test;
  return qExecExcept(test, argc, argv);
}
#include "e2e_payment_test.moc"
