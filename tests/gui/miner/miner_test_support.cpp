/*
 * Gives the miner's tests outside references to compare with and ways to watch the engine. The
 * Python and shell helpers run a child process to its end and return its output. FakePool hands
 * its script a scenario file, learns the port from the script's first output line and reads back a
 * log file; log() reads that file anew on each call, so events() and received(), which filter it,
 * can be polled from waitUntil(). SignalLog writes the engine's signals into one ordered list, and
 * tests query that list.
 */
#include "miner_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include "gui/miner/embedded_miner.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
// Runs argv with `input` on its standard input; its standard output, then its
// standard error when asked for.
QByteArray run(const QStringList &argv, const QByteArray &input, bool withErrors)
{
  TestProcess process;
  process.start(argv.first(), argv.mid(1));
  process.write(input);
  // Gives the child its end of input; a program that reads until the end would otherwise never
  // finish.
  process.closeWriteChannel();
  // After two minutes the result is empty, so a hung child shows up as a failed comparison.
  if (!process.waitForFinished(120000))
    return QByteArray();
  QByteArray result = process.readAllStandardOutput();
  if (withErrors)
    result += process.readAllStandardError();
  return result;
}
}  // namespace

// Errors are appended to the output, so a Python traceback appears in the comparison that fails.
QByteArray python(const QString &program, const QByteArray &input)
{
  return run({QStringLiteral(VORN_PYTHON), QStringLiteral("-c"), program}, input, true);
}

QByteArray shell(const QString &command, const QByteArray &input)
{
  return run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), command}, input, false);
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
  // The predicate is tested before the deadline, so a condition that already holds succeeds even
  // with no time left. A predicate that is always false makes this a fixed pause that still
  // delivers queued events.
  QDeadlineTimer deadline(ms);
  while (!done())
  {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

FakePool::FakePool(const QString &protocol, const QJsonObject &scenario)
{
  QFile file(dir.filePath(QStringLiteral("scenario.json")));
  file.open(QIODevice::WriteOnly);
  file.write(QJsonDocument(scenario).toJson());
  file.close();
  // The script's errors go straight to the test's own error stream and cannot mix with the port
  // line.
  m_process.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
  m_process.start(QStringLiteral(VORN_PYTHON), {QStringLiteral(VORN_FAKE_POOL), protocol, file.fileName(),
                                                dir.filePath(QStringLiteral("log.jsonl"))});
  // The first line is the port; the pool prints nothing else.
  QDeadlineTimer deadline(30000);
  // Ends on a full line, on the script's exit or after 30 seconds. Without a line the conversion
  // below gives 0, so port() returns 0.
  while (!m_process.canReadLine() && m_process.state() == TestProcess::Running && !deadline.hasExpired())
    m_process.waitForReadyRead(100);
  m_port = quint16(m_process.readLine().trimmed().toUInt());
}

// Members go in reverse order: the process first, then the temporary directory that holds its
// files.
FakePool::~FakePool() = default;

QList<QJsonObject> FakePool::log() const
{
  QList<QJsonObject> out;
  QFile file(dir.filePath(QStringLiteral("log.jsonl")));
  // Until the log file exists, the result is an empty list, which suits polling.
  if (!file.open(QIODevice::ReadOnly))
    return out;
  for (const QByteArray &line : file.readAll().split('\n'))
    if (!line.isEmpty())
      out.append(QJsonDocument::fromJson(line).object());
  return out;
}

QList<QJsonObject> FakePool::events(const QString &event) const
{
  QList<QJsonObject> out;
  for (const QJsonObject &o : log())
    if (o.value(QStringLiteral("event")).toString() == event)
      out.append(o);
  return out;
}

// With an empty method, messages that carry no "method" are kept too.
QList<QJsonObject> FakePool::received(const QString &method) const
{
  QList<QJsonObject> out;
  for (const QJsonObject &o : events(QStringLiteral("recv")))
  {
    const QJsonObject msg = o.value(QStringLiteral("msg")).toObject();
    if (method.isEmpty() || msg.value(QStringLiteral("method")).toString() == method)
      out.append(msg);
  }
  return out;
}

SignalLog::SignalLog(EmbeddedMiner &m)
{
  // Captured by value in the slots below, so it outlives this constructor. The slots run in the
  // thread of `context`, so signals from other threads are queued and `all` needs no lock.
  const auto add = [this](const char *name, QVariantList args) { all.append({QLatin1String(name), args}); };
  QObject::connect(&m, &EmbeddedMiner::started, &context, [add] { add("started", {}); });
  QObject::connect(&m, &EmbeddedMiner::stopped, &context, [add] { add("stopped", {}); });
  QObject::connect(&m, &EmbeddedMiner::stats, &context, [add](double r, int a, int j) { add("stats", {r, a, j}); });
  QObject::connect(&m, &EmbeddedMiner::status, &context, [add](const QString &t) { add("status", {t}); });
  QObject::connect(&m, &EmbeddedMiner::notice, &context,
                   [add](const QString &a, const QString &b) { add("notice", {a, b}); });
  QObject::connect(&m, &EmbeddedMiner::error, &context, [add](const QString &t) { add("error", {t}); });
  QObject::connect(&m, &EmbeddedMiner::preparationChanged, &context,
                   [add](bool p, int n) { add("preparationChanged", {p, n}); });
  QObject::connect(&m, &EmbeddedMiner::runtimeChanged, &context,
                   [add](const QString &mode, bool jit, int duty, int threads, const QString &detail) {
                     add("runtimeChanged", {mode, jit, duty, threads, detail});
                   });
  QObject::connect(&m, &EmbeddedMiner::deviceStateChanged, &context, [add](int t) { add("deviceStateChanged", {t}); });
  QObject::connect(&m, &EmbeddedMiner::safetyStopped, &context, [add](const QString &t) { add("safetyStopped", {t}); });
}

QList<Emitted> SignalLog::of(const QString &signal) const
{
  QList<Emitted> out;
  for (const Emitted &e : all)
    if (e.signal == signal)
      out.append(e);
  return out;
}

// The argument lists must agree in length, order and value.
bool SignalLog::has(const QString &signal, const QVariantList &args) const
{
  for (const Emitted &e : all)
    if (e.signal == signal && e.args == args)
      return true;
  return false;
}

QByteArray testSeed()
{
  return QByteArray::fromHex(QByteArray(vorn_mainnet::genesis));
}
