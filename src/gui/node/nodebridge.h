// The loopback node bridge: the node address the wallet service is given.
// It forwards an allow-listed set of node routes to the verified local node
// or to the public wallet-node endpoint.
#pragma once

#include <functional>

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;


class NodeBridge : public QTcpServer
{
  Q_OBJECT

public:
  explicit NodeBridge(QObject *parent = nullptr);
  ~NodeBridge() override;

  // Listens on 127.0.0.1 at a port the system picks, unless it already does.
  bool start();
  // Closes the listener and aborts every open client connection.
  void stop();
  // Sends body to route and calls back exactly once: the reply bytes, or an
  // empty array on any failure or when the route changed in between.
  void post(const QString &route, const QByteArray &body, qint64 maxBytes,
            std::function<void(QByteArray)> callback, bool usePublic);
  // The network height through the current node route, or -1; called exactly once.
  void blockCount(std::function<void(qint64)> callback);
  // A direct read of "get_transactions" or "is_key_image_spent"; an empty
  // object for every other route and every failure; called exactly once.
  void publicRead(const QString &route, const QJsonObject &body, std::function<void(QJsonObject)> callback);
  // Offers a local node ("http://127.0.0.1:<port>") or withdraws it (empty);
  // the node is used once it has proved its identity.
  void setLocalEndpoint(const QString &endpoint);

signals:
  void routeChanged();
  void localTransactionQueued();

private:
  void attach(QTcpSocket *socket);
  // post, streaming a reply of announced length into relay as it arrives;
  // callback then runs only when nothing was written to relay.
  void send(const QString &route, const QByteArray &body, qint64 maxBytes, std::function<void(QByteArray)> callback,
            bool usePublic, QPointer<QTcpSocket> relay);
  void identityRead(const QUrl &endpoint, quint64 probeGeneration, const QString &method, const QJsonObject &params,
                    std::function<void(QJsonObject)> callback);
  void probe(const QUrl &candidate, quint64 probeGeneration);

  QNetworkAccessManager publicManager;
  QNetworkAccessManager localManager;
  QUrl activeEndpoint;
  QUrl requestedEndpoint;
  QUrl publicEndpoint;
  quint64 generation = 0;
};
