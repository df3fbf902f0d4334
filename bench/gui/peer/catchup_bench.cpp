// A local node many rounds behind brought up to date through a local peer
// (our own server in front of a second fake node), beside the floor: the
// same rounds imported straight into a fresh fake node, one after another,
// through the same node client. VORN_CATCHUP_ROUNDS sets the rounds (10000,
// 50 in the smoke run).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>

#include "peer_support.h"
#include "smoke.h"

namespace
{
constexpr int roundSize = 3;

int roundCount()
{
  const int asked = qEnvironmentVariableIntValue("VORN_CATCHUP_ROUNDS");
  return asked > 0 ? asked : vorn_bench::real_or_smoke(10000, 50);
}

void application()
{
  static int argc = 1;
  static char name[] = "bench";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// The peer's side: a fake node holding every round, served by our own peer.
struct Remote
{
  FakeNode node{chain(rounds(roundCount(), roundSize))};
  HonestPeer peer{node};
};

Remote &remote()
{
  application();
  static Remote instance;
  return instance;
}

// The rounds the fake node's chain model holds, as import parameters: block
// i is named by SHA-256 of "main:i", each blob is parent, hash, difficulty
// and whether it opens a round.
const QList<QJsonObject> &importRounds()
{
  static const QList<QJsonObject> list = [] {
    QList<QJsonObject> built;
    built.reserve(roundCount());
    QString parent = testGenesis();
    int index = 1;
    for (int r = 0; r < roundCount(); ++r)
    {
      QJsonArray blocks;
      for (int i = 0; i < roundSize; ++i, ++index)
      {
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash("main:" + QByteArray::number(index), QCryptographicHash::Sha256).toHex());
        blocks.append(parent + hash + QStringLiteral("%1").arg(1, 16, 16, QLatin1Char('0')) +
                      (i == 0 ? QStringLiteral("01") : QStringLiteral("00")));
        parent = hash;
      }
      built.append({{QStringLiteral("blocks"), blocks}, {QStringLiteral("transactions"), QJsonArray()}});
    }
    return built;
  }();
  return list;
}

QJsonObject genesisOnly() { return chain({}); }

void importFloor(benchmark::State &state)
{
  Remote &peerSide = remote();
  const QList<QJsonObject> &list = importRounds();
  for (auto _ : state)
  {
    state.PauseTiming();
    auto local = std::make_unique<FakeNode>(genesisOnly());
    // The node client alone: no cycle runs, the endpoint is only borrowed.
    auto client = std::make_unique<VornPeer>(testNetwork());
    VornPeer::Impl &impl = VornPeerProbe::of(*client);
    impl.localEndpoint = local->endpoint();
    int next = 0;
    bool failed = false;
    std::function<void()> importNext = [&] {
      impl.rpc(QStringLiteral("import_vorn_round"), list.at(next),
               [&](QJsonObject, QString text) {
                 failed = failed || !text.isEmpty();
                 if (++next < list.size() && !failed)
                   importNext();
               },
               60000);
    };
    state.ResumeTiming();
    importNext();
    waitFor([&] { return next == list.size() || failed; }, 3600000);
    state.PauseTiming();
    if (failed || local->tip() != peerSide.node.tip())
      state.SkipWithError("the imported chain differs from the peer's");
    client.reset();
    local.reset();
    state.ResumeTiming();
  }
  state.counters["rounds"] = double(list.size());
}

void catchUpThroughPeer(benchmark::State &state)
{
  Remote &peerSide = remote();
  const QString current = QStringLiteral("Místní řetězec je ověřený a aktuální.");
  for (auto _ : state)
  {
    state.PauseTiming();
    auto local = std::make_unique<FakeNode>(genesisOnly());
    auto peer = std::make_unique<VornPeer>(testNetwork());
    QString status;
    QObject::connect(peer.get(), &VornPeer::stateChanged, [&status](bool, qlonglong, qlonglong, int, QString text) {
      status = text;
    });
    peer->setPeers({peerSide.peer.url()});
    state.ResumeTiming();
    peer->setLocalEndpoint(local->endpoint());
    const bool done = waitFor([&] { return status == current; }, 3600000);
    state.PauseTiming();
    if (!done || local->tip() != peerSide.node.tip())
      state.SkipWithError("the local chain did not reach the peer's");
    peer.reset();
    local.reset();
    state.ResumeTiming();
  }
  state.counters["rounds"] = double(roundCount());
}
}  // namespace

BENCHMARK(importFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(vorn_bench::real_or_smoke(3, 1));
BENCHMARK(catchUpThroughPeer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(vorn_bench::real_or_smoke(3, 1));
