// Children the desktop wallet's test programs start themselves: Python
// models, fakes, curl, the test node, the wallet program. They start through
// posix_spawn, not QProcess: Qt 6.4's QProcess clones the process sharing its
// memory until exec, and under ThreadSanitizer the child's steps land in the
// tool's record of the parent, which then dies at its next thread start. The
// calls follow QProcess's names, so a test reads as it did. Each child ends
// with the test program, however that ends (tests/common/tied_child): the
// kernel ties it to the thread that starts it, so start children from the
// main thread.
#pragma once

#include <sys/types.h>

#include <memory>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QSocketNotifier;

class TestProcess
{
public:
  enum ProcessState { NotRunning, Running };
  enum ExitStatus { NormalExit, CrashExit };
  enum ProcessError { FailedToStart, Crashed, UnknownError };
  // Separate: standard error apart, readable; Merged: into standard output;
  // ForwardedError: the test program's own standard error.
  enum ProcessChannelMode { SeparateChannels, MergedChannels, ForwardedErrorChannel };

  TestProcess();
  ~TestProcess();
  TestProcess(const TestProcess &) = delete;
  TestProcess &operator=(const TestProcess &) = delete;

  void setProcessEnvironment(const QProcessEnvironment &environment);
  void setWorkingDirectory(const QString &directory);
  void setProcessChannelMode(ProcessChannelMode mode);

  // The program is looked up on PATH when it has no slash.
  void start(const QString &program, const QStringList &arguments = {});
  bool waitForStarted(int ms = 30000) const;
  bool waitForReadyRead(int ms = 30000);
  bool waitForFinished(int ms = 30000);

  ProcessState state();
  qint64 processId() const { return m_pid; }
  ProcessError error() const { return m_error; }
  int exitCode() const { return m_exitCode; }
  ExitStatus exitStatus() const { return m_exitStatus; }

  qint64 write(const QByteArray &data);
  void closeWriteChannel();
  bool canReadLine();
  QByteArray readLine();
  QByteArray readAllStandardOutput();
  QByteArray readAll() { return readAllStandardOutput(); }
  QByteArray readAllStandardError();

  void terminate();
  void kill();

  // The program with the test program's standard streams; its exit code,
  // -1 when it crashed, -2 when it could not start.
  static int execute(const QString &program, const QStringList &arguments);

private:
  void drain();
  void reap(bool block);
  void closeFd(int &fd);

  QProcessEnvironment m_environment;
  bool m_ownEnvironment = false;
  QString m_directory;
  ProcessChannelMode m_mode = SeparateChannels;
  pid_t m_pid = 0;
  bool m_running = false;
  ProcessError m_error = UnknownError;
  int m_exitCode = 0;
  ExitStatus m_exitStatus = NormalExit;
  int m_in = -1, m_out = -1, m_err = -1;
  QByteArray m_outBuffer, m_errBuffer;
  std::unique_ptr<QSocketNotifier> m_outNotifier, m_errNotifier;
};
