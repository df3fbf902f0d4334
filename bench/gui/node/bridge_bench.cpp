// A 10 MiB ".bin" reply read through the node bridge, beside its anchor: the
// same client reading the same reply from the same local node directly. The
// node is the tests' loopback origin (tests/gui/fakes/maker_origin.py), which
// the bridge has verified. max_gap_ms is the longest stretch the event loop
// (the GUI thread) went without turning while the reply was read.
#include <algorithm>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/node/nodebridge.h"
#include "gui/common/vorn_mainnet.h"
#include "test_process.h"

namespace
{
// The size the scripted node is told to send and the size run() checks each reply against, 10 *
// 1024 * 1024 = 10485760 bytes. Both sides must take it from here, or no fetch would pass.
constexpr int replyBytes = 10 * 1024 * 1024;

// Owns the Python process and the folder with its script. The destructor ends the process before
// the members go, so the folder is removed only afterwards.
struct Node
{
  QTemporaryDir dir;
  TestProcess process;
  quint16 port = 0;

  // Writes the answers to a JSON script, starts the origin on it and learns the port from its
  // first output line. False means there is no port to use, and the caller must not go on.
  bool start()
  {
    const QJsonObject info{{"status", "OK"},   {"nettype", "mainnet"},          {"height", 100},
                           {"untrusted", false}, {"vorn_rules_version", 1}, {"vorn_staking_activation_height", 10000}};
    const QJsonObject header{
        {"status", "OK"},
        {"block_header", QJsonObject{{"height", 0}, {"hash", QString::fromLatin1(vorn_mainnet::genesis)}}}};
    const QJsonObject script{
        {"rules", QJsonObject{{"json_rpc:get_info", QJsonObject{{"result", info}}},
                              {"json_rpc:get_block_header_by_height", QJsonObject{{"result", header}}},
                              {"get_blocks.bin", QJsonObject{{"size", replyBytes}}}}}};
    QFile file(dir.filePath("script.json"));
    if (!file.open(QIODevice::WriteOnly))
      return false;
    file.write(QJsonDocument(script).toJson());
    // Closed before the process starts, so that no part of the script is still in the write buffer
    // when Python reads it.
    file.close();
    process.start(VORN_PYTHON, {VORN_GUI_TEST_DIR "/fakes/maker_origin.py", "--script", file.fileName(), "--log",
                                "/dev/null"});
    if (!process.waitForReadyRead(10000))
      return false;
    // The first five characters of the line are skipped and the rest is the number: five
    // characters and then "40123" give 40123. Text that is not a number gives 0, which counts as
    // failure.
    port = static_cast<quint16>(process.readLine().mid(5).trimmed().toUInt());
    return port != 0;
  }
  ~Node()
  {
    process.kill();
    process.waitForFinished(3000);
  }
};

// Benchmark functions receive only their state, so they reach these objects through pointers. All
// three are borrowed from main's locals and must be set before the benchmarks run.
Node *node = nullptr;
NodeBridge *bridge = nullptr;
QNetworkAccessManager *client = nullptr;

// One POST of get_blocks.bin; the reply's size, and the longest event-loop gap.
qint64 fetch(quint16 port, double &maxGapMs)
{
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/get_blocks.bin").arg(port)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  QNetworkReply *reply = client->post(request, QByteArrayLiteral("x"));
  QEventLoop loop;
  QElapsedTimer tick;
  tick.start();
  QTimer ticker;
  // A zero timer fires once per turn of the loop, so the time between two firings is how long one
  // turn took. Firings at 2 ms and 9 ms give a gap of 7 ms. The maximum is only ever raised, never
  // reset here.
  QObject::connect(&ticker, &QTimer::timeout, [&]() {
    maxGapMs = std::max(maxGapMs, tick.nsecsElapsed() / 1e6);
    tick.restart();
  });
  ticker.start(0);
  // A failed request also emits finished, so the loop ends then too and the caller sees the
  // failure as a wrong size.
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const qint64 size = reply->readAll().size();
  reply->deleteLater();
  return size;
}

void run(benchmark::State &state, bool throughBridge)
{
  // Shared by all iterations of this call, so the counter is the worst gap of the run and not a
  // mean.
  double maxGapMs = 0;
  for (auto _ : state)
  {
    const qint64 size = fetch(throughBridge ? bridge->serverPort() : node->port, maxGapMs);
    if (size != replyBytes)
      state.SkipWithError("short reply");
  }
  state.SetBytesProcessed(state.iterations() * replyBytes);
  state.counters["max_gap_ms"] = maxGapMs;
}

void BM_DirectFromNode(benchmark::State &state) { run(state, false); }
void BM_ThroughBridge(benchmark::State &state) { run(state, true); }
// Real time, because most of the work is waiting for bytes from another process, which this
// thread's CPU time would leave out.
BENCHMARK(BM_DirectFromNode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThroughBridge)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Node localNode;
  if (!localNode.start())
    return 1;
  node = &localNode;
  QNetworkAccessManager manager;
  // Keeps a proxy set on the machine out of the loopback requests.
  manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  client = &manager;
  NodeBridge nodeBridge;
  if (!nodeBridge.start())
    return 1;
  bridge = &nodeBridge;
  int changes = 0;
  // Connected before the endpoint is set, so that no route change is missed by the count.
  QObject::connect(&nodeBridge, &NodeBridge::routeChanged, [&]() { ++changes; });
  nodeBridge.setLocalEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(localNode.port));
  QElapsedTimer waited;
  waited.start();
  // Turns the event loop by hand, since app.exec() is not used, until the route has changed twice
  // or ten seconds have passed. Fewer changes end the program without figures.
  while (changes < 2 && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (changes < 2)
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
