// The round synchroniser: the local node is offline, so every block it gets
// is fetched here from the community peer with the most work, as whole HTP
// rounds, and its writes are confirmed before the next step.
#include <algorithm>

#include "gui/peer/vornpeer_impl.h"

using vorn_peer::Head;

namespace
{
// Bounds the reads from the local node. The two writes in commit pass longer limits of their own.
constexpr int nodeTimeoutMs = 12000;
}

void VornPeer::Impl::publish(const QString &status)
{
  // Heights here are block counts. qMax keeps the reported target from falling below our own
  // chain: local 120 with a targetHeight of 100 is published as 120 of 120.
  emit owner->stateChanged(synchronized, localHead.height, qMax(localHead.height, targetHeight), peerCount, status);
}

void VornPeer::Impl::poll()
{
  // polling keeps a second pass from starting while one is under way. It is lowered in tipRead,
  // candidatesReady, current and failPlan, and each of these also restarts pollTimer, so a new way
  // to end a pass has to do both.
  if (polling || localEndpoint.isEmpty())
    return;
  polling = true;
  localTip([this](Head head, QString text) { tipRead(head, text); });
}

// Three chained calls, each made only if the one before it passed: network and rules from
// get_info, the hash of block 0, then the last header. done gets an empty text on success,
// otherwise an empty Head with the reason.
void VornPeer::Impl::localTip(HeadReply done)
{
  rpc(QStringLiteral("get_info"), {}, [this, done](QJsonObject info, QString text) {
    if (!text.isEmpty())
      return done({}, text);
    // A field that is absent or not a whole number reads as -1. It is compared only when the
    // expected value is 0 or more, so -1 cannot match: with 500 expected, a missing field is
    // refused. A negative expected value turns that check off.
    const auto integer = [&info](const char *key) {
      qint64 value = -1;
      return vorn_peer::wholeNumber(info.value(QLatin1String(key)), LLONG_MIN, LLONG_MAX, value) ? value : -1;
    };
    qint64 height = 0;
    if (info.value(QLatin1String("nettype")) != QJsonValue(network.nettype) ||
        !vorn_peer::wholeNumber(info.value(QLatin1String("height")), 1, vorn_peer::maxHeight, height) ||
        (network.stakingActivationHeight >= 0 &&
         integer("vorn_staking_activation_height") != network.stakingActivationHeight) ||
        (network.rulesVersion >= 0 && integer("vorn_rules_version") != network.rulesVersion))
      return done({}, VornPeer::tr("Místní uzel má jinou síť nebo pravidla."));
    rpc(QStringLiteral("get_block_header_by_height"), {{QStringLiteral("height"), 0}},
        [this, done](QJsonObject genesis, QString text) {
          if (!text.isEmpty())
            return done({}, text);
          if (genesis.value(QLatin1String("block_header")).toObject().value(QLatin1String("hash")) !=
              QJsonValue(network.genesis))
            return done({}, VornPeer::tr("Nesouhlasí genesis místního uzlu."));
          rpc(QStringLiteral("get_last_block_header"), {}, [this, done](QJsonObject tip, QString text) {
            if (!text.isEmpty())
              return done({}, text);
            Head head;
            if (!vorn_peer::parseHeader(tip.value(QLatin1String("block_header")).toObject(), head))
              return done({}, VornPeer::tr("Místní hlavička není platná."));
            // Set only after all three answers passed, so a node on another network never replaces
            // localHead.
            localReady = true;
            localCheckedAt = now();
            localHead = head;
            done(head, QString());
          }, nodeTimeoutMs);
        },
        nodeTimeoutMs);
  }, nodeTimeoutMs);
}

// index counts blocks from 0 while Head::height is the length of the chain up to that block, so
// the header at index 9 must parse to height 10. A node answering with some other block is caught
// by this.
void VornPeer::Impl::localHeader(qint64 index, HeadReply done)
{
  rpc(QStringLiteral("get_block_header_by_height"), {{QStringLiteral("height"), index}},
      [index, done](QJsonObject result, QString text) {
        if (!text.isEmpty())
          return done({}, text);
        Head head;
        if (!vorn_peer::parseHeader(result.value(QLatin1String("block_header")).toObject(), head) ||
            head.height != index + 1)
          return done({}, VornPeer::tr("Neplatná místní hlavička."));
        done(head, QString());
      },
      nodeTimeoutMs);
}

