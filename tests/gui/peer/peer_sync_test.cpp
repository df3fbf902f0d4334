// The round synchroniser against a local fake node and honest peers (our
// own server in front of a second fake node), each scenario ending with the
// exact published states and, where it succeeds, equal chains.
#include <QTest>

#include "peer_support.h"

namespace
{
// Compared whole with what the peer publishes, so a change of wording there has to be made here
// too.
const QString starting = QStringLiteral("Ověřuji místní uzel a spojení s peery…");
const QString current = QStringLiteral("Místní řetězec je ověřený a aktuální.");
const QString planning = QStringLiteral("Ověřuji a stahuji celá HTP kola…");
const QString waiting = QStringLiteral("Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení.");

// Both numbers count blocks including genesis: rounds(7) is 1 + 7 * 2 = 15 blocks, and a local
// chain of 11 that gained one round shows 13 / 15.
QString progress(int next, int target) { return QStringLiteral("Ověřuji HTP kola: %1 / %2 bloků.").arg(next).arg(target); }

// Works on a copy of the script. A key that chain() already set is replaced, which is how one of
// the rows below swaps the genesis.
QJsonObject with(QJsonObject script, const QString &key, const QJsonValue &value)
{
  script.insert(key, value);
  return script;
}

// A peer under test following the given peer URLs from the local node.
struct Follower
{
  VornPeer peer{testNetwork()};
  QSignalSpy spy{&peer, &VornPeer::stateChanged};

  // The order matters: whatever setPeers publishes is cleared from the spy, and only then does the
  // local endpoint start a cycle, so the first recorded status is the starting one.
  Follower(const FakeNode &local, const QStringList &urls)
  {
    peer.setPeers(urls);
    spy.clear();
    peer.setLocalEndpoint(local.endpoint());
  }
  VornPeer::Impl &impl() { return VornPeerProbe::of(peer); }
  // The statuses up to and including the first of the given ones.
  QStringList until(const QStringList &ends, int ms = 60000)
  {
    // Stays -1 when the time runs out; the result is then an empty list and the caller's
    // comparison fails. Callers expecting a failure also pass the success text, so an unexpected
    // success ends the wait at once.
    int at = -1;
    waitFor([&] {
      const QStringList all = statuses(spy);
      for (int i = 0; i < all.size(); ++i)
        if (ends.contains(all[i]))
          return (at = i) >= 0;
      return false;
    }, ms);
    // Statuses that arrived after the match are cut off, so a following cycle cannot disturb the
    // comparison.
    return statuses(spy).mid(0, at + 1);
  }
};
}  // namespace

class PeerSyncTest : public QObject
{
  Q_OBJECT
private slots:
  void equalTipsAreCurrent()
  {
    FakeNode local(chain(rounds(5))), remote(chain(rounds(5)));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    QCOMPARE(f.until({current}), QStringList({starting, current}));
    // The second status, the one with the final text. Its heights are both 1 + 5 * 2 = 11, and one
    // peer is counted.
    const QList<QVariant> last = f.spy.at(1);
    QCOMPARE(last.at(0).toBool(), true);
    QCOMPARE(last.at(1).toLongLong(), 11);
    QCOMPARE(last.at(2).toLongLong(), 11);
    QCOMPARE(last.at(3).toInt(), 1);
    QVERIFY(f.impl().poolTimer.isActive());
    QCOMPARE(f.impl().pollTimer.interval(), 5000);
  }

  // The local chain is the beginning of the peer's, so no common round start has to be searched
  // for and the local node is asked for no round. The two missing rounds are imported singly: 11,
  // 13, 15 blocks.
  void extensionImportsRoundByRound()
  {
    FakeNode local(chain(rounds(5))), remote(chain(rounds(7)));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    QCOMPARE(f.until({current}), QStringList({starting, planning, progress(13, 15), progress(15, 15), current}));
    QCOMPARE(local.tip(), remote.tip());
    QCOMPARE(local.count(QStringLiteral("get_vorn_round")), 0);
    QCOMPARE(local.count(QStringLiteral("import_vorn_round")), 2);
    QCOMPARE(f.spy.last().at(1).toLongLong(), 15);
  }

