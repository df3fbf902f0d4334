// The peer server: five actions answered from the local node inside an
// identity envelope. Its reader is its own: it judges one request per
// connection and never forwards raw bytes.
#include <algorithm>
#include <utility>

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "gui/peer/vornpeer_impl.h"

#include "gui/common/vorn_hex.h"

namespace
{
// Must hold the largest head, the blank line and the largest body together: 16384 + 4 + 2097408 =
// 2113796, which fits.
constexpr qint64 maxBuffer = 2129920;
constexpr qint64 maxHead = 16384;
// Leaves 256 bytes around the longest accepted tx_as_hex of 2097152 characters for the JSON that
// wraps it.
constexpr qint64 maxBody = 2097408;
// 72 MiB: the 64 MiB of blob characters a round may carry, and 8 MiB for everything else.
constexpr qint64 maxAnswer = 75497472;
constexpr int nodeTimeoutMs = 12000;
constexpr int gateMs = 30000;
// One host cannot take all the slots from the others.
constexpr int connectionsPerAddress = 2;
constexpr int keptRoundAnswers = 2;
const QByteArray unavailable = QByteArrayLiteral("{\"error\":\"Request unavailable\"}");

// Accepts only the plain form of a number: "0" and "120" pass, "007", "+5" and an empty text do
// not. Eighteen digits always fit into qint64.
bool decimalHeight(const QString &text, qint64 &height)
{
  if (text.isEmpty() || text.size() > 18 || (text.size() > 1 && text.startsWith(u'0')))
    return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9')
      return false;
  bool ok = false;
  height = text.toLongLong(&ok);
  return ok;
}
}  // namespace

// Applies the sharing settings from scratch: the listener and all open connections go first, so it
// can be called again after a change.
void VornPeer::Impl::configureServer()
{
  server.close();
  // Loops over a copy, because abort() can emit disconnected, whose handler removes the socket
  // from connections.
  for (QTcpSocket *socket : QSet<QTcpSocket *>(connections))
    socket->abort();
  if (!shareEnabled)
  {
    emit owner->listenChanged(0, VornPeer::tr("Sdílení uzlu je vypnuté."));
    return;
  }
  // The signal reports the port actually bound, which differs from the setting when that is 0 and
  // the system chooses.
  if (server.listen(QHostAddress::AnyIPv4, static_cast<quint16>(listenPort & 0xffff)))
    emit owner->listenChanged(server.serverPort(), VornPeer::tr("Komunitní VORN peer naslouchá na portu %1.")
                                                       .arg(server.serverPort()));
  else
    emit owner->listenChanged(0, VornPeer::tr("Port komunitního uzlu nelze otevřít."));
}

// Takes in every pending connection, up to eight in all and two per address, and sets up its
// clean-up, time limit and reader.
void VornPeer::Impl::acceptConnections()
{
  while (QTcpSocket *socket = server.nextPendingConnection())
  {
    const QHostAddress address = socket->peerAddress();
    const auto sameAddress = [&address](QTcpSocket *open) { return open->peerAddress().isEqual(address); };
    if (connections.size() > 7 ||
        std::count_if(connections.cbegin(), connections.cend(), sameAddress) >= connectionsPerAddress)
    {
      // The disconnected handler is not connected yet, so a socket turned away must be deleted
      // here.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connections.insert(socket);
    socket->setReadBufferSize(maxBuffer);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(socket, &QTcpSocket::disconnected, owner, [this, socket] {
      connections.remove(socket);
      socket->deleteLater();
    });
    // One limit of 20 seconds for the whole exchange, answer included. Arriving data does not
    // restart it, so a slow sender cannot hold a slot longer. As a child of the socket the timer
    // goes with it.
    QTimer *timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, &QTcpSocket::abort);
    timer->start(20000);
    // Shared by the reader's calls for this one connection and released with the connection to
    // readyRead.
    auto buffer = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, owner,
                     [this, socket, buffer, finished] { readRequest(socket, *buffer, *finished); });
  }
}

