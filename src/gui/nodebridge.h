// The loopback node bridge: the node address the wallet service is given.
#pragma once

#include <functional>

#include <QJsonObject>
#include <QString>
#include <QTcpServer>

class NodeBridge : public QTcpServer
{
  Q_OBJECT

public:
  NodeBridge();
  ~NodeBridge() override;

  // Listens on 127.0.0.1 at a port the system picks, unless it already does.
  bool start();
  // Closes the listener and aborts every open client connection.
  void stop();
  // The network height through the current node route, or -1; called exactly once.
  void blockCount(std::function<void(qint64)> callback);
  // A direct read of "get_transactions" or "is_key_image_spent"; an empty
  // object for every other route and every failure; called exactly once.
  void publicRead(const QString &route, const QJsonObject &body, std::function<void(QJsonObject)> callback);
  void setLocalEndpoint(const QString &endpoint);

signals:
  void routeChanged();
  void localTransactionQueued();

protected:
  void incomingConnection(qintptr socketDescriptor) override;
};
