// Stand-in for the node bridge, until the node hosting work replaces this
// file: it listens so the service has a node address, but forwards nothing.
// Every node read answers as a failed one (-1, an empty object); a
// connection from the service is closed at once.
#include "gui/nodebridge.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

NodeBridge::NodeBridge() = default;
NodeBridge::~NodeBridge() = default;

bool NodeBridge::start() { return isListening() || listen(QHostAddress(QHostAddress::LocalHost), 0); }

void NodeBridge::stop() { close(); }

void NodeBridge::blockCount(std::function<void(qint64)> callback)
{
  QTimer::singleShot(0, this, [callback = std::move(callback)]() { callback(-1); });
}

void NodeBridge::publicRead(const QString &, const QJsonObject &, std::function<void(QJsonObject)> callback)
{
  QTimer::singleShot(0, this, [callback = std::move(callback)]() { callback(QJsonObject()); });
}

void NodeBridge::setLocalEndpoint(const QString &) {}

void NodeBridge::incomingConnection(qintptr socketDescriptor)
{
  QTcpSocket socket;
  socket.setSocketDescriptor(socketDescriptor);
  socket.abort();
}
