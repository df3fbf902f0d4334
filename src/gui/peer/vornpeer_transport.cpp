// Every outgoing request of the community peer: one bounded transport and
// its fronts for the local node and for other peers.
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "gui/common/handover.h"
#include "gui/peer/vornpeer_impl.h"

namespace
{
// 72 MiB. It also bounds every answer of the local node, since rpc and route both pass it.
constexpr qint64 roundReplyLimit = 75497472;
// 4 MiB plus 128 KiB.
constexpr qint64 poolReplyLimit = 4325376;
constexpr qint64 smallReplyLimit = 131072;
}  // namespace

// Common path of all requests: send, collect under a limit, check the status, parse off the
// thread, report. done gets an empty text on success. It is called at most once, and not at all if
// generation changed meanwhile. body is ignored for GET.
void VornPeer::Impl::request(const QUrl &url, const QByteArray &method, const QJsonObject &body, qint64 limit,
                             int timeoutMs, bool useNode, Reply done, bool checkIdentity)
{
  QNetworkRequest request(url);
  // This limit starts again whenever data moves, so a slow trickle could run on for long. The
  // single-shot timer below caps the whole request at the same length.
  request.setTransferTimeout(timeoutMs);
  // Redirects are not followed: a 3xx answer fails the test for status 200 below.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Cache-Control", "no-cache, no-store");
  request.setRawHeader("Content-Type", "application/json");
  QNetworkAccessManager &manager = useNode ? nodeManager : peerManager;
  QNetworkReply *reply = method == "GET" ? manager.get(request)
                                         : manager.post(request, vorn_peer::compactJson(body));
  // Qt stops reading from the socket once this much is waiting, so drain has to empty it for a
  // larger reply to continue.
  reply->setReadBufferSize(262144);
  pending.insert(reply);
  // Remembered to tell later whether the reply still belongs to the current generation.
  const int sent = generation;
  QTimer *timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
  timer->start(timeoutMs);

  auto buffer = std::make_shared<QByteArray>();
  auto overflow = std::make_shared<bool>(false);
  // Never more than one byte past the limit is held.
  auto drain = [reply, buffer, overflow, limit] {
    // With a limit of 100 and 98 bytes held, at most 3 are read. If all 3 arrive the total is 101
    // and the reply is refused, while exactly 100 still passes.
    while (!*overflow && reply->isOpen() && reply->bytesAvailable() > 0)
    {
      // Sized by what arrived: a read sized by the limit maps 72 MiB per call.
      const QByteArray chunk = reply->read(qMin(reply->bytesAvailable(), limit - buffer->size() + 1));
      if (chunk.isEmpty())
        break;
      if (buffer->size() + chunk.size() > limit)
      {
        *overflow = true;
        // The flag is raised first because abort can emit finished at once, and that handler must
        // see it.
        reply->abort();
        break;
      }
      buffer->append(chunk);
    }
  };
  // Qt may free these two on its network thread.
  handover::connect(reply, &QNetworkReply::readyRead, owner, drain);
  handover::connect(reply, &QNetworkReply::finished, owner,
                    [this, reply, buffer, overflow, drain, sent, checkIdentity, done = std::move(done)] {
                      // The last bytes may still be unread when finished arrives.
                      drain();
                      pending.remove(reply);
                      reply->deleteLater();
                      // Silently dropped: done is not called, so state that waits for it, such as
                      // polling, is not reset from here.
                      if (generation != sent)
                        return;
                      // Tested before the error, since the abort in drain also leaves one and
                      // would hide the real reason.
                      if (*overflow)
                        return done({}, VornPeer::tr("Odpověď překročila bezpečný limit."));
                      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                      if (reply->error() != QNetworkReply::NoError || status != 200)
                        return done({}, VornPeer::tr("Uzel neodpověděl včas nebo požadavek odmítl."));
                      // The headers are compared as exact text, so a missing one, which reads as
                      // empty, fails against a number.
                      if (checkIdentity &&
                          (reply->rawHeader("X-VORN-Genesis") != network.genesis.toLatin1() ||
                           reply->rawHeader("X-VORN-Rules") != QByteArray::number(network.rulesVersion) ||
                           reply->rawHeader("X-VORN-Staking-Height") !=
                               QByteArray::number(network.stakingActivationHeight)))
                        return done({}, VornPeer::tr("Nesouhlasí identita záložního uzlu."));
                      // A round is up to 72 MiB of text: parsed where it cannot hold up the GUI.
                      auto raw = std::make_shared<QByteArray>(std::move(*buffer));
                      buffer->clear();
                      auto parsed = std::make_shared<QJsonObject>();
                      auto valid = std::make_shared<bool>(false);
                      // The worker touches only the three shared holders and no member of this
                      // object. Results are handed over in the second callback.
                      offThread(
                          [raw, parsed, valid] {
                            QJsonParseError error;
                            const QJsonDocument document = QJsonDocument::fromJson(*raw, &error);
                            raw->clear();
                            *valid = error.error == QJsonParseError::NoError && document.isObject();
                            *parsed = document.object();
                          },
                          [this, parsed, valid, sent, done] {
                            // Checked again, as the generation may have changed during parsing.
                            if (generation != sent)
                              return;
                            if (!*valid)
                              return done({}, VornPeer::tr("Neplatná odpověď uzlu."));
                            done(std::move(*parsed), QString());
                          });
                    });
}

