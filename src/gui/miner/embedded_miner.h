// The embedded miner's engine: one pool connection, the current job and the
// hashing threads of one mining run. Lives on the controller's miner thread.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "gui/miner/vorn_classic.h"

class EmbeddedMiner : public QObject
{
  Q_OBJECT

public:
  explicit EmbeddedMiner(QObject *parent = nullptr);
  ~EmbeddedMiner() override;

  bool start(const QString &host, quint16 port, const QString &login, const QString &password, int threads, int limit,
             int profile, vorn_classic::Algorithm algorithm);
  void stop();

  struct Impl;

signals:
  void started();
  void stopped();
  void stats(double hashRate, int acceptedShares, int rejectedShares);
  void status(const QString &text);
  void notice(const QString &message, const QString &detail);
  void error(const QString &text);
  void preparationChanged(bool preparing, int percent);
  void runtimeChanged(const QString &memoryMode, bool jit, int duty, int threads, const QString &detail);
  void deviceStateChanged(int thermalStatus);
  void safetyStopped(const QString &reason);

private:
  std::unique_ptr<Impl> d;
};
