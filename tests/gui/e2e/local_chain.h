// The node of scripts/local-chain.sh in a chain folder of the test's own: a
// copy of the shared main-network staking chain, as the script makes it from
// the build folder.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "test_process.h"

namespace local_chain
{
// Processes whose command line or open files name something in the folder:
// the script's node, its pipe holder and its gateway. Each leads a session of
// its own, so nothing that ends the test program reaches them.
inline QList<pid_t> processesIn(const QString &folder)
{
  QList<pid_t> found;
  const QString canonical = QDir(folder).canonicalPath();
  if (canonical.isEmpty())
    return found;
  const QByteArray prefix = QFile::encodeName(canonical) + '/';
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &entry : entries)
  {
    bool number = false;
    const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
    if (!number || pid == ::getpid())
      continue;
    const QByteArray base = "/proc/" + entry.toLatin1();
    QFile cmdline(QString::fromLatin1(base + "/cmdline"));
    bool named = cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(prefix);
    DIR *fds = named ? nullptr : ::opendir(base + "/fd");
    if (fds)
    {
      while (const dirent *fd = ::readdir(fds))
      {
        char target[4096];
        const ssize_t n = ::readlinkat(::dirfd(fds), fd->d_name, target, sizeof(target));
        if (n > 0 && QByteArray(target, static_cast<qsizetype>(n)).startsWith(prefix))
        {
          named = true;
          break;
        }
      }
      ::closedir(fds);
    }
    if (named)
      found.append(pid);
  }
  return found;
}

// Asks them to end, then makes them; a leader's whole group goes with it.
inline bool endProcessesIn(const QString &folder)
{
  QList<pid_t> left = processesIn(folder);
  for (const int signal : {SIGTERM, SIGKILL})
  {
    for (const pid_t pid : left)
      ::kill(::getpgid(pid) == pid ? -pid : pid, signal);
    QElapsedTimer waited;
    waited.start();
    while (!(left = processesIn(folder)).isEmpty() && waited.elapsed() < 10000)
      QThread::msleep(50);
    if (left.isEmpty())
      return true;
  }
  return false;
}

// The folder of a chain: the owner's pid in its name tells a killed run's
// folder from one that is still in use.
inline QString folderPrefix() { return QDir::tempPath() + QStringLiteral("/vorn-local-chain-"); }

// A run killed outright (a time-out) never reached its destructor: what it
// left goes at the next run.
inline void endKilledRuns()
{
  const QDir temp(QDir::tempPath());
  const QString prefix = QFileInfo(folderPrefix()).fileName();
  for (const QString &name : temp.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot))
  {
    bool number = false;
    const pid_t owner = static_cast<pid_t>(name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&number));
    if (!number || owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
      continue;
    const QString folder = temp.absoluteFilePath(name);
    if (endProcessesIn(folder))
      QDir(folder).removeRecursively();
  }
}
}  // namespace local_chain

struct LocalChain
{
  QTemporaryDir dir;
  quint16 port = 0;

  LocalChain() : dir(local_chain::folderPrefix() + QString::number(::getpid()) + QStringLiteral("-XXXXXX"))
  {
    local_chain::endKilledRuns();
  }
  LocalChain(const LocalChain &) = delete;
  LocalChain &operator=(const LocalChain &) = delete;

  // The script's answer (its last line), or an empty text when it failed.
  QByteArray run(const QStringList &args)
  {
    TestProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_LOCAL_CHAIN"), dir.path() + QStringLiteral("/chain"));
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VORN_BINARY_DIR));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VORN_SOURCE_DIR "/scripts/local-chain.sh")} + args);
    if (!p.waitForFinished(300000) || p.exitStatus() != TestProcess::NormalExit || p.exitCode() != 0)
      return QByteArray();
    return p.readAllStandardOutput().trimmed();
  }
  bool start()
  {
    port = static_cast<quint16>(run({QStringLiteral("start")}).toUInt());
    return port != 0;
  }
  bool mine(const QString &address, int rounds)
  {
    return run({QStringLiteral("mine"), address, QString::number(rounds)}).startsWith("height ");
  }
  // scripts/local_gateway.py in front of the node on a port the system picks:
  // that port, or 0.
  quint16 gateway() { return static_cast<quint16>(run({QStringLiteral("gateway"), QStringLiteral("0")}).toUInt()); }
  // The chain's height, or -1.
  qint64 height()
  {
    const QByteArray answer = run({QStringLiteral("height")});
    bool ok = false;
    const qint64 value = answer.startsWith("height ") ? answer.mid(7).toLongLong(&ok) : -1;
    return ok ? value : -1;
  }
  // The script's stop first, which lets the node close its store; whatever
  // still runs in the folder then (a record the script no longer trusts, a
  // start that failed half-way) ends before the folder goes.
  ~LocalChain()
  {
    run({QStringLiteral("stop")});
    local_chain::endProcessesIn(dir.path());
  }
};
