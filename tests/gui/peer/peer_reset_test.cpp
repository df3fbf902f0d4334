// A new local endpoint, a new peer list or a reset while each kind of
// request is held in flight: the abandoned work never continues.
#include <QDateTime>
#include <QTest>

#include "peer_support.h"

namespace
{
// The data table passes these as plain ints 0 to 2, in step with its names "endpoint", "peers" and
// "reset". A value inserted here without the same entry there would label the wrong change.
enum Change
{
  newEndpoint,
  newPeers,
  plainReset
};

QJsonObject header(qint64 height, const QString &hash, const QString &difficulty)
{
  return {{QStringLiteral("height"), height}, {QStringLiteral("hash"), hash},
          {QStringLiteral("wide_cumulative_difficulty"), difficulty}};
}

// Builds a scripted answer that is sent late. The wait at the end of the test has to outlast this
// delay, or the late answer would arrive after the traces have been counted.
QJsonObject hold(const QJsonObject &body = QJsonObject())
{
  return {{QStringLiteral("delay"), 0.6}, {QStringLiteral("body"), envelopeOf(body)}};
}

// Replaces the whole "delay" object, so a second call on the same script would drop the first
// delayed method. That does no harm here because each row delays at most one method per node.
QJsonObject delayed(QJsonObject script, const QString &method)
{
  script.insert(QStringLiteral("delay"), QJsonObject{{method, 0.6}});
  return script;
}

// Counts just the four methods that move work forward (import, adopt, send, read a round) from
// index `from` on. Other calls, such as reading the tip, pass uncounted.
int lateCalls(const FakeNode &node, int from)
{
  int n = 0;
  const QStringList calls = node.calls().mid(from);
  for (const QString &call : calls)
    n += call == QLatin1String("import_vorn_round") || call == QLatin1String("adopt_vorn_branch") ||
         call == QLatin1String("send_raw_transaction") || call == QLatin1String("get_vorn_round");
  return n;
}
}  // namespace

