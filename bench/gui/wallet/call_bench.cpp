// call("get_height") against the fake service, beside its anchor: the same
// request bytes over one kept-alive socket with a precomputed Digest answer.
// And the time access takes on top of the fake's own start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "gui/wallet/nativewallet.h"

namespace
{
// Gives one fake service its folders and reads back what it logged. The constructor publishes the
// control folder through the environment, so a Fake has to be created before the wallet whose
// access starts the service, and it has to outlive that wallet.
struct Fake
{
  QTemporaryDir control;
  QTemporaryDir wallets;
  Fake() { qputenv("FAKE_RPC_DIR", control.path().toUtf8()); }
  // Parses the log afresh on each call, one JSON object per line. The empty piece after the last
  // newline is skipped, and a log that does not exist yet gives an empty list.
  QList<QJsonObject> log() const
  {
    QList<QJsonObject> out;
    QFile f(control.path() + QStringLiteral("/log.jsonl"));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
          out << QJsonDocument::fromJson(line).object();
    return out;
  }
};

// Runs the event loop in short passes until the condition holds or the time is up. The condition
// is evaluated once more at the end, so one that came true in the last pass still counts as
// success.
bool spin(const std::function<bool()> &done, int ms = 20000)
{
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  return done();
}

// Sorts its own copy, so the caller's samples keep their order. With five samples it returns the
// third smallest; with an even count, the upper of the two middle ones, so four samples also give
// the third.
double percentile50(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Lower-case hex, the form in which Digest authentication feeds one hash into the next.
QByteArray md5(const QByteArray &text) { return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex(); }

// One kept-alive connection; whole replies read by their Content-Length.
struct RawClient
{
  int fd = -1;
  explicit RawClient(quint16 port)
  {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Turns off Nagle's algorithm, so a small request leaves at once and the anchor does not
    // include a delay from batching.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  }
  ~RawClient() { ::close(fd); }
  // Sends one request and blocks until its whole reply is in, which leaves the connection ready
  // for the next one. Returns an empty array when the peer closes or the read fails. The caller's
  // buffer is cleared but keeps its capacity, so repeated calls need not allocate it again.
  QByteArray exchange(const QByteArray &request, std::string &buffer)
  {
    ::send(fd, request.constData(), static_cast<size_t>(request.size()), 0);
    buffer.clear();
    char chunk[4096];
    size_t head = std::string::npos;
    size_t want = 0;
    for (;;)
    {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0)
        return QByteArray();
      buffer.append(chunk, static_cast<size_t>(n));
      if (head == std::string::npos && (head = buffer.find("\r\n\r\n")) != std::string::npos)
      {
        // The 16 skips "Content-Length: " itself, and the 4 is the blank line that ends the
        // headers. With the headers ending at offset 120 and a length of 80, the reply is complete
        // at 120 + 4 + 80 = 204 bytes.
        const size_t at = buffer.find("Content-Length: ");
        want = head + 4 + std::stoul(buffer.substr(at + 16));
      }
      // Headers and body may arrive in separate chunks, so the size is checked after each read,
      // including the one that completed the headers.
      if (head != std::string::npos && buffer.size() >= want)
        return QByteArray(buffer.data(), static_cast<qsizetype>(want));
    }
  }
};

void BM_call_get_height(benchmark::State &state)
{
  // Declared before the wallet: the environment is set by the time access starts the service, and
  // the folders are removed only after the wallet is destroyed.
  Fake fake;
  NativeWallet wallet(fake.wallets.path() + QStringLiteral("/w"));
  wallet.access(QStringLiteral("password-123"));
  // access finishes asynchronously. Only once the wallet is no longer busy does open() tell
  // whether the unlock worked.
  if (!spin([&]() { return !wallet.busy(); }) || !wallet.open())
  {
    state.SkipWithError("unlock failed");
    return;
  }
  std::vector<double> times;
  times.reserve(100000);
  for (auto _ : state)
  {
    // Set by both callbacks. A quit() that comes before exec() has no effect, so without this flag
    // a reply delivered inside call() would leave the loop waiting forever.
    bool done = false;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    wallet.call(
        QStringLiteral("get_height"), QJsonObject(),
        [&](const QJsonObject &) {
          done = true;
          loop.quit();
        },
        [&]() {
          done = true;
          loop.quit();
        });
    // Waits in the event loop as the GUI thread does, not polling beside the HTTP thread.
    if (!done)
      loop.exec();
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
  }
  state.counters["p50_us"] = percentile50(times);
  // Counts what reached the service over its whole run, not just in the timed loop, so get_height
  // requests the wallet sends by itself raise the ratio above one.
  int requests = 0;
  for (const QJsonObject &e : fake.log())
    requests += e.value(QLatin1String("method")).toString() == QLatin1String("get_height");
  state.counters["requests_per_call"] = static_cast<double>(requests) / static_cast<double>(times.size());
  wallet.lock();
}

void BM_raw_post_get_height(benchmark::State &state)
{
  // The fake only: start it as the controller does, take its login and port.
  Fake fake;
  NativeWallet wallet(fake.wallets.path() + QStringLiteral("/w"));
  wallet.access(QStringLiteral("password-123"));
  if (!spin([&]() { return !wallet.busy(); }) || !wallet.open())
  {
    state.SkipWithError("unlock failed");
    return;
  }
  // Keeps the last "start" event, so after a restart the port and login come from the service that
  // started most recently.
  QJsonObject start;
  for (const QJsonObject &e : fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("start"))
      start = e;
  const QStringList argv = start.value(QLatin1String("argv")).toVariant().toStringList();
  // Relies on the order in which the controller passes its arguments: the port has to stay at
  // index 5.
  const quint16 port = argv.value(5).toUShort();
  QFile loginFile(start.value(QLatin1String("cwd")).toString() + QStringLiteral("/ostrel-wallet-rpc.%1.login").arg(port));
  loginFile.open(QIODevice::ReadOnly);
  const QList<QByteArray> login = loginFile.readAll().trimmed().split(':');

  const QByteArray body = R"({"id":"book","jsonrpc":"2.0","method":"get_height","params":{}})";
  // Ends after a header line without the closing blank line, so the first request can close the
  // headers directly and the later one can add its Authorization line.
  const QByteArray head = "POST /json_rpc HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n";
  RawClient client(port);
  std::string buffer;
  buffer.reserve(1 << 16);
  // Sent without credentials to draw the challenge, whose nonce goes into the answer. It uses the
  // same connection as the timed requests, so connecting is not timed.
  const QByteArray challenge = client.exchange(head + "\r\n" + body, buffer);
  // 7 is the length of nonce=" with its opening quote; the value runs to the next quote.
  const qsizetype at = challenge.indexOf("nonce=\"") + 7;
  const QByteArray nonce = challenge.mid(at, challenge.indexOf('"', at) - at);
  // The Digest scheme with qop=auth: hash user, realm and password, hash method and path, then
  // hash both results together with the nonce, the count and the client nonce. Realm, path, count
  // and client nonce must match the header built below character for character, or the service
  // computes another answer.
  const QByteArray ha1 = md5(login[0] + ":wallet-rpc:" + login[1]);
  const QByteArray ha2 = md5("POST:/json_rpc");
  const QByteArray response = md5(ha1 + ":" + nonce + ":00000001:0a4f113b:auth:" + ha2);
  const QByteArray request = head + "Authorization: Digest username=\"" + login[0] + "\", realm=\"wallet-rpc\", nonce=\"" +
                             nonce + "\", uri=\"/json_rpc\", algorithm=MD5, response=\"" + response +
                             "\", qop=auth, nc=00000001, cnonce=\"0a4f113b\"\r\n\r\n" + body;
  std::vector<double> times;
  times.reserve(100000);
  for (auto _ : state)
  {
    QElapsedTimer t;
    t.start();
    // The same bytes go out in each iteration, nonce and count included, so no hashing falls into
    // the timing. This needs a service that accepts a repeated count; a refusal or a closed
    // connection ends the loop just below.
    const QByteArray reply = client.exchange(request, buffer);
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    if (!reply.startsWith("HTTP/1.0 200") && !reply.startsWith("HTTP/1.1 200"))
    {
      state.SkipWithError("refused");
      break;
    }
  }
  state.counters["p50_us"] = percentile50(times);
  wallet.lock();
}

// From access to an open wallet, beside the fake's own start to its login.
void BM_access_over_fake_start(benchmark::State &state)
{
  std::vector<double> added;
  std::vector<double> total;
  for (auto _ : state)
  {
    // New folders in each iteration, so no run finds files left by the one before.
    Fake fake;
    NativeWallet wallet(fake.wallets.path() + QStringLiteral("/w"));
    // Wall-clock time in seconds, because it is compared with the "time" the service logs from
    // another process. The wallet's own duration comes from the elapsed timer instead.
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QElapsedTimer t;
    t.start();
    wallet.access(QStringLiteral("password-123"));
    spin([&]() { return !wallet.busy(); });
    const double took = static_cast<double>(t.nsecsElapsed()) / 1e6;
    double login = 0;
    for (const QJsonObject &e : fake.log())
      if (e.value(QLatin1String("event")).toString() == QLatin1String("login"))
        login = e.value(QLatin1String("time")).toDouble();
    // The fake's part: from access until its login file exists.
    const double fakePart = (login - before) * 1000.0;
    // If access took 340 ms and the login was logged 300 ms after the start, the controller added
    // 40 ms.
    added.push_back(took - fakePart);
    total.push_back(took);
    wallet.lock();
  }
  state.counters["added_p50_ms"] = percentile50(added);
  state.counters["total_p50_ms"] = percentile50(total);
}
}  // namespace

// Real time, because the work happens largely outside this thread, whose CPU time would leave out
// the waiting.
BENCHMARK(BM_call_get_height)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_raw_post_get_height)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Each iteration starts a service, so the count is fixed at five and the reported median is the
// third smallest.
BENCHMARK(BM_access_over_fake_start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
