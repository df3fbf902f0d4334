/*
 * Runs a polled chat room: each action is one JSON POST, and its answer goes to a continuation
 * that updates the members and emits changed. Joining yields a room and a token, which post adds
 * to later requests. While a room is set and the page is visible, a timer fetches messages newer
 * than the last one seen. The generation counter ties answers to the room they were asked for:
 * join, leave and a lost session raise it, and post drops an answer that started under an earlier
 * value.
 */
#include "gui/services/confessional.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "gui/common/bounded_reply.h"
#include "gui/common/handover.h"
#include "gui/common/vorn_endpoints.h"

namespace
{
constexpr qint64 replyCap = 163840;
constexpr qsizetype keptMessages = 160;
}  // namespace

Confessional::Confessional(QObject *parent) : QObject(parent)
{
  // A tick does nothing while the last poll is unanswered, so the interval may be shorter than the
  // 8 s request timeout.
  timer.setInterval(3000);
  connect(&timer, &QTimer::timeout, this, &Confessional::poll);
}

// Returns source texts, translated only when shown. An unknown code and the empty one left by a
// failed connection both end in the last line.
StatusLine Confessional::errorFor(const QString &code)
{
  if (code == QLatin1String("session_expired") || code == QLatin1String("not_in_room"))
    return QT_TR_NOOP("Vstup do místnosti znovu.");
  if (code == QLatin1String("rate_limited"))
    return QT_TR_NOOP("Počkej chvíli před dalším pokusem.");
  if (code == QLatin1String("links_or_phone"))
    return QT_TR_NOOP("Zpráva obsahuje odkaz nebo telefonní číslo.");
  if (code == QLatin1String("invalid_length"))
    return QT_TR_NOOP("Zpráva musí mít 1 až 500 znaků.");
  return QT_TR_NOOP("Se Diriderire se nepodařilo spojit.");
}

// A failure reaches the continuation as an empty object, whether there was no connection, a 5xx
// status, a body over the cap or no JSON object. Its ok then reads false and its error code empty,
// so callers need no separate failure path.
void Confessional::post(QJsonObject body, std::function<void(const QJsonObject &)> continuation)
{
  QNetworkRequest request(QUrl(QLatin1String(vorn_maker::origin()) + QStringLiteral("/vorn/mainnet/zpovednice.php")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(8000);
  if (!token.isEmpty())
    body.insert(QStringLiteral("token"), token);
  QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  vorn_reply::bound(reply, replyCap);
  // Taken at sending time, so join and leave must raise the counter before they call; raising it
  // afterwards would discard their own answer.
  const qint64 sent = generation;
  handover::connect(reply, &QNetworkReply::finished, this,
                    [this, reply, sent, continuation = std::move(continuation)]() {
                      reply->deleteLater();
                      if (sent != generation)
                        return;
                      const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                      QJsonObject answer;
                      // 4xx replies carry the service's error codes; anything else is no answer.
                      if (http >= 200 && http <= 499 && reply->isOpen() && reply->bytesAvailable() <= replyCap)
                        answer = QJsonDocument::fromJson(reply->readAll()).object();
                      continuation(answer);
                    });
}

// polling has to fall here too: the answer that would have lowered it may be dropped as outdated,
// and poll would then stay blocked in the next room. The token, nickname and error are left alone.
void Confessional::resetRoom()
{
  timer.stop();
  polling = false;
  room.clear();
  messages.clear();
  lastMessageId = 0;
  online = 0;
}

void Confessional::setVisible(bool shown)
{
  visible = shown;
  if (!shown)
  {
    timer.stop();
    return;
  }
  if (joined())
  {
    timer.start();
    poll();
  }
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("rooms")}}, [this](const QJsonObject &answer) {
    rooms.clear();
    const QJsonObject offered = answer.value(QLatin1String("rooms")).toObject();
    for (auto it = offered.begin(); it != offered.end(); ++it)
      rooms.append(QVariantMap{{QStringLiteral("code"), it.key()},
                               {QStringLiteral("name"), it.value().isString() ? it.value().toString() : QString()}});
    // An empty list is reported as a failed connection. A filled one clears the error only outside
    // a room, so a line about the chat itself stays.
    if (rooms.isEmpty())
      error = errorFor(QString());
    else if (!joined())
      error.clear();
    emit changed();
  });
}

