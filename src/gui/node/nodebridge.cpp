#include "gui/node/nodebridge.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

#include "gui/common/bounded_reply.h"
#include "gui/common/handover.h"
#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
constexpr int maxHead = 16384;
constexpr qint64 maxBody = 2097152;
constexpr qint64 maxBuffer = maxHead + maxBody;
constexpr qint64 maxReply = 16777216;
constexpr int connectionLifetimeMs = 35000;
constexpr int localTimeoutMs = 6000;
constexpr int publicTimeoutMs = 24000;
constexpr qint64 identityLimit = 16384;

bool isSendRoute(const QString &route)
{
  return route == QLatin1String("sendrawtransaction") || route == QLatin1String("send_raw_transaction");
}

QByteArray contentTypeOf(const QByteArray &route)
{
  return route.endsWith(".bin") ? QByteArrayLiteral("application/octet-stream") : QByteArrayLiteral("application/json");
}

bool allowed(const QByteArray &route, const QByteArray &body)
{
  static const QSet<QByteArray> routes = {
      "getblocks.bin", "get_blocks.bin", "get_blocks_by_height.bin", "gethashes.bin", "get_hashes.bin",
      "get_o_indexes.bin", "getouts.bin", "get_outs.bin", "get_output_distribution.bin",
      "get_transaction_pool_hashes.bin", "getinfo", "get_info", "getheight", "get_height", "gettransactions",
      "get_transactions", "get_transaction_pool", "get_transaction_pool_stats", "get_transaction_pool_hashes",
      "is_key_image_spent", "sendrawtransaction", "send_raw_transaction", "get_outs"};
  // The last four are the spellings the wallet service itself sends for the
  // reward lookup, automatic priority, backlog estimate and paid-access check;
  // all read-only, forwarded unchanged.
  static const QSet<QString> methods = {
      QStringLiteral("get_version"), QStringLiteral("get_info"), QStringLiteral("get_block_count"),
      QStringLiteral("getblockcount"), QStringLiteral("get_last_block_header"),
      QStringLiteral("get_block_header_by_height"), QStringLiteral("get_block_header_by_hash"),
      QStringLiteral("get_block_headers_range"), QStringLiteral("get_output_distribution"),
      QStringLiteral("get_output_histogram"), QStringLiteral("get_fee_estimate"), QStringLiteral("hard_fork_info"),
      QStringLiteral("get_twem_stake"), QStringLiteral("get_transaction_pool_backlog"), QStringLiteral("get_block"),
      QStringLiteral("getblock"), QStringLiteral("get_height"), QStringLiteral("getblockheaderbyheight"),
      QStringLiteral("getblockheadersrange"), QStringLiteral("get_txpool_backlog"),
      QStringLiteral("rpc_access_info")};
  if (route == "json_rpc")
    return methods.contains(QJsonDocument::fromJson(body).object().value(QLatin1String("method")).toString());
  return routes.contains(route);
}

QByteArray responseHead(int status, qint64 length, const QByteArray &contentType)
{
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
  head += "Content-Type: " + contentType + "\r\n";
  head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

void respond(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &contentType)
{
  if (socket->state() != QAbstractSocket::ConnectedState)
    return;
  socket->write(responseHead(status, body.size(), contentType));
  if (!body.isEmpty())
    socket->write(body);
  socket->disconnectFromHost();
}

void refuse(QTcpSocket *socket, int status) { respond(socket, status, QByteArray(), QByteArrayLiteral("application/json")); }

QNetworkRequest peerRequest(const QUrl &base, const QString &route, bool local)
{
  QUrl url = base;
  if (local)
  {
    url.setPath(QLatin1Char('/') + route, QUrl::DecodedMode);
    url.setQuery(QString());
  }
  else
  {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("route"), route);
    url.setQuery(query);
  }
  QNetworkRequest request(url);
  request.setTransferTimeout(local ? localTimeoutMs : publicTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Cache-Control", "no-cache, no-store");
  return request;
}

// Aborts a reply as soon as it buffers or announces more than limit bytes.
void bound(QNetworkReply *reply, qint64 limit)
{
  vorn_reply::bound(reply, limit);
  handover::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit]() {
    if (!reply->hasRawHeader("Content-Length"))
      return;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (ok && announced > limit && reply->isRunning())
      reply->abort();
  });
}

