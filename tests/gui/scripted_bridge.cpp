/*
 * Implements NodeBridge from a script held in globals: tests fill the bridge_script lists, calls
 * take answers out of them, and counters and bodies record what was asked. Callbacks run later
 * from the event loop, never inside the call itself. When forwardPort is set, accepted connections
 * are joined to a test node, which also supplies the height if none is scripted. The globals
 * outlive a single bridge, so leftovers have to be cleared with reset() between tests.
 */
#include "scripted_bridge.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include "gui/nodebridge.h"

namespace bridge_script
{
QList<qint64> heights;
int blockCounts = 0;
QList<QJsonObject> reads;
QList<QJsonObject> readBodies;
quint16 forwardPort = 0;
NodeBridge *last = nullptr;

// Leaves last alone, as it follows the bridge's lifetime and not the script.
void reset()
{
  heights.clear();
  blockCounts = 0;
  reads.clear();
  readBodies.clear();
  forwardPort = 0;
}
}  // namespace bridge_script

namespace
{
void pipe(QTcpSocket *client)
{
  if (bridge_script::forwardPort == 0)
  {
    client->abort();
    client->deleteLater();
    return;
  }
  // A child of the client socket, so deleting the client also ends the node side.
  auto *node = new QTcpSocket(client);
  node->connectToHost(QHostAddress(QHostAddress::LocalHost), bridge_script::forwardPort);
  QObject::connect(client, &QTcpSocket::readyRead, node, [client, node]() { node->write(client->readAll()); });
  QObject::connect(node, &QTcpSocket::readyRead, client, [client, node]() { client->write(node->readAll()); });
  QObject::connect(node, &QTcpSocket::disconnected, client, [client]() { client->disconnectFromHost(); });
  QObject::connect(client, &QTcpSocket::disconnected, client, [client]() { client->deleteLater(); });
}
}  // namespace

NodeBridge::NodeBridge(QObject *parent) : QTcpServer(parent)
{
  bridge_script::last = this;
  connect(this, &QTcpServer::newConnection, this, [this]() {
    while (hasPendingConnections())
      pipe(nextPendingConnection());
  });
}

NodeBridge::~NodeBridge()
{
  // A newer bridge may already have taken the place; destroying the older one must not clear it.
  if (bridge_script::last == this)
    bridge_script::last = nullptr;
}

// Calling it again while listening keeps the port; otherwise port 0 takes any free one.
bool NodeBridge::start() { return isListening() || listen(QHostAddress(QHostAddress::LocalHost), 0); }

void NodeBridge::stop()
{
  close();
  // close() only ends listening. The search is recursive, so it finds the accepted sockets and the
  // node sockets below them.
  for (QTcpSocket *socket : findChildren<QTcpSocket *>())
    socket->abort();
}

void NodeBridge::blockCount(std::function<void(qint64)> callback)
{
  using namespace bridge_script;
  if (heights.isEmpty() && forwardPort != 0)
  {
    // The test node's own height.
    ++blockCounts;
    auto *network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/getheight").arg(forwardPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network->post(request, QByteArrayLiteral("{}"));
    connect(reply, &QNetworkReply::finished, this, [reply, network, callback = std::move(callback)]() {
      const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
      const qint64 height = answer.value(QLatin1String("height")).toInteger(-1);
      network->deleteLater();
      // An answer that is not OK, cannot be parsed or has no positive height becomes -1.
      callback(answer.value(QLatin1String("status")).toString() == QLatin1String("OK") && height > 0 ? height : -1);
    });
    return;
  }
  // With heights 5 and 6 the calls get 5, 6, 6 and so on.
  const qint64 height = heights.isEmpty() ? -1 : heights.size() > 1 ? heights.takeFirst() : heights.first();
  ++blockCounts;
  QTimer::singleShot(0, this, [callback = std::move(callback), height]() { callback(height); });
}

void NodeBridge::publicRead(const QString &route, const QJsonObject &body, std::function<void(QJsonObject)> callback)
{
  using namespace bridge_script;
  QJsonObject answer;
  // Other routes get an empty object, use up no scripted answer and are not recorded.
  if (route == QLatin1String("get_transactions") || route == QLatin1String("is_key_image_spent"))
  {
    readBodies.append(body);
    answer = reads.isEmpty() ? QJsonObject() : reads.takeFirst();
  }
  QTimer::singleShot(0, this, [callback = std::move(callback), answer]() { callback(answer); });
}

void NodeBridge::setLocalEndpoint(const QString &) { emit routeChanged(); }
