// Shared pieces of the desktop wallet's QtTest programs: a folder for the
// fake service's scenario and log, a wallet folder, and waiting.
#pragma once

#include <functional>
#include <memory>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

class NativeWallet;

struct FakeService
{
  QTemporaryDir control;
  QTemporaryDir wallets;

  // Writes the scenario and points the next started fake at this folder.
  explicit FakeService(const QJsonObject &scenario = QJsonObject());
  void setScenario(const QJsonObject &scenario) const;
  QString walletDir() const { return wallets.path() + QStringLiteral("/wallet"); }
  // Every line the fake logged, in order.
  QList<QJsonObject> log() const;
  QList<QJsonObject> requests(const QString &method = QString()) const;
  int events(const QString &event) const;
};

class QObject;

// QTest::qExec, less the cases named in "--except a,b,...": one CTest entry
// runs the cases that wait out long timers by name and another runs the rest
// this way, so a case added later still runs. A name that is no case fails.
int qExecExcept(QObject &test, int argc, char **argv);

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int ms);
// Unlocks a new wallet on the fake and waits for the end of the unlock.
bool unlockNew(NativeWallet &wallet, const QString &password = QStringLiteral("password-123"));
QString statusOf(const NativeWallet &wallet);
QString syncStatusOf(const NativeWallet &wallet);
// Whether the process runs: one ended but not yet reaped counts as ended.
bool processAlive(qint64 pid);
// Whether a session folder's lock (vorn_session::Folder) can be taken: no
// run or child holds it.
bool lockFree(const QByteArray &path);
// This program's environment with the temporary folder in `folder`, for a
// child the test may kill outright: what it leaves there goes with the folder.
QProcessEnvironment environmentWithTemp(const QString &folder);
// Output of a Python program given its text and standard input.
QByteArray python(const QString &program, const QByteArray &input);
// A history entry as the pages' scripts read it: every property of its type
// under its name, its recipients likewise; a map stays as it is.
QVariantMap scriptView(const QVariant &entry);
// The scripts' view of the wallet's history row with this id, or an empty map.
QVariantMap historyRowById(const QVariantList &history, const QString &id);
