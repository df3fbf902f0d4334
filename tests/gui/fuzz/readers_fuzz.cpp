// The desktop wallet's byte readers: the release manifest (its payload signed
// here, or a whole envelope), the payment attachment envelope, the voice-note
// container check, the peer's compact JSON writer over a read object (what it
// writes must read back the same), the attachment records file, the books
// index read by a new books object, requests to the node bridge and to the
// community peer's server over their sockets (the node routes behind them
// refuse connections; the peer's gate is held open), and a peer's round read
// against a node's header, and a peer's whole answer to the client transport.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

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
  case gui_fuzz::reader::count:
    break;
  }
  return 0;
}
