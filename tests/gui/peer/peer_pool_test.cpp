// Pool exchange and relay: the batch, the relay walk, pulled pages, the
// bounded memory; abandoned work after a reset; a transaction handed to the
// bridge reaching a second node through the relay.
#include <QDateTime>
#include <QJsonDocument>
#include <QTest>

#include "gui/node/nodebridge.h"
#include "peer_support.h"

namespace
{
// The id and the blob of a number come from the same poolRow, so a test can name a transaction by
// its number alone.
QString idOf(int i) { return poolRow(i).value(QLatin1String("id_hash")).toString(); }
QString blobOf(int i) { return poolRow(i).value(QLatin1String("tx_blob")).toString(); }

// Row numbers in the order of their ids, as the pool is read.
QList<int> sortedRows(int n)
{
  // The result maps a position to a row number: order[p] is the row with the p-th smallest id.
  // Tests that speak of positions go through it, since row numbers say nothing about the order of
  // ids.
  QList<int> order;
  for (int i = 0; i < n; ++i)
    order.append(i);
  std::sort(order.begin(), order.end(), [](int a, int b) { return idOf(a) < idOf(b); });
  return order;
}

QJsonObject poolOf(const QList<int> &rows)
{
  QJsonObject script = chain(rounds(2));
  QJsonArray pool;
  for (int i : rows)
    pool.append(poolRow(i));
  script.insert(QStringLiteral("pool"), pool);
  return script;
}

// "fingerprint" stands beside the body, as an order to the fake peer and not as part of its reply.
// A submit answered this way counts as proof that the peer took the transaction.
QJsonObject acceptWithFingerprint()
{
  return {{QStringLiteral("body"), envelopeOf(QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}})},
          {QStringLiteral("fingerprint"), true}};
}

QJsonObject refuse() { return {{QStringLiteral("status"), 422}}; }

// An empty "next" marks the end of the peer's pool. With no rows either, a pull ends without
// changing anything.
QJsonObject emptyPage()
{
  return {{QStringLiteral("body"), envelopeOf(QJsonObject{{QStringLiteral("transactions"), QJsonArray()},
                                                          {QStringLiteral("next"), QString()}})}};
}

// The pool page is empty unless given, so tests about submits are not disturbed by the pull in the
// same cycle.
QJsonObject peerScript(const QJsonObject &submit, const QJsonObject &pool = emptyPage())
{
  return {{QStringLiteral("answers"), QJsonObject{{QStringLiteral("submit"), submit}, {QStringLiteral("pool"), pool}}}};
}

// The public endpoint: accepts every transaction and names the test chain.
QJsonObject gatewayScript()
{
  // Genesis, rules and staking height travel as headers, since the body is a plain node reply with
  // no room for the chain's identity.
  const QJsonObject identity{{QStringLiteral("X-VORN-Genesis"), testGenesis()},
                             {QStringLiteral("X-VORN-Rules"), QStringLiteral("1")},
                             {QStringLiteral("X-VORN-Staking-Height"), QStringLiteral("10000")}};
  return {{QStringLiteral("default"), QJsonObject{{QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}}},
                                                  {QStringLiteral("headers"), identity}}}};
}

int submits(const FakePeer &peer)
{
  // The log also holds the pulls of pool pages, so only the POST requests are counted as submits.
  int n = 0;
  for (const QJsonObject &entry : peer.log())
    n += entry.value(QLatin1String("method")).toString() == QLatin1String("POST");
  return n;
}

// A peer on a local node whose cycles the test drives itself.
struct Exchange
{
  // The spy is built on the address of the peer, so the peer has to be declared first. It is then
  // also destroyed last.
  VornPeer peer;
  QSignalSpy relayed{&peer, &VornPeer::transactionRelayed};

