// The history rows beside a RapidJSON parse of the same reply, one balance
// round's GUI-thread time with large lists, and the relay journal write
// beside write + fsync + rename of the same bytes.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/wallet/nativewallet.h"
#include "fake_node.h"
#include "smoke.h"
#include "transfers_reply.h"

namespace
{
using vorn_bench::transferId;

// A "get_transfers" result with a payment id on each transfer, its times out of order.
QJsonObject transfers(int entries)
{
  return vorn_bench::transfersReply(entries, [entries](int i, QJsonObject &e) {
    // Spreads the times over the range without repeats, as long as the count is not a multiple of
    // the prime 7919. With 10000 entries, i = 0, 1, 2 give offsets 0, 7919 and 5838. The product
    // still fits an int at the largest size used: 49999 * 7919 is about 396 million.
    e.insert(QStringLiteral("timestamp"), 1700000000 + (i * 7919) % entries);
    e.insert(QStringLiteral("payment_id"), QStringLiteral("5653017fffffffff"));
  });
}

// Builds an "incoming_transfers" result whose flags follow different periods, so their
// combinations repeat only after 60 outputs. Output 0 is spent, locked and flagged; output 1 is
// unspent, unlocked and unflagged.
QJsonObject outputs(int count)
{
  QJsonArray list;
  for (int i = 0; i < count; ++i)
  {
    QJsonObject o{{QStringLiteral("tx_hash"), transferId(i)},
                  {QStringLiteral("amount"), 100000000LL + i},
                  {QStringLiteral("block_height"), 1000 + i},
                  {QStringLiteral("spent"), i % 3 == 0},
                  {QStringLiteral("unlocked"), i % 5 != 0},
                  {QStringLiteral("key_image"), transferId(i + 1)}};
    // The key is left out of the other outputs rather than set to false, so the reader also meets
    // its absence.
    if (i % 4 == 0)
      o.insert(QStringLiteral("vorn_mana"), true);
    list.append(o);
  }
  return QJsonObject{{QStringLiteral("transfers"), list}};
}

void BM_transferHistory(benchmark::State &state)
{
  // Built before the loop, so only turning the reply into rows is timed.
  const QJsonObject reply = transfers(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(NativeWallet::transferHistory(reply, QJsonArray(), 5000, QJsonObject()));
  // Gives rows per second, which can be set beside the anchor's figure for the same count.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Anchor: RapidJSON reading the same reply text into its document.
void BM_rapidjson_parse(benchmark::State &state)
{
  const QByteArray text = QJsonDocument(transfers(static_cast<int>(state.range(0)))).toJson(QJsonDocument::Compact);
  for (auto _ : state)
  {
    // A new document in each iteration, so allocating and freeing its memory is part of the
    // anchor's time.
    rapidjson::Document document;
    document.Parse(text.constData(), static_cast<size_t>(text.size()));
    benchmark::DoNotOptimize(document.IsObject());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// CPU time of the calling thread only. Time spent asleep in the event loop, or used by other
// threads and processes, does not add to it.
double threadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits in the event loop (not a polling loop, whose own work would count as
// the GUI thread's) until the wallet reports the condition.
bool waitFor(NativeWallet &wallet, const std::function<bool()> &done, int ms = 120000)
{
  // A condition that already holds may bring no further signal, so it is checked before waiting.
  if (done())
    return true;
  // The loop is the context of both connections and of the timer, so they end with it and cannot
  // touch the captured references after this function returns.
  QEventLoop loop;
  const auto check = [&]() {
    if (done())
      loop.quit();
  };
  QObject::connect(&wallet, &NativeWallet::changed, &loop, check);
  QObject::connect(&wallet, &NativeWallet::syncChanged, &loop, check);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  // Evaluated again because the loop also ends on the timeout, which gives false unless the
  // condition holds by then.
  return done();
}

// One balance round with 10k transfers and 20k outputs: the GUI thread's CPU
// time, the fake's own work (another process) left out.
void BM_balance_round_gui_thread(benchmark::State &state)
{
  QTemporaryDir control;
  QTemporaryDir wallets;
  qputenv("FAKE_RPC_DIR", control.path().toUtf8());
  const int history = vorn_bench::real_or_smoke(10000, 100), owned = vorn_bench::real_or_smoke(20000, 200);
  const QJsonObject methods{
      {QStringLiteral("get_transfers"), QJsonObject{{QStringLiteral("result"), transfers(history)}}},
      {QStringLiteral("incoming_transfers"), QJsonObject{{QStringLiteral("result"), outputs(owned)}}}};
  // The prepared replies have to be on disk before access starts the service, which finds this
  // folder through FAKE_RPC_DIR.
  QFile scenario(control.path() + QStringLiteral("/scenario.json"));
  scenario.open(QIODevice::WriteOnly);
  scenario.write(QJsonDocument(QJsonObject{{QStringLiteral("methods"), methods}}).toJson(QJsonDocument::Compact));
  scenario.close();
  FakeNode node;
  node.setHeights({100});
  NativeWallet wallet(wallets.path() + QStringLiteral("/wallet"));
  if (!node.start() || !node.route(wallet))
  {
    state.SkipWithError("the fake node was not verified");
    return;
  }
  wallet.access(QStringLiteral("password-123"));
  // Both parts are needed: the wallet has to report itself synchronized and have no operation
  // running.
  const auto ready = [&]() { return wallet.property("syncReady").toBool() && !wallet.busy(); };
  // The first round, with the unlock and the start of the service, is waited for outside the
  // timing.
  if (!waitFor(wallet, ready))
  {
    state.SkipWithError("the first round did not finish");
    return;
  }
  for (auto _ : state)
  {
    const double start = threadSeconds();
    // waitFor returns at once if the condition still holds, so a round is measured only because
    // refresh clears it before returning.
    wallet.refresh();
    if (!waitFor(wallet, ready))
    {
      state.SkipWithError("a round did not finish");
      return;
    }
    // Reports this thread's CPU seconds in place of the measured duration. It works together with
    // UseManualTime in the registration.
    state.SetIterationTime(threadSeconds() - start);
  }
  state.counters["history_rows"] = static_cast<double>(wallet.property("history").toList().size());
  wallet.lock();
}

// The argument sizes the metadata alone. The compact record is 87 bytes longer, with its
// 64-character id, keys and punctuation, so 1024 gives 1111 bytes.
QJsonObject journal(qint64 bytes)
{
  return QJsonObject{{QStringLiteral("id"), transferId(1)},
                     {QStringLiteral("metadata"), QString(bytes, QLatin1Char('a'))}};
}

void BM_writeRelayJournal(benchmark::State &state)
{
  QTemporaryDir dir;
  NativeWallet wallet(dir.path());
  const QJsonObject record = journal(state.range(0));
  for (auto _ : state)
    if (!wallet.writeRelayJournal(record))
      state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Anchor: the same text written, synced and renamed into place, the folder synced.
void BM_write_fsync_rename(benchmark::State &state)
{
  QTemporaryDir dir;
  const QJsonObject record = journal(state.range(0));
  const QByteArray target = QFile::encodeName(dir.path() + QStringLiteral("/relay.json"));
  const QByteArray temporary = target + ".tmp";
  const QByteArray folder = QFile::encodeName(dir.path());
  for (auto _ : state)
  {
    // Serialized inside the loop, since the journal call is also handed an object and not ready
    // text.
    const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size() &&
              ::fsync(fd) == 0;
    if (fd >= 0)
      ::close(fd);
    ok = ok && std::rename(temporary.constData(), target.constData()) == 0;
    // Syncing the file secures its contents; the new name is an entry of the folder, which needs
    // its own fsync to survive a crash.
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dfd >= 0 && ::fsync(dfd) == 0;
    if (dfd >= 0)
      ::close(dfd);
    if (!ok)
      state.SkipWithError("write failed");
  }
  // Counts the metadata bytes, as the journal benchmark does, so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_transferHistory)->ArgsProduct({vorn_bench::sizes({1000, 10000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rapidjson_parse)->ArgsProduct({vorn_bench::sizes({1000, 10000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_balance_round_gui_thread)
    ->UseManualTime()
    ->Iterations(vorn_bench::iterations(5))
    ->Unit(benchmark::kMillisecond);
// 32 MiB less room for the rest of the record, which must stay within the limit.
BENCHMARK(BM_writeRelayJournal)
    ->ArgsProduct({vorn_bench::sizes({1 << 10, 1 << 20, (32 << 20) - 256})})
    ->Unit(benchmark::kMillisecond);
// Keep these sizes equal to those of the journal benchmark, or its results lose their anchor.
BENCHMARK(BM_write_fsync_rename)
    ->ArgsProduct({vorn_bench::sizes({1 << 10, 1 << 20, (32 << 20) - 256})})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
