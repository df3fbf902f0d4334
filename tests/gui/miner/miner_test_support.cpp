#include "miner_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include "gui/embedded_miner.h"
#include "gui/vorn_mainnet.h"

QByteArray python(const QString &program, const QByteArray &input)
{
  QProcess p;
  p.start(QStringLiteral(VORN_PYTHON), {QStringLiteral("-c"), program});
  p.waitForStarted();
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return p.readAllStandardOutput() + p.readAllStandardError();
}

QByteArray shell(const QString &command, const QByteArray &input)
{
  QProcess p;
  p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  p.waitForStarted();
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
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
  process.start(QStringLiteral(VORN_PYTHON), {QStringLiteral(VORN_FAKE_POOL), protocol, file.fileName(),
                                               dir.filePath(QStringLiteral("log.jsonl"))});
  process.waitForStarted();
  while (process.state() == QProcess::Running && !process.canReadLine())
    process.waitForReadyRead(5000);
  m_port = quint16(process.readLine().trimmed().toUInt());
}

FakePool::~FakePool()
{
  process.kill();
  process.waitForFinished();
}

QList<QJsonObject> FakePool::log() const
{
  QList<QJsonObject> out;
  QFile file(dir.filePath(QStringLiteral("log.jsonl")));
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