void Confessional::join(const QString &code)
{
  if (busy || code.isEmpty())
    return;
  // The old room is given up before the service answers, so a refused join leaves no room at all.
  ++generation;
  resetRoom();
  busy = true;
  error.clear();
  emit changed();
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("join")}, {QStringLiteral("room"), code}},
       [this](const QJsonObject &answer) {
         busy = false;
         const QString given = answer.value(QLatin1String("token")).toString();
         if (answer.value(QLatin1String("ok")).toBool() && !given.isEmpty())
         {
           token = given;
           nickname = answer.value(QLatin1String("nick")).toString();
           room = answer.value(QLatin1String("room")).toString();
           // The page may have been hidden since the request, and an ok answer may lack a room
           // name; in both cases the timer stays off.
           if (visible && joined())
           {
             timer.start();
             poll();
           }
         }
         else
           error = errorFor(answer.value(QLatin1String("error")).toString());
         emit changed();
       });
}

void Confessional::leave()
{
  if (busy || !joined())
    return;
  // The room closes at once. A refusal only sets the error and does not bring the room back, and
  // the token is kept for the next join.
  ++generation;
  resetRoom();
  busy = true;
  error.clear();
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("leave")}}, [this](const QJsonObject &answer) {
    busy = false;
    if (!answer.value(QLatin1String("ok")).toBool())
      error = errorFor(answer.value(QLatin1String("error")).toString());
    emit changed();
  });
  emit changed();
}

void Confessional::send(const QString &text)
{
  // Trimming only tests for a blank message; the text is posted as typed.
  if (busy || !joined() || text.trimmed().isEmpty())
    return;
  busy = true;
  emit changed();
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("send")}, {QStringLiteral("text"), text}},
       [this](const QJsonObject &answer) {
         busy = false;
         if (answer.value(QLatin1String("ok")).toBool())
         {
           error.clear();
           emit sent();
           poll();
         }
         else
           error = errorFor(answer.value(QLatin1String("error")).toString());
         emit changed();
       });
}

void Confessional::report(qlonglong id)
{
  if (!joined() || busy || id <= 0)
    return;
  busy = true;
  emit changed();
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("report")}, {QStringLiteral("id"), id}},
       [this](const QJsonObject &answer) {
         busy = false;
         // The confirmation also travels through error, so a filled error does not by itself mean
         // failure.
         error = answer.value(QLatin1String("ok")).toBool()
                   ? StatusLine(QT_TR_NOOP("Zpráva byla nahlášena."))
                   : errorFor(answer.value(QLatin1String("error")).toString());
         emit changed();
       });
}

void Confessional::poll()
{
  if (!visible || !joined() || polling)
    return;
  polling = true;
  post(QJsonObject{{QStringLiteral("action"), QStringLiteral("poll")}, {QStringLiteral("after"), lastMessageId}},
       [this](const QJsonObject &answer) {
         polling = false;
         if (answer.value(QLatin1String("ok")).toBool())
         {
           online = answer.value(QLatin1String("online")).toInt(0);
           for (const QJsonValue &message : answer.value(QLatin1String("messages")).toArray())
           {
             const qint64 id = message.toObject().value(QLatin1String("id")).toInteger(0);
             // Skips repeats and entries without an id, which read as 0. After 12, a batch of 13,
             // 13, 15 adds 13 and 15 and leaves 15 as the next starting point; a lower id arriving
             // late is passed over.
             if (id <= lastMessageId)
               continue;
             lastMessageId = id;
             messages.append(message.toObject().toVariantMap());
           }
           // Drops the oldest entries: with 165 messages the first 5 go.
           if (messages.size() > keptMessages)
             messages.erase(messages.begin(), messages.end() - keptMessages);
         }
         else
         {
           const QString code = answer.value(QLatin1String("error")).toString();
           if (code == QLatin1String("session_expired") || code == QLatin1String("not_in_room"))
           {
             // A send or report still under way belongs to the lost session. Raising the counter
             // drops its answer, and with it the step that would lower busy, so busy is lowered
             // here.
             ++generation;
             resetRoom();
             busy = false;
             if (code == QLatin1String("session_expired"))
               token.clear();
           }
           error = errorFor(code);
         }
         emit changed();
       });
}

QString Confessional::roomLine(const QString &text, const QString &nick, int count) const
{
  return text.arg(nick, QString::number(count));
}