// Success needs all of: no error member, an object as result, and status OK inside it. Without an
// endpoint done runs before rpc returns, so callers must have their state in order before the
// call.
void VornPeer::Impl::rpc(const QString &method, const QJsonObject &params, Reply done, int timeoutMs)
{
  if (localEndpoint.isEmpty())
    return done({}, VornPeer::tr("Místní uzel není připojen."));
  QUrl url(localEndpoint);
  url.setPath(QStringLiteral("/json_rpc"));
  url.setQuery(QString());
  const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("id"), QStringLiteral("vorn-peer")},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params}};
  request(url, "POST", body, roundReplyLimit, timeoutMs, true,
          [done = std::move(done)](QJsonObject reply, QString text) {
            if (!text.isEmpty())
              return done({}, text);
            const QJsonValue result = reply.value(QLatin1String("result"));
            if (reply.contains(QLatin1String("error")) || !result.isObject() ||
                result.toObject().value(QLatin1String("status")) != QJsonValue(QStringLiteral("OK")))
              return done({}, VornPeer::tr("Místní VORN uzel požadavek neověřil."));
            done(result.toObject(), QString());
          },
          false);
}

// Unlike rpc, the status sits at the top level of the reply, and a refusal passes the reply on
// with the error text so that the caller can read its details.
void VornPeer::Impl::route(const QString &name, const QJsonObject &params, Reply done, int timeoutMs)
{
  QUrl url(localEndpoint);
  url.setPath(QLatin1Char('/') + name);
  url.setQuery(QString());
  request(url, "POST", params, roundReplyLimit, timeoutMs, true,
          [done = std::move(done)](QJsonObject reply, QString text) {
            if (!text.isEmpty())
              return done({}, text);
            if (reply.value(QLatin1String("status")) != QJsonValue(QStringLiteral("OK")))
              return done(reply, VornPeer::tr("Místní VORN uzel požadavek odmítl."));
            done(reply, QString());
          },
          false);
}

// Pool and round replies need more room than the small default, and rounds more time as well.
void VornPeer::Impl::remote(const QString &peerUrl, const QString &action, const QList<QPair<QString, QString>> &items,
                            Reply done, const QJsonObject &body, bool post)
{
  qint64 limit = smallReplyLimit;
  int timeoutMs = 8000;
  if (action == QLatin1String("round"))
  {
    limit = roundReplyLimit;
    timeoutMs = 30000;
  }
  else if (action == QLatin1String("pool"))
    limit = poolReplyLimit;
  QUrl url(peerUrl);
  QUrlQuery query(url);
  // The peer's address may carry a query of its own. Only the names used here are removed, so a
  // stored "key=x&height=5" becomes "key=x&action=tip" for a tip request, with no second height.
  for (const char *name : {"action", "height", "parent", "after"})
    query.removeAllQueryItems(QLatin1String(name));
  query.addQueryItem(QStringLiteral("action"), action);
  for (const auto &item : items)
    query.addQueryItem(item.first, item.second);
  url.setQuery(query);
  request(url, post ? "POST" : "GET", body, limit, timeoutMs, false,
          [this, peerUrl, done = std::move(done)](QJsonObject reply, QString text) {
            if (!text.isEmpty())
              return done({}, text);
            if (!envelopeMatches(reply))
              return done({}, VornPeer::tr("Peer má jinou síť, genesis nebo pravidla."));
            // Noted on every accepted reply, whatever the action. A peer must offer both pool and
            // submit to be counted.
            const QJsonArray capabilities = reply.value(QLatin1String("capabilities")).toArray();
            if (capabilities.contains(QStringLiteral("pool")) && capabilities.contains(QStringLiteral("submit")))
              poolPeers.insert(peerUrl);
            // A result that is absent or not an object becomes an empty object without an error,
            // so the caller has to check its fields.
            done(reply.value(QLatin1String("result")).toObject(), QString());
          },
          false);
}
