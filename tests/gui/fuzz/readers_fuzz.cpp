// The desktop wallet's byte readers: the release manifest (its payload signed
// here, or a whole envelope), the payment attachment envelope, the voice-note
// container check, the peer's compact JSON writer over a read object (what it
// writes must read back the same), the attachment records file, the books
// index read by a new books object, requests to the node bridge and to the
// community peer's server over their sockets (the node routes behind them
// refuse connections; the peer's gate is held open), and a peer's round read
// against a node's header, a peer's whole answer to the client transport, the
// payment journal read at unlock, and the local node's answers the node bridge
// reads and forwards (from a loopback node that answers with the bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <sodium.h>

#include "gui/common/vorn_mainnet.h"
#include "gui/node/nodebridge.h"
#include "gui/node/vornnode_manifest.h"
#include "gui/peer/vornpeer_impl.h"
#include "gui/peer/vornpeer_model.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/wallet/walletbooks.h"
#include "readers_world.h"

struct VornPeerProbe
{
  static VornPeer::Impl &of(VornPeer &peer) { return *peer.impl; }
};

namespace
{
struct signer
{
  unsigned char pub[crypto_sign_PUBLICKEYBYTES];
  unsigned char sec[crypto_sign_SECRETKEYBYTES];
  signer()
  {
    QFile file(QStringLiteral(VORN_RELEASE_SEED));
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
      std::abort();
    const QByteArray seed = QByteArray::fromHex(file.readAll().trimmed());
    if (seed.size() != crypto_sign_SEEDBYTES)
      std::abort();
    crypto_sign_seed_keypair(pub, sec, reinterpret_cast<const unsigned char *>(seed.constData()));
  }
  QByteArray envelope(const QByteArray &payload) const
  {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(payload.constData()),
                         static_cast<unsigned long long>(payload.size()), sec);
    return "{\"manifest\":\"" + payload.toBase64() + "\",\"signature\":\"" +
           QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64() + "\"}";
  }
};

const signer &the_signer()
{
  static const signer s;
  return s;
}

// The scratch file of this process, removed at exit.
struct scratch_file
{
  const QString path = QStringLiteral("/tmp/gui_readers_fuzz_%1.json").arg(::getpid());
  ~scratch_file() { QFile::remove(path); }
};

const QString &scratch_path()
{
  static const scratch_file file;
  return file.path;
}

void manifest(const QByteArray &document)
{
  for (const char *platform : {"linux-x86_64", "windows-x64"})
  {
    vorn_node::Manifest out;
    QString error;
    vorn_node::decode(document, QString::fromLatin1(platform), gui_fuzz::now, 0, true, out, error);
  }
}

void peer_json(const QByteArray &bytes)
{
  const QJsonDocument read = QJsonDocument::fromJson(bytes);
  if (!read.isObject())
    return;
  const QByteArray written = vorn_peer::compactJson(read.object());
  if (QJsonDocument::fromJson(written).object() != read.object())
  {
    std::fprintf(stderr, "compact form reads back otherwise: %s\n", written.constData());
    std::abort();
  }
}

