// The client transport against fakes/fake_peer.py: limits enforced while
// reading, envelope and identity checks, the node fronts, the peer list
// and the local endpoint, and results dropped after a reset.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

#include "peer_support.h"

namespace
{
// Checks the client side of VornPeer by scripting a FakePeer's next reply, starting one call on
// the Impl, and spinning the event loop until the callback has filled a Result. An empty text
// means the call succeeded; otherwise the exact message is compared. One VornPeer and one FakePeer
// serve the whole class, so tests that set the local endpoint on the shared peer clear it when
// done, and counts or sets left by earlier tests have to be allowed for. The tests of the setters
// build a VornPeer of their own.
struct Result
{
  // Tells a call that ended with an empty text from one that has not answered yet.
  bool called = false;
  QJsonObject object;
  QString text;
};

QJsonObject answer(const QJsonObject &body, int status = 200)
{
  return {{QStringLiteral("body"), body}, {QStringLiteral("status"), status}};
}

// The size travels as a number beside the body, so a case at 72 MiB needs no document of that
// length in the test itself.
QJsonObject sized(const QJsonObject &body, qint64 size)
{
  return {{QStringLiteral("body"), body}, {QStringLiteral("size"), size}};
}

// One text covers a late answer, a 503 and a 302, so only the elapsed time shows that a time-out
// was the cause.
const QString timeoutText = QStringLiteral("Uzel neodpověděl včas nebo požadavek odmítl.");
const QString mismatch = QStringLiteral("Peer má jinou síť, genesis nebo pravidla.");
}  // namespace

// Qt Test runs the private slots on one instance, in the order declared, and whatever a test
// leaves in peer or fake is there for the next.
class PeerClientTest : public QObject
{
  Q_OBJECT
  VornPeer peer{testNetwork()};
  // Its log grows across tests: read the last entry or compare with a count taken before, not with
  // a fixed number.
  FakePeer fake;

  VornPeer::Impl &impl() { return VornPeerProbe::of(peer); }

  // Turns the asynchronous call into a blocking one. The callback writes to the local result by
  // reference, so the wait has to outlast the client's own time limit.
  Result remote(const QString &action, const QJsonObject &script, const QString &url = QString())
  {
    fake.setScript(script);
    Result result;
    impl().remote(url.isEmpty() ? fake.url() : url, action, {}, [&](QJsonObject object, QString text) {
      result = {true, object, text};
    });
    waitFor([&] { return result.called; }, 40000);
    return result;
  }

private slots:
  // The limits differ by action: 4325376 is 4 MiB plus 128 KiB, 131072 is 128 KiB, and 75497472 is
  // 72 MiB, the same as for the local node's replies.
  void repliesUpToTheLimit_data()
  {
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("pool") << QStringLiteral("pool") << qint64(4325376);
    QTest::newRow("tip") << QStringLiteral("tip") << qint64(131072);
    QTest::newRow("round") << QStringLiteral("round") << qint64(75497472);
  }

  // The envelope is valid in both calls, so size alone decides: for "tip", 131072 bytes pass and
  // 131073 are refused.
  void repliesUpToTheLimit()
  {
    QFETCH(QString, action);
    QFETCH(qint64, limit);
    const QJsonObject envelope = envelopeOf(QJsonObject());
    const Result exact = remote(action, {{QStringLiteral("default"), sized(envelope, limit)}});
    QCOMPARE(exact.text, QString());
    const Result over = remote(action, {{QStringLiteral("default"), sized(envelope, limit + 1)}});
    QCOMPARE(over.text, QStringLiteral("Odpověď překročila bezpečný limit."));
  }

