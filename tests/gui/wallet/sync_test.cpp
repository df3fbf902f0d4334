// Synchronisation rounds and the balance verification, with node heights
// from the fake node behind the bridge and wallet heights from the fake service.
#include <QJsonDocument>

#include <memory>
#include <QSignalSpy>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"

namespace
{
// Malformed text yields an empty object, not an error, so a typo in a literal leaves the fake
// unscripted.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

QJsonObject withMethods(const char *methods) { return QJsonObject{{QStringLiteral("methods"), json(methods)}}; }

bool ready(const NativeWallet &w) { return w.property("syncReady").toBool(); }

// Cuts the raw text of the params out of a recorded request body, so tests compare the exact JSON
// sent, with no extra keys. The marker must be present and params must be the last member. The
// marker is 9 characters long and one more is dropped for the closing brace: in
// {"method":"x","params":{}} it starts at 14 of 26, so mid(23, 2) gives {}.
QString params(const QJsonObject &request)
{
  const QString body = request.value(QLatin1String("body")).toString();
  const qsizetype at = body.indexOf(QLatin1String("\"params\":"));
  return body.mid(at + 9, body.size() - at - 10);
}
}  // namespace

// Each test scripts the two height sources, unlocks a wallet and watches the round through its
// properties and the requests the fake recorded. A full round reads heights, refreshes, reads
// balance and transfers, and stores; the request counts show how far a round got before it
// stopped.
class SyncTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<FakeNode> node;

private slots:
  // Qt Test runs this before each test function, so scripted heights and block counts start
  // afresh. The previous node lives until it is replaced here, after the wallets local to the
  // previous test are gone.
  void init()
  {
    node = std::make_unique<FakeNode>();
    QVERIFY(node->start());
  }
  void unlockAtTheTipStillRefreshesAndVerifiesOnce();
  void routeChangeForcesARound();
  void blockDuringRefreshEndsTheRoundAndTheNextSettles();
  void refreshFailures();
  void balanceFailures();
  void heightsMissing();
};

// Node and wallet agree on 100 from the start, yet one complete round must run before the wallet
// counts as ready.
void SyncTest::unlockAtTheTipStillRefreshesAndVerifiesOnce()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  node->setHeights({100});
  // Amounts are in units of 1/100000000: 15000000000000000 shows as 150 000 000, and 150000000 as
  // 1,500, where the comma is the decimal mark, so one and a half.
  FakeService fake(withMethods(R"({"get_balance": {"result": {"balance": 15000000000000000, "unlocked_balance": 150000000}}})"));
  NativeWallet wallet(fake.walletDir());
  // The route is set before unlocking, so the first round already has a node to ask.
  QVERIFY(node->route(wallet));
  // Under load the whole round can end before the unlock's wait looks, so
  // readiness is checked where it changes: never before the balance was read.
  bool readyBeforeBalance = false;
  QObject::connect(&wallet, &NativeWallet::syncChanged, [&]() {
    if (ready(wallet) && fake.requests(QStringLiteral("get_balance")).isEmpty())
      readyBeforeBalance = true;
  });
  QVERIFY(unlockNew(wallet));
  // The round's end also starts the quiet inbox registration, which holds the busy flag a moment.
  QVERIFY(waitUntil([&]() { return ready(wallet) && !wallet.busy(); }, 10000));
  QVERIFY(!readyBeforeBalance);
  QVERIFY(syncStatusOf(wallet).isEmpty());
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), 100);
  QCOMPARE(wallet.property("networkBlocks").toLongLong(), 100);
  QCOMPARE(wallet.property("balance").toString(), QStringLiteral("150 000 000"));
  QCOMPARE(wallet.property("unlocked").toString(), QStringLiteral("1,500"));
  QCOMPARE(fake.requests(QStringLiteral("refresh")).size(), 1);
  QCOMPARE(params(fake.requests(QStringLiteral("refresh")).first()), QStringLiteral(R"({"start_height":0})"));
  QCOMPARE(fake.requests(QStringLiteral("get_balance")).size(), 1);
  QCOMPARE(params(fake.requests(QStringLiteral("get_balance")).first()), QStringLiteral(R"({"account_index":0})"));
  QCOMPARE(fake.requests(QStringLiteral("get_transfers")).size(), 1);
  QCOMPARE(params(fake.requests(QStringLiteral("get_transfers")).first()),
           QStringLiteral(R"({"account_index":0,"failed":true,"in":true,"out":true,"pending":true,"pool":true})"));
  QCOMPARE(fake.requests(QStringLiteral("store")).size(), 1);
  QCOMPARE(params(fake.requests(QStringLiteral("store")).first()), QStringLiteral("{}"));

  // Settled: each tick (15 s) asks the node and the service for one height each.
  const int counts = node->blockCounts();
  // Both counts are taken once the first round has settled, so the differences below belong to the
  // tick alone.
  const int heights = fake.requests(QStringLiteral("get_height")).size();
  // Long enough for one 15 s tick with 600 ms to spare, and far short of a second, which is why
  // the checks can demand exactly one more request. Unchanged heights must not start another
  // refresh or store.
  QTest::qWait(15600);
  QCOMPARE(node->blockCounts(), counts + 1);
  QCOMPARE(fake.requests(QStringLiteral("get_height")).size(), heights + 1);
  QCOMPARE(fake.requests(QStringLiteral("refresh")).size(), 1);
  QCOMPARE(fake.requests(QStringLiteral("store")).size(), 1);
  QVERIFY(ready(wallet));

  wallet.lock();
  QVERIFY(!ready(wallet));
  // -1 stands for an unknown height, distinct from a wallet height of 0.
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), -1);
  QVERIFY(wallet.property("balance").toString().isEmpty());
}