void voice_records(const QByteArray &bytes)
{
  QFile file(scratch_path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return;
  file.write(bytes);
  file.close();
  vorn_voicefiles::readVoiceJson(scratch_path());
}
struct books_world
{
  QTemporaryDir root;
  NativeWallet native{root.path()};
  books_world() { gui_fuzz::makeBooksFolder(root.path()); }
};

void books_index(const QByteArray &bytes)
{
  static books_world w;
  QFile file(QDir(w.root.path()).filePath(QStringLiteral("books.json")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return;
  file.write(bytes);
  file.close();
  WalletBooks books(w.root.path(), w.native);
}

// Sent whole, then the server gets a moment to answer or close.
void send_to(quint16 port, const QByteArray &bytes)
{
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  QElapsedTimer timer;
  timer.start();
  while (socket.state() != QAbstractSocket::ConnectedState && timer.elapsed() < 1000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  socket.write(bytes);
  while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 200)
  {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    socket.readAll();
  }
  socket.abort();
  QCoreApplication::processEvents();
}

void bridge_request(const QByteArray &bytes)
{
  static NodeBridge *bridge = [] {
    auto *b = new NodeBridge;
    if (!b->start())
      std::abort();
    return b;
  }();
  send_to(bridge->serverPort(), bytes);
}

// The local node is taken as checked just now, at an address nothing serves.
VornPeer &the_peer()
{
  static VornPeer *peer = [] {
    vorn_peer::Network network = vorn_peer::Network::mainnet();
    network.publicUrl.clear();
    auto *p = new VornPeer(network);
    // Any free port: the default one may be taken by a running wallet.
    VornPeerProbe::of(*p).listenPort = 0;
    p->setShareEnabled(true);
    VornPeerProbe::of(*p).localEndpoint = QStringLiteral("http://127.0.0.1:1");
    return p;
  }();
  return *peer;
}

void peer_request(const QByteArray &bytes)
{
  VornPeer *peer = &the_peer();
  VornPeer::Impl &impl = VornPeerProbe::of(*peer);
  impl.localReady = true;
  impl.localCheckedAt = VornPeer::Impl::now();
  if (peer->activePort() > 0)
    send_to(static_cast<quint16>(peer->activePort()), bytes);
}

// A peer that answers every connection with the bytes once the request is in.
void peer_answer(const QByteArray &bytes)
{
  static QTcpServer *server = [] {
    auto *s = new QTcpServer;
    if (!s->listen(QHostAddress::LocalHost))
      std::abort();
    return s;
  }();
  static QByteArray answer;
  static bool wired = false;
  if (!wired)
  {
    wired = true;
    QObject::connect(server, &QTcpServer::newConnection, [] {
      while (QTcpSocket *socket = server->nextPendingConnection())
      {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          socket->readAll();
          socket->write(answer);
          socket->disconnectFromHost();
        });
      }
    });
  }
  answer = bytes;
  bool done = false;
  VornPeerProbe::of(the_peer())
      .remote(QStringLiteral("http://127.0.0.1:%1/peer").arg(server->serverPort()), QStringLiteral("tip"), {},
              [&done](QJsonObject, QString) { done = true; });
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // An answer still open ends with a new generation, before `done` goes.
  VornPeerProbe::of(the_peer()).stopWork();
  QCoreApplication::processEvents();
}

void peer_round(const QByteArray &bytes)
{
  const QJsonObject input = QJsonDocument::fromJson(bytes).object();
  vorn_peer::Head target;
  if (!vorn_peer::parseHeader(input.value(QLatin1String("target")).toObject(), target))
    return;
  QJsonObject normalized;
  qint64 next = 0, characters = 0;
  QString last;
  vorn_peer::readRound(input.value(QLatin1String("round")).toObject(),
                       input.value(QLatin1String("start")).toInteger(), target, normalized, next, last, characters);
}
void relay_journal(const QByteArray &bytes)
{
  QJsonObject journal;
  NativeWallet::readRelayJournal(bytes, QLatin1String(gui_fuzz::relayOwner), journal);
}

// Runs the event loop until done() or the time is up.
template <class Done> void wait_for(Done done, qint64 ms)
{
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QByteArray json_answer(const QByteArray &body)
{
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n\r\n" + body;
}

// A local node on loopback: each request, once whole, gets `answer` and the
// connection closes. The bridge's identity calls get a true identity unless
// the answer is for them.
struct fake_node
{
  QTcpServer server;
  QByteArray answer;
  bool answer_identity = false;

  fake_node()
  {
    if (!server.listen(QHostAddress::LocalHost))
      std::abort();
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket *socket = server.nextPendingConnection())
      {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { read(socket, *buffer); });
      }
    });
  }

  void read(QTcpSocket *socket, QByteArray &buffer)
  {
    buffer.append(socket->readAll());
    const qsizetype head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0)
      return;
    qint64 length = 0;
    for (const QByteArray &line : buffer.left(head_end).split('\n'))
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    if (buffer.size() < head_end + 4 + length)
      return;
    const QByteArray body = buffer.mid(head_end + 4, length);
    buffer.clear();
    if (body.contains("vorn-node-identity") && !answer_identity)
      socket->write(body.contains("get_block_header_by_height") ? header_answer() : info_answer());
    else
      socket->write(answer);
    socket->disconnectFromHost();
  }

  static QByteArray info_answer()
  {
    return json_answer("{\"id\":\"vorn-node-identity\",\"jsonrpc\":\"2.0\",\"result\":{\"height\":100,"
                       "\"nettype\":\"mainnet\",\"status\":\"OK\",\"untrusted\":false,"
                       "\"vorn_rules_version\":1,\"vorn_staking_activation_height\":10000}}");
  }
  static QByteArray header_answer()
  {
    return json_answer("{\"id\":\"vorn-node-identity\",\"jsonrpc\":\"2.0\",\"result\":{\"block_header\":{"
                       "\"hash\":\"" +
                       QByteArray(vorn_mainnet::genesis) +
                       "\",\"height\":0,\"orphan_status\":false},\"status\":\"OK\"}}");
  }
};