// Runs on each arrival of data and parses the collected bytes from the start until the request is
// complete. Then it sets finished and calls dispatch() once.
void VornPeer::Impl::readRequest(QTcpSocket *socket, QByteArray &buffer, bool &finished)
{
  // Data after a judged request ends the connection, even if the answer is still being prepared.
  if (finished)
    return socket->abort();
  // Reads at most one byte past the limit, enough to notice the excess without storing more of it.
  buffer.append(socket->read(qMin(socket->bytesAvailable(), maxBuffer + 1 - buffer.size())));
  auto refuse = [&](int status) {
    finished = true;
    reject(socket, status);
  };
  if (buffer.size() > maxBuffer)
    return refuse(413);
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0)
  {
    // Without this check a head that never ends could grow to the whole buffer limit.
    if (buffer.size() > maxHead)
      refuse(413);
    return;
  }
  if (headEnd > maxHead)
    return refuse(413);
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> words = lines.first().trimmed().split(' ');
  // Exactly method, target and version; a doubled space yields an empty fourth word and is
  // refused.
  if (words.size() != 3 || (words[2] != "HTTP/1.1" && words[2] != "HTTP/1.0"))
    return refuse(400);
  qint64 contentLength = -1;
  QByteArray contentType;
  for (qsizetype i = 1; i < lines.size(); ++i)
  {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      return refuse(400);
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length")
    {
      // contentLength is still -1 at the first such header, so a second one is refused even if it
      // agrees. Eight digits cannot overflow.
      bool digits = !value.isEmpty() && value.size() <= 8 && contentLength < 0;
      for (char c : value)
        digits = digits && c >= '0' && c <= '9';
      if (!digits)
        return refuse(400);
      contentLength = value.toLongLong();
      if (contentLength > maxBody)
        return refuse(413);
    }
    else if (name == "content-type")
      contentType = value.toLower();
    else if (name == "transfer-encoding" || name == "content-encoding")
      return refuse(400);
  }
  // With headEnd 100 and a length of 50 the request is complete at 154 bytes. A missing length
  // counts as 0 here.
  const qint64 required = qMax<qint64>(contentLength, 0) + headEnd + 4;
  if (buffer.size() < required)
    return;
  // Surplus bytes would be a second request or a wrong length; neither is accepted.
  if (buffer.size() > required)
    return refuse(400);
  // Set before dispatch() because the answer may come much later, and until then readyRead can
  // fire again.
  finished = true;
  const QByteArray &method = words[0];
  if (method == "GET" && contentLength > 0)
    return reject(socket, 400);
  // The type must match exactly, so one with a charset parameter is refused as well.
  if (method == "POST" && (contentLength < 0 || contentType != "application/json"))
    return reject(socket, 400);
  const QByteArray body = buffer.mid(headEnd + 4);
  const QByteArray target = words[1];
  buffer.clear();
  dispatch(socket, method, target, body);
}

// Answers are given only while the local node was found ready within the last 30 seconds.
bool VornPeer::Impl::gateOpen() const
{
  return localReady && !localEndpoint.isEmpty() && now() - localCheckedAt <= gateMs;
}