// The second node reports the same height of 100, so the new round can only come from the changed
// endpoint, not from a height difference.
void SyncTest::routeChangeForcesARound()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  node->setHeights({100});
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  QVERIFY(node->route(wallet));
  QVERIFY(unlockNew(wallet));
  QVERIFY(waitUntil([&]() { return ready(wallet) && !wallet.busy(); }, 10000));
  FakeNode other;
  QVERIFY(other.start());
  other.setHeights({100});
  // Created after the first round has settled, so it counts only signals caused by the endpoint
  // change.
  QSignalSpy sync(&wallet, &NativeWallet::syncChanged);
  wallet.setLocalNodeEndpoint(other.endpoint());
  // No event loop runs between the setter and these checks, so readiness must be withdrawn and the
  // signal emitted inside the call itself.
  QVERIFY(!ready(wallet));
  QVERIFY(sync.count() >= 1);
  QCOMPARE(wallet.property("networkBlocks").toLongLong(), -1);
  // The network height belonged to the old node and is forgotten; the scanned height belongs to
  // the wallet and stays.
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), 100);
  QCOMPARE(syncStatusOf(wallet), QStringLiteral("Ověřuji spojení a stav peněženky…"));
  QVERIFY(waitUntil([&]() { return ready(wallet); }, 10000));
  // One refresh and one store per round, two rounds in all.
  QCOMPARE(fake.requests(QStringLiteral("refresh")).size(), 2);
  QCOMPARE(fake.requests(QStringLiteral("store")).size(), 2);
}

void SyncTest::blockDuringRefreshEndsTheRoundAndTheNextSettles()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The node moves from 100 to 101 during the round, and the wallet heights below are scripted to
  // follow.
  node->setHeights({100, 101});
  FakeService fake(withMethods(R"({"get_height": [{"result": {"height": 100}}, {"result": {"height": 101}}]})"));
  NativeWallet wallet(fake.walletDir());
  QVERIFY(node->route(wallet));
  QVERIFY(unlockNew(wallet));
  QVERIFY(waitUntil([&]() { return syncStatusOf(wallet) == QStringLiteral("Synchronizace pokračuje…"); }, 10000));
  QVERIFY(!wallet.busy());
  QVERIFY(!ready(wallet));
  // While the heights differ, the balance is not even requested, so no unverified amount can
  // appear.
  QCOMPARE(fake.requests(QStringLiteral("get_balance")).size(), 0);
  // The next tick, 5 s on, finds both at 101 and verifies without a refresh.
  QVERIFY(waitUntil([&]() { return ready(wallet); }, 8000));
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), 101);
  QCOMPARE(fake.requests(QStringLiteral("refresh")).size(), 1);
  QCOMPARE(fake.requests(QStringLiteral("get_balance")).size(), 1);
}

