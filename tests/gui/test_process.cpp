/*
 * Runs child processes for the tests behind an interface like QProcess's, built on posix_spawn.
 * start() connects the child by pipes whose parent ends do not block; drain() moves what they hold
 * into two buffers, and the reading methods serve from those. The child's end is noticed only when
 * reap() runs, from state(), waitForFinished(), a write() that has to wait, or the destructor.
 * Until then m_running stays true and the pid remains valid for signals.
 */
#include "test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

extern char **environ;

namespace
{
// Owns the strings behind a null-terminated char* array, as exec expects for arguments and
// environment. The pointers lead into words, so the object must outlive the spawn call.
struct Words
{
  std::vector<std::string> words;
  std::vector<char *> pointers;

  explicit Words(const QStringList &list)
  {
    for (const QString &w : list)
      words.push_back(w.toStdString());
    // A second loop, because growing the vector while adding words could move the strings and
    // leave earlier pointers dangling.
    for (std::string &w : words)
      pointers.push_back(w.data());
    pointers.push_back(nullptr);
  }
  char **get() { return pointers.data(); }
};

// The child starts with default signal dispositions and nothing blocked,
// whatever the test program set for itself.
struct SpawnAttributes
{
  posix_spawnattr_t attributes;

  SpawnAttributes()
  {
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores the signal sets stored above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// The program's path as the child's exec finds it; empty when there is none
// to run, which fails the start here, as posix_spawnp would. A relative path
// is the working folder's, which the child enters first.
QString executable(const QString &program)
{
  if (program.startsWith(QLatin1Char('/')))
    return ::access(program.toLocal8Bit().constData(), X_OK) == 0 ? program : QString();
  if (program.contains(QLatin1Char('/')))
    return program;
  return QStandardPaths::findExecutable(program);
}

// Every child starts through the tied-child program (tests/common/tied_child),
// so that it ends with this test program even when that is killed outright:
// a destructor that never runs leaves no stand-in behind.
int spawn(pid_t *pid, const QString &program, const posix_spawn_file_actions_t *actions, const QStringList &arguments,
          char **envp)
{
  // Checked before spawning, because what posix_spawn starts is the tied-child program: its
  // success would say nothing about a missing target.
  const QString path = executable(program);
  if (path.isEmpty())
    return ENOENT;
  // With pid 500, "/bin/cat" and "-n", the child's arguments are the tied-child path, "500",
  // "/bin/cat", "-n".
  Words argv(QStringList{QStringLiteral(VORN_TIED_CHILD), QString::number(::getpid()), path} + arguments);
  SpawnAttributes attributes;
  return posix_spawn(pid, VORN_TIED_CHILD, actions, &attributes.attributes, argv.get(), envp);
}

// Gives the raw wait status, or -1 on failure. With WNOHANG a child still running makes waitpid
// return 0, which is not its pid, so that also gives -1.
int waitStatus(pid_t pid, int options)
{
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, options)) < 0 && errno == EINTR)
    continue;
  return got == pid ? status : -1;
}

// Reads what the pipe holds now; false at its end.
bool readAvailable(int fd, QByteArray &into)
{
  char buffer[16384];
  // Loops until the pipe is empty, so the descriptor must be non-blocking; otherwise the last read
  // would hang while the child lives.
  for (;;)
  {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      into.append(buffer, n);
    else if (n == 0)
      return false;
    else if (errno == EINTR)
      continue;
    else
      return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}
}  // namespace

TestProcess::TestProcess() = default;

TestProcess::~TestProcess()
{
  // The blocking reap after SIGKILL leaves no zombie behind.
  if (m_running)
  {
    kill();
    reap(true);
  }
  m_outNotifier.reset();
  m_errNotifier.reset();
  closeFd(m_in);
  closeFd(m_out);
  closeFd(m_err);
}

// The flag tells an empty environment set on purpose from none set: the first is passed on empty,
// the second inherits this program's.
void TestProcess::setProcessEnvironment(const QProcessEnvironment &environment)
{
  m_environment = environment;
  m_ownEnvironment = true;
}

