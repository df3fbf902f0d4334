// The peer server from the outside: curl and Python raw sockets against our
// server in front of a fake node, statuses and bodies compared.
#include <atomic>
#include <thread>

#include <QCryptographicHash>
#include <QDateTime>
#include <QAbstractSocket>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include "peer_support.h"
#include "time_scale.h"

namespace
{
// The one body that the refusals in requestRules and the closed gate share, so a client learns the
// status but no reason. The size limit answers with a text of its own.
const QByteArray unavailable = "{\"error\":\"Request unavailable\"}";

// A reply split at its first blank line. A dropped one keeps status 0, so comparing it with an
// expected HTTP status fails.
struct Answer
{
  int status = 0;
  QByteArray head;
  QByteArray body;
  bool dropped = false;
};

// Runs a Python program with the port as its argument and the bytes on
// standard input, while our event loop serves it.
QByteArray runPython(const QString &program, int port, const QByteArray &input)
{
  TestProcess process;
  process.start(QStringLiteral(VORN_PYTHON), {QStringLiteral("-c"), program, QString::number(port)});
  process.write(input);
  // Gives the program end of file on its standard input; without it, a program that reads its
  // input to the end would wait forever.
  process.closeWriteChannel();
  // The server lives in this process, so a wait that blocked the event loop would keep it from
  // answering the client. The time limit grows with the build's time factor.
  waitFor([&] { return process.state() == TestProcess::NotRunning; }, 60000 * test::time_scale());
  return process.readAllStandardOutput();
}

// Sends its input byte for byte, which lets malformed requests through unchanged, and reads until
// the server closes. The length header is thus never relied on, and bytes received before a broken
// connection are kept in front of the marker.
const QString rawClient = QStringLiteral(R"(
import os, socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(sys.stdin.buffer.read())
s.settimeout(30 * int(os.environ.get("VORN_TEST_TIME_SCALE", "1")))
out = b""
try:
    while True:
        d = s.recv(65536)
        if not d:
            break
        out += d
except OSError:
    out += b"<reset>"
sys.stdout.buffer.write(out)
)");

Answer parse(const QByteArray &raw)
{
  Answer answer;
  const qsizetype end = raw.indexOf("\r\n\r\n");
  if (!raw.startsWith("HTTP/") || end < 0)
  {
    answer.dropped = true;
    return answer;
  }
  // The head leaves out the blank line and the line end before it, so its last header has no
  // trailing "\r\n".
  answer.head = raw.left(end);
  answer.body = raw.mid(end + 4);
  // In "HTTP/1.1 200 OK" the version fills positions 0 to 7 and a space position 8, so the three
  // digits start at 9.
  answer.status = raw.mid(9, 3).toInt();
  return answer;
}

Answer exchange(int port, const QByteArray &request) { return parse(runPython(rawClient, port, request)); }

// Target and version go in unescaped, so rows can pass broken targets or HTTP/2.0.
QByteArray get(const QByteArray &target, const QByteArray &version = "HTTP/1.1")
{
  return "GET " + target + " " + version + "\r\nHost: x\r\n\r\n";
}

// The length always matches the body here. Cases that need a wrong, repeated or absent length
// write the request out by hand.
QByteArray post(const QByteArray &target, const QByteArray &body, const QByteArray &type = "application/json")
{
  return "POST " + target + " HTTP/1.1\r\nContent-Type: " + type + "\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Link-time seams (-Wl,--wrap): the largest parse and answer text, on the
// GUI thread and elsewhere.
struct Largest
{
  // "Here" is the GUI thread, "Elsewhere" any other. They are atomic because pool threads may
  // raise them while the test runs.
  std::atomic<qint64> parsedHere{0}, parsedElsewhere{0}, writtenHere{0}, writtenElsewhere{0};
  // Ignores its argument and sets the four counters to zero, so `largest = {}` works as a reset.
  // Atomics cannot be copied, so there would be no generated assignment to use.
  Largest &operator=(const Largest &)
  {
    parsedHere = parsedElsewhere = writtenHere = writtenElsewhere = 0;
    return *this;
  }
} largest;

// The thread that runs main(), taken as the program starts: the pool may still
// be writing an answer while the application is torn down.
const std::thread::id guiThread = std::this_thread::get_id();

void note(std::atomic<qint64> &here, std::atomic<qint64> &elsewhere, qint64 size)
{
  std::atomic<qint64> &slot = std::this_thread::get_id() == guiThread ? here : elsewhere;
  qint64 seen = slot.load();
  // Raises the slot to the maximum without a lock. A failed exchange reloads `seen`: with 500
  // stored and 800 to note, another thread's 900 ends the loop and stays, while a lower value
  // leads to another try.
  while (size > seen && !slot.compare_exchange_weak(seen, size))
  {
  }
}
}  // namespace

// With --wrap the linker sends calls of the mangled symbol to __wrap_ plus that symbol, and
// __real_ plus the symbol to the original. The names therefore have to match the mangled signature
// exactly, and extern "C" keeps them from being mangled again.
extern "C" QJsonDocument __real__ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError(const QByteArray &,
                                                                                              QJsonParseError *);
extern "C" QJsonDocument __wrap__ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError(const QByteArray &json,
                                                                                              QJsonParseError *error)
{
  // The tests' own parses pass through here too and count as GUI thread work.
  note(largest.parsedHere, largest.parsedElsewhere, json.size());
  return __real__ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError(json, error);
}

extern "C" QByteArray __real__ZN9vorn_peer11compactJsonERK11QJsonObject(const QJsonObject &);
extern "C" QByteArray __wrap__ZN9vorn_peer11compactJsonERK11QJsonObject(const QJsonObject &object)
{
  // The size is known only once the text exists, so the original runs first and the result is
  // noted afterwards.
  QByteArray text = __real__ZN9vorn_peer11compactJsonERK11QJsonObject(object);
  note(largest.writtenHere, largest.writtenElsewhere, text.size());
  return text;
}

// The server's own deadlines, on a connection and on a node request, stretch
// by the build's time factor as the tests' waits do: under a sanitizer the
// largest answer takes longer to build than a connection may stay open.
extern "C" void __real__ZN6QTimer5startEi(QTimer *, int);
// QTimer::start is a member function, so the object it is called on arrives as the first argument.
extern "C" void __wrap__ZN6QTimer5startEi(QTimer *timer, int ms)
{
  QObject *owner = timer->parent();
  // Only timers owned by a socket or a network reply are stretched. Others, and timers without a
  // parent, for which both casts give null, keep their interval.
  if (qobject_cast<QAbstractSocket *>(owner) || qobject_cast<QNetworkReply *>(owner))
    ms *= test::time_scale();
  __real__ZN6QTimer5startEi(timer, ms);
}

// The slots share one node, one server and one port, and Qt Test runs them in the order they are
// declared. A slot that changes the script, the cache or the server's inner state therefore
// affects those after it.
class PeerServerTest : public QObject
{
  Q_OBJECT
  std::unique_ptr<FakeNode> node;
  // Declared after the node it is built on, so it is destroyed before it.
  std::unique_ptr<HonestPeer> server;
  int port = 0;