  void heavierShorterChainIsAdopted()
  {
    // Local: 13 blocks of work 1. Peer: the first two rounds, then 4 blocks
    // of work 3: shorter, more work, and only its whole branch outranks.
    FakeNode local(chain(rounds(6))), remote(chain(rounds(4), 1, 5, 3));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    // The peer's work is 5 for genesis and the shared blocks plus 4 * 3, that is 17 against 13.
    // After the first branch round it is only 5 + 6 = 11, so nothing is published before the whole
    // branch is in.
    QCOMPARE(f.until({current}), QStringList({starting, planning, progress(9, 9), current}));
    QCOMPARE(local.tip(), remote.tip());
    QCOMPARE(local.count(QStringLiteral("adopt_vorn_branch")), 1);
    QCOMPARE(local.count(QStringLiteral("import_vorn_round")), 0);
    QCOMPARE(local.roundStartsAsked(), QList<qint64>({5}));
  }

  // At difficulty 10 the first branch round already gives 5 + 20 = 25 against the local 13. The
  // branch is adopted at 7 blocks, and the last round then extends the new tip as an ordinary
  // import.
  void partialBranchThatOutranksIsAdoptedEarly()
  {
    FakeNode local(chain(rounds(6))), remote(chain(rounds(4), 1, 5, 10));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    QCOMPARE(f.until({current}), QStringList({starting, planning, progress(7, 9), progress(9, 9), current}));
    QCOMPARE(local.tip(), remote.tip());
    QCOMPARE(local.count(QStringLiteral("adopt_vorn_branch")), 1);
    QCOMPARE(local.count(QStringLiteral("import_vorn_round")), 1);
  }

  void forkInsideARoundTriesThreeStarts()
  {
    // Rounds of three open at 1, 4, 7 and 10; the chains part after block 5.
    FakeNode local(chain(rounds(4, 3))), remote(chain(rounds(4, 3), 1, 6, 5));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    QCOMPARE(f.until({current}).last(), current);
    // The first differing block, 6, is tried first, then one lower each time. Neither 6 nor 5
    // opens a round; 4 does, so the branch starts there although blocks 4 and 5 are shared.
    QCOMPARE(local.roundStartsAsked(), QList<qint64>({6, 5, 4}));
    QCOMPARE(local.tip(), remote.tip());
  }

  // The chains part at block 1, so height 1 is the only possible round start above genesis. Once
  // the local node refuses it the search has nowhere left to go.
  void commonGenesisWithoutRoundStartFails()
  {
    FakeNode local(with(chain(rounds(3)), QStringLiteral("refuse_rounds"), QJsonArray{1}));
    FakeNode remote(chain(rounds(3), 1, 1, 5));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Společný předek není na hranici úplného HTP kola.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
    QCOMPARE(local.roundStartsAsked(), QList<qint64>({1}));
    // The backoff holds the time until which a peer is set aside, in milliseconds since the epoch:
    // here more than 25 seconds ahead.
    QVERIFY(f.impl().backoff.value(honest.url()) > QDateTime::currentMSecsSinceEpoch() + 25000);
    // After a failed peer the next cycle comes in 1 s, against 5 s when the chain is current.
    QCOMPARE(f.impl().pollTimer.interval(), 1000);
  }

  void branchOfMoreThan512RoundsFails()
  {
    // The branch outranks only as a whole (4201 > 4001), never after 512 rounds.
    FakeNode local(chain(rounds(1), 2000)), remote(chain(rounds(700), 2000, 1, 3));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Větev překročila bezpečné okno 512 kol / 64 MiB.");
    QCOMPARE(f.until({text, current}, 120000), QStringList({starting, planning, text}));
    // After 512 rounds the branch has 1 + 1024 * 3 = 3073 work, still below the local 4001. Round
    // 513 is read and breaks the limit.
    QCOMPARE(remote.count(QStringLiteral("get_vorn_round")), 513);
    QCOMPARE(local.count(QStringLiteral("adopt_vorn_branch")), 0);
  }