void TestProcess::setWorkingDirectory(const QString &directory) { m_directory = directory; }

void TestProcess::setProcessChannelMode(ProcessChannelMode mode) { m_mode = mode; }

void TestProcess::start(const QString &program, const QStringList &arguments)
{
  // A child that has ended but was not yet reaped still counts as running, so call
  // waitForFinished() or state() before reusing the object.
  if (m_running)
    return;
  m_outNotifier.reset();
  m_errNotifier.reset();
  closeFd(m_in);
  closeFd(m_out);
  closeFd(m_err);
  m_outBuffer.clear();
  m_errBuffer.clear();
  m_error = UnknownError;
  m_exitCode = 0;
  m_exitStatus = NormalExit;

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  const bool errPipe = m_mode == SeparateChannels;
  // Close-on-exec keeps these descriptors out of other children, where a stray copy of a write end
  // would hold back end-of-file. The copies made by dup2 below do not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
      (errPipe && pipe2(err, O_CLOEXEC) != 0))
  {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      if (fd >= 0)
        ::close(fd);
    m_error = FailedToStart;
    return;
  }
  const QByteArray directory = m_directory.toLocal8Bit();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Merging copies descriptor 1 to 2, so it must follow the step that made 1 the output pipe. In
  // any other mode the child inherits this program's standard error.
  if (errPipe)
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  else if (m_mode == MergedChannels)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!directory.isEmpty())
    posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

  Words envp(m_ownEnvironment ? m_environment.toStringList() : QStringList());
  const int rc = spawn(&m_pid, program, &actions, arguments, m_ownEnvironment ? envp.get() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; while it held the write ends, reading would never reach
  // end-of-file.
  for (int fd : {in[0], out[1], err[1]})
    if (fd >= 0)
      ::close(fd);
  m_in = in[1];
  m_out = out[0];
  m_err = err[0];
  if (rc != 0)
  {
    m_pid = 0;
    m_error = FailedToStart;
    closeFd(m_in);
    closeFd(m_out);
    closeFd(m_err);
    return;
  }
  m_running = true;
  // Only the parent's ends become non-blocking; the child's ends are separate and keep blocking as
  // programs expect.
  for (int fd : {m_in, m_out, m_err})
    if (fd >= 0)
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // As QProcess does, the pipes are emptied from the event loop, so a talkative
  // child never blocks on a full pipe while the test waits on something else.
  QCoreApplication *app = QCoreApplication::instance();
  // Notifiers need the event loop of their own thread; elsewhere the pipes are emptied only when a
  // method calls drain().
  if (app && app->thread() == QThread::currentThread())
  {
    if (m_out >= 0)
    {
      m_outNotifier = std::make_unique<QSocketNotifier>(m_out, QSocketNotifier::Read);
      QObject::connect(m_outNotifier.get(), &QSocketNotifier::activated, [this]() { drain(); });
    }
    if (m_err >= 0)
    {
      m_errNotifier = std::make_unique<QSocketNotifier>(m_err, QSocketNotifier::Read);
      QObject::connect(m_errNotifier.get(), &QSocketNotifier::activated, [this]() { drain(); });
    }
  }
}

// start() already knows the outcome when it returns, so there is nothing to wait for. The pid is
// kept after the child ends, so the answer stays true.
bool TestProcess::waitForStarted(int) const { return m_running || m_pid > 0; }

// Only standard output counts as ready. Waiting goes in slices of at most 100 ms, so standard
// error is emptied meanwhile: 250 ms becomes up to 100, 100 and 50. A negative time waits without
// limit.
bool TestProcess::waitForReadyRead(int ms)
{
  // What the event loop already took from the pipe counts as ready.
  drain();
  QDeadlineTimer deadline(ms);
  while (m_outBuffer.isEmpty() && m_out >= 0)
  {
    const qint64 left = deadline.remainingTime();
    if (left == 0)
      break;
    pollfd p{m_out, POLLIN, 0};
    ::poll(&p, 1, left < 0 ? 100 : int(std::min<qint64>(left, 100)));
    drain();
  }
  return !m_outBuffer.isEmpty();
}