  Exchange(const QString &endpoint, const QString &publicUrl = QString()) : peer(testNetwork(publicUrl))
  {
    peer.setLocalEndpoint(endpoint);
    // The stops come after setLocalEndpoint, so a timer started by that call is caught too. From
    // here on only cycle() starts an exchange.
    impl().pollTimer.stop();
    impl().poolTimer.stop();
    // Sets by hand what a finished check of the local chain would leave behind. The pool tests can
    // then start without synchronising first.
    impl().localReady = true;
    impl().localCheckedAt = QDateTime::currentMSecsSinceEpoch();
  }
  VornPeer::Impl &impl() { return VornPeerProbe::of(peer); }
  // A peer must be in both places: among the candidates, which carry the order of the list, and in
  // the set of those that serve a pool. The order given here is the one the relay walk follows.
  void poolPeers(const QList<const FakePeer *> &list)
  {
    for (const FakePeer *p : list)
    {
      impl().candidates.append({p->url(), vorn_peer::Head()});
      impl().poolPeers.insert(p->url());
    }
  }
  bool cycle()
  {
    // The time of the last local check is renewed for each cycle, so a slow test cannot let it
    // grow old between two of them.
    impl().localCheckedAt = QDateTime::currentMSecsSinceEpoch();
    impl().pollPool();
    // pollPool only starts the work; poolBusy falls once the relay and the pull are done. The
    // timer is then stopped again, so that no cycle slips in before the next call. False means
    // that the wait ran out.
    const bool ended = waitFor([this] { return !impl().poolBusy; });
    impl().poolTimer.stop();
    return ended;
  }
  // The ids in the order the signals came. The second argument of each signal tells whether the
  // transaction was accepted.
  QStringList relayedIds() const
  {
    QStringList ids;
    for (const QList<QVariant> &arguments : relayed)
      ids.append(arguments.at(0).toString());
    return ids;
  }
};
}  // namespace

class PeerPoolTest : public QObject
{
  Q_OBJECT
private slots:
  void batchChoice()
  {
    // No peers and no public endpoint: every batch row is settled at once,
    // unaccepted, and the signals give the batch order.
    const QList<int> order = sortedRows(20);
    FakeNode node(poolOf(order));
    auto ids = [&](const QList<int> &positions) {
      QStringList list;
      for (int p : positions)
        list.append(idOf(order[p]));
      return list;
    };
    Exchange x(node.endpoint());
    // With every id already known there are no new rows, and the batch is the bare window of eight
    // from the cursor: 15 to 19, then round the end to 0, 1 and 2.
    for (int p = 0; p < 20; ++p)
      x.impl().localPool.insert(idOf(order[p]));
    x.impl().rowCursor = 15;
    QVERIFY(x.cycle());
    QCOMPARE(x.relayedIds(), ids({15, 16, 17, 18, 19, 0, 1, 2}));
    QCOMPARE(x.impl().rowCursor, 3);
    for (const QList<QVariant> &arguments : x.relayed)
      QCOMPARE(arguments.at(1).toBool(), false);
    QCOMPARE(x.impl().peerCursor, 0);

    // Three new rows first, then the window from the cursor without them.
    for (int p : {4, 9, 16})
      x.impl().localPool.remove(idOf(order[p]));
    x.impl().rowCursor = 15;
    x.relayed.clear();
    QVERIFY(x.cycle());
    QCOMPARE(x.relayedIds(), ids({4, 9, 16, 15, 17, 18, 19, 0}));
    // Only five rows came from the window, as 16 had already gone out among the new ones. The
    // cursor still moves by the whole batch of eight: 23 mod 20 is 3.
    QCOMPARE(x.impl().rowCursor, (15 + 8) % 20);
  }

  void tenNewRowsThenTheWindow()
  {
    const QList<int> order = sortedRows(10);
    FakeNode node(poolOf(order));
    Exchange x(node.endpoint());
    QVERIFY(x.cycle());
    QCOMPARE(x.relayed.size(), 8);
    QCOMPARE(x.relayedIds().first(), idOf(order[0]));
    QCOMPARE(x.relayedIds().last(), idOf(order[7]));
    // All ten rows are new, but a batch takes eight, so positions 8 and 9 are left for the next
    // cycle.
    QCOMPARE(x.impl().rowCursor, 8);
    x.relayed.clear();
    QVERIFY(x.cycle());
    // The two rows left over come first. The cursor goes on from 8 by eight, round the end of ten
    // rows: 16 mod 10 is 6.
    QCOMPARE(x.relayedIds().mid(0, 2), QStringList({idOf(order[8]), idOf(order[9])}));
    QCOMPARE(x.impl().rowCursor, 6);
  }

