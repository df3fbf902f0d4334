#include "gui_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "test_process.h"

FakeService::FakeService(const QJsonObject &scenario)
{
  setScenario(scenario);
  qputenv("FAKE_RPC_DIR", control.path().toUtf8());
}

void FakeService::setScenario(const QJsonObject &scenario) const
{
  QFile f(control.path() + QStringLiteral("/scenario.json"));
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(QJsonDocument(scenario).toJson());
}

QList<QJsonObject> FakeService::log() const
{
  QList<QJsonObject> out;
  QFile f(control.path() + QStringLiteral("/log.jsonl"));
  if (!f.open(QIODevice::ReadOnly))
    return out;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (!line.isEmpty())
      out.append(QJsonDocument::fromJson(line).object());
  return out;
}

QList<QJsonObject> FakeService::requests(const QString &method) const
{
  QList<QJsonObject> out;
  for (const QJsonObject &e : log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("request") &&
        (method.isEmpty() || e.value(QLatin1String("method")).toString() == method))
      out.append(e);
  return out;
}

int FakeService::events(const QString &event) const
{
  int n = 0;
  for (const QJsonObject &e : log())
    n += e.value(QLatin1String("event")).toString() == event;
  return n;
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
  QDeadlineTimer deadline(ms);
  while (!done())
  {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qSleep(5);
  }
  return true;
}

bool unlockNew(NativeWallet &wallet, const QString &password)
{
  wallet.access(password);
  return waitUntil([&]() { return !wallet.busy(); }, 20000) && wallet.open();
}

QString statusOf(const NativeWallet &wallet) { return wallet.property("status").toString(); }

QString syncStatusOf(const NativeWallet &wallet) { return wallet.property("syncStatus").toString(); }

QByteArray python(const QString &program, const QByteArray &input)
{
  TestProcess p;
  p.start(QStringLiteral(VORN_PYTHON), {QStringLiteral("-c"), program});
  p.waitForStarted();
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}
