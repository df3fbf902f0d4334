// A round answer of 64 Mi blob characters: read (parse and readRound) and
// written (the server's envelope), each beside RapidJSON doing the same work
// on the same bytes. Peak resident memory is reported with each.
#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include "gui/peer/vornpeer_impl.h"
#include "smoke.h"

// Lends the peer's implementation object, whose envelope() the benchmarks call directly. The
// reference is good only while the peer lives.
struct VornPeerProbe
{
  static VornPeer::Impl &of(VornPeer &peer) { return *peer.impl; }
};

namespace
{
// Goes into the answer as last_block and into the reader's target as its hash, so the two agree.
const QString lastBlock(64, u'b');

// Creates the application on first use and then the peer, in that order, since statics are
// destroyed in reverse and the peer must go first. argc and argv are static because
// QCoreApplication keeps referring to them.
VornPeer &peer()
{
  static int argc = 1;
  static char name[] = "bench";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static VornPeer instance(vorn_peer::Network::mainnet());
  return instance;
}

QJsonObject roundObject()
{
  // The two block blobs of 1024 characters count towards the total, and the transaction blob fills
  // the rest: 67108864 - 2048 = 67106816, or 1048576 - 2048 = 1046528 in a smoke run. Every blob
  // is an even number of hex digits, as hexRapid() demands.
  const qint64 blocks = 2 * 1024;
  // The largest round; a smoke run takes 1 MiB of it.
  const qint64 characters = vorn_bench::real_or_smoke<qint64>(vorn_peer::roundCharacters, 1 << 20);
  return {{QStringLiteral("blocks"), QJsonArray{QString(1024, u'a'), QString(1024, u'c')}},
          {QStringLiteral("transactions"), QJsonArray{QString(characters - blocks, u'd')}},
          {QStringLiteral("next_height"), 12},
          {QStringLiteral("last_block"), lastBlock}};
}

// The envelope as a peer sends it, built once.
const QByteArray &answerBytes()
{
  static const QByteArray bytes =
      QJsonDocument(VornPeerProbe::of(peer()).envelope(roundObject())).toJson(QJsonDocument::Compact);
  return bytes;
}

// On Linux ru_maxrss is in KiB, so 524288 is reported as 512. It is the high-water mark of the
// whole process and never falls: a case also shows the peak of whatever ran before it.
void peakMemory(benchmark::State &state)
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

// Accepts a blob that is a non-empty string of hex digits, even in length and within the
// characters left. Length is compared before the subtraction, so the unsigned budget cannot wrap.
// With 10 left, a blob of 4 leaves 6, and a following blob of 8 is refused with 6 still left.
bool hexRapid(const rapidjson::Value &value, size_t &left)
{
  if (!value.IsString() || value.GetStringLength() == 0 || value.GetStringLength() > left || value.GetStringLength() % 2)
    return false;
  const char *text = value.GetString();
  for (size_t i = 0; i < value.GetStringLength(); ++i)
  {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  }
  left -= value.GetStringLength();
  return true;
}

void readRoundAnswer(benchmark::State &state)
{
  const QByteArray &bytes = answerBytes();
  vorn_peer::Head target;
  // Two blocks read from height 10 lead to next_height 12, so the round ends exactly at the
  // target.
  target.height = 12;
  target.hash = lastBlock;
  for (auto _ : state)
  {
    // Parsing is inside the timed loop, as it is in the RapidJSON case.
    const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
    QJsonObject normalized;
    qint64 next = 0, characters = 0;
    QString last;
    const bool good = vorn_peer::readRound(envelope.value(QLatin1String("result")).toObject(), 10, target, normalized,
                                           next, last, characters);
    benchmark::DoNotOptimize(good);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  peakMemory(state);
}

void readRoundAnswerRapidJson(benchmark::State &state)
{
  const QByteArray &bytes = answerBytes();
  for (auto _ : state)
  {
    rapidjson::Document document;
    document.Parse(bytes.constData(), bytes.size());
    const rapidjson::Value &round = document["result"];
    // One budget for both lists, renewed in each iteration. The full round uses it up exactly:
    // 2048 for the blocks and 67106816 for the transactions leave 0.
    size_t left = vorn_peer::roundCharacters;
    bool good = true;
    for (const char *list : {"blocks", "transactions"})
      for (const auto &blob : round[list].GetArray())
        good = good && hexRapid(blob, left);
    benchmark::DoNotOptimize(good);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  peakMemory(state);
}

void writeRoundAnswer(benchmark::State &state)
{
  // Built outside the loop, so only wrapping it in the envelope and writing the text are timed.
  const QJsonObject round = roundObject();
  VornPeer::Impl &impl = VornPeerProbe::of(peer());
  for (auto _ : state)
  {
    const QByteArray body = vorn_peer::compactJson(impl.envelope(round));
    benchmark::DoNotOptimize(body.constData());
  }
  state.SetBytesProcessed(state.iterations() * answerBytes().size());
  peakMemory(state);
}

void writeRoundAnswerRapidJson(benchmark::State &state)
{
  rapidjson::Document document;
  // Parsed once before timing. The document is the same envelope that the Qt case writes, so both
  // produce the same content.
  document.Parse(answerBytes().constData(), answerBytes().size());
  for (auto _ : state)
  {
    // A new buffer each time, so that its growth is paid for in every iteration.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(state.iterations() * answerBytes().size());
  peakMemory(state);
}
}  // namespace

// Cases run in the order they are registered. As peak memory never falls, changing the order
// changes what the memory counters mean.
BENCHMARK(readRoundAnswerRapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(readRoundAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(writeRoundAnswerRapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writeRoundAnswer)->Unit(benchmark::kMillisecond);
