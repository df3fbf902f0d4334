// Two loopback origins for the node bridge tests: the public wallet-node
// endpoint over HTTPS (on a port the system picks, which the tests' endpoints
// then name; under a CA made for the run and trusted by this process only) and
// a local node over HTTP.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include "test_process.h"

class NodeBridge;

struct FrontReply
{
  int status = 0;  // -1: no HTTP reply at all
  QByteArray body;
  QByteArray type;
};

class BridgeOrigins
{
public:
  ~BridgeOrigins();
  // Also points the test endpoints (node_test_values.cpp) at the public origin.
  bool start();
  void nameInEndpoints() const;
  // Default scripts, empty logs.
  void reset();
  void setPublic(const QJsonObject &script);
  // The identity answers stay unless the script brings its own rules.
  void setLocal(const QJsonObject &script);
  void clearLogs();
  QList<QJsonObject> publicLog(const QString &key) const;
  QList<QJsonObject> localLog(const QString &key) const;
  quint16 localPort() const { return local.port; }
  QString localEndpoint() const;
  // Offers the local origin to the bridge and waits until it is verified.
  bool verifyLocal(NodeBridge &bridge);
  // Runs bridge_client.py: raw connections, all at once.
  QJsonArray rawClient(quint16 port, const QJsonArray &cases);
  FrontReply through(NodeBridge &bridge, const QByteArray &route, const QByteArray &body);
  void throughAsync(NodeBridge &bridge, const QByteArray &route, const QByteArray &body, FrontReply *out);

  static QJsonObject goodInfo();
  static QJsonObject goodHeader();
  static QJsonObject localScript(const QJsonObject &info, const QJsonObject &header);

private:
  struct Origin
  {
    TestProcess process;
    quint16 port = 0;
    QString script;
    QString log;
  };
  bool launch(Origin &origin, quint16 port, bool tls);
  static void write(const QString &path, const QJsonObject &script);
  static QList<QJsonObject> read(const QString &path, const QString &key);

  QTemporaryDir dir;
  Origin publicOrigin;
  Origin local;
  QNetworkAccessManager client;
};