  // Valid only once initTestCase has created the server.
  VornPeer::Impl &impl() { return VornPeerProbe::of(*server->peer); }

private slots:
  void initTestCase()
  {
    QJsonObject script = chain(rounds(5));
    QJsonArray pool;
    // Twenty rows make one full page of 16 and a rest of 4. If the port check below fails, Qt Test
    // runs none of the test slots.
    for (int i = 0; i < 20; ++i)
      pool.append(poolRow(i));
    script.insert(QStringLiteral("pool"), pool);
    node = std::make_unique<FakeNode>(script);
    server = std::make_unique<HonestPeer>(*node);
    port = server->peer->activePort();
    QVERIFY(port > 0);
  }

  // Before any submission adds to the node's pool.
  void poolPages()
  {
    // Pages come sorted by id_hash, and "next" names the last row of a page that has more behind
    // it. Passing it as "after" goes on behind that row, so 20 rows come as 16 and then 4.
    const Answer first = exchange(port, get("/peer?action=pool"));
    QCOMPARE(first.status, 200);
    const QJsonObject page = QJsonDocument::fromJson(first.body).object().value(QLatin1String("result")).toObject();
    const QJsonArray rows = page.value(QLatin1String("transactions")).toArray();
    QCOMPARE(rows.size(), 16);
    QStringList ids;
    for (int i = 0; i < 20; ++i)
      ids.append(poolRow(i).value(QLatin1String("id_hash")).toString());
    ids.sort();
    for (int i = 0; i < 16; ++i)
      QCOMPARE(rows[i].toObject().value(QLatin1String("id_hash")).toString(), ids[i]);
    // A served row carries exactly these two members; keys() returns them sorted.
    QCOMPARE(rows[0].toObject().keys(), QStringList({QStringLiteral("id_hash"), QStringLiteral("tx_blob")}));
    QCOMPARE(page.value(QLatin1String("next")).toString(), ids[15]);
    const Answer second = exchange(port, get("/peer?action=pool&after=" + ids[15].toLatin1()));
    const QJsonObject rest = QJsonDocument::fromJson(second.body).object().value(QLatin1String("result")).toObject();
    QCOMPARE(rest.value(QLatin1String("transactions")).toArray().size(), 4);
    QCOMPARE(rest.value(QLatin1String("next")).toString(), QString());
    // Exactly 16 eligible rows leave "next" empty.
    const Answer sixteen = exchange(port, get("/peer?action=pool&after=" + ids[3].toLatin1()));
    // Starting after ids[3] leaves ids[4] to ids[19], which is 16 rows: a full page with nothing
    // behind it.
    const QJsonObject last = QJsonDocument::fromJson(sixteen.body).object().value(QLatin1String("result")).toObject();
    QCOMPARE(last.value(QLatin1String("transactions")).toArray().size(), 16);
    QCOMPARE(last.value(QLatin1String("next")).toString(), QString());
  }