// Same index rule as localHeader, but the peer's result is the header itself, not an object
// holding a block_header.
void VornPeer::Impl::peerHeader(const QString &url, qint64 index, HeadReply done)
{
  remote(url, QStringLiteral("header"), {{QStringLiteral("height"), QString::number(index)}},
         [index, done](QJsonObject result, QString text) {
           if (!text.isEmpty())
             return done({}, text);
           Head head;
           if (!vorn_peer::parseHeader(result, head) || head.height != index + 1)
             return done({}, VornPeer::tr("Peer vrátil neplatnou hlavičku."));
           done(head, QString());
         });
}

void VornPeer::Impl::tipRead(const Head &local, const QString &text)
{
  if (!text.isEmpty())
  {
    localReady = false;
    peerCount = 0;
    candidates.clear();
    polling = false;
    synchronized = false;
    publish(text);
    pollTimer.start(5000);
    return;
  }
  QStringList eligible;
  const qint64 moment = now();
  // A peer with no entry counts as 0 and may be asked. failPlan puts a peer 30 seconds ahead of
  // now, which leaves it out here until then.
  for (const QString &peer : peers)
    if (backoff.value(peer, 0) <= moment)
      eligible.append(peer);
  if (eligible.isEmpty())
    return candidatesReady(local, {});
  // The replies share one list and one countdown. The count is full before the first request goes
  // out, and failed replies lower it too, so candidatesReady runs once, at the last reply: with
  // three peers and one failure it gets two candidates.
  auto list = std::make_shared<QList<Candidate>>();
  auto left = std::make_shared<int>(eligible.size());
  for (const QString &peer : eligible)
    remote(peer, QStringLiteral("tip"), {}, [this, peer, local, list, left](QJsonObject result, QString text) {
      Head head;
      if (text.isEmpty() && vorn_peer::parseHeader(result, head))
        list->append({peer, head});
      if (--*left == 0)
        candidatesReady(local, *list);
    });
}

void VornPeer::Impl::candidatesReady(const Head &local, const QList<Candidate> &list)
{
  candidates = list;
  peerCount = list.size();
  targetHeight = local.height;
  if (list.isEmpty())
  {
    polling = false;
    synchronized = false;
    publish(VornPeer::tr("Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení."));
    pollTimer.start(5000);
    return;
  }
  // The list is in order of arrival and the sort is stable, so among equally ranked heads the peer
  // that answered first is used.
  QList<Candidate> ranked = list;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Candidate &a, const Candidate &b) { return a.head.outranks(b.head); });
  const Candidate &best = ranked.first();
  targetHeight = best.head.height;
  // A peer whose head does not outrank ours gives no reason to change anything, even if its chain
  // is longer.
  if (best.head == local || !best.head.outranks(local))
    return current();
  synchronized = false;
  publish(VornPeer::tr("Ověřuji a stahuji celá HTP kola…"));
  // url, target and local stay fixed for the whole plan, while nextHeight and previous move
  // forward with each round. As a height is a count, local.height is also the index of the first
  // block we lack.
  auto plan = std::make_shared<Plan>();
  plan->url = best.url;
  plan->target = best.head;
  plan->local = local;
  plan->nextHeight = local.height;
  plan->previous = local.hash;
  // A shorter chain can still outrank ours, and then the peer has no block at our tip to compare.
  // With 120 local blocks and 100 at the peer, the search covers indexes 0 to 99.
  if (local.height > best.head.height)
    return common(plan, 0, best.head.height - 1);
  peerHeader(plan->url, local.height - 1, [this, plan](Head head, QString text) {
    if (!text.isEmpty())
      return failPlan(plan, text);
    // The peer has our tip in its chain, so its blocks simply follow ours and no search for a fork
    // is needed.
    if (head.hash == plan->previous)
      return nextRound(plan);
    common(plan, 0, plan->local.height - 1);
  });
}

void VornPeer::Impl::current()
{
  polling = false;
  synchronized = true;
  publish(VornPeer::tr("Místní řetězec je ověřený a aktuální."));
  pollTimer.start(5000);
  if (!poolBusy && !localEndpoint.isEmpty())
    poolTimer.start(100);
}

