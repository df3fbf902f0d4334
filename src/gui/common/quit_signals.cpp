/*
 * Carries a signal from its handler into the event loop through a non-blocking pipe. onSignal()
 * can only use async-signal-safe calls, so it writes one byte, and drain() later emits received()
 * for it. The pipe and saved handlers are file-wide because a handler is given no object.
 */
#include "gui/common/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace
{
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
int quitPipe[2] = {-1, -1};
struct sigaction previous[sizeof handled / sizeof handled[0]];

void onSignal(int number)
{
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a request to end.
  [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
  // Made before the handlers are installed, so that a signal always finds a pipe to write to.
  if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    qFatal("The signal pipe cannot be made");
  notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof handled / sizeof handled[0]; ++i)
    ::sigaction(handled[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
  // Handlers go back first; otherwise a late signal would write to a closed descriptor.
  for (size_t i = 0; i < sizeof handled / sizeof handled[0]; ++i)
    ::sigaction(handled[i], &previous[i], nullptr);
  delete notifier;
  ::close(quitPipe[0]);
  ::close(quitPipe[1]);
  quitPipe[0] = quitPipe[1] = -1;
}

void QuitSignals::drain()
{
  unsigned char byte = 0;
  while (::read(quitPipe[0], &byte, 1) == 1)
    emit received(byte);
}
