// Helpers shared by the miner's test programs: the fake pool process, Python
// and shell references, waiting, and a recorder of the engine's signals.
#pragma once

#include <functional>
#include <memory>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include "test_process.h"

class EmbeddedMiner;

// Output of a Python program given its text and standard input.
QByteArray python(const QString &program, const QByteArray &input);
// Output of a shell pipeline given its standard input.
QByteArray shell(const QString &command, const QByteArray &input);
// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int ms);

class FakePool
{
public:
  // protocol: "rx", "sha256d" or "scrypt"; scenario: {"connections": [...]}.
  FakePool(const QString &protocol, const QJsonObject &scenario);
  ~FakePool();
  quint16 port() const { return m_port; }
  QList<QJsonObject> log() const;
  QList<QJsonObject> events(const QString &event) const;
  // Messages the engine sent, optionally only those with this method.
  QList<QJsonObject> received(const QString &method = QString()) const;

private:
  QTemporaryDir dir;
  TestProcess m_process;
  quint16 m_port = 0;
};

struct Emitted
{
  QString signal;
  QVariantList args;
};

// Every signal of one engine, in order.
class SignalLog
{
public:
  explicit SignalLog(EmbeddedMiner &miner);
  QList<Emitted> all;
  QList<Emitted> of(const QString &signal) const;
  int count(const QString &signal) const { return int(of(signal).size()); }
  bool has(const QString &signal, const QVariantList &args) const;
  void clear() { all.clear(); }

private:
  // Ends the connections when the log goes before the engine.
  QObject context;
};

// A seed the test programs' genesis value names.
QByteArray testSeed();
