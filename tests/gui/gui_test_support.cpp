/*
 * Lets GUI tests drive a fake service and look at its results from outside. A test puts a JSON
 * scenario into a temporary folder, passes that folder on through the environment, and later
 * parses the log found in it, so both sides meet only in files. The free functions choose which
 * cases run, keep the event loop turning during waits, and query processes, locks and Qt
 * properties.
 */
#include "gui_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "test_process.h"

FakeService::FakeService(const QJsonObject &scenario)
{
  setScenario(scenario);
  // A child receives its environment when it starts, so a later FakeService redirects only
  // children started after it.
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
  // A log that cannot be opened reads as no entries, so callers count zero instead of failing.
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
  // log() rereads the whole file, so the result is a snapshot; an empty method matches requests of
  // any method.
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

int qExecExcept(QObject &test, int argc, char **argv)
{
  QStringList args;
  QStringList except;
  for (int i = 0; i < argc; ++i)
  {
    // The flag takes the next argument with it. As the last argument it has no value and goes on
    // to QTest like any other.
    if (QByteArray(argv[i]) == "--except" && i + 1 < argc)
      except = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    else
      args << QString::fromLocal8Bit(argv[i]);
  }
  if (except.isEmpty())
    return QTest::qExec(&test, args);
  // QtTest calls these four around the cases itself, so they must not be listed as cases.
  const QStringList fixtures = {QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                QStringLiteral("init"), QStringLiteral("cleanup")};
  const QMetaObject *mo = test.metaObject();
  QStringList cases;
  // Starting at methodOffset() leaves out the slots inherited from QObject.
  for (int m = mo->methodOffset(); m < mo->methodCount(); ++m)
  {
    const QMetaMethod method = mo->method(m);
    const QString name = QString::fromLatin1(method.name());
    // These are QtTest's own marks of a test function: a private slot without parameters. A slot
    // ending in _data only supplies rows for one.
    if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
        method.parameterCount() == 0 && !fixtures.contains(name) && !name.endsWith(QLatin1String("_data")))
      cases << name;
  }
  // Checked before anything runs, so renaming a case without updating the list fails the run.
  for (const QString &name : except)
    if (!cases.contains(name))
    {
      qCritical("--except names no case: %s", qPrintable(name));
      return 1;
    }
  // QtTest runs just the functions named to it: with cases a, b, c and "--except b", it gets a and
  // c.
  for (const QString &name : cases)
    if (!except.contains(name))
      args << name;
  return QTest::qExec(&test, args);
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
  QDeadlineTimer deadline(ms);
  // The predicate is tested before the deadline, so a condition that already holds succeeds even
  // with ms at 0.
  while (!done())
  {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns at once when nothing is pending; the pause keeps the loop from using a
    // whole core.
    QTest::qSleep(5);
  }
  return true;
}

bool unlockNew(NativeWallet &wallet, const QString &password)
{
  wallet.access(password);
  // No longer being busy only marks the end of the attempt, and open() tells whether it worked. A
  // timeout counts as failure.
  const bool opened = waitUntil([&]() { return !wallet.busy(); }, 20000) && wallet.open();
  // The status is all a failed unlock leaves behind to say why.
  if (!opened)
    qWarning("the unlock ended with the wallet closed: %s", qPrintable(statusOf(wallet)));
  return opened;
}

QString statusOf(const NativeWallet &wallet) { return wallet.property("status").toString(); }

QString syncStatusOf(const NativeWallet &wallet) { return wallet.property("syncStatus").toString(); }

bool processAlive(qint64 pid)
{
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (::kill(static_cast<pid_t>(pid), 0) != 0 || !stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = stat.readAll();
  // The command name in parentheses may itself contain ')', so the state letter is taken two
  // characters after the last one: in "12 (a) b) Z 1" that is Z, an ended process not yet reaped.
  const qsizetype close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) != "Z";
}

bool lockFree(const QByteArray &path)
{
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  // LOCK_NB makes a held lock fail instead of waiting. A lock taken here goes with the descriptor
  // when it is closed below, and a path that cannot be opened counts as not free.
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0)
    ::close(fd);
  return free;
}

QProcessEnvironment environmentWithTemp(const QString &folder)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), folder);
  return environment;
}

QByteArray python(const QString &program, const QByteArray &input)
{
  TestProcess p;
  p.start(QStringLiteral(VORN_PYTHON), {QStringLiteral("-c"), program});
  p.waitForStarted();
  p.write(input);
  // Ends the program's input; one that reads standard input to its end would wait on without this.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

QVariantMap scriptView(const QVariant &entry)
{
  const QMetaObject *type = entry.metaType().metaObject();
  if (!type || !(entry.metaType().flags() & QMetaType::IsGadget))
    return entry.toMap();
  QVariantMap view;
  for (int i = type->propertyOffset(); i < type->propertyCount(); ++i)
  {
    const QMetaProperty property = type->property(i);
    QVariant value = property.readOnGadget(entry.constData());
    // List items that are gadgets are converted by a recursive call, and other items are kept as
    // they are.
    if (value.metaType() == QMetaType::fromType<QVariantList>())
    {
      QVariantList items;
      for (const QVariant &item : value.toList())
        items.append(item.metaType().flags() & QMetaType::IsGadget ? QVariant(scriptView(item)) : item);
      value = items;
    }
    view.insert(QString::fromLatin1(property.name()), value);
  }
  return view;
}

QVariantMap historyRowById(const QVariantList &history, const QString &id)
{
  for (const QVariant &entry : history)
  {
    // Converting first lets rows held as gadgets and rows held as maps be searched by the same
    // key; the first match wins.
    const QVariantMap row = scriptView(entry);
    if (row.value(QStringLiteral("id")).toString() == id)
      return row;
  }
  return {};
}