// The bridge's reads from the fake node, as Qt frees them: the bridge frees a
// reply once it has read it, and by then the reply of any read it asks for
// next exists. A bridge that holds no reply has made up its mind.
struct bridge_reads : QObject
{
  quint16 node_port = 0;
  QPointer<QNetworkAccessManager> manager;

  bool eventFilter(QObject *object, QEvent *event) override
  {
    if (!manager && event->type() == QEvent::DeferredDelete)
      if (auto *reply = qobject_cast<QNetworkReply *>(object); reply && reply->url().port() == node_port)
        manager = reply->manager();
    return false;
  }
  bool none_open() const { return manager && manager->findChildren<QNetworkReply *>().isEmpty(); }
};

struct node_world
{
  fake_node node;
  NodeBridge bridge;
  bridge_reads reads;
  int route_changes = 0;
  // The bridge uses the fake node: its identity was proved with the true answers.
  bool on_node = false;

  node_world()
  {
    if (!bridge.start())
      std::abort();
    QObject::connect(&bridge, &NodeBridge::routeChanged, [this] { ++route_changes; });
    reads.node_port = node.server.serverPort();
    QCoreApplication::instance()->installEventFilter(&reads);
  }
  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(node.server.serverPort()); }

  // A fresh probe of the fake node; the route changes count from its start.
  int offer()
  {
    bridge.setLocalEndpoint(QString());
    bridge.setLocalEndpoint(endpoint());
    return route_changes;
  }
  // The node answers as itself: true once the bridge took it.
  bool take()
  {
    const int offered = offer();
    wait_for([&] { return route_changes > offered; }, 60000);
    return route_changes > offered;
  }
  // The node answers the probe with the input: done once the bridge took
  // it or has read every answer and asks nothing more.
  void probe_with_input()
  {
    const int offered = offer();
    wait_for([&] { return route_changes > offered || reads.none_open(); }, 60000);
  }
};

// The client of the bridge: one request, read until the bridge closes.
void through_bridge(quint16 port, const QByteArray &route, const QByteArray &body)
{
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  socket.write("POST /" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);
  bool closed = false;
  QObject::connect(&socket, &QTcpSocket::disconnected, [&closed] { closed = true; });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&socket] { socket.readAll(); });
  wait_for([&] { return closed; }, 1000);
  socket.abort();
}