bool replyOk(QNetworkReply *reply, qint64 limit)
{
  return reply->error() == QNetworkReply::NoError &&
         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
         reply->bytesAvailable() <= limit;
}

bool publicIdentityOk(QNetworkReply *reply)
{
  const QByteArray genesis = reply->rawHeader("X-VORN-Genesis");
  return genesis.size() == 64 && genesis == QByteArray(vorn_mainnet::genesis) &&
         reply->rawHeader("X-VORN-Rules") == "1" && reply->rawHeader("X-VORN-Staking-Height") == "10000";
}
}  // namespace

NodeBridge::NodeBridge(QObject *parent)
    : QTcpServer(parent), publicEndpoint(QString::fromLatin1(vorn_mainnet::gateway()), QUrl::TolerantMode)
{
  localManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  connect(this, &QTcpServer::newConnection, this, [this]() {
    while (hasPendingConnections())
      attach(nextPendingConnection());
  });
}

NodeBridge::~NodeBridge() = default;

bool NodeBridge::start() { return isListening() || listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }

void NodeBridge::stop()
{
  close();
  for (QTcpSocket *socket : findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly))
    socket->abort();
}

void NodeBridge::attach(QTcpSocket *socket)
{
  socket->setReadBufferSize(maxBuffer + 1);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(connectionLifetimeMs, socket, [socket]() { socket->abort(); });
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
    if (socket->property("sent").toBool())
      return;
    buffer->append(socket->readAll());
    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
    if (buffer->size() > maxBuffer || headEnd > maxHead)
      return refuse(socket, 413);
    if (headEnd < 0)
    {
      if (buffer->size() > maxHead)
        refuse(socket, 413);
      return;
    }
    const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || parts[0] != "POST" || !parts[1].startsWith('/'))
      return refuse(socket, 405);
    // A web page the user opens can reach loopback too, directly or through
    // a name rebound to 127.0.0.1: a browser always names the host it thinks
    // it talks to, and sends an Origin on every cross-site POST. The service
    // names this address bare, its own port not added.
    const QByteArray ownHost = "127.0.0.1:" + QByteArray::number(serverPort());
    bool hostSeen = false;
    qint64 contentLength = -1;
    for (const QByteArray &line : lines)
    {
      const QByteArray lower = line.toLower();
      if (lower.startsWith("origin:"))
        return refuse(socket, 403);
      if (lower.startsWith("host:"))
      {
        const QByteArray host = lower.mid(5).trimmed();
        if (hostSeen || (host != "127.0.0.1" && host != ownHost))
          return refuse(socket, 403);
        hostSeen = true;
        continue;
      }
      if (lower.startsWith("transfer-encoding:"))
        return refuse(socket, 400);
      if (!lower.startsWith("content-length:"))
        continue;
      if (contentLength >= 0)
        return refuse(socket, 400);
      bool ok = false;
      const qint64 value = line.mid(line.indexOf(':') + 1).trimmed().toLongLong(&ok, 10);
      if (!ok || static_cast<quint64>(value) > static_cast<quint64>(maxBody))
        return refuse(socket, 413);
      contentLength = value;
    }
    if (contentLength < 0)
      return refuse(socket, 411);
    if (buffer->size() < headEnd + 4 + contentLength)
      return;
    QByteArray route = parts[1].mid(1);
    if (route == "getblocks_by_height.bin")
      route = "get_blocks_by_height.bin";
    const QByteArray body = buffer->mid(headEnd + 4, contentLength);
    if (!allowed(route, body))
      return refuse(socket, 404);
    socket->setProperty("sent", true);
    buffer->clear();
    const QByteArray contentType = contentTypeOf(route);
    const QPointer<QTcpSocket> guarded(socket);
    send(QString::fromLatin1(route), body, maxReply,
         [guarded, contentType](QByteArray reply) {
           if (!guarded)
             return;
           if (reply.isEmpty())
             refuse(guarded, 503);
           else
             respond(guarded, 200, reply, contentType);
         },
         false, guarded);
  });
}