bool TestProcess::waitForFinished(int ms)
{
  if (!m_running)
    return false;
  QDeadlineTimer deadline(ms);
  for (;;)
  {
    drain();
    reap(false);
    if (!m_running)
    {
      // Catches output written between the drain above and the child's end.
      drain();
      return true;
    }
    const qint64 left = deadline.remainingTime();
    if (left == 0)
      return false;
    // The child's exit does not itself wake poll, hence the short 10 ms slices. Closed pipes are
    // -1, which poll ignores.
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    ::poll(fds, 2, left < 0 ? 10 : int(std::min<qint64>(left, 10)));
  }
}

TestProcess::ProcessState TestProcess::state()
{
  reap(false);
  return m_running ? Running : NotRunning;
}

// Keeps going until all data is in the pipe or the child is gone, then returns the bytes written,
// or -1 if an error or the child's end came before the first. With the channel closed it returns
// 0.
qint64 TestProcess::write(const QByteArray &data)
{
  qsizetype done = 0;
  while (m_in >= 0 && done < data.size())
  {
    const ssize_t n = ::write(m_in, data.constData() + done, size_t(data.size() - done));
    if (n > 0)
    {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      return done ? done : -1;
    // The child may be waiting for its output to be read before it reads more.
    drain();
    pollfd p{m_in, POLLOUT, 0};
    ::poll(&p, 1, 10);
    if (state() == NotRunning)
      return done ? done : -1;
  }
  return done;
}

void TestProcess::closeWriteChannel() { closeFd(m_in); }

bool TestProcess::canReadLine()
{
  drain();
  return m_outBuffer.contains('\n');
}

// Without a newline it returns whatever is buffered: "ab\ncd" gives "ab\n", then "cd". Ask
// canReadLine() first when a whole line is needed.
QByteArray TestProcess::readLine()
{
  drain();
  const qsizetype end = m_outBuffer.indexOf('\n');
  const QByteArray line = end < 0 ? m_outBuffer : m_outBuffer.left(end + 1);
  m_outBuffer.remove(0, line.size());
  return line;
}

QByteArray TestProcess::readAllStandardOutput()
{
  drain();
  return std::exchange(m_outBuffer, QByteArray());
}

QByteArray TestProcess::readAllStandardError()
{
  drain();
  return std::exchange(m_errBuffer, QByteArray());
}

void TestProcess::terminate()
{
  if (m_running)
    ::kill(m_pid, SIGTERM);
}

void TestProcess::kill()
{
  if (m_running)
    ::kill(m_pid, SIGKILL);
}

// Waits without limit, with the child sharing this program's standard streams. Returns -2 when it
// cannot start and -1 when a signal ended it.
int TestProcess::execute(const QString &program, const QStringList &arguments)
{
  pid_t pid = 0;
  if (spawn(&pid, program, nullptr, arguments, environ) != 0)
    return -2;
  const int status = waitStatus(pid, 0);
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// At end-of-file the notifier goes too, since a pipe at its end stays readable and would keep
// firing.
void TestProcess::drain()
{
  if (m_out >= 0 && !readAvailable(m_out, m_outBuffer))
  {
    m_outNotifier.reset();
    closeFd(m_out);
  }
  if (m_err >= 0 && !readAvailable(m_err, m_errBuffer))
  {
    m_errNotifier.reset();
    closeFd(m_err);
  }
}

// Exit code 3 gives NormalExit and 3; death by SIGKILL gives CrashExit, code 0 and the error
// Crashed.
void TestProcess::reap(bool block)
{
  if (!m_running)
    return;
  const int status = waitStatus(m_pid, block ? 0 : WNOHANG);
  if (status < 0)
    return;
  m_running = false;
  m_exitStatus = WIFEXITED(status) ? NormalExit : CrashExit;
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  if (m_exitStatus == CrashExit)
    m_error = Crashed;
}

// Resetting the caller's variable to -1 makes a repeated close harmless, even once the number
// belongs to another file.
void TestProcess::closeFd(int &fd)
{
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}