// Checks target, query and method, then starts the action. The socket travels as a QPointer, since
// the client may be gone before the node replies; write() then does nothing.
void VornPeer::Impl::dispatch(QPointer<QTcpSocket> socket, const QByteArray &method, const QByteArray &target,
                              const QByteArray &body)
{
  if (!gateOpen())
    return reject(socket, 503);
  const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
  // Only a bare path is accepted. A target with a scheme, host or fragment gets 404, which also
  // covers the form "//host/peer".
  if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty() || url.hasFragment() ||
      (url.path() != QLatin1String("/") && url.path() != QLatin1String("/peer")))
    return reject(socket, 404);
  QHash<QString, QString> query;
  for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
  {
    static const QStringList keys{QStringLiteral("action"), QStringLiteral("height"), QStringLiteral("parent"),
                                  QStringLiteral("after")};
    // A repeated key is refused rather than letting one value win. A known key that the action
    // does not use is ignored.
    if (!keys.contains(item.first) || query.contains(item.first))
      return reject(socket, 400);
    query.insert(item.first, item.second);
  }
  const QString action = query.value(QStringLiteral("action"));
  // Comes before the action is known to exist: an unknown action gives 405 with POST and 404 with
  // GET.
  if (method != (action == QLatin1String("submit") ? "POST" : "GET"))
    return reject(socket, 405);
  // The node's own failure texts never reach the client.
  const auto blockHeader = [this, socket](int failure, bool check) {
    // Builds the reply handler for both header actions; failure is the status sent when the node
    // fails or, with check set, when its header does not parse.
    return [this, socket, failure, check](QJsonObject result, QString text) {
      const QJsonObject header = result.value(QLatin1String("block_header")).toObject();
      vorn_peer::Head head;
      if (!text.isEmpty() || (check && !vorn_peer::parseHeader(header, head)))
        return reject(socket, failure);
      respond(socket, 200, envelope(header));
    };
  };
  if (action == QLatin1String("tip"))
    return rpc(QStringLiteral("get_last_block_header"), {}, blockHeader(503, true), nodeTimeoutMs);
  if (action == QLatin1String("header") || action == QLatin1String("round"))
  {
    qint64 height = 0;
    if (!decimalHeight(query.value(QStringLiteral("height")), height))
      return reject(socket, 400);
    if (action == QLatin1String("header"))
      return rpc(QStringLiteral("get_block_header_by_height"), {{QStringLiteral("height"), height}},
                 blockHeader(404, false), nodeTimeoutMs);
    const QString parent = query.value(QStringLiteral("parent"));
    // A round needs a block before it, so it cannot start at height 0.
    if (height < 1 || !vorn_hex::lowerHex64(parent))
      return reject(socket, 400);
    return serveRound(socket, height, parent);
  }
  if (action == QLatin1String("pool"))
  {
    const QString after = query.value(QStringLiteral("after"));
    if (!after.isEmpty() && !vorn_hex::lowerHex64(after))
      return reject(socket, 400);
    return readPool([this, socket, after](QList<PoolRow> rows, QString text) {
      if (!text.isEmpty())
        return reject(socket, 503);
      QJsonArray page;
      QString next;
      qint64 characters = 0;
      QString last;
      for (const PoolRow &row : rows)
      {
        // Rows come sorted from readPool(), so this skips exactly the earlier pages; an empty
        // after skips nothing.
        if (!(row.idHash > after))
          continue;
        // A page ends at 16 rows or 4194304 characters, and next names its last row. With 20 small
        // rows the first page has 16, and the second has 4 and an empty next. One blob is at most
        // half the character limit, so the first row always fits and last is set before a break.
        if (page.size() >= 16 || characters + row.txBlob.size() > 4194304)
        {
          next = last;
          break;
        }
        page.append(QJsonObject{{QStringLiteral("id_hash"), row.idHash}, {QStringLiteral("tx_blob"), row.txBlob}});
        characters += row.txBlob.size();
        last = row.idHash;
      }
      respond(socket, 200, envelope({{QStringLiteral("transactions"), page}, {QStringLiteral("next"), next}}));
    });
  }
  if (action == QLatin1String("submit"))
  {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    const QString hex = object.value(QLatin1String("tx_as_hex")).toString();
    // The object may hold tx_as_hex and nothing else, so a client cannot pass further options on
    // to the node.
    if (!document.isObject() || object.size() != 1 || !object.value(QLatin1String("tx_as_hex")).isString() ||
        !vorn_peer::validHex(hex, 2097152))
      return reject(socket, 400);
    return route(QStringLiteral("send_raw_transaction"),
                 {{QStringLiteral("tx_as_hex"), hex}, {QStringLiteral("do_not_relay"), false}},
                 [this, socket, hex](QJsonObject reply, QString text) {
                   // A node failure and a refused transaction look the same to the client.
                   if (!text.isEmpty() || !vorn_peer::accepted(reply))
                     return reject(socket, 422);
                   // The submitting peer compares this with its own fingerprint in relay() before
                   // it counts the transaction as delivered.
                   const QString print = vorn_peer::fingerprint(hex);
                   remember(seen, QStringLiteral("local:") + print, now() + 60000);
                   respond(socket, 200,
                           envelope({{QStringLiteral("status"), QStringLiteral("OK")},
                                     {QStringLiteral("tx_fingerprint"), print}}));
                   // Brings the next poll forward so the new transaction travels on soon. A cycle
                   // already running restarts the timer itself.
                   if (!poolBusy && !localEndpoint.isEmpty())
                     poolTimer.start(100);
                 },
                 nodeTimeoutMs);
  }
  reject(socket, 404);
}

// Answers a round request, asking the node once for all equal requests. The first creates an entry
// and starts the call, later ones join its waiting list, and once it is ready they get the stored
// bytes.
void VornPeer::Impl::serveRound(QPointer<QTcpSocket> socket, qint64 height, const QString &parent)
{
  // The tip and the generation belong to the key, so a new local head makes the kept answers
  // unusable.
  for (const std::shared_ptr<RoundAnswer> &kept : roundAnswers)
    if (kept->height == height && kept->parent == parent && kept->tip == localHead.hash &&
        kept->generation == generation)
    {
      if (kept->ready)
        return write(socket, kept->status, kept->body);
      return kept->waiting.append(socket);
    }
  auto answer = std::make_shared<RoundAnswer>();
  answer->height = height;
  answer->parent = parent;
  answer->tip = localHead.hash;
  answer->generation = generation;
  answer->waiting.append(socket);
  // Newest first, so the oldest falls out. Clients waiting on a dropped entry still get their
  // answer, because finish holds the entry too.
  roundAnswers.prepend(answer);
  if (roundAnswers.size() > keptRoundAnswers)
    roundAnswers.removeLast();
  // Everyone waiting gets the same bytes; only a good answer is kept.
  const auto finish = [this, answer](int status, const QByteArray &body) {
    answer->ready = true;
    answer->status = status;
    // A failure goes to those waiting now, but its entry is removed so that the next request asks
    // the node again.
    if (status == 200)
      answer->body = body;
    else
      roundAnswers.removeOne(answer);
    // The list is emptied before the first write, so no socket can be answered twice.
    for (const QPointer<QTcpSocket> &waiting : std::exchange(answer->waiting, {}))
      write(waiting, status, body);
  };
  rpc(QStringLiteral("get_vorn_round"),
      {{QStringLiteral("start_height"), height}, {QStringLiteral("previous_block"), parent}},
      [this, finish](QJsonObject result, QString text) {
        if (!text.isEmpty())
          return finish(404, unavailable);
        // Only four fields are passed on. Missing transactions become an empty list, while the
        // other three are left out if the node did not send them.
        QJsonObject round{{QStringLiteral("transactions"), result.value(QLatin1String("transactions")).toArray()}};
        for (const char *key : {"blocks", "next_height", "last_block"})
          if (result.contains(QLatin1String(key)))
            round.insert(QLatin1String(key), result.value(QLatin1String(key)));
        serialize(200, envelope(round), finish);
      },
      nodeTimeoutMs);
}