// Each row builds the fakes, starts the peer, waits until the request of its kind is held, applies
// the change and then adds up traces of continued work. The sum has to be zero.
class PeerResetTest : public QObject
{
  Q_OBJECT
private slots:
  void abandonedWorkNeverContinues_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");
    const QStringList kinds{QStringLiteral("tip"), QStringLiteral("header"), QStringLiteral("round"),
                            QStringLiteral("import"), QStringLiteral("adopt"), QStringLiteral("pool read"),
                            QStringLiteral("submit"), QStringLiteral("relay"), QStringLiteral("pull")};
    const char *changes[] = {"endpoint", "peers", "reset"};
    // Nine kinds times three changes give 27 rows, named like "pool read, peers".
    for (int k = 0; k < kinds.size(); ++k)
      for (int c = 0; c < 3; ++c)
        QTest::addRow("%s, %s", qPrintable(kinds[k]), changes[c]) << kinds[k] << c;
  }

  void abandonedWorkNeverContinues()
  {
    QFETCH(QString, kind);
    QFETCH(int, change);
    // An adopt needs two chains that part, so this kind gets its own chain on both sides. The
    // other kinds use rounds(5) here against rounds(7) on the remote node.
    const bool fork = kind == QLatin1String("adopt");
    const bool delayImport = kind == QLatin1String("import");
    QJsonObject localScript = chain(rounds(fork ? 6 : 5));
    QJsonArray pool;
    // A row in the local pool gives the peer something to relay. It stays empty for the other
    // kinds, so no submit is provoked there.
    if (kind == QLatin1String("relay"))
      pool.append(poolRow(1));
    localScript.insert(QStringLiteral("pool"), pool);
    if (delayImport)
      localScript = delayed(localScript, QStringLiteral("import_vorn_round"));
    if (fork)
      localScript = delayed(localScript, QStringLiteral("adopt_vorn_branch"));
    if (kind == QLatin1String("pool read"))
      localScript = delayed(localScript, QStringLiteral("get_transaction_pool"));
    FakeNode local(localScript);
    const QJsonObject localTip = local.tip();

    // The far side: a scripted peer, or our server in front of a second node.
    const QJsonObject better = header(12, QString(64, u'f'), QStringLiteral("0xff"));
    // These answers come without delay and lead the follower from tip to header to round: the
    // better tip draws it on, and the header matches the local tip. The row's own kind then
    // overwrites one step with a held answer.
    QJsonObject answers{{QStringLiteral("tip"), QJsonObject{{QStringLiteral("body"), envelopeOf(better)}}},
                        {QStringLiteral("header"), QJsonObject{{QStringLiteral("body"), envelopeOf(localTip)}}},
                        {QStringLiteral("pool"), QJsonObject{{QStringLiteral("body"), envelopeOf(QJsonObject{{QStringLiteral("transactions"), QJsonArray()}, {QStringLiteral("next"), QString()}})}}}};
    if (kind == QLatin1String("tip"))
      answers.insert(QStringLiteral("tip"), hold(better));
    if (kind == QLatin1String("header"))
      answers.insert(QStringLiteral("header"), hold(localTip));
    if (kind == QLatin1String("round"))
      answers.insert(QStringLiteral("round"), hold());
    if (kind == QLatin1String("relay"))
      answers.insert(QStringLiteral("submit"), hold());
    if (kind == QLatin1String("pull"))
      answers.insert(QStringLiteral("pool"), hold());
    FakePeer scripted({{QStringLiteral("answers"), answers}});
    QJsonObject remoteScript = fork ? chain(rounds(4), 1, 5, 3) : chain(rounds(7));
    if (kind == QLatin1String("submit"))
      remoteScript = delayed(remoteScript, QStringLiteral("send_raw_transaction"));
    FakeNode remote(remoteScript);
    HonestPeer honest(remote);

    // The peer under test: the server for "submit", else the follower.
    const bool server = kind == QLatin1String("submit");
    const bool viaHonest = delayImport || fork;
    VornPeer own(testNetwork());
    VornPeer &peer = server ? *honest.peer : own;
    VornPeer::Impl &impl = VornPeerProbe::of(peer);
    QSignalSpy states(&peer, &VornPeer::stateChanged);
    QSignalSpy relayed(&peer, &VornPeer::transactionRelayed);
    const bool poolKind = kind == QLatin1String("pool read") || kind == QLatin1String("relay") || kind == QLatin1String("pull");
    TestProcess client;
    if (server)
    {
      // The client reports what came back: a reply shows up as bytes starting with HTTP/, a broken
      // connection as "reset". The length 20 is the byte count of {"tx_as_hex":"abcd"} and must
      // follow that text.
      client.start(QStringLiteral(VORN_PYTHON),
                   {QStringLiteral("-c"),
                    QStringLiteral("import socket,sys\ns=socket.create_connection(('127.0.0.1',%1))\n"
                                   "b=b'{\"tx_as_hex\":\"abcd\"}'\n"
                                   "s.sendall(b'POST /peer?action=submit HTTP/1.1\\r\\nContent-Type: application/json\\r\\nContent-Length: %2\\r\\n\\r\\n'+b)\n"
                                   "s.settimeout(10)\ntry:\n  print(repr(s.recv(100)))\nexcept OSError:\n  print('reset')\n")
                        .arg(peer.activePort())
                        .arg(20)});
    }
    else if (poolKind)
    {
      // The pool cycle is started by hand. The endpoint is set first because that call abandons
      // running work; the timers are then stopped so that no regular cycle mixes its requests with
      // the one being held.
      peer.setLocalEndpoint(local.endpoint());
      impl.pollTimer.stop();
      impl.poolTimer.stop();
      // Marks the local node as verified just now and the scripted peer as a known pool peer,
      // which the skipped polling would otherwise have to establish.
      impl.localReady = true;
      impl.localCheckedAt = QDateTime::currentMSecsSinceEpoch();
      impl.candidates.append({scripted.url(), vorn_peer::Head()});
      impl.poolPeers.insert(scripted.url());
      impl.pollPool();
    }
    else
    {
      peer.setPeers({viaHonest ? honest.url() : scripted.url()});
      peer.setLocalEndpoint(local.endpoint());
    }

    // Held: the request of the kind has reached the far side.
    const auto reached = [&] {
      // The held request is looked for where it arrives: in a node's call list for work sent to a
      // node, in the scripted peer's log for the rest. "relay" appears there as action=submit and
      // "pull" as action=pool.
      if (kind == QLatin1String("submit"))
        return remote.count(QStringLiteral("send_raw_transaction")) > 0;
      // The next round is read while the first is written: that read is
      // sent before the change too.
      if (delayImport)
        return local.count(QStringLiteral("import_vorn_round")) > 0 && remote.count(QStringLiteral("get_vorn_round")) == 2;
      if (fork)
        return local.count(QStringLiteral("adopt_vorn_branch")) > 0;
      if (kind == QLatin1String("pool read"))
        return local.count(QStringLiteral("get_transaction_pool")) > 0;
      const QString action = kind == QLatin1String("relay") ? QStringLiteral("submit")
                             : kind == QLatin1String("pull") ? QStringLiteral("pool") : kind;
      for (const QJsonObject &entry : scripted.log())
        if (entry.value(QLatin1String("path")).toString().contains(QStringLiteral("action=") + action))
          return true;
      return false;
    };
    QVERIFY(waitFor(reached));
    // The counts are taken after the request has arrived and before the change, so the held
    // request itself is not taken for late work.
    const int scriptedBefore = scripted.log().size();
    const int localBefore = local.calls().size();
    const int remoteBefore = remote.calls().size();
    states.clear();
    switch (change)
    {
    case newEndpoint:
      peer.setLocalEndpoint(QString());
      break;
    case newPeers:
      peer.setPeers({QStringLiteral("http://127.0.0.1:9/peer")});
      break;
    default:
      impl.reset();
    }
    // Checked before the event loop runs again: the change has to drop its requests and
    // connections at once, not when their answers come in.
    QVERIFY(impl.pending.isEmpty());
    QVERIFY(impl.connections.isEmpty());
    // No new cycle either: whatever happens now is the old work's.
    impl.pollTimer.stop();
    impl.poolTimer.stop();
    // Runs the event loop past the delay, so the held answers have their chance to trigger a next
    // step.
    QTest::qWait(1000);

    // Anything the old work would have done next.
    int late = lateCalls(local, localBefore) + relayed.size();
    late += scripted.log().size() - scriptedBefore;
    if (!server)
      late += lateCalls(remote, remoteBefore);  // its own server's cycles call other methods
    late += states.size() - 1;  // the reset's own
    // Both timers were stopped above, so one that is active now was started again by the abandoned
    // work.
    late += impl.pollTimer.isActive() + impl.poolTimer.isActive();
    if (server)
    {
      // The client must end without having received a reply; "HTTP/" in its output means that the
      // server answered a request it had abandoned.
      QVERIFY(waitFor([&] { return client.state() == TestProcess::NotRunning; }));
      const QByteArray out = client.readAllStandardOutput();
      late += out.contains("HTTP/");
      // Looked at again because waiting for the client can run the event loop further, which gives
      // the old submission another chance to start the pool timer.
      late += impl.poolTimer.isActive();
    }
    QCOMPARE(late, 0);
  }
};

// The peer needs an event loop for its sockets and timers but no display. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PeerResetTest)
#include "peer_reset_test.moc"