void SyncTest::refreshFailures()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  node->setHeights({100});
  // Each row pairs a scripted fault with the exact sync status it must produce. An RPC error adds
  // its code to the text, while a bare HTTP 500 has none to add. A result holding received_money
  // alone counts as no result.
  const QPair<const char *, QString> rows[] = {
      {R"({"refresh": {"error": {"code": -13, "message": "No wallet file"}}})",
       QStringLiteral("Synchronizace jádra selhala. (RPC -13)")},
      {R"({"refresh": {"status": 500, "body": ""}})", QStringLiteral("Synchronizace jádra selhala.")},
      {R"({"refresh": {"result": {"received_money": false}}})", QStringLiteral("Jádro nevrátilo výsledek synchronizace.")},
      // The balance is verified; the save is what failed, with its cause when the service names one.
      {R"({"store": {"error": {"code": -1, "message": "x"}}})",
       QStringLiteral("Peněženku se nepodařilo uložit. Uložení se zopakuje samo.")},
      {R"({"store": {"error": {"code": -1, "message": "failed to save file \"/w/vorn.new\": No space left on device"}}})",
       QStringLiteral("Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo "
                      "uvolníš, uložení se zopakuje samo.")},
  };
  // Declared before the wallets so that it is destroyed after them: each wallet goes while its
  // service still exists. All wallets are unlocked before any is checked, so their rounds overlap
  // instead of adding up.
  std::vector<std::unique_ptr<FakeService>> fakes;
  std::vector<std::unique_ptr<NativeWallet>> wallets;
  for (const auto &r : rows)
  {
    fakes.push_back(std::make_unique<FakeService>(withMethods(r.first)));
    wallets.push_back(std::make_unique<NativeWallet>(fakes.back()->walletDir()));
    QVERIFY(node->route(*wallets.back()));
    QVERIFY(unlockNew(*wallets.back()));
  }
  for (size_t i = 0; i < wallets.size(); ++i)
  {
    NativeWallet &w = *wallets[i];
    QVERIFY2(waitUntil([&]() { return syncStatusOf(w) == rows[i].second; }, 10000), rows[i].first);
    QVERIFY(!w.busy());
    QVERIFY(!ready(w));
    // A failed round shows only in the sync status: the wallet stays open and its main status
    // still says unlocked.
    QVERIFY(w.property("open").toBool());
    QCOMPARE(statusOf(w), QStringLiteral("Peněženka je odemčená."));
  }
  // A failed round runs a refresh again on the 5-second timer.
  QVERIFY(waitUntil([&]() { return fakes[0]->requests(QStringLiteral("refresh")).size() >= 2; }, 7000));
}

void SyncTest::balanceFailures()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  node->setHeights({100});
  struct Row
  {
    const char *methods;
    QString balance;
  } rows[] = {
      {R"({"get_balance": {"result": {"balance": 5, "unlocked_balance": 6}}})", QString()},
      {R"({"get_balance": {"result": {"balance": 5}}})", QString()},
      {R"({"get_balance": {"result": {"balance": -1, "unlocked_balance": -1}}})", QString()},
      {R"({"get_balance": {"result": {"balance": "5", "unlocked_balance": 5}}})", QString()},
      {R"({"get_balance": {"error": {"code": -1, "message": "x"}}})", QString()},
      {R"({"get_balance": {"result": {"balance": 5, "unlocked_balance": 5}},
           "get_transfers": {"error": {"code": -1, "message": "x"}}})",
       QStringLiteral("0,000 000 05")},
  };
  std::vector<std::unique_ptr<FakeService>> fakes;
  std::vector<std::unique_ptr<NativeWallet>> wallets;
  for (const Row &r : rows)
  {
    fakes.push_back(std::make_unique<FakeService>(withMethods(r.methods)));
    wallets.push_back(std::make_unique<NativeWallet>(fakes.back()->walletDir()));
    QVERIFY(node->route(*wallets.back()));
    QVERIFY(unlockNew(*wallets.back()));
  }
  for (size_t i = 0; i < wallets.size(); ++i)
  {
    NativeWallet &w = *wallets[i];
    QVERIFY2(waitUntil([&]() { return syncStatusOf(w) == QStringLiteral("Zůstatek se nepodařilo ověřit."); }, 10000),
             rows[i].methods);
    QVERIFY(!w.busy());
    QCOMPARE(w.property("balance").toString(), rows[i].balance);
    // A failure in either the balance or the transfers call stops the round before the save.
    QCOMPARE(fakes[i]->requests(QStringLiteral("store")).size(), 0);
  }
}

void SyncTest::heightsMissing()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // With no height to report, the node leaves the round without a target.
  node->setHeights({});
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  QVERIFY(node->route(wallet));
  QVERIFY(unlockNew(wallet));
  QVERIFY(waitUntil([&]() { return syncStatusOf(wallet) == QStringLiteral("Výška hlavní sítě není dostupná."); }, 10000));
  // The node is asked first; without its height the service is not asked for the wallet's.
  QCOMPARE(fake.requests(QStringLiteral("get_height")).size(), 0);

  // Gives the shared node a height again, so the second wallet gets past the network check and
  // fails on its own height.
  node->setHeights({100});
  FakeService zero(withMethods(R"({"get_height": {"result": {"height": 0}}})"));
  NativeWallet other(zero.walletDir());
  QVERIFY(node->route(other));
  QVERIFY(unlockNew(other));
  QVERIFY(waitUntil([&]() { return syncStatusOf(other) == QStringLiteral("Výška peněženky není dostupná."); }, 10000));
  QCOMPARE(other.property("scannedBlocks").toLongLong(), 0);
  // A wallet height of 0 is kept as read but treated as unavailable, and the round ends before any
  // refresh.
  QCOMPARE(zero.requests(QStringLiteral("refresh")).size(), 0);
}

QTEST_GUILESS_MAIN(SyncTest)
#include "sync_test.moc"
