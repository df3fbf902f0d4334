#include "miner_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include "gui/miner/embedded_miner.h"
#include "gui/common/vorn_mainnet.h"

extern char **environ;

namespace
{
// Children start through posix_spawn, not QProcess: QProcess clones the
// process sharing its memory, and the child's steps then land in the thread
// sanitizer's record of the parent's main thread, which afterwards misses that
// thread's locks.
pid_t spawnWith(const QStringList &argv, posix_spawn_file_actions_t *actions)
{
  std::vector<std::string> words;
  for (const QString &a : argv)
    words.push_back(a.toStdString());
  std::vector<char *> args;
  for (std::string &w : words)
    args.push_back(w.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
    return -1;
  return pid;
}

void reap(pid_t pid)
{
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
    continue;
}

// Runs argv with `input` on its standard input; its standard output, then its
// standard error when asked for.
QByteArray run(const QStringList &argv, const QByteArray &input, bool withErrors)
{
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in")), out = dir.filePath(QStringLiteral("out")),
                err = dir.filePath(QStringLiteral("err"));
  QFile inFile(in);
  if (!inFile.open(QIODevice::WriteOnly) || inFile.write(input) != input.size())
    return QByteArray();
  inFile.close();
  const QByteArray inPath = in.toLocal8Bit(), outPath = out.toLocal8Bit(), errPath = err.toLocal8Bit();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.constData(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = spawnWith(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0)
    return QByteArray();
  reap(pid);
  QFile outFile(out), errFile(err);
  QByteArray result = outFile.open(QIODevice::ReadOnly) ? outFile.readAll() : QByteArray();
  if (withErrors && errFile.open(QIODevice::ReadOnly))
    result += errFile.readAll();
  return result;
}
}  // namespace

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
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  m_pid = spawnWith({QStringLiteral(VORN_PYTHON), QStringLiteral(VORN_FAKE_POOL), protocol, file.fileName(),
                     dir.filePath(QStringLiteral("log.jsonl"))},
                    &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  // The first line is the port; the pool prints nothing else.
  std::string line;
  char c;
  while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
    line.push_back(c);
  close(out[0]);
  m_port = quint16(QByteArray::fromStdString(line).trimmed().toUInt());
}

FakePool::~FakePool()
{
  if (m_pid <= 0)
    return;
  kill(pid_t(m_pid), SIGKILL);
  reap(pid_t(m_pid));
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