// Binary search for the highest index at which both chains have the same hash. low is always an
// index taken as shared, starting with block 0, and the first differing block is then low + 1.
void VornPeer::Impl::common(std::shared_ptr<Plan> plan, qint64 low, qint64 high)
{
  if (low >= high)
    return boundary(plan, low + 1, 0);
  // Rounded up on purpose: with low 4 and high 5 this gives 5. Rounding down would give 4, and a
  // match would repeat the same range forever.
  const qint64 mid = low + (high - low + 1) / 2;
  peerHeader(plan->url, mid, [this, plan, low, mid, high](Head theirs, QString text) {
    if (!text.isEmpty())
      return failPlan(plan, text);
    localHeader(mid, [this, plan, low, mid, high, theirs](Head ours, QString text) {
      if (!text.isEmpty())
        return failPlan(plan, text);
      if (theirs.hash == ours.hash)
        common(plan, mid, high);
      else
        common(plan, low, mid - 1);
    });
  });
}

// The fork may lie inside a round, but only whole rounds can be exchanged. The local node is asked
// for a round starting at height, and a refusal moves the start back by one, for at most three
// tries: 50, 49, 48. Only success matters, the round itself is not used.
void VornPeer::Impl::boundary(std::shared_ptr<Plan> plan, qint64 height, int attempt)
{
  localHeader(height - 1, [this, plan, height, attempt](Head parent, QString text) {
    if (!text.isEmpty())
      return failPlan(plan, text);
    rpc(QStringLiteral("get_vorn_round"),
        {{QStringLiteral("start_height"), height}, {QStringLiteral("previous_block"), parent.hash}},
        [this, plan, height, attempt, parent](QJsonObject, QString text) {
          if (text.isEmpty())
          {
            plan->nextHeight = height;
            plan->previous = parent.hash;
            // The number of our own blocks the branch would replace: 120 local blocks and a start
            // at 100 give 20. Zero makes roundRead import rounds directly.
            plan->forkDepth = plan->local.height - height;
            return nextRound(plan);
          }
          if (attempt > 1 || height <= 1)
            return failPlan(plan, VornPeer::tr("Společný předek není na hranici úplného HTP kola."));
          boundary(plan, height - 1, attempt + 1);
        },
        nodeTimeoutMs);
  });
}

void VornPeer::Impl::nextRound(std::shared_ptr<Plan> plan)
{
  // All rounds are written. The node's own tip, read afresh, decides whether the plan succeeded,
  // not what the peer announced.
  if (plan->nextHeight == plan->target.height)
    return localTip([this, plan](Head head, QString text) {
      if (!text.isEmpty())
        return failPlan(plan, text);
      if (head == plan->target)
        return current();
      failPlan(plan, VornPeer::tr("Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí."));
    });
  const auto answer = [this, plan](QJsonObject result, QString text) { roundRead(plan, result, text); };
  // Moved out of the plan, so an early answer is used at most once, and one for another height or
  // parent is dropped in favour of a normal request. It also keeps the plan and the Ahead from
  // owning each other once waiting holds the plan.
  std::shared_ptr<Ahead> ahead = std::move(plan->ahead);
  if (ahead && ahead->height == plan->nextHeight && ahead->parent == plan->previous)
  {
    // The request is still running, so the handler is left for fetchAhead's callback to call
    // instead of asking twice.
    if (!ahead->arrived)
      return void(ahead->waiting = answer);
    return answer(ahead->result, ahead->text);
  }
  remote(plan->url, QStringLiteral("round"),
         {{QStringLiteral("height"), QString::number(plan->nextHeight)}, {QStringLiteral("parent"), plan->previous}},
         answer);
}

// Only a read: the answer waits in the plan until the write before it is
// confirmed, and an abandoned plan's answer is never looked at.
void VornPeer::Impl::fetchAhead(std::shared_ptr<Plan> plan, qint64 height, const QString &parent)
{
  auto ahead = std::make_shared<Ahead>();
  ahead->height = height;
  ahead->parent = parent;
  plan->ahead = ahead;
  remote(plan->url, QStringLiteral("round"),
         {{QStringLiteral("height"), QString::number(height)}, {QStringLiteral("parent"), parent}},
         [ahead](QJsonObject result, QString text) {
           // Either side may come first: if nextRound already waits, the answer goes straight to
           // it, otherwise it is stored for nextRound to pick up.
           if (ahead->waiting)
             return ahead->waiting(result, text);
           ahead->arrived = true;
           ahead->result = result;
           ahead->text = text;
         });
}