void node_answer(const QByteArray &bytes)
{
  if (bytes.isEmpty() || static_cast<unsigned char>(bytes[0]) >= static_cast<unsigned char>(gui_fuzz::node_request::count))
    return;
  static node_world *w = new node_world;
  const auto request = static_cast<gui_fuzz::node_request>(bytes[0]);
  w->node.answer = bytes.mid(1);
  using gui_fuzz::node_request;
  if (request == node_request::identity)
  {
    w->node.answer_identity = true;
    w->probe_with_input();
    w->node.answer_identity = false;
    w->on_node = false;
    return;
  }
  if (!w->on_node && !(w->on_node = w->take()))
  {
    std::fprintf(stderr, "the bridge did not take the fake node\n");
    std::abort();
  }
  // The bridge's own calls answer exactly once, possibly after this input.
  const auto called = std::make_shared<bool>(false);
  switch (request)
  {
  case node_request::get_height:
    through_bridge(w->bridge.serverPort(), "get_height", "{}");
    break;
  case node_request::blocks_bin:
    through_bridge(w->bridge.serverPort(), "getblocks.bin", QByteArray(40, '\1'));
    break;
  case node_request::send_raw:
    through_bridge(w->bridge.serverPort(), "sendrawtransaction", "{\"tx_as_hex\":\"0200\"}");
    break;
  case node_request::json_rpc:
    through_bridge(w->bridge.serverPort(), "json_rpc", "{\"id\":\"0\",\"jsonrpc\":\"2.0\",\"method\":\"get_info\"}");
    break;
  case node_request::block_count:
    w->bridge.blockCount([called](qint64) { *called = true; });
    wait_for([&] { return *called; }, 1000);
    break;
  case node_request::public_read:
    w->bridge.publicRead(QStringLiteral("get_transactions"),
                         QJsonObject{{QStringLiteral("txs_hashes"), QJsonArray{QString(64, QLatin1Char('a'))}}},
                         [called](QJsonObject) { *called = true; });
    wait_for([&] { return *called; }, 1000);
    break;
  case node_request::identity:
  case node_request::count:
    break;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] >= static_cast<std::uint8_t>(gui_fuzz::reader::count))
    return 0;
  static int argc = 1;
  static char name[] = "gui_readers_fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const QByteArray body(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
  switch (static_cast<gui_fuzz::reader>(data[0]))
  {
  case gui_fuzz::reader::manifest_payload:
    manifest(the_signer().envelope(body));
    break;
  case gui_fuzz::reader::manifest_envelope:
    manifest(body);
    break;
  case gui_fuzz::reader::attachment:
    vorn_attachment::decode(body, vorn_attachment::EnvelopeFormat);
    break;
  case gui_fuzz::reader::voice_media:
    if (!body.isEmpty() && static_cast<unsigned char>(body[0]) < std::size(gui_fuzz::voiceFormats))
    {
      const QString format = QString::fromLatin1(gui_fuzz::voiceFormats[static_cast<unsigned char>(body[0])]);
      const QByteArray media = body.mid(1);
      vorn_voice::validMedia(media, format);
      qint64 ms = 0;
      vorn_voice::mp3Duration(media, &ms);
    }
    break;
  case gui_fuzz::reader::peer_json:
    peer_json(body);
    break;
  case gui_fuzz::reader::voice_records:
    voice_records(body);
    break;
  case gui_fuzz::reader::books_index:
    books_index(body);
    break;
  case gui_fuzz::reader::bridge_request:
    bridge_request(body);
    break;
  case gui_fuzz::reader::peer_request:
    peer_request(body);
    break;
  case gui_fuzz::reader::peer_round:
    peer_round(body);
    break;
  case gui_fuzz::reader::peer_answer:
    peer_answer(body);
    break;
  case gui_fuzz::reader::relay_journal:
    relay_journal(body);
    break;
  case gui_fuzz::reader::node_answer:
    node_answer(body);
    break;
  case gui_fuzz::reader::count:
    break;
  }
  return 0;
}