void NodeBridge::post(const QString &route, const QByteArray &body, qint64 maxBytes,
                      std::function<void(QByteArray)> callback, bool usePublic)
{
  send(route, body, maxBytes, std::move(callback), usePublic, nullptr);
}

void NodeBridge::send(const QString &route, const QByteArray &body, qint64 maxBytes,
                      std::function<void(QByteArray)> callback, bool usePublic, QPointer<QTcpSocket> relay)
{
  const quint64 started = generation;
  const bool local = !usePublic && !activeEndpoint.isEmpty();
  QNetworkRequest request = peerRequest(local ? activeEndpoint : publicEndpoint, route, local);
  request.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeOf(route.toLatin1()));
  QNetworkReply *reply = (local ? localManager : publicManager).post(request, body);
  bound(reply, maxBytes);
  // Bytes still owed to the front's client once the head went out; -1 while
  // nothing was written, so the request can still fail over or answer 503.
  auto owed = std::make_shared<qint64>(-1);
  // A local send's reply is read whole for its status; so is a reply whose
  // length is not announced, since its head could not be written first.
  if (relay && !(local && isSendRoute(route)))
  {
    const QByteArray contentType = contentTypeOf(route.toLatin1());
    handover::connect(reply, &QNetworkReply::metaDataChanged, reply,
                      [this, reply, started, local, maxBytes, relay, owed, contentType]() {
      if (*owed >= 0 || !relay || relay->state() != QAbstractSocket::ConnectedState || generation != started ||
          reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
          (!local && !publicIdentityOk(reply)) || reply->hasRawHeader("Content-Encoding"))
        return;
      bool ok = false;
      const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok, 10);
      if (!ok || announced <= 0 || announced > maxBytes)
        return;
      relay->write(responseHead(200, announced, contentType));
      *owed = announced;
    });
    handover::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, started, relay, owed]() {
      if (*owed < 0)
        return;
      if (!relay || generation != started || reply->bytesAvailable() > *owed)
        return reply->abort();
      const QByteArray chunk = reply->readAll();
      relay->write(chunk);
      // Straight on to the kernel: the next chunk is already on its way.
      relay->flush();
      *owed -= chunk.size();
    });
  }
  handover::connect(reply, &QNetworkReply::finished, this,
          [this, reply, started, local, route, body, maxBytes, relay, owed, callback = std::move(callback)]() {
            reply->deleteLater();
            if (*owed >= 0)
            {
              // The head is out: a reply that stops short can only be cut
              // off, and the client sees fewer bytes than announced.
              if (!relay)
                return;
              if (reply->error() == QNetworkReply::NoError && generation == started &&
                  reply->bytesAvailable() <= *owed)
                relay->write(reply->readAll());
              relay->disconnectFromHost();
              return;
            }
            if (generation != started)
              return callback(QByteArray());
            if (replyOk(reply, maxBytes) && (local || publicIdentityOk(reply)))
            {
              const QByteArray answer = reply->readAll();
              if (local && isSendRoute(route) &&
                  QJsonDocument::fromJson(answer).object().value(QLatin1String("status")).toString() ==
                      QLatin1String("OK"))
                emit localTransactionQueued();
              return callback(answer);
            }
            // A transaction the local node did not take is never handed to
            // the public endpoint behind the user's back.
            if (local && !isSendRoute(route))
              return send(route, body, maxBytes, callback, true, relay);
            callback(QByteArray());
          });
}

void NodeBridge::setLocalEndpoint(const QString &endpoint)
{
  const QUrl parsed(endpoint, QUrl::StrictMode);
  QUrl candidate;
  if (!endpoint.isEmpty() && parsed.isValid() && parsed.scheme() == QLatin1String("http") &&
      parsed.host(QUrl::FullyDecoded) == QLatin1String("127.0.0.1") && parsed.port() >= 1 &&
      parsed.port() <= 65535 && parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment() &&
      (parsed.path().isEmpty() || parsed.path() == QLatin1String("/")))
    candidate = parsed;
  candidate.setPath(QString());
  if (candidate == requestedEndpoint && (candidate.isEmpty() || candidate == activeEndpoint))
    return;
  requestedEndpoint = candidate;
  activeEndpoint = QUrl();
  ++generation;
  emit routeChanged();
  if (!candidate.isEmpty())
    probe(candidate, generation);
}