void VornPeer::Impl::respond(QPointer<QTcpSocket> socket, int status, const QJsonObject &object)
{
  serialize(status, object, [socket](int finalStatus, const QByteArray &body) { write(socket, finalStatus, body); });
}

// Turns the object into text through offThread(), as a round can be very large, then calls then
// with status and bytes. The two steps share body and finalStatus: the first fills them, the
// second hands them on.
void VornPeer::Impl::serialize(int status, const QJsonObject &object, std::function<void(int, QByteArray)> then)
{
  auto body = std::make_shared<QByteArray>();
  auto finalStatus = std::make_shared<int>(status);
  offThread(
      [object, body, finalStatus] {
        *body = vorn_peer::compactJson(object);
        // Too large an answer becomes a short 503, which serveRound() treats like other failures
        // and does not keep.
        if (body->size() > maxAnswer)
        {
          *body = QByteArrayLiteral("{\"error\":\"Response limit\"}");
          *finalStatus = 503;
        }
      },
      [body, finalStatus, then = std::move(then)] { then(*finalStatus, std::move(*body)); });
}

// The last step of each answer, good or bad. A socket that was deleted or is no longer connected
// is skipped quietly.
void VornPeer::Impl::write(QPointer<QTcpSocket> socket, int status, const QByteArray &body)
{
  if (!socket || socket->state() != QAbstractSocket::ConnectedState)
    return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                    "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: close\r\n"
                    "Content-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n";
  socket->write(head);
  socket->write(body);
  // Closes only after the queued bytes are sent, where abort() would discard them. The
  // disconnected handler then frees the slot.
  socket->disconnectFromHost();
}

// Each refusal carries the same body, so only the status tells the client anything.
void VornPeer::Impl::reject(QPointer<QTcpSocket> socket, int status)
{
  write(socket, status, unavailable);
}

// Wraps a result in the identity that envelopeMatches() checks on the receiving side.
QJsonObject VornPeer::Impl::envelope(const QJsonObject &result) const
{
  QJsonObject object{{QStringLiteral("network"), network.name},
                     {QStringLiteral("genesis"), network.genesis},
                     {QStringLiteral("result"), result},
                     {QStringLiteral("peer_protocol"), 2},
                     {QStringLiteral("peer_id"), peerId},
                     {QStringLiteral("capabilities"), QJsonArray{QStringLiteral("pool"), QStringLiteral("submit")}}};
  if (network.stakingActivationHeight >= 0)
    object.insert(QStringLiteral("staking_activation_height"), network.stakingActivationHeight);
  if (network.rulesVersion >= 0)
    object.insert(QStringLiteral("vorn_rules_version"), network.rulesVersion);
  return object;
}

// Accepts a reply only from another peer of the same network and rules. The fields are compared as
// JSON values, so a value of the wrong type does not match.
bool VornPeer::Impl::envelopeMatches(const QJsonObject &object) const
{
  // Gives -1 for a missing or unsuitable number, which cannot equal the non-negative values it is
  // compared with.
  const auto integer = [&](const char *key) {
    qint64 value = -1;
    return vorn_peer::wholeNumber(object.value(QLatin1String(key)), LLONG_MIN, LLONG_MAX, value) ? value : -1;
  };
  // This peer's own id means it has reached itself, for example through its public address.
  if (object.value(QLatin1String("peer_id")) == QJsonValue(peerId))
    return false;
  if (object.value(QLatin1String("network")) != QJsonValue(network.name) ||
      object.value(QLatin1String("genesis")) != QJsonValue(network.genesis))
    return false;
  if (network.stakingActivationHeight >= 0 && integer("staking_activation_height") != network.stakingActivationHeight)
    return false;
  if (network.rulesVersion >= 0 && integer("vorn_rules_version") != network.rulesVersion)
    return false;
  return object.value(QLatin1String("result")).isObject();
}