  // Uses a peer of its own, so that switching sharing off does not close the server the other
  // tests talk to.
  void listensOnlyWhileSharing()
  {
    VornPeer peer(testNetwork());
    QSignalSpy listen(&peer, &VornPeer::listenChanged);
    VornPeerProbe::of(peer).listenPort = 0;
    // Sharing is off to begin with, so turning it off again must emit nothing.
    peer.setShareEnabled(false);
    QCOMPARE(listen.size(), 0);
    peer.setShareEnabled(true);
    QVERIFY(peer.activePort() > 0);
    QCOMPARE(listen.last().at(1).toString(),
             QStringLiteral("Komunitní VORN peer naslouchá na portu %1.").arg(peer.activePort()));
    QCOMPARE(VornPeerProbe::of(peer).server.serverAddress(), QHostAddress(QHostAddress::AnyIPv4));
    peer.setShareEnabled(false);
    QCOMPARE(peer.activePort(), 0);
    QCOMPARE(listen.last(), QList<QVariant>({0, QStringLiteral("Sdílení uzlu je vypnuté.")}));
    // Neither value may be taken over: 65536 is one above the highest TCP port, and the port set
    // through the probe has to stay 0.
    peer.setListenPort(0);
    peer.setListenPort(65536);
    QCOMPARE(VornPeerProbe::of(peer).listenPort, 0);
    // A port already taken.
    VornPeerProbe::of(peer).listenPort = port;
    // The shared server still holds this port, so opening it again fails. The signal then carries
    // port 0 and the reason instead of a port number.
    peer.setShareEnabled(true);
    QCOMPARE(listen.last(), QList<QVariant>({0, QStringLiteral("Port komunitního uzlu nelze otevřít.")}));
  }