  void nodeReplyLimit()
  {
    // Written straight to the field, as setLocalEndpoint would also reset the peer and start its
    // timers.
    impl().localEndpoint = fake.url(QString());
    const QJsonObject good{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}}}};
    // With 0 the reply is exactly 75497472 bytes and gives an empty text; with 1 it is a byte over
    // and is refused.
    for (qint64 extra : {0, 1})
    {
      fake.setScript({{QStringLiteral("default"), sized(good, 75497472 + extra)}});
      Result result;
      // The limit is what is checked here; a loaded machine may take longer than
      // the node time-out to move 72 MiB through the fake node.
      impl().rpc(QStringLiteral("get_info"), {}, [&](QJsonObject o, QString t) { result = {true, o, t}; }, 90000);
      // Longer than the 90 seconds given to the call, so a slow transfer ends in the client's
      // time-out text and not in an unfinished wait.
      QVERIFY(waitFor([&] { return result.called; }, 100000));
      QCOMPARE(result.text, extra ? QStringLiteral("Odpověď překročila bezpečný limit.") : QString());
    }
    impl().localEndpoint.clear();
  }

  void failuresOfPeers()
  {
    const QJsonObject envelope = envelopeOf(QJsonObject{{QStringLiteral("height"), 1}});
    // The peer's own error message is not passed on; the caller gets the general text.
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"),
                                             answer({{QStringLiteral("error"), QStringLiteral("Request unavailable")}}, 503)}})
                 .text,
             timeoutText);
    // The body is a valid envelope, so the status 302 alone causes the refusal.
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), answer(envelope, 302)}}).text, timeoutText);
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), QJsonObject{{QStringLiteral("raw"), QStringLiteral("{\"a\":")}}}}).text,
             QStringLiteral("Neplatná odpověď uzlu."));
    // Each bad envelope is the good one changed in a single point, so a failing comparison names
    // the check that was lost.
    QJsonObject noRules = envelope;
    noRules.remove(QStringLiteral("vorn_rules_version"));
    QJsonObject otherNetwork = envelope;
    otherNetwork.insert(QStringLiteral("network"), QStringLiteral("vorn-htp-testnet"));
    QJsonObject otherStaking = envelope;
    // One above the 10000 that the identity headers below give as the right height: a near value
    // must not pass.
    otherStaking.insert(QStringLiteral("staking_activation_height"), 10001);
    QJsonObject resultNotObject = envelope;
    resultNotObject.insert(QStringLiteral("result"), 5);
    // The last envelope carries this client's own peerId, as if it had reached itself.
    for (const QJsonObject &bad : {noRules, otherNetwork, otherStaking, resultNotObject, envelopeOf(QJsonObject(), impl().peerId)})
      QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), answer(bad)}}).text, mismatch);
    // Proves that the unchanged envelope passes, and that the caller receives only what was inside
    // "result".
    const Result good = remote(QStringLiteral("tip"), {{QStringLiteral("default"), answer(envelope)}});
    QCOMPARE(good.text, QString());
    QCOMPARE(good.object, QJsonObject({{QStringLiteral("height"), 1}}));
  }

  void tipTimesOutAfterEightSeconds()
  {
    QElapsedTimer clock;
    clock.start();
    // The answer would come long after the limit, so a loaded machine's late
    // timer still times out first; a coarse timer may fire 5 % early, and its
    // whole milliseconds and the clock's may round apart (7,599 was seen).
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), QJsonObject{{QStringLiteral("delay"), 30}}}}).text,
             timeoutText);
    const qint64 elapsed = clock.elapsed();
    // Five per cent off 8000 ms is 7600, and 10 ms more allow for the rounding. Staying under
    // 29000 shows that the time-out ended the call and not the answer due after 30 seconds.
    QVERIFY2(elapsed >= 7590 && elapsed < 29000, qPrintable(QString::number(elapsed)));
  }

  void poolPeersNeedBothCapabilities()
  {
    // Earlier tests had good replies from this same address, which may already have put it in the
    // set.
    impl().poolPeers.clear();
    QJsonObject onlyPool = envelopeOf(QJsonObject());
    onlyPool.insert(QStringLiteral("capabilities"), QJsonArray{QStringLiteral("pool")});
    // A peer with one capability is still answered normally; it is just not remembered as a pool
    // peer.
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), answer(onlyPool)}}).text, QString());
    QVERIFY(impl().poolPeers.isEmpty());
    QCOMPARE(remote(QStringLiteral("tip"), {{QStringLiteral("default"), answer(envelopeOf(QJsonObject()))}}).text, QString());
    QCOMPARE(impl().poolPeers, QSet<QString>({fake.url()}));
  }

  void peerQueryItems()
  {
    // The address already holds an action and a height. Both must be replaced, not sent twice,
    // while the unrelated node item stays in front.
    const QString url = fake.url() + QStringLiteral("?action=old&node=a&height=9");
    // Mainly installs the script; the helper sends no parameters, so the call with a height is
    // made by hand below.
    remote(QStringLiteral("header"), {{QStringLiteral("default"), answer(envelopeOf(QJsonObject()))}}, url);
    Result result;
    impl().remote(url, QStringLiteral("header"), {{QStringLiteral("height"), QStringLiteral("5")}},
                  [&](QJsonObject o, QString t) { result = {true, o, t}; });
    QVERIFY(waitFor([&] { return result.called; }));
    const QJsonArray query = fake.log().last().value(QLatin1String("query")).toArray();
    QCOMPARE(query, QJsonArray({QJsonArray{QStringLiteral("node"), QStringLiteral("a")},
                                QJsonArray{QStringLiteral("action"), QStringLiteral("header")},
                                QJsonArray{QStringLiteral("height"), QStringLiteral("5")}}));
    QCOMPARE(fake.log().last().value(QLatin1String("method")).toString(), QStringLiteral("GET"));
  }

  // The headers are compared as text: "01" equals 1 as a number yet is refused, and so is the
  // right genesis in capitals.
  void identityHeadersOfThePublicEndpoint_data()
  {
    QTest::addColumn<QJsonObject>("headers");
    QTest::addColumn<QString>("text");
    const QString wrong = QStringLiteral("Nesouhlasí identita záložního uzlu.");
    const QJsonObject good{{QStringLiteral("X-VORN-Genesis"), testGenesis()},
                           {QStringLiteral("X-VORN-Rules"), QStringLiteral("1")},
                           {QStringLiteral("X-VORN-Staking-Height"), QStringLiteral("10000")}};
    QTest::newRow("all equal") << good << QString();
    QJsonObject leadingZero = good;
    leadingZero.insert(QStringLiteral("X-VORN-Rules"), QStringLiteral("01"));
    QTest::newRow("leading zero") << leadingZero << wrong;
    QJsonObject missing = good;
    missing.remove(QStringLiteral("X-VORN-Rules"));
    QTest::newRow("missing rules") << missing << wrong;
    QJsonObject upper = good;
    upper.insert(QStringLiteral("X-VORN-Genesis"), testGenesis().toUpper());
    QTest::newRow("genesis in capitals") << upper << wrong;
  }

  void identityHeadersOfThePublicEndpoint()
  {
    QFETCH(QJsonObject, headers);
    QFETCH(QString, text);
    // The body has no envelope, so the identity can come only from the headers.
    fake.setScript({{QStringLiteral("default"), QJsonObject{{QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}}},
                                                            {QStringLiteral("headers"), headers}}}});
    Result result;
    // The last argument asks for the header check; resultAfterResetIsDropped passes false there.
    impl().request(QUrl(fake.url(QStringLiteral("/vorn/mainnet/wallet-node.php"))), "POST", {}, 131072, 8000, false,
                   [&](QJsonObject o, QString t) { result = {true, o, t}; }, true);
    QVERIFY(waitFor([&] { return result.called; }));
    QCOMPARE(result.text, text);
  }

  void nodeFronts()
  {
    Result now;
    // Without an endpoint the callback runs inside rpc itself, so callers must be ready for an
    // answer before the call returns.
    impl().localEndpoint.clear();
    impl().rpc(QStringLiteral("get_info"), {}, [&](QJsonObject o, QString t) { now = {true, o, t}; }, 12000);
    QVERIFY(now.called);  // before rpc returned
    QCOMPARE(now.text, QStringLiteral("Místní uzel není připojen."));

    impl().localEndpoint = fake.url(QString());
    const QString unverified = QStringLiteral("Místní VORN uzel požadavek neověřil.");
    const QJsonObject okResult{{QStringLiteral("status"), QStringLiteral("OK")}};
    // A reply passes only with an object under "result" whose status is "OK" and with no "error"
    // member; even an empty error object spoils it.
    const QList<QPair<QJsonObject, QString>> rpcCases{
        {{{QStringLiteral("result"), okResult}}, QString()},
        {{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), QStringLiteral("BUSY")}}}}, unverified},
        {{{QStringLiteral("result"), QJsonObject()}}, unverified},
        {{{QStringLiteral("result"), okResult}, {QStringLiteral("error"), QJsonObject()}}, unverified},
        {{{QStringLiteral("result"), QStringLiteral("OK")}}, unverified}};
    for (const auto &c : rpcCases)
    {
      fake.setScript({{QStringLiteral("default"), answer(c.first)}});
      Result r;
      impl().rpc(QStringLiteral("get_info"), {}, [&](QJsonObject o, QString t) { r = {true, o, t}; }, 12000);
      QVERIFY(waitFor([&] { return r.called; }));
      QCOMPARE(r.text, c.second);
    }
    const QJsonObject refused{{QStringLiteral("status"), QStringLiteral("Failed")}, {QStringLiteral("double_spend"), true}};
    // The status decides alone: with "OK" the text stays empty although too_big is true, and the
    // flag still reaches the caller.
    const QJsonObject flagged{{QStringLiteral("status"), QStringLiteral("OK")}, {QStringLiteral("too_big"), true}};
    for (const QJsonObject &reply : {refused, flagged})
    {
      fake.setScript({{QStringLiteral("default"), answer(reply)}});
      Result r;
      impl().route(QStringLiteral("send_raw_transaction"), {}, [&](QJsonObject o, QString t) { r = {true, o, t}; }, 12000);
      QVERIFY(waitFor([&] { return r.called; }));
      QCOMPARE(r.object, reply);  // the reasons travel with a refusal
      QCOMPARE(r.text, reply == refused ? QStringLiteral("Místní VORN uzel požadavek odmítl.") : QString());
    }
    // Keeps the last logged get_info call, passing over the send_raw_transaction ones. Empty
    // parameters must still be sent as an empty object.
    QJsonObject call;
    for (const QJsonObject &entry : fake.log())
      if (entry.value(QLatin1String("body")).toString().contains(QLatin1String("get_info")))
        call = QJsonDocument::fromJson(entry.value(QLatin1String("body")).toString().toLatin1()).object();
    QCOMPARE(call, QJsonObject({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), QStringLiteral("vorn-peer")},
                                {QStringLiteral("method"), QStringLiteral("get_info")}, {QStringLiteral("params"), QJsonObject()}}));
    impl().localEndpoint.clear();
  }

  void localEndpointRules_data()
  {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("kept");
    QTest::newRow("127.0.0.1") << QStringLiteral("http://127.0.0.1:18081") << true;
    QTest::newRow("127.0.0.2 with slash") << QStringLiteral("http://127.0.0.2:18081/") << true;
    QTest::newRow("::1") << QStringLiteral("http://[::1]:18081") << true;
    QTest::newRow("localhost") << QStringLiteral("http://localhost:18081") << false;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:18081") << false;
    QTest::newRow("other address") << QStringLiteral("http://10.0.0.1:18081") << false;
    QTest::newRow("user") << QStringLiteral("http://u@127.0.0.1:18081") << false;
    QTest::newRow("query") << QStringLiteral("http://127.0.0.1:18081/?a=1") << false;
    QTest::newRow("path") << QStringLiteral("http://127.0.0.1:18081/json_rpc") << false;
    QTest::newRow("no port") << QStringLiteral("http://127.0.0.1") << false;
  }

  void localEndpointRules()
  {
    QFETCH(QString, endpoint);
    QFETCH(bool, kept);
    // A fresh peer starts with no endpoint, so a refused one changes nothing and the spy stays at
    // zero.
    VornPeer other(testNetwork());
    QSignalSpy spy(&other, &VornPeer::stateChanged);
    other.setLocalEndpoint(endpoint);
    QCOMPARE(VornPeerProbe::of(other).localEndpoint, kept ? endpoint : QString());
    QCOMPARE(spy.size(), kept ? 1 : 0);  // an invalid one is no endpoint, as before
    if (kept)
      QCOMPARE(spy.first(), QList<QVariant>({false, 0, 0, 0, QStringLiteral("Ověřuji místní uzel a spojení s peery…")}));
  }

  void endpointAndPeerChangesReset()
  {
    VornPeer other(testNetwork());
    VornPeer::Impl &o = VornPeerProbe::of(other);
    QSignalSpy spy(&other, &VornPeer::stateChanged);
    other.setLocalEndpoint(QStringLiteral("http://127.0.0.1:1"));
    // The poll is due on the next turn of the event loop and the pool 1.2 seconds later. This test
    // never runs the loop, so both timers are still active here.
    QVERIFY(o.pollTimer.isActive() && o.pollTimer.interval() == 0);
    QVERIFY(o.poolTimer.isActive() && o.poolTimer.interval() == 1200);
    // A trailing slash alone makes it a different endpoint and causes a second reset.
    other.setLocalEndpoint(QStringLiteral("http://127.0.0.1:1/"));
    QCOMPARE(spy.size(), 2);
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
      twenty.append(QStringLiteral(" http://peer%1.example/peer ").arg(i));
    // A duplicate of peer0 without the spaces. Trimming and removing it must come before the cut
    // to 16, or the last peer kept would be peer14 instead of peer15.
    twenty.insert(3, QStringLiteral("http://peer0.example/peer"));
    other.setPeers(twenty);
    QCOMPARE(o.peers.size(), 16);
    QCOMPARE(o.peers.first(), QStringLiteral("http://peer0.example/peer"));
    QCOMPARE(o.peers.last(), QStringLiteral("http://peer15.example/peer"));
    // A marker for the reset: it survives setting the same list again and is gone once the list
    // differs.
    o.backoff.insert(o.peers.first(), 1);
    const int resets = spy.size();
    other.setPeers(twenty);
    QCOMPARE(spy.size(), resets);
    QCOMPARE(o.backoff.size(), 1);
    // Reversed, the first 16 are peer19 down to peer4, so the list differs in both order and
    // content.
    std::reverse(twenty.begin(), twenty.end());
    other.setPeers(twenty);
    QCOMPARE(spy.size(), resets + 1);
    QVERIFY(o.backoff.isEmpty());
    // Refused in turn: a user name, a fragment, port 0, a missing host, another scheme and an
    // overlong address. Unlike the local endpoint, a peer may have a path and a query.
    other.setPeers({QStringLiteral("http://u@h/"), QStringLiteral("http://h/#f"), QStringLiteral("http://h:0/"),
                    QStringLiteral("http:///x"), QStringLiteral("ftp://h/"),
                    QStringLiteral("http://h/") + QString(2048, u'a'), QStringLiteral("https://h:8443/p?q=1")});
    QCOMPARE(o.peers, QStringList({QStringLiteral("https://h:8443/p?q=1")}));
  }

  void resultAfterResetIsDropped()
  {
    fake.setScript({{QStringLiteral("default"), QJsonObject{{QStringLiteral("delay"), 0.5}, {QStringLiteral("body"), envelopeOf(QJsonObject())}}}});
    int continuations = 0;
    const int before = fake.log().size();
    impl().remote(fake.url(), QStringLiteral("tip"), {}, [&](QJsonObject, QString) { ++continuations; });
    impl().request(QUrl(fake.url()), "GET", {}, 1000, 8000, false, [&](QJsonObject, QString) { ++continuations; }, false);
    // Both requests must have reached the fake before the reset; otherwise the test would not show
    // that answers under way are dropped.
    QVERIFY(waitFor([&] { return fake.log().size() == before + 2; }));
    impl().reset();
    QVERIFY(impl().pending.isEmpty());
    // The answers are due after 500 ms, so 800 ms gives a late callback time to show itself.
    QTest::qWait(800);
    QCOMPARE(continuations, 0);
  }
};

QTEST_GUILESS_MAIN(PeerClientTest)
#include "peer_client_test.moc"
