// Shared by the tests of words, invoices, genesis, contacts and wallet books:
// fake-service answers, the methods a fake was asked, and a wallet unlocked
// and synchronised on the fake.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_mainnet.h"
#include "gui_test_support.h"
#include "fake_node.h"

namespace books_test
{
inline QJsonObject json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
inline QJsonObject result(const QJsonObject &r) { return QJsonObject{{QStringLiteral("result"), r}}; }
inline QJsonObject error(int code)
{
  return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                          {QStringLiteral("message"), QStringLiteral("m")}}}};
}
inline QJsonObject withMethods(const QJsonObject &methods) { return QJsonObject{{QStringLiteral("methods"), methods}}; }
inline QJsonObject merged(QJsonObject base, const QJsonObject &more)
{
  for (auto it = more.begin(); it != more.end(); ++it)
    base.insert(it.key(), it.value());
  return base;
}
inline QJsonObject paramsOf(const QJsonObject &request)
{
  return json(request.value(QLatin1String("body")).toString()).value(QLatin1String("params")).toObject();
}
// Requests the fake answered (a refused login is asked again), optionally of one child.
inline QList<QJsonObject> answered(const FakeService &fake, const QString &method = QString(), int port = 0)
{
  QList<QJsonObject> out;
  for (const QJsonObject &r : fake.requests(method))
    if (r.value(QLatin1String("auth")).toBool() && (port == 0 || r.value(QLatin1String("port")).toInt() == port))
      out.append(r);
  return out;
}
inline QStringList methodsCalled(const FakeService &fake, int port = 0)
{
  QStringList names;
  for (const QJsonObject &r : answered(fake, QString(), port))
    names.append(r.value(QLatin1String("method")).toString());
  return names;
}
inline QString founder() { return QLatin1String(vorn_mainnet::founder); }
inline QJsonObject addressIs(const QString &address)
{
  return result(QJsonObject{{QStringLiteral("address"), address}});
}

// A parish record of the wallet at the address that the controller takes.
inline QJsonObject parishRecord(const QString &address)
{
  return QJsonObject{{QStringLiteral("format"), QStringLiteral("VORN-PARISH-1")},
                     {QStringLiteral("address"), address},
                     {QStringLiteral("genesis"), QLatin1String(vorn_mainnet::genesis)},
                     {QStringLiteral("aura"), 3},
                     {QStringLiteral("guardians"), 0},
                     {QStringLiteral("pending_count"), 0},
                     {QStringLiteral("observed"), 1700000000},
                     {QStringLiteral("budget"), QJsonObject{{QStringLiteral("available_atoms"), 250000000}}},
                     {QStringLiteral("karma"), QStringLiteral("normal")}};
}

// A wallet unlocked on the fake with the given methods, synchronised at
// height 100 of its own fake node.
struct Session
{
  FakeService fake;
  FakeNode node;
  NativeWallet wallet;
  bool routed = false;
  explicit Session(const QJsonObject &methods = QJsonObject())
      : fake(withMethods(methods)), wallet(fake.walletDir())
  {
    node.setHeights({100});
    routed = node.start() && node.route(wallet);
  }
  bool open()
  {
    // Ready and idle: the first round's end also starts the quiet inbox registration.
    return routed && unlockNew(wallet) &&
           waitUntil([&]() { return wallet.property("syncReady").toBool() && !wallet.busy(); }, 15000);
  }
  void setMethods(const QJsonObject &methods) const { fake.setScenario(withMethods(methods)); }
  bool settled() { return waitUntil([&]() { return !wallet.busy(); }, 15000); }
  QString status() const { return statusOf(wallet); }
  // The methods asked since the unlock's round ended.
  QStringList since(qsizetype first) const { return methodsCalled(fake).mid(first); }
  qsizetype asked() const { return methodsCalled(fake).size(); }
};

// Writes the file whole, making its folder first.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace books_test