  // Checks one complete tip answer as a common HTTP client sees it, then moves the time of the
  // last node check to close and reopen the gate.
  void tipOverCurlAndTheGate()
  {
    TestProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--http1.0"),
                                        QStringLiteral("http://127.0.0.1:%1/peer?action=tip").arg(port)});
    waitFor([&] { return curl.state() == TestProcess::NotRunning; });
    const Answer answer = parse(curl.readAllStandardOutput());
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.head.startsWith("HTTP/1.1 200 OK\r\n"));
    // Compared as one piece, so the order of the headers counts as well. The number is the size of
    // the body that really arrived.
    QVERIFY(answer.head.contains("\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: close\r\n"
                                 "Content-Length: " + QByteArray::number(answer.body.size())));
    const QJsonObject envelope = QJsonDocument::fromJson(answer.body).object();
    QCOMPARE(envelope.value(QLatin1String("network")).toString(), QStringLiteral("vorn-htp-mainnet"));
    QCOMPARE(envelope.value(QLatin1String("genesis")).toString(), testGenesis());
    QCOMPARE(envelope.value(QLatin1String("peer_protocol")).toInt(), 2);
    QCOMPARE(envelope.value(QLatin1String("peer_id")).toString().size(), 36);
    QCOMPARE(envelope.value(QLatin1String("peer_id")).toString(), impl().peerId);
    QCOMPARE(envelope.value(QLatin1String("capabilities")).toArray(), QJsonArray({QStringLiteral("pool"), QStringLiteral("submit")}));
    QCOMPARE(envelope.value(QLatin1String("staking_activation_height")).toInt(), 10000);
    QCOMPARE(envelope.value(QLatin1String("vorn_rules_version")).toInt(), 1);
    QCOMPARE(envelope.value(QLatin1String("result")).toObject(), node->tip());

    // The gate closes 30 s after the last verification of the node.
    QCOMPARE(exchange(port, "GET /peer?action=tip HTTP/1.0\r\n\r\n").status, 200);
    // A poll in between would renew the check time and open the gate again before the request is
    // made.
    impl().pollTimer.stop();
    // Half a second beyond the 30 s, so the node counts as unverified although it still runs.
    impl().localCheckedAt = QDateTime::currentMSecsSinceEpoch() - 30500;
    const Answer closed = exchange(port, "GET /peer?action=tip HTTP/1.0\r\n\r\n");
    QCOMPARE(closed.status, 503);
    QCOMPARE(closed.body, unavailable);
    // Opens the gate again; the following tests use the same server and would otherwise be
    // answered with 503.
    impl().localCheckedAt = QDateTime::currentMSecsSinceEpoch();
  }

  // The statuses separate the causes: 400 for a malformed request, 404 for an unknown path, action
  // or object, 405 for the wrong method, 413 for too much data.
  void requestRules_data()
  {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray parent(64, 'a');
    QTest::newRow("root path") << get("/?action=tip") << 200;
    // Refused even though both values agree, so there is never a choice between two values.
    QTest::newRow("repeated key") << get("/?action=tip&action=tip") << 400;
    QTest::newRow("unknown key") << get("/?action=tip&x=1") << 400;
    QTest::newRow("other path") << get("/other?action=tip") << 404;
    QTest::newRow("absolute target") << get("http://h/peer?action=tip") << 404;
    QTest::newRow("unknown action") << get("/?action=nothing") << 404;
    QTest::newRow("no action") << get("/peer") << 404;
    QTest::newRow("tip by POST") << post("/?action=tip", "{}") << 405;
    QTest::newRow("submit by GET") << get("/?action=submit") << 405;
    // HTTP methods are case-sensitive, so "get" is a different method and not a misspelt GET.
    QTest::newRow("lower-case method") << QByteArray("get /?action=tip HTTP/1.1\r\n\r\n") << 405;
    QTest::newRow("header 0") << get("/?action=header&height=0") << 200;
    // Heights are accepted in one spelling only: 0 is fine, but leading zeros are refused although
    // the number could be read.
    QTest::newRow("header 007") << get("/?action=header&height=007") << 400;
    // Ten to the power of 18 is refused for its form with 400, whereas the well-formed 999 below
    // is looked up and not found.
    QTest::newRow("header 19 digits") << get("/?action=header&height=1000000000000000000") << 400;
    QTest::newRow("header beyond the tip") << get("/?action=header&height=999") << 404;
    // Height 0 is valid for a header but not for a round.
    QTest::newRow("round 0") << get("/?action=round&height=0&parent=" + parent) << 400;
    // A parent hash must be in lower case; the same length in capitals is refused before any
    // lookup.
    QTest::newRow("round bad parent") << get("/?action=round&height=1&parent=" + QByteArray(64, 'A')) << 400;
    QTest::newRow("round not a start") << get("/?action=round&height=1&parent=" + parent) << 404;
    QTest::newRow("pool bad after") << get("/?action=pool&after=zz") << 400;
    QTest::newRow("HTTP/2.0") << get("/?action=tip", "HTTP/2.0") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  /?action=tip HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("line without colon") << QByteArray("GET /?action=tip HTTP/1.1\r\nHost\r\n\r\n") << 400;
    QTest::newRow("line starting with colon") << QByteArray("GET /?action=tip HTTP/1.1\r\n:x\r\n\r\n") << 400;
    QTest::newRow("transfer encoding") << QByteArray("GET /?action=tip HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 400;
    QTest::newRow("content encoding") << QByteArray("GET /?action=tip HTTP/1.1\r\nContent-Encoding: x\r\n\r\n") << 400;
    // The value is just 1, but nine digits are too many, leading zeros included.
    QTest::newRow("9-digit length") << QByteArray("POST /?action=submit HTTP/1.1\r\nContent-Length: 000000001\r\n\r\n") << 400;
    QTest::newRow("two lengths") << QByteArray("POST /?action=submit HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}") << 400;
    // One byte above the largest body. No body follows, so the refusal has to come from the head
    // alone.
    QTest::newRow("length too large") << QByteArray("POST /?action=submit HTTP/1.1\r\nContent-Length: 2097409\r\n\r\n") << 413;
    QTest::newRow("GET with a body") << QByteArray("GET /?action=tip HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}") << 400;
    QTest::newRow("POST without length") << QByteArray("POST /?action=submit HTTP/1.1\r\nContent-Type: application/json\r\n\r\n") << 400;
    // The type must be application/json without parameters, but its case does not matter, as the
    // next row shows.
    QTest::newRow("charset") << post("/?action=submit", "{\"tx_as_hex\":\"abcd\"}", "application/json; charset=utf-8") << 400;
    QTest::newRow("capitals") << post("/?action=submit", "{\"tx_as_hex\":\"abcd\"}", "APPLICATION/JSON") << 200;
    // Three hex digits do not make whole bytes.
    QTest::newRow("odd digits") << post("/?action=submit", "{\"tx_as_hex\":\"abc\"}") << 400;
    QTest::newRow("second member") << post("/?action=submit", "{\"tx_as_hex\":\"abcd\",\"x\":1}") << 400;
    // Each connection serves one request; bytes after a complete one spoil it instead of waiting
    // for their turn.
    QTest::newRow("two requests") << get("/?action=tip") + get("/?action=tip") << 400;
  }

  // Sends each row on a connection of its own. Refusals share the reason word "Error" and one
  // body, whatever the status.
  void requestRules()
  {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const Answer answer = exchange(port, request);
    QCOMPARE(answer.status, status);
    QVERIFY(answer.head.startsWith("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")));
    if (status != 200)
      QCOMPARE(answer.body, unavailable);
  }

  // Sent in capitals and compared with the fingerprint of the lower-case text: the same
  // transaction must get the same fingerprint in either spelling. The server also has to remember
  // it under "local:".
  void submitAnswersTheFingerprint()
  {
    const Answer answer = exchange(port, post("/peer?action=submit", "{\"tx_as_hex\":\"ABCD\"}"));
    QCOMPARE(answer.status, 200);
    const QJsonObject result = QJsonDocument::fromJson(answer.body).object().value(QLatin1String("result")).toObject();
    const QString print = vorn_peer::fingerprint(QStringLiteral("abcd"));
    QCOMPARE(result, QJsonObject({{QStringLiteral("status"), QStringLiteral("OK")}, {QStringLiteral("tx_fingerprint"), print}}));
    QVERIFY(impl().seen.contains(QStringLiteral("local:") + print));
  }

  // Tests each limit at its last allowed size and one byte above. The final request announces
  // 2,097,409 bytes but sends no body: its head is 90 bytes long, so left(100) reaches the first
  // brace and split cuts there.
  void headAndBodyBounds()
  {
    const QByteArray start = "GET /peer?action=tip HTTP/1.1\r\nX-Pad: ";
    // The limit counts the bytes before the blank line: 16384 pass and 16385 do not.
    const QByteArray exact = start + QByteArray(16384 - start.size(), 'p') + "\r\n\r\n";
    QCOMPARE(exact.indexOf("\r\n\r\n"), 16384);
    QCOMPARE(exchange(port, exact).status, 200);
    const QByteArray over = start + QByteArray(16385 - start.size(), 'p') + "\r\n\r\n";
    QCOMPARE(exchange(port, over).status, 413);
    // This head never ends, so the server has to refuse on size without waiting for the blank
    // line.
    QCOMPARE(exchange(port, start + QByteArray(16400, 'p')).status, 413);
    // A body of 2,097,408 bytes is read whole: the blank padding is valid JSON.
    QByteArray body = "{\"tx_as_hex\":\"abcd\"}";
    body += QByteArray(2097408 - body.size(), ' ');
    QCOMPARE(exchange(port, post("/?action=submit", body)).status, 200);
    // One more byte announced is refused on the head alone.
    QCOMPARE(exchange(port, post("/?action=submit", body + ' ').left(100).split('{').first()).status, 413);
  }

  void ninthConnectionIsDropped()
  {
    const QString program = QStringLiteral(R"(
import socket, sys, time
port = int(sys.argv[1])
# Two from each of four hosts: every slot taken within the per-host cap.
held = [socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.%d" % (1 + i // 2), 0))
        for i in range(8)]
time.sleep(0.5)
extra = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.9", 0))
extra.settimeout(10)
try:
    print("ninth:", repr(extra.recv(100)))
except OSError:
    print("ninth: reset")
held[0].sendall(b"GET /peer?action=tip HTTP/1.1\r\n\r\n")
held[0].settimeout(10)
print("first:", held[0].recv(12).decode())
)");
    const QByteArray out = runPython(program, port, QByteArray());
    // An orderly close reads as empty bytes and a hard one raises an error; either counts as
    // dropped.
    QVERIFY2(out.contains("ninth: b''") || out.contains("ninth: reset"), out.constData());
    // The connections already held must survive the refusal. The program reads 12 bytes, exactly
    // the length of "HTTP/1.1 200".
    QVERIFY2(out.contains("first: HTTP/1.1 200"), out.constData());
  }

  void thirdConnectionFromOneHostIsDropped()
  {
    // Two connections use up the share of one host, so its third is dropped while another host is
    // still served. Closing one of the two must free its place again. The timeout is caught before
    // OSError, its base class, so a connection left open is not reported as a reset.
    const QString program = QStringLiteral(R"(
import socket, sys, time
port = int(sys.argv[1])
def open_from(host):
    return socket.create_connection(("127.0.0.1", port), source_address=(host, 0))
def answer(s):
    s.settimeout(10)
    try:
        return repr(s.recv(12))
    except socket.timeout:
        return "still open"
    except OSError:
        return "reset"
held = [open_from("127.0.0.1") for _ in range(2)]
time.sleep(0.5)
third = open_from("127.0.0.1")
other = open_from("127.0.0.2")
time.sleep(0.5)
print("third:", answer(third))
other.sendall(b"GET /peer?action=tip HTTP/1.1\r\n\r\n")
print("other:", answer(other))
held[0].close()
time.sleep(0.5)
again = open_from("127.0.0.1")
again.sendall(b"GET /peer?action=tip HTTP/1.1\r\n\r\n")
print("again:", answer(again))
)");
    const QByteArray out = runPython(program, port, QByteArray());
    QVERIFY2(out.contains("third: b''") || out.contains("third: reset"), out.constData());
    QVERIFY2(out.contains("other: b'HTTP/1.1 200'"), out.constData());
    QVERIFY2(out.contains("again: b'HTTP/1.1 200'"), out.constData());
  }

  // Repeated requests for one round, at once or one after another, cost the
  // node one read while the local tip stays.
  void repeatedRoundsComeFromTheCache()
  {
    const QByteArray first = get("/?action=round&height=1&parent=" + testGenesis().toLatin1());
    // Four threads ask at once from four addresses, because one address may hold only two
    // connections. The program prints how many different answers came back, so a leading 1 means
    // they were identical.
    const QString program = QStringLiteral(R"(
import socket, sys, threading
port = int(sys.argv[1])
request = sys.stdin.buffer.read()
answers = [b""] * 4
def ask(i):
    s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.%d" % (1 + i), 0))
    s.sendall(request)
    s.settimeout(30)
    while True:
        d = s.recv(65536)
        if not d:
            break
        answers[i] += d
threads = [threading.Thread(target=ask, args=(i,)) for i in range(4)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print(len(set(answers)), answers[0][:12].decode())
)");
    // Starts with an empty cache and an empty call log, so the counts below begin at zero.
    impl().roundAnswers.clear();
    node->clearLog();
    QCOMPARE(runPython(program, port, first).trimmed(), QByteArray("1 HTTP/1.1 200"));
    // Requests that arrive while the first read is still running have to share its result, not
    // start their own.
    QCOMPARE(node->count(QStringLiteral("get_vorn_round")), 1);
    const Answer again = exchange(port, first);
    QCOMPARE(again.status, 200);
    QCOMPARE(node->count(QStringLiteral("get_vorn_round")), 1);

    // Another parent is another round.
    const QByteArray other = get("/?action=round&height=1&parent=" + QByteArray(64, 'a'));
    const Answer refused = exchange(port, other);
    QCOMPARE(node->count(QStringLiteral("get_vorn_round")), 2);
    // A refusal is not kept.
    QCOMPARE(exchange(port, other).status, refused.status);
    // With a refusal the count runs 1 for the first round, 2 for the other parent, and 3 because
    // asking again reads the node again. A 200 would have been kept and leave it at 2.
    QCOMPARE(node->count(QStringLiteral("get_vorn_round")), refused.status == 200 ? 2 : 3);

    // A new local tip reads the node again.
    impl().localHead.hash = QString(64, 'b');
    const Answer fresh = exchange(port, first);
    QCOMPARE(fresh.body, again.body);
    QCOMPARE(node->count(QStringLiteral("get_vorn_round")), refused.status == 200 ? 3 : 4);
  }

  // A round is parsed and written out on the thread pool, never on the GUI thread.
  void roundsAreBuiltOffTheGuiThread()
  {
    QJsonObject script = chain(rounds(5));
    script.insert(QStringLiteral("round_tx_chars"), 4000000);
    node->setScript(script);
    // A kept answer would be served without parsing anything, and the counters would show nothing.
    impl().roundAnswers.clear();
    // Earlier tests have left their sizes here, so the counters are cleared just before the one
    // request to be measured.
    largest = {};
    const Answer answer = exchange(port, get("/?action=round&height=1&parent=" + testGenesis().toLatin1()));
    // Put back before the checks, because a failing check leaves the function at once and later
    // tests would get the huge round.
    node->setScript(chain(rounds(5)));
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.size() > 4000000);
    // The answer must not be parsed in this test before these lines: that would happen on the GUI
    // thread and raise parsedHere above its bound.
    QVERIFY2(largest.parsedElsewhere > 4000000, qPrintable(QString::number(largest.parsedElsewhere)));
    QVERIFY2(largest.writtenElsewhere > 4000000, qPrintable(QString::number(largest.writtenElsewhere)));
    // The bound is not zero because small documents may be handled on the GUI thread; one million
    // still lies far below the four million of the round.
    QVERIFY2(largest.parsedHere < 1000000, qPrintable(QString::number(largest.parsedHere)));
    QVERIFY2(largest.writtenHere < 1000000, qPrintable(QString::number(largest.writtenHere)));
  }

  void answerOverTheLimit()
  {
    // Node answers just under the reply limit; our envelope is larger.
    const qint64 limit = 75497472;
    // Requests the same round with the given number of transaction characters, so two answers
    // differ in size by just that number.
    auto sizes = [&](qint64 characters) {
      QJsonObject script = chain(rounds(5));
      script.insert(QStringLiteral("round_tx_chars"), characters);
      node->setScript(script);
      // The node's answer changes behind the kept one.
      impl().roundAnswers.clear();
      const QByteArray request = get("/?action=round&height=1&parent=" + testGenesis().toLatin1());
      return exchange(port, request);
    };
    const Answer small = sizes(1000);
    QCOMPARE(small.status, 200);
    // What the answer holds besides the padding. With an overhead of 700, for example, the request
    // below asks for 75,496,774 characters, which makes a body of 75,497,474 bytes, two above the
    // limit.
    const qint64 overhead = small.body.size() - 1000;
    QVERIFY(overhead > 200);
    const Answer big = sizes(limit - overhead + 2);
    QCOMPARE(big.status, 503);
    // Has its own text, so a client can tell an oversized answer from a closed gate, which also
    // gives 503.
    QCOMPARE(big.body, QByteArray("{\"error\":\"Response limit\"}"));
    node->setScript(chain(rounds(5)));
  }
};

QTEST_GUILESS_MAIN(PeerServerTest)
#include "peer_server_test.moc"