void NodeBridge::probe(const QUrl &candidate, quint64 probeGeneration)
{
  identityRead(candidate, probeGeneration, QStringLiteral("get_info"), QJsonObject(),
               [this, candidate, probeGeneration](QJsonObject info) {
                 if (info.value(QLatin1String("nettype")).toString() != QLatin1String("mainnet") ||
                     info.value(QLatin1String("vorn_rules_version")).toInteger(-1) != 1 ||
                     info.value(QLatin1String("vorn_staking_activation_height")).toInteger(-1) != 10000 ||
                     info.value(QLatin1String("height")).toInteger(-1) <= 0 ||
                     info.value(QLatin1String("untrusted")).toBool(false))
                   return;
                 identityRead(candidate, probeGeneration, QStringLiteral("get_block_header_by_height"),
                              QJsonObject{{QStringLiteral("height"), 0}},
                              [this, candidate, probeGeneration](QJsonObject result) {
                                if (generation != probeGeneration)
                                  return;
                                const QJsonObject header = result.value(QLatin1String("block_header")).toObject();
                                const QString hash = header.value(QLatin1String("hash")).toString();
                                if (header.value(QLatin1String("height")).toInteger(-1) != 0 || hash.size() != 64 ||
                                    hash != QLatin1String(vorn_mainnet::genesis) ||
                                    header.value(QLatin1String("orphan_status")).toBool(false))
                                  return;
                                activeEndpoint = candidate;
                                ++generation;
                                emit routeChanged();
                              });
               });
}

void NodeBridge::identityRead(const QUrl &endpoint, quint64 probeGeneration, const QString &method,
                              const QJsonObject &params, std::function<void(QJsonObject)> callback)
{
  QNetworkRequest request = peerRequest(endpoint, QStringLiteral("json_rpc"), true);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  const QJsonObject call{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("id"), QStringLiteral("vorn-node-identity")},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params}};
  QNetworkReply *reply = localManager.post(request, QJsonDocument(call).toJson(QJsonDocument::Compact));
  bound(reply, identityLimit);
  handover::connect(reply, &QNetworkReply::finished, this,
                    [this, reply, probeGeneration, callback = std::move(callback)]() {
                      reply->deleteLater();
                      if (generation != probeGeneration)
                        return;
                      const QJsonObject answer = replyOk(reply, identityLimit)
                                                     ? QJsonDocument::fromJson(reply->readAll()).object()
                                                     : QJsonObject();
                      const QJsonObject result = answer.value(QLatin1String("result")).toObject();
                      if (answer.contains(QLatin1String("error")) ||
                          result.value(QLatin1String("status")).toString() != QLatin1String("OK"))
                        return callback(QJsonObject());
                      callback(result);
                    });
}

void NodeBridge::blockCount(std::function<void(qint64)> callback)
{
  post(QStringLiteral("get_height"), QByteArrayLiteral("{}"), 4096,
       [callback = std::move(callback)](QByteArray reply) {
         const QJsonObject answer = QJsonDocument::fromJson(reply).object();
         const qint64 height = answer.value(QLatin1String("height")).toInteger(-1);
         callback(answer.value(QLatin1String("status")).toString() == QLatin1String("OK") && height > 0 ? height
                                                                                                       : -1);
       },
       false);
}

void NodeBridge::publicRead(const QString &route, const QJsonObject &body, std::function<void(QJsonObject)> callback)
{
  if (route != QLatin1String("get_transactions") && route != QLatin1String("is_key_image_spent"))
    return callback(QJsonObject());
  post(route, QJsonDocument(body).toJson(QJsonDocument::Compact), maxBody,
       [callback = std::move(callback)](QByteArray reply) {
         const QJsonObject answer = QJsonDocument::fromJson(reply).object();
         callback(answer.value(QLatin1String("status")).toString() == QLatin1String("OK") ? answer : QJsonObject());
       },
       false);
}