void VornPeer::Impl::roundRead(std::shared_ptr<Plan> plan, const QJsonObject &result, const QString &text)
{
  if (!text.isEmpty())
    return failPlan(plan, text);
  QJsonObject round;
  qint64 next = 0;
  QString last;
  qint64 characters = 0;
  if (!vorn_peer::readRound(result, plan->nextHeight, plan->target, round, next, last, characters))
    return failPlan(plan, VornPeer::tr("Peer vrátil neúplné HTP kolo nebo změnil větev."));
  // With nothing of ours to replace, each round is written as it comes. A fork is collected in the
  // plan first, and our chain stays as it is until the branch can be adopted in one call.
  if (plan->forkDepth == 0)
    return commit(plan, round, next, last, false);
  // collected never exceeds the limit, so the subtraction cannot go negative, and the sum that
  // might overflow is never formed.
  if (plan->rounds.size() >= 512 || characters > vorn_peer::roundCharacters - plan->collected)
    return failPlan(plan, VornPeer::tr("Větev překročila bezpečné okno 512 kol / 64 MiB."));
  plan->rounds.append(round);
  plan->collected += characters;
  if (next == plan->target.height)
    return commit(plan, {}, next, last, true);
  // The header of the last collected block shows how much work the branch has so far, and its hash
  // must match the round just read.
  peerHeader(plan->url, next - 1, [this, plan, next, last](Head head, QString text) {
    if (!text.isEmpty() || head.hash != last)
      return failPlan(plan, VornPeer::tr("Peer změnil rozpracovanou větev."));
    // The branch fetched so far already carries more work: take it now.
    if (head.outranks(plan->local))
      return commit(plan, {}, next, last, true);
    plan->nextHeight = next;
    plan->previous = last;
    nextRound(plan);
  });
}

// Writes either one round or, with adopt, all collected ones. Both end in the same confirmation,
// which leads back to nextRound.
void VornPeer::Impl::commit(std::shared_ptr<Plan> plan, const QJsonObject &parameters, qint64 next,
                            const QString &last, bool adopt)
{
  auto confirmed = [this, plan, next, last, adopt](QJsonObject result, QString text) {
    if (!text.isEmpty())
      return failPlan(plan, text);
    qint64 written = 0;
    // The node must name the same next height and last block that were read from the peer's data.
    // An answer without error is not enough to go on.
    if (!vorn_peer::wholeNumber(result.value(QLatin1String("next_height")), 0, vorn_peer::maxHeight, written) ||
        written != next || result.value(QLatin1String("last_block")) != QJsonValue(last))
      return failPlan(plan, VornPeer::tr("Nesouhlasí potvrzení místního zápisu HTP kola."));
    plan->nextHeight = next;
    plan->previous = last;
    // The branch is now our chain, so the remaining rounds take the direct import path in
    // roundRead.
    if (adopt)
    {
      plan->forkDepth = 0;
      plan->rounds = QJsonArray();
      plan->collected = 0;
    }
    localHead.height = next;
    localHead.hash = last;
    synchronized = false;
    publish(VornPeer::tr("Ověřuji HTP kola: %1 / %2 bloků.").arg(next).arg(plan->target.height));
    nextRound(plan);
  };
  if (adopt)
  {
    // expected_tip is the tip the plan started from, candidate_tip the last block of the collected
    // rounds.
    const QJsonObject branch{{QStringLiteral("expected_tip"), plan->local.hash},
                             {QStringLiteral("candidate_tip"), last},
                             {QStringLiteral("rounds"), plan->rounds}};
    return rpc(QStringLiteral("adopt_vorn_branch"), branch, confirmed, 180000);
  }
  // The peer answers the next round while the node writes this one.
  if (next != plan->target.height)
    fetchAhead(plan, next, last);
  rpc(QStringLiteral("import_vorn_round"), parameters, confirmed, 60000);
}

// Rounds already confirmed are not undone; the next pass starts from the new local tip. It comes
// after one second, while this peer is left out for 30, so another peer gets its turn. The peer is
// held back even when a local call failed.
void VornPeer::Impl::failPlan(std::shared_ptr<Plan> plan, const QString &text)
{
  backoff.insert(plan->url, now() + 30000);
  polling = false;
  synchronized = false;
  publish(text);
  pollTimer.start(1000);
}