  // The node's reply has no "transactions" at all, which is read as an empty pool and not as an
  // error. The cycle must go on to the pull, or a node with nothing to send would never learn of
  // other transactions.
  void emptyPoolStillPulls()
  {
    FakePeer node({{QStringLiteral("default"), QJsonObject{{QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}}}}}});
    FakePeer other(peerScript(refuse()));
    Exchange x(node.url(QString()));
    x.impl().localPool.insert(idOf(1));
    x.poolPeers({&other});
    QVERIFY(x.cycle());
    QCOMPARE(x.relayed.size(), 0);
    // An id that has left the node's pool is forgotten, so it would count as new if it came back.
    QVERIFY(x.impl().localPool.isEmpty());
    QCOMPARE(other.log().size(), 1);
    QCOMPARE(other.log().first().value(QLatin1String("path")).toString(), QStringLiteral("/peer?action=pool"));
  }

  void publicEndpointWhenNoPeer()
  {
    FakeNode node(poolOf({1, 2}));
    FakePeer gateway(gatewayScript());
    // The configured address already has a query. The request must replace "route" with the name
    // of the call and keep "k", which the comparison of the logged query checks.
    Exchange x(node.endpoint(), gateway.url(QStringLiteral("/vorn/mainnet/wallet-node.php?route=x&k=v")));
    QVERIFY(x.cycle());
    QCOMPARE(x.relayed.size(), 2);
    for (const QList<QVariant> &arguments : x.relayed)
      QCOMPARE(arguments.at(1).toBool(), true);
    const QJsonObject first = gateway.log().first();
    QCOMPARE(first.value(QLatin1String("query")).toArray(),
             QJsonArray({QJsonArray{QStringLiteral("k"), QStringLiteral("v")},
                         QJsonArray{QStringLiteral("route"), QStringLiteral("send_raw_transaction")}}));
    const QJsonObject body = QJsonDocument::fromJson(first.value(QLatin1String("body")).toString().toLatin1()).object();
    QCOMPARE(body.value(QLatin1String("do_not_relay")), QJsonValue(false));
    QCOMPARE(x.impl().peerCursor, 0);
    // Held by the memory: the next cycle sends nothing and still reports it held.
    x.relayed.clear();
    QVERIFY(x.cycle());
    // Two requests, both from the first cycle. The signals are repeated even though nothing was
    // sent, so a listener that missed the first ones still learns the state.
    QCOMPARE(gateway.log().size(), 2);
    QCOMPARE(x.relayed.size(), 2);
  }

  void peerOrderAndFingerprintProof()
  {
    FakeNode node(poolOf({1}));
    FakePeer a(peerScript(acceptWithFingerprint()));
    FakePeer b(peerScript(refuse()));
    // Status OK with a fingerprint of zeros, which does not match the transaction. Such an answer
    // is not proof, so the walk must go on to the next peer.
    QJsonObject otherPrint = acceptWithFingerprint();
    otherPrint.remove(QStringLiteral("fingerprint"));
    otherPrint.insert(QStringLiteral("body"), envelopeOf(QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                                                                      {QStringLiteral("tx_fingerprint"), QString(64, u'0')}}));
    FakePeer c(peerScript(otherPrint));
    Exchange x(node.endpoint());
    x.poolPeers({&a, &b, &c});
    // With three peers, 4 mod 3 is 1, so the walk begins at b. The cursor ends at 5, one step on,
    // and the next cycle would begin at c.
    x.impl().peerCursor = 4;
    QVERIFY(x.cycle());
    // b, c, a: only the last one proves the transaction.
    QCOMPARE(submits(b), 1);
    QCOMPARE(submits(c), 1);
    QCOMPARE(submits(a), 1);
    QCOMPARE(x.relayed.size(), 1);
    // One signal for the whole walk, sent with the final result and not after each peer.
    QCOMPARE(x.relayed.first(), QList<QVariant>({idOf(1), true}));
    QCOMPARE(x.impl().peerCursor, 5);
    const QString print = vorn_peer::fingerprint(blobOf(1));
    // Keys are the peer's address, a colon and the fingerprint. The peer that gave proof is kept
    // in one table, and those that were asked without success in the other.
    QVERIFY(x.impl().seen.contains(a.url() + QLatin1Char(':') + print));
    QVERIFY(x.impl().relayed.contains(b.url() + QLatin1Char(':') + print));
    QVERIFY(x.impl().relayed.contains(c.url() + QLatin1Char(':') + print));
  }

  // A transaction is offered to at most four peers. When all of them refuse, it goes to the public
  // endpoint as the last resort.
  void relayWalksFourPeersThenThePublicEndpoint()
  {
    FakeNode node(poolOf({1, 2}));
    FakePeer gateway(gatewayScript());
    // Held through pointers, so each fake peer keeps its address while the vector grows.
    std::vector<std::unique_ptr<FakePeer>> peers;
    for (int i = 0; i < 5; ++i)
      peers.push_back(std::make_unique<FakePeer>(peerScript(refuse())));
    Exchange x(node.endpoint(), gateway.url(QStringLiteral("/vorn/mainnet/wallet-node.php")));
    for (const auto &p : peers)
      x.poolPeers({p.get()});
    QVERIFY(x.cycle());
    // Both rows start at the same peer, so the first four get two submits each and the fifth none.
    // If the start moved with every row, the fifth would be asked for the second one.
    for (int i = 0; i < 4; ++i)
      QCOMPARE(submits(*peers[i]), 2);
    QCOMPARE(submits(*peers[4]), 0);
    QCOMPARE(gateway.log().size(), 2);
    QCOMPARE(x.relayed.size(), 2);
    // Sorted before comparing, because this test does not fix which of the two transactions
    // finishes first.
    QStringList ids = x.relayedIds();
    ids.sort();
    QStringList expected{idOf(1), idOf(2)};
    expected.sort();
    QCOMPARE(ids, expected);
  }

  void pulledPages_data()
  {
    QTest::addColumn<QJsonObject>("page");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<bool>("good");
    const QList<int> order = sortedRows(70);
    // The blobs are sent in upper case, so that the test can see them turned to lower case on the
    // way to the node.
    auto rows = [&](const QList<int> &positions) {
      QJsonArray list;
      for (int p : positions)
        list.append(QJsonObject{{QStringLiteral("id_hash"), idOf(order[p])}, {QStringLiteral("tx_blob"), blobOf(order[p]).toUpper()}});
      return list;
    };
    auto page = [](const QJsonArray &list, const QString &next) {
      return QJsonObject{{QStringLiteral("transactions"), list}, {QStringLiteral("next"), next}};
    };
    // These rows are in order and otherwise well formed, so the page of 65 can fail only by its
    // length.
    QList<int> many;
    for (int p = 0; p < 65; ++p)
      many.append(p);
    QTest::newRow("rows, empty next") << page(rows({2, 3}), QString()) << QString() << true;
    QTest::newRow("next the last id") << page(rows({2, 3}), idOf(order[3])) << QString() << true;
    // The rows begin at position 2 and the cursor is the id at position 1. Ids must be strictly
    // greater than the cursor, so the row "id equal to after" fails with the cursor at position 2.
    QTest::newRow("after the cursor") << page(rows({2, 3}), QString()) << idOf(order[1]) << true;
    QTest::newRow("65 rows") << page(rows(many), QString()) << QString() << false;
    QTest::newRow("id equal to after") << page(rows({2, 3}), QString()) << idOf(order[2]) << false;
    QTest::newRow("out of order") << page(rows({3, 2}), QString()) << QString() << false;
    // "next" must be empty or the last id of the page. An earlier id would make the next pull
    // repeat rows, and an id without any rows has nothing to refer to.
    QTest::newRow("next not the last id") << page(rows({2, 3}), idOf(order[2])) << QString() << false;
    QTest::newRow("next without rows") << page(QJsonArray(), idOf(order[2])) << QString() << false;
    QTest::newRow("no transactions") << QJsonObject{{QStringLiteral("next"), QString()}} << QString() << false;
  }

  void pulledPages()
  {
    QFETCH(QJsonObject, page);
    QFETCH(QString, cursor);
    QFETCH(bool, good);
    // The node starts with an empty pool, so what is found there afterwards can only have come
    // from the pulled page.
    FakeNode node(poolOf({}));
    FakePeer other(peerScript(refuse(), QJsonObject{{QStringLiteral("body"), envelopeOf(page)}}));
    Exchange x(node.endpoint());
    x.poolPeers({&other});
    x.impl().poolCursors.insert(other.url(), cursor);
    QVERIFY(x.cycle());
    const QJsonArray pool = node.route(QStringLiteral("get_transaction_pool")).value(QLatin1String("transactions")).toArray();
    // A bad page is refused as a whole: not one of its rows reaches the node, even if the rows
    // before the fault were good.
    QCOMPARE(pool.size(), good ? page.value(QLatin1String("transactions")).toArray().size() : 0);
    if (good)
    {
      // The fallback "missing" tells a stored empty cursor from no entry at all. After a bad page
      // the entry must be gone, so that the next pull begins at the start of the peer's pool.
      QCOMPARE(x.impl().poolCursors.value(other.url(), QStringLiteral("missing")), page.value(QLatin1String("next")).toString());
      QCOMPARE(pool.first().toObject().value(QLatin1String("tx_blob")).toString(),
               page.value(QLatin1String("transactions")).toArray().first().toObject().value(QLatin1String("tx_blob")).toString().toLower());
    }
    else
      QVERIFY(!x.impl().poolCursors.contains(other.url()));
    const QJsonArray query = other.log().first().value(QLatin1String("query")).toArray();
    // The first pull carries the action alone. With a cursor, a second parameter tells the peer
    // where to go on.
    QCOMPARE(query.size(), cursor.isEmpty() ? 1 : 2);
  }

  void localPoolRead_data()
  {
    QTest::addColumn<QJsonValue>("transactions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    // This row is not to be relayed and has a broken id as well. It must be skipped before its id
    // is checked, or one private transaction could block the reading of the whole pool.
    QJsonObject badSkipped = poolRow(2, true);
    badSkipped.insert(QStringLiteral("id_hash"), QStringLiteral("bad"));
    QTest::newRow("do_not_relay skipped") << QJsonValue(QJsonArray{poolRow(1), badSkipped}) << QString() << 1;
    // One repeated id spoils the whole read. The list comes back empty together with the error,
    // not cut down to the good rows.
    QTest::newRow("repeated id") << QJsonValue(QJsonArray{poolRow(1), poolRow(1)}) << QStringLiteral("Neplatná transakce v mempoolu.") << 0;
    QTest::newRow("not an object") << QJsonValue(QJsonArray{poolRow(1), 5}) << QStringLiteral("Neplatný mempool.") << 0;
    QTest::newRow("not an array") << QJsonValue(QJsonObject()) << QStringLiteral("Neplatný mempool.") << 0;
    QJsonArray many;
    // The entries are empty objects, which would be invalid on their own. Getting the message
    // about the limit shows that the number of entries is checked before any of them is read.
    for (int i = 0; i < 32769; ++i)
      many.append(QJsonObject());
    QTest::newRow("32769 entries") << QJsonValue(many) << QStringLiteral("Mempool překročil bezpečný limit.") << 0;
  }

  void localPoolRead()
  {
    QFETCH(QJsonValue, transactions);
    QFETCH(QString, text);
    QFETCH(int, rows);
    FakePeer node({{QStringLiteral("default"), QJsonObject{{QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                                                                                                {QStringLiteral("transactions"), transactions}}}}}});
    Exchange x(node.url(QString()));
    bool called = false;
    x.impl().readPool([&](QList<VornPeer::Impl::PoolRow> list, QString error) {
      // Set before the comparisons, because a failing QCOMPARE leaves only this lambda. The wait
      // below then still ends at once.
      called = true;
      QCOMPARE(error, text);
      QCOMPARE(list.size(), rows);
    });
    QVERIFY(waitFor([&] { return called; }));
  }

  void memoryBound()
  {
    QHash<QString, qint64> table;
    // Fills the table to its bound of 4096 entries.
    for (int i = 0; i < 4096; ++i)
      table.insert(QString::number(i), 1);
    // A known key in a full table is only updated and pushes nothing out.
    VornPeer::Impl::remember(table, QStringLiteral("17"), 5);
    QCOMPARE(table.size(), 4096);
    QCOMPARE(table.value(QStringLiteral("17")), 5);
    // A new key in a full table takes the place of another entry. Which one goes is not fixed
    // here, only that the size stays and the new value is there.
    VornPeer::Impl::remember(table, QStringLiteral("new"), 7);
    QCOMPARE(table.size(), 4096);
    QCOMPARE(table.value(QStringLiteral("new")), 7);
  }

  void relayedTransactionReachesTheSecondNode()
  {
    // Both nodes hold the same chain of five rounds, so the first has nothing to catch up on and
    // its peer can soon report it as current.
    FakeNode first(chain(rounds(5))), second(chain(rounds(5)));
    HonestPeer honest(second);
    VornPeer peer(testNetwork());
    QSignalSpy states(&peer, &VornPeer::stateChanged);
    peer.setPeers({honest.url()});
    peer.setLocalEndpoint(first.endpoint());
    QVERIFY(waitForStatus(states, QStringLiteral("Místní řetězec je ověřený a aktuální.")));
    VornPeer::Impl &impl = VornPeerProbe::of(peer);
    // Waits until the first exchange is over and the timer stands at five seconds. A submit within
    // the next second can then only come from requestRelay and not from the regular cycle.
    QVERIFY(waitFor([&] { return !impl.poolBusy && impl.poolTimer.interval() == 5000; }));

    NodeBridge bridge;
    QSignalSpy route(&bridge, &NodeBridge::routeChanged);
    bridge.setLocalEndpoint(first.endpoint());
    QVERIFY(waitFor([&] { return route.size() == 2; }));  // cleared, then verified
    // This link is the path under test: the bridge queues the transaction on the first node and
    // signals, and the peer starts a relay to the second.
    QObject::connect(&bridge, &NodeBridge::localTransactionQueued, &peer, &VornPeer::requestRelay);
    const QString blob = QStringLiteral("0badc0de");
    bool answered = false;
    bridge.post(QStringLiteral("send_raw_transaction"),
                QJsonDocument(QJsonObject{{QStringLiteral("tx_as_hex"), blob}, {QStringLiteral("do_not_relay"), false}}).toJson(),
                131072, [&](QByteArray reply) { answered = reply.contains("\"OK\""); }, false);
    QVERIFY(waitFor([&] { return answered; }));
    QElapsedTimer clock;
    clock.start();
    // The limit of one second is well below the five of the pool timer, so waiting for the next
    // regular cycle would fail the test.
    QVERIFY(waitFor([&] { return second.count(QStringLiteral("send_raw_transaction")) == 1; }, 1000));
    QVERIFY(clock.elapsed() < 1000);
    // The node logs a call before it takes the row, so the row may follow the log.
    QJsonArray pool;
    QVERIFY(waitFor([&] {
      pool = second.route(QStringLiteral("get_transaction_pool")).value(QLatin1String("transactions")).toArray();
      return !pool.isEmpty();
    }, 5000));
    // Exactly one row with the same blob: the transaction arrived unchanged and was not stored
    // twice.
    QCOMPARE(pool.size(), 1);
    QCOMPARE(pool.first().toObject().value(QLatin1String("tx_blob")).toString(), blob);
  }
};

QTEST_GUILESS_MAIN(PeerPoolTest)
#include "peer_pool_test.moc"
