// The session's requests to end (SIGTERM, SIGINT, SIGHUP) as a Qt signal:
// the handler only writes the signal's number into a pipe, and the event loop
// reads it, so the program can lock its wallet and quit the ordinary way.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
  Q_OBJECT

public:
  // One instance at a time; it restores the previous handlers when it goes.
  explicit QuitSignals(QObject *parent = nullptr);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals &) = delete;
  QuitSignals &operator=(const QuitSignals &) = delete;

signals:
  void received(int signal);

private:
  void drain();

  QSocketNotifier *notifier = nullptr;
};