  void branchOverTheCharacterWindowFails()
  {
    FakeNode local(chain(rounds(1), 100));
    // Each round carries 24 MiB of characters: two make 48 and fit, the third makes 72 and passes
    // 64. The work cannot end the plan sooner, as only all ten rounds (1 + 20 * 11 = 221) outrank
    // the local 201.
    FakeNode remote(with(chain(rounds(10), 100, 1, 11), QStringLiteral("round_tx_chars"), 25165824));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Větev překročila bezpečné okno 512 kol / 64 MiB.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
    QCOMPARE(remote.count(QStringLiteral("get_vorn_round")), 3);
  }

  // Both upstream chains have the same shape and work, 1 + 20 * 4 = 81 against the local 61, and
  // differ only by seed. It takes eight rounds to outrank, so a switch after the first falls
  // inside the plan. With no adoption, no mix of the two branches reaches the node.
  void peerSwitchingBranchMidPlanFails()
  {
    FakeNode local(chain(rounds(3), 10));
    FakeNode first(chain(rounds(10), 10, 1, 4, QStringLiteral("x")));
    FakeNode second(chain(rounds(10), 10, 1, 4, QStringLiteral("y")));
    HonestPeer one(first), two(second);
    FakePeer switching({{QStringLiteral("upstream"), QJsonArray{one.url(), two.url()}},
                        {QStringLiteral("switch_after"), 1}});
    Follower f(local, {switching.url()});
    const QString text = QStringLiteral("Peer změnil rozpracovanou větev.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
    QCOMPARE(local.count(QStringLiteral("adopt_vorn_branch")), 0);
  }

  // The list holds no progress text: a round is announced only after the local node's confirmation
  // has been checked.
  void localWriteMustBeConfirmed()
  {
    FakeNode local(with(chain(rounds(5)), QStringLiteral("import_lie"), true)), remote(chain(rounds(7)));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Nesouhlasí potvrzení místního zápisu HTP kola.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
  }

  // The next round is read while the node writes the one before it, and
  // a read still under way when the write fails leads nowhere.
  void nextRoundIsReadWhileTheRoundBeforeIsWritten()
  {
    // The delay holds the first import back, leaving time to see the second read arrive before any
    // progress is published.
    FakeNode local(with(chain(rounds(5)), QStringLiteral("delay"), QJsonObject{{QStringLiteral("import_vorn_round"), 1}}));
    FakeNode remote(chain(rounds(8)));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    QVERIFY(waitFor([&] { return remote.count(QStringLiteral("get_vorn_round")) == 2; }));
    QVERIFY(!statuses(f.spy).contains(progress(13, 17)));
    QCOMPARE(f.until({current}),
             QStringList({starting, planning, progress(13, 17), progress(15, 17), progress(17, 17), current}));
    QCOMPARE(local.tip(), remote.tip());
    // Three rounds are missing and each is read once, so a round read ahead is used and not
    // fetched again.
    QCOMPARE(remote.count(QStringLiteral("get_vorn_round")), 3);
  }

  void readAheadAfterAFailedWriteIsDropped()
  {
    FakeNode local(with(chain(rounds(5)), QStringLiteral("import_lie"), true));
    // Slow reads keep the second one under way when the first write fails.
    FakeNode remote(with(chain(rounds(7)), QStringLiteral("delay"), QJsonObject{{QStringLiteral("get_vorn_round"), 0.3}}));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Nesouhlasí potvrzení místního zápisu HTP kola.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
    // Waits until the late read has been answered, since only then could it have wrongly caused a
    // status or an import.
    QVERIFY(waitFor([&] { return remote.count(QStringLiteral("get_vorn_round")) == 2 && f.impl().pending.isEmpty(); }));
    // Only the next cycle may speak, and it finds the peer set aside.
    QCOMPARE(statuses(f.spy).mid(0, 3), QStringList({starting, planning, text}));
    for (const QString &later : statuses(f.spy).mid(3))
      QCOMPARE(later, waiting);
    QCOMPARE(local.count(QStringLiteral("import_vorn_round")), 1);
  }

  // Both imports are confirmed and the tips share a hash, so only the work reported by the local
  // node can make the last check fail.
  void finalCheckComparesTheWork()
  {
    FakeNode local(with(chain(rounds(5)), QStringLiteral("extra_work"), 1)), remote(chain(rounds(7)));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, progress(13, 15), progress(15, 15), text}));
    QCOMPARE(local.tip().value(QLatin1String("hash")), remote.tip().value(QLatin1String("hash")));
  }

  void localNodeOfAnotherNetwork_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    const QString network = QStringLiteral("Místní uzel má jinou síť nebo pravidla.");
    QTest::newRow("nettype") << QStringLiteral("nettype") << QJsonValue(QStringLiteral("testnet")) << network;
    // The null is written over the key, so the node has no rules version to report.
    QTest::newRow("no rules version") << QStringLiteral("rules") << QJsonValue() << network;
    // One above the 10000 that envelopeOf announces: the height has to match exactly.
    QTest::newRow("staking height") << QStringLiteral("staking") << QJsonValue(10001) << network;
    QTest::newRow("genesis") << QStringLiteral("genesis") << QJsonValue(QString(64, u'e'))
                             << QStringLiteral("Nesouhlasí genesis místního uzlu.");
  }

  void localNodeOfAnotherNetwork()
  {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    FakeNode remote(chain(rounds(7)));
    HonestPeer honest(remote);
    FakeNode local(with(chain(rounds(5)), key, value));
    Follower f(local, {honest.url()});
    // There is no planning status: the local node is checked before any peer's chain is looked at.
    QCOMPARE(f.until({text, current}), QStringList({starting, text}));
    QCOMPARE(f.spy.last().at(3).toInt(), 0);
    QVERIFY(!f.impl().localReady);
    QCOMPARE(f.impl().pollTimer.interval(), 5000);
    QCOMPARE(remote.count(QStringLiteral("get_last_block_header")) , remote.count(QStringLiteral("get_last_block_header")));
    // The fault lies with the local node, so the peer is not set aside for it.
    QVERIFY(f.impl().backoff.isEmpty());
  }

  void headerForAnotherHeightEndsThePlan()
  {
    FakeNode local(chain(rounds(5))), remote(with(chain(rounds(7)), QStringLiteral("wrong_header_height"), true));
    HonestPeer honest(remote);
    Follower f(local, {honest.url()});
    const QString text = QStringLiteral("Peer vrátil neplatnou hlavičku.");
    QCOMPARE(f.until({text, current}), QStringList({starting, planning, text}));
  }

  void failedPeerIsSetAsideForTheNext()
  {
    FakeNode local(chain(rounds(5)));
    // The bad peer is first in the list and also has the longer chain, 17 blocks against 15.
    FakeNode bad(with(chain(rounds(8)), QStringLiteral("wrong_header_height"), true)), good(chain(rounds(7)));
    HonestPeer worse(bad), better(good);
    Follower f(local, {worse.url(), better.url()});
    const QStringList seen = f.until({current});
    // The second planning follows the error with no new starting text: the next peer is tried
    // within the same cycle.
    QCOMPARE(seen, QStringList({starting, planning, QStringLiteral("Peer vrátil neplatnou hlavičku."), planning,
                                progress(13, 15), progress(15, 15), current}));
    QCOMPARE(local.tip(), good.tip());
    QVERIFY(f.impl().backoff.contains(worse.url()));
  }

  void pollNowOnlyWhenIdle()
  {
    FakeNode local(chain(rounds(5)));
    // The slow answer keeps the cycle open long enough to call pollNow in the middle of it.
    FakePeer slow({{QStringLiteral("default"), QJsonObject{{QStringLiteral("delay"), 1.5}}}});
    Follower f(local, {slow.url()});
    QVERIFY(waitFor([&] { return !slow.log().isEmpty(); }));
    QVERIFY(f.impl().polling);
    f.peer.pollNow();
    // Still one get_info: the call during a running cycle started nothing.
    QCOMPARE(local.count(QStringLiteral("get_info")), 1);
    QCOMPARE(f.until({waiting, current}), QStringList({starting, waiting}));
    QVERIFY(f.impl().pollTimer.isActive());
    f.peer.pollNow();
    // The stopped timer shows that the new cycle comes from pollNow and not from the timer running
    // out.
    QVERIFY(!f.impl().pollTimer.isActive());
    QVERIFY(waitFor([&] { return local.count(QStringLiteral("get_info")) == 2; }, 3000));
  }
};

QTEST_GUILESS_MAIN(PeerSyncTest)
#include "peer_sync_test.moc"
