// The community peer's private part, shared by its files: the object and
// its lifecycle, the peer server, the client transport, the round
// synchroniser and the pool exchange.
#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include "gui/common/json_number.h"
#include "gui/peer/vornpeer.h"
#include "gui/peer/vornpeer_model.h"

class QNetworkReply;
class QTcpSocket;
class QUrlQuery;

namespace vorn_peer
{
constexpr qint64 maxHeight = 9223372036854775806LL;
using vorn_json::wholeNumber;
// SHA-256 of the decoded blob, 64 lower-case digits: one transaction's bytes
// whatever the case of its hex text.
QString fingerprint(const QString &hex);
// Whether the node or a peer took a submitted transaction.
bool accepted(const QJsonObject &reply);
// QJsonDocument's compact text of the object, without its slow path for
// long ASCII strings.
QByteArray compactJson(const QJsonObject &object);
}  // namespace vorn_peer

struct VornPeer::Impl
{
  using Reply = std::function<void(QJsonObject, QString)>;
  using HeadReply = std::function<void(vorn_peer::Head, QString)>;

  struct Candidate
  {
    QString url;
    vorn_peer::Head head;
  };

  // A round asked for while the local node writes the one before it.
  struct Ahead
  {
    qint64 height = 0;
    QString parent;
    bool arrived = false;
    QJsonObject result;
    QString text;
    Reply waiting;
  };

  struct Plan
  {
    QString url;
    vorn_peer::Head target;
    vorn_peer::Head local;
    qint64 nextHeight = 0;
    qint64 forkDepth = 0;
    QString previous;
    QJsonArray rounds;
    qint64 collected = 0;
    std::shared_ptr<Ahead> ahead;
  };

  struct PoolRow
  {
    QString idHash;
    QString txBlob;
  };

  // A round answer served to every client asking for the same round while
  // the local tip stays; clients asking before it is ready wait for it.
  struct RoundAnswer
  {
    qint64 height = 0;
    QString parent;
    QString tip;
    int generation = 0;
    bool ready = false;
    int status = 0;
    QByteArray body;
    QList<QPointer<QTcpSocket>> waiting;
  };

  VornPeer *owner;
  vorn_peer::Network network;
  QNetworkAccessManager nodeManager;
  QNetworkAccessManager peerManager;
  QTcpServer server;
  QTimer pollTimer;
  QTimer poolTimer;
  QSet<QNetworkReply *> pending;
  QSet<QTcpSocket *> connections;
  QString localEndpoint;
  QString peerId;
  QStringList peers;
  QHash<QString, qint64> backoff;
  QHash<QString, qint64> seen;
  QHash<QString, qint64> relayed;
  QHash<QString, QString> poolCursors;
  QSet<QString> poolPeers;
  QSet<QString> localPool;
  QList<Candidate> candidates;
  QList<std::shared_ptr<RoundAnswer>> roundAnswers;
  vorn_peer::Head localHead;
  qint64 targetHeight = 0;
  qint64 localCheckedAt = 0;
  int generation = 0;
  int listenPort = 39480;
  int peerCount = 0;
  int rowCursor = 0;
  int peerCursor = 0;
  bool shareEnabled = false;
  bool polling = false;
  bool poolBusy = false;
  bool localReady = false;
  bool synchronized = false;

  Impl(VornPeer *owner, const vorn_peer::Network &network);
  ~Impl();
  void reset();
  // Stops the timers and the node calls; answers still queued see a new generation.
  void stopWork();
  static qint64 now();
  // Runs work on the thread pool, then, unless the peer is gone, then on
  // this thread; work must touch nothing but what it was given.
  void offThread(std::function<void()> work, std::function<void()> then);

  // Peer server.
  void configureServer();
  void acceptConnections();
  void readRequest(QTcpSocket *socket, QByteArray &buffer, bool &finished);
  void dispatch(QPointer<QTcpSocket> socket, const QByteArray &method, const QByteArray &target,
                const QByteArray &body);
  void respond(QPointer<QTcpSocket> socket, int status, const QJsonObject &object);
  // The answer's text, built off this thread; a text over the answer limit
  // becomes the limit's 503.
  void serialize(int status, const QJsonObject &object, std::function<void(int, QByteArray)> then);
  static void write(QPointer<QTcpSocket> socket, int status, const QByteArray &body);
  void reject(QPointer<QTcpSocket> socket, int status);
  void serveRound(QPointer<QTcpSocket> socket, qint64 height, const QString &parent);
  QJsonObject envelope(const QJsonObject &result) const;
  bool envelopeMatches(const QJsonObject &object) const;
  bool gateOpen() const;

  // Client transport.
  void request(const QUrl &url, const QByteArray &method, const QJsonObject &body, qint64 limit, int timeoutMs,
               bool useNode, Reply done, bool checkIdentity);
  void rpc(const QString &method, const QJsonObject &params, Reply done, int timeoutMs);
  void route(const QString &name, const QJsonObject &params, Reply done, int timeoutMs);
  void remote(const QString &peerUrl, const QString &action, const QList<QPair<QString, QString>> &items, Reply done,
              const QJsonObject &body = QJsonObject(), bool post = false);

  // Round synchroniser.
  void poll();
  void tipRead(const vorn_peer::Head &local, const QString &text);
  void localTip(HeadReply done);
  void localHeader(qint64 index, HeadReply done);
  void peerHeader(const QString &url, qint64 index, HeadReply done);
  void candidatesReady(const vorn_peer::Head &local, const QList<Candidate> &list);
  void common(std::shared_ptr<Plan> plan, qint64 low, qint64 high);
  void boundary(std::shared_ptr<Plan> plan, qint64 height, int attempt);
  void nextRound(std::shared_ptr<Plan> plan);
  void roundRead(std::shared_ptr<Plan> plan, const QJsonObject &result, const QString &text);
  void fetchAhead(std::shared_ptr<Plan> plan, qint64 height, const QString &parent);
  void commit(std::shared_ptr<Plan> plan, const QJsonObject &parameters, qint64 next, const QString &last,
              bool adopt);
  void failPlan(std::shared_ptr<Plan> plan, const QString &text);
  void current();
  void publish(const QString &status);

  // Pool exchange and relay.
  void pollPool();
  void readPool(std::function<void(QList<PoolRow>, QString)> done);
  void relayBatch(const QList<PoolRow> &rows);
  void relay(const PoolRow &row, const QStringList &peerList, int depth, std::function<void()> done);
  void pullPool(const QStringList &peerList, int index);
  void importPool(const QList<PoolRow> &rows, int index, std::function<void()> done);
  static void remember(QHash<QString, qint64> &table, const QString &key, qint64 expiry);
};
