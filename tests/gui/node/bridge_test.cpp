// The node bridge against two loopback origins (fakes/maker_origin.py): one
// over HTTPS in place of the public wallet-node endpoint, under a CA made for
// this run, and one over HTTP in place of the local node.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "bridge_test_support.h"
#include "gui/node/nodebridge.h"
#include "gui/common/vorn_mainnet.h"
#include "gui_test_support.h"
#include "test_process.h"

namespace
{
// Drives NodeBridge over loopback and checks what it answers, where it sends a request and which
// signals it emits. One BridgeOrigins object serves the whole class: a test scripts the two
// origins with setPublic and setLocal, sends through the bridge, then reads the origins' logs to
// see which side was reached. Tests that need the local route call verifyLocal first; without it
// requests go to the public origin. Rules have to be set before the request they answer, and logs
// cleared before entries are counted.
QByteArray errorReply(int status)
{
  // Replies are compared byte for byte, so the order of the headers, the word "Error" after
  // whatever status and the zero length are all part of the check.
  return "HTTP/1.1 " + QByteArray::number(status) +
         " Error\r\nContent-Type: application/json\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The length is taken from the body, so okReply(json, "{}") announces 2. A test that expects a cut
// reply builds the whole one here and shortens it.
QByteArray okReply(const QByteArray &type, const QByteArray &body)
{
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// What the local origin's "echo" rule answers.
QByteArray echo(const QByteArray &path, const QByteArray &type, qint64 length)
{
  // The reply shows what the node received, so one comparison proves the forwarded path, content
  // type and body size. The path includes its leading slash, and the length is a bare number.
  return "{\"path\":\"" + path + "\",\"type\":\"" + type + "\",\"length\":" + QByteArray::number(length) + "}";
}

// The route comes without its slash, so an empty one asks for "/". Extra headers go in front of
// the computed Content-Length and must each end in a line break; passing a Content-Length there
// produces a request with two of them.
QByteArray request(const QByteArray &route, const QByteArray &body, const QByteArray &headers = QByteArray())
{
  return "POST /" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The method is pasted in without JSON escaping, so it must be a plain name.
QByteArray rpc(const QByteArray &method) { return "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"method\":\"" + method + "\"}"; }

// Expected for get_info and json_rpc, both in the request the node sees and in the reply the
// client gets.
const QByteArray json = "application/json";
// The same for the routes ending in .bin.
const QByteArray octet = "application/octet-stream";
}  // namespace

// QtTest runs the private slots in the order they are declared. Each test makes its own bridge, so
// no route or port carries over; the origins are the one thing they share.
class BridgeTest : public QObject
{
  Q_OBJECT

  BridgeOrigins origins;

private slots:
  // When this fails, QtTest skips the test functions, so none runs against origins that are not
  // there.
  void initTestCase() { QVERIFY2(origins.start(), "the origins did not start"); }
  // Runs before each test function. Tests rely on it for empty logs: directReads expects no public
  // entry without clearing anything first.
  void init() { origins.reset(); }

  void frontAnswersByTheTable()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    // From here the local origin answers, and its echo shows what the bridge passed on.
    QVERIFY(origins.verifyLocal(bridge));

    // Has no blank line, so the bridge cannot find the end of the head. At 16384 bytes it still
    // waits for more; one byte further it gives up with 413.
    const QByteArray pad(16384, 'x');
    // The head end is the offset of the blank line: "POST /get_info HTTP/1.1\r\nContent-Length: 0\r\nX: " is 50 bytes.
    const QByteArray headPrefix = "POST /get_info HTTP/1.1\r\nContent-Length: 0\r\nX: ";
    // The filler makes up the difference between the prefix and end, so the blank line starts at
    // offset end exactly. The end must not be smaller than the prefix.
    auto headEndingAt = [&](int end) { return headPrefix + QByteArray(end - headPrefix.size(), 'p') + "\r\n\r\n"; };
    // The largest body that is accepted, 2 MiB; the row that announces one byte more gets 413.
    const QByteArray body2m(2097152, 'b');
    struct Case
    {
      const char *name;
      // Sent in this order on one connection, so a head or a body can be split at an arbitrary
      // byte.
      QList<QByteArray> pieces;
      QByteArray expected;  // empty: the connection stays open without a reply
      // Seconds given to the client. The row with 1.5 stops while the bridge is still waiting for
      // the head; the row with 40 outlasts the 35 s limit, so the close is seen.
      double wait = 10;
    };
    // Some rows turn on small differences. Two lengths are refused even when they agree. A space
    // before the colon means no length was found, hence 411 and not 400. A method outside the
    // allowed ones, a JSON array and broken JSON get the same 404 as an unknown route. In "pieces
    // and extra bytes" the announced 6 bytes "abcdef" are forwarded and "ghi" is dropped.
    const QList<Case> cases = {
        {"head end at 16384", {headEndingAt(16384)}, okReply(json, echo("/get_info", json, 0))},
        {"head end at 16385", {headEndingAt(16385)}, errorReply(413)},
        {"16384 bytes without head end wait", {pad}, QByteArray(), 1.5},
        {"16385 bytes without head end", {pad + "x"}, errorReply(413)},
        {"body 2097152", {request("get_info", body2m)}, okReply(json, echo("/get_info", json, 2097152))},
        // Refused on the head alone: a client still sending would lose the reply to the reset.
        {"body 2097153", {"POST /get_info HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n"}, errorReply(413)},
        {"negative length", {"POST /get_info HTTP/1.1\r\nContent-Length: -1\r\n\r\n"}, errorReply(413)},
        {"length with a letter", {"POST /get_info HTTP/1.1\r\nContent-Length: 12a\r\n\r\n"}, errorReply(413)},
        {"length 0", {request("get_info", "")}, okReply(json, echo("/get_info", json, 0))},
        {"two equal lengths", {request("get_info", "{}", "Content-Length: 2\r\n")}, errorReply(400)},
        {"transfer-encoding identity", {request("get_info", "{}", "Transfer-Encoding: identity\r\n")}, errorReply(400)},
        {"space before the colon", {"POST /get_info HTTP/1.1\r\nContent-Length : 2\r\n\r\n{}"}, errorReply(411)},
        {"mixed-case length", {"POST /get_info HTTP/1.1\r\ncONTENT-lENGTH: 2\r\n\r\n{}"},
         okReply(json, echo("/get_info", json, 2))},
        {"GET", {"GET /get_info HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}, errorReply(405)},
        {"lower-case post", {"post /get_info HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}, errorReply(405)},
        {"no slash", {"POST get_info HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}, errorReply(405)},
        {"two spaces", {"POST  /get_info HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}, errorReply(405)},
        {"query in the route", {request("get_info?a=1", "{}")}, errorReply(404)},
        {"root", {request("", "{}")}, errorReply(404)},
        {"mining route", {request("start_mining", "{}")}, errorReply(404)},
        {"allowed method", {request("json_rpc", rpc("get_version"))},
         okReply(json, echo("/json_rpc", json, rpc("get_version").size()))},
        {"other method", {request("json_rpc", rpc("submit_block"))}, errorReply(404)},
        {"array body", {request("json_rpc", "[" + rpc("get_info") + "]")}, errorReply(404)},
        {"invalid json", {request("json_rpc", "{\"method\":\"get_info\"")}, errorReply(404)},
        {"rewritten route", {request("getblocks_by_height.bin", "abc")},
         okReply(octet, echo("/get_blocks_by_height.bin", octet, 3))},
        {"pieces and extra bytes",
         {"POST /get_outs.bin HTTP/1.1\r\nContent-Le", "ngth: 6\r\n\r\nabc", "def", "ghi"},
         okReply(octet, echo("/get_outs.bin", octet, 6))},
        {"35 seconds", {"POST /get_info HTTP/1.1\r\n"}, QByteArray(), 40},
    };
    // The raw bytes travel as hex, because JSON text cannot carry arbitrary bytes.
    QJsonArray sent;
    for (const Case &c : cases)
    {
      QJsonArray pieces;
      for (const QByteArray &piece : c.pieces)
        pieces.append(QString::fromLatin1(piece.toHex()));
      sent.append(QJsonObject{{"send", pieces}, {"wait", c.wait}});
    }
    const QJsonArray results = origins.rawClient(bridge.serverPort(), sent);
    // The loop below pairs results with rows by index, so a missing result has to stop the test
    // here.
    QCOMPARE(results.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i)
    {
      // A connection that got no reply gives an empty array, which is what the waiting rows
      // expect.
      const QByteArray reply = QByteArray::fromHex(results[i]["reply"].toString().toLatin1());
      QVERIFY2(reply == cases[i].expected,
               qPrintable(QString::fromLatin1(cases[i].name) + ": " + QString::fromLatin1(reply.left(200))));
    }
    // The unfinished head waits, then the connection ends 35 s after it was accepted.
    QVERIFY(results[2]["closed"].isNull());
    // The checks by index tie two rows to their places: the third must stay the 16384 bytes
    // without a head end, and the last the unfinished request line.
    const double closed = results[cases.size() - 1]["closed"].toDouble();
    // One second below and two above the limit leave room for a busy machine.
    QVERIFY2(closed > 34 && closed < 37, qPrintable(QString::number(closed)));
    // The client asked for getblocks_by_height.bin. One entry under the other name and none under
    // its own prove that the route was rewritten before it was forwarded.
    QVERIFY(origins.localLog("get_blocks_by_height.bin").size() == 1);
    QVERIFY(origins.localLog("getblocks_by_height.bin").isEmpty());
  }

  // A page in a browser reaches loopback too, by address or by a name
  // rebound to it; only the bridge's own address passes, and no page's Origin.
  void foreignHostsAndOriginsAreRefused()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    QVERIFY(origins.verifyLocal(bridge));
    // The count at the end is exact, so the log must start after the verification.
    origins.clearLogs();
    const QByteArray port = QByteArray::number(bridge.serverPort());
    // A port that differs from the bridge's and stays in range: 40000 gives 40001, and 65535 gives
    // 1.
    const QByteArray otherPort = QByteArray::number(bridge.serverPort() == 65535 ? 1 : bridge.serverPort() + 1);
    // Unlike request(), this adds no Host, so a row decides alone which Host and Origin headers
    // are sent and in what order.
    auto headed = [](const QByteArray &headers) {
      return "POST /get_info HTTP/1.1\r\n" + headers + "Content-Length: 2\r\n\r\n{}";
    };
    const QByteArray passed = okReply(json, echo("/get_info", json, 2));
    // The header name may be in other case, spaces around the value are ignored and the port may
    // be left out. A wrong port, the name localhost and another loopback address are refused. A
    // second Host spoils a good first one, and an Origin is refused whatever it holds, even the
    // bridge's own address or "null".
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"Host: 127.0.0.1\r\n", passed},
        {"Host: 127.0.0.1:" + port + "\r\n", passed},
        {"host:127.0.0.1:" + port + " \r\n", passed},
        {"Host: 127.0.0.1:" + otherPort + "\r\n", errorReply(403)},
        {"Host: localhost:" + port + "\r\n", errorReply(403)},
        {"Host: rebound.example:" + port + "\r\n", errorReply(403)},
        {"Host: rebound.example\r\n", errorReply(403)},
        {"Host: 127.0.0.2:" + port + "\r\n", errorReply(403)},
        {"Host: 127.0.0.1\r\nHost: rebound.example\r\n", errorReply(403)},
        {"Host: 127.0.0.1\r\nOrigin: http://rebound.example\r\n", errorReply(403)},
        {"Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n", errorReply(403)},
        {"Origin: null\r\nHost: 127.0.0.1\r\n", errorReply(403)},
    };
    QJsonArray sent;
    for (const auto &c : cases)
      sent.append(QJsonObject{{"send", QJsonArray{QString::fromLatin1(headed(c.first).toHex())}}});
    const QJsonArray results = origins.rawClient(bridge.serverPort(), sent);
    QCOMPARE(results.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i)
    {
      const QByteArray reply = QByteArray::fromHex(results[i]["reply"].toString().toLatin1());
      QVERIFY2(reply == cases[i].second, qPrintable(QString::fromLatin1(cases[i].first + " -> " + reply.left(200))));
    }
    // Nothing refused reached the node.
    QCOMPARE(origins.localLog("get_info").size(), 3);
  }

  // A real client brings its own headers and framing, which the handmade requests of the other
  // tests do not have.
  void curlRequests()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    QVERIFY(origins.verifyLocal(bridge));
    const QString url = QStringLiteral("http://127.0.0.1:%1/get_outs.bin").arg(bridge.serverPort());
    struct Case
    {
      const char *name;
      QStringList arguments;
      QByteArray expected;
    };
    // Expected values start with the status and a space, then the body. Error replies have no
    // body, so those rows end after the space.
    const QList<Case> cases = {
        {"data-binary", {"--data-binary", "abcd"}, "200 " + echo("/get_outs.bin", octet, 4)},
        {"chunked", {"--data-binary", "abcd", "-H", "Transfer-Encoding: chunked"}, "400 "},
        {"http 1.0", {"--http1.0", "--data-binary", "abcd"}, "200 " + echo("/get_outs.bin", octet, 4)},
        {"two lengths", {"--data-binary", "abcd", "-H", "Content-Length: 4", "-H", "content-length: 4"}, "400 "},
    };
    for (const Case &c : cases)
    {
      TestProcess curl;
      // The --noproxy option keeps a proxy set in the environment from catching a loopback
      // request. The -w text is written after the body and puts the status on the same stream.
      curl.start(QStringLiteral("curl"), QStringList{"-s", "--noproxy", "*", "-w", "%{http_code} ", "-o", "-"} +
                                             c.arguments + QStringList{url});
      QVERIFY(waitUntil([&]() { return curl.state() == TestProcess::NotRunning; }, 20000));
      QByteArray out = curl.readAllStandardOutput();
      // curl writes the body first, the status after it.
      const QByteArray status = out.right(4);
      out.chop(4);
      QCOMPARE(status + out, c.expected);
    }
  }

  // Every node call the wallet service makes is forwarded, or refused on purpose.
  void allowListCoversTheServiceCalls()
  {
    // Refused: this node runs offline (mining, public nodes), and paying
    // for access by mining is never done through the bridge.
    const QSet<QString> refused = {"/start_mining", "/stop_mining", "/mining_status", "/get_public_nodes",
                                   "rpc_access_submit_nonce"};
    QFile file(QStringLiteral(VORN_SOURCE_DIR "/tests/rpc/node_calls.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList calls;
    // Blank lines and comments are dropped, and so is /json_rpc itself: it only carries methods,
    // which the list names separately and without a slash.
    for (const QByteArray &line : file.readAll().split('\n'))
      if (!line.trimmed().isEmpty() && !line.startsWith('#') && line.trimmed() != "/json_rpc")
        calls.append(QString::fromLatin1(line.trimmed()));
    // An empty or differently written list would otherwise let the test pass having checked almost
    // nothing.
    QVERIFY(calls.size() > 10);
    // Refused calls are tried even if the list does not name them, and the check avoids sending
    // one twice.
    for (const QString &call : refused)
      if (!calls.contains(call))
        calls.append(call);

    NodeBridge bridge;
    QVERIFY(bridge.start());
    QVERIFY(origins.verifyLocal(bridge));
    QJsonArray sent;
    for (const QString &call : calls)
    {
      const QByteArray name = call.toLatin1();
      // A leading slash marks a route, and request() adds its own: /get_info becomes POST
      // /get_info. A name without one, such as get_version, goes as a method in the body of
      // /json_rpc.
      const QByteArray raw = name.startsWith('/') ? request(name.mid(1), "{}") : request("json_rpc", rpc(name));
      sent.append(QJsonObject{{"send", QJsonArray{QString::fromLatin1(raw.toHex())}}});
    }
    const QJsonArray results = origins.rawClient(bridge.serverPort(), sent);
    for (int i = 0; i < calls.size(); ++i)
    {
      const QByteArray reply = QByteArray::fromHex(results[i]["reply"].toString().toLatin1());
      const bool forwarded = reply.startsWith("HTTP/1.1 200 OK");
      // The inequality works as an exclusive or: a call must be forwarded or be in the refused
      // set, not both and not neither.
      QVERIFY2(forwarded != refused.contains(calls[i]), qPrintable(calls[i] + ": " + reply.left(40)));
      // A refused call must get the bridge's own 404; a 503 would mean it was let through and then
      // failed.
      if (!forwarded)
        QCOMPARE(reply, errorReply(404));
    }
  }

  void publicRepliesNeedTheIdentityHeaders()
  {
    // No local endpoint is set, so the requests below go to the public origin.
    NodeBridge bridge;
    QVERIFY(bridge.start());
    struct Case
    {
      const char *name;
      QJsonObject rule;
      int status;
    };
    const QByteArray genesis(vorn_mainnet::genesis);
    // A row's headers replace the origin's usual ones, and a null value leaves one out. The client
    // sees 503 for each failure, not the origin's own 500 or redirect. The limit is 16777216
    // bytes, and the row above it only announces the size, so the refusal must come from the
    // length header.
    const QList<Case> cases = {
        {"all three", QJsonObject{{"body", "echo"}}, 200},
        {"no genesis", QJsonObject{{"body", "echo"}, {"headers", QJsonObject{{"X-VORN-Genesis", QJsonValue()}}}}, 503},
        {"upper-case genesis",
         QJsonObject{{"body", "echo"},
                     {"headers", QJsonObject{{"X-VORN-Genesis", QString::fromLatin1(genesis.toUpper())}}}},
         503},
        {"63 characters",
         QJsonObject{{"body", "echo"}, {"headers", QJsonObject{{"X-VORN-Genesis", QString::fromLatin1(genesis.left(63))}}}},
         503},
        {"rules 01", QJsonObject{{"body", "echo"}, {"headers", QJsonObject{{"X-VORN-Rules", "01"}}}}, 503},
        {"staking height 1000", QJsonObject{{"body", "echo"}, {"headers", QJsonObject{{"X-VORN-Staking-Height", "1000"}}}},
         503},
        {"status 500", QJsonObject{{"body", "echo"}, {"status", 500}}, 503},
        {"redirect", QJsonObject{{"redirect", "https://127.0.0.1:1/x"}}, 503},
        {"empty body", QJsonObject{{"body", ""}}, 503},
        {"announces 16777217", QJsonObject{{"body", "{}"}, {"length", 16777217}}, 503},
        {"16777216 bytes", QJsonObject{{"size", 16777216}}, 200},
    };
    for (const Case &c : cases)
    {
      // The default rule answers whatever route is asked.
      origins.setPublic(QJsonObject{{"default", c.rule}});
      const FrontReply reply = origins.through(bridge, "get_info", "{}");
      QVERIFY2(reply.status == c.status, c.name);
      // The status alone would not show that a reply of the greatest size arrived complete.
      if (c.status == 200 && c.rule.contains("size"))
        QCOMPARE(reply.body.size(), 16777216);
    }
    const QList<QJsonObject> log = origins.publicLog("get_info");
    QVERIFY(!log.isEmpty());
    // The first entry belongs to the first row. The client's route moves from the path into the
    // query of one fixed address: /get_info becomes route=get_info.
    QCOMPARE(log[0]["path"].toString(), QStringLiteral("/vorn/mainnet/wallet-node.php"));
    QCOMPARE(log[0]["query"].toString(), QStringLiteral("route=get_info"));
    QCOMPARE(log[0]["cache"].toString(), QStringLiteral("no-cache, no-store"));
    QCOMPARE(log[0]["type"].toString(), QStringLiteral("application/json"));
  }

  void localFailuresAndSends()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    // Attached before the first send, so that a signal wrongly emitted on the public route would
    // be counted.
    QSignalSpy queued(&bridge, &NodeBridge::localTransactionQueued);
    // No local node: a send goes to the public endpoint and never counts as local.
    origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", "{\"status\":\"OK\"}"}}}});
    QCOMPARE(origins.through(bridge, "sendrawtransaction", "{}").status, 200);
    QCOMPARE(queued.count(), 0);

    QVERIFY(origins.verifyLocal(bridge));
    // A body that no local rule below returns, so it tells which side answered.
    origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", "public"}}}});
    struct Case
    {
      const char *name;
      QByteArray route;
      QJsonObject localRule;
      int status;
      QByteArray body;
      int publicCalls;
      // The underscore is needed because Qt defines signals as a macro.
      int signals_;
    };
    // Reads that fail locally are asked again publicly. A failed or timed-out send is not, since
    // the local node may already have taken the transaction; the client gets 503. The delay of 7 s
    // outlasts the bridge's patience with the local node. A send the node answers with "Failed" is
    // passed on with 200 but raises no signal. Both spellings of the send route must behave alike.
    const QList<Case> cases = {
        {"local time-out retried publicly", "getblocks.bin", QJsonObject{{"delay", 7}}, 200, "public", 1, 0},
        {"local 500 retried publicly", "get_info", QJsonObject{{"status", 500}}, 200, "public", 1, 0},
        {"local announces 16777217", "get_info", QJsonObject{{"body", "{}"}, {"length", 16777217}}, 200, "public", 1, 0},
        {"failed send not retried", "sendrawtransaction", QJsonObject{{"status", 500}}, 503, "", 0, 0},
        {"timed-out send not retried", "send_raw_transaction", QJsonObject{{"delay", 7}}, 503, "", 0, 0},
        {"accepted send", "send_raw_transaction", QJsonObject{{"body", "{\"status\":\"OK\"}"}}, 200,
         "{\"status\":\"OK\"}", 0, 1},
        {"refused send", "sendrawtransaction", QJsonObject{{"body", "{\"status\":\"Failed\"}"}}, 200,
         "{\"status\":\"Failed\"}", 0, 0},
    };
    for (const Case &c : cases)
    {
      // The counts below are per row, so the log and the spy start empty for each.
      origins.clearLogs();
      queued.clear();
      origins.setLocal(QJsonObject{{"default", c.localRule}});
      const FrontReply reply = origins.through(bridge, c.route, "{}");
      QVERIFY2(reply.status == c.status, c.name);
      QVERIFY2(reply.body == c.body, c.name);
      QVERIFY2(origins.publicLog(QString::fromLatin1(c.route)).size() == c.publicCalls, c.name);
      // One local call per row also shows that the failures of earlier rows did not take the local
      // route away.
      QVERIFY2(origins.localLog(QString::fromLatin1(c.route)).size() == 1, c.name);
      QVERIFY2(queued.count() == c.signals_, c.name);
    }
  }

  void onlyAValidLoopbackEndpointIsProbed()
  {
    const QString port = QString::number(origins.localPort());
    // The rows take the working address and spoil it in one place: a name for the address, no
    // port, another scheme, a path, query, fragment or user, a different loopback address, port 0.
    const QStringList refused = {
        "http://localhost:" + port, "http://127.0.0.1", "https://127.0.0.1:" + port,
        "http://127.0.0.1:" + port + "/json_rpc", "http://127.0.0.1:" + port + "?a=1",
        "http://127.0.0.1:" + port + "#f", "http://user@127.0.0.1:" + port, "http://127.0.0.2:" + port,
        "http://127.0.0.1:0"};
    for (const QString &endpoint : refused)
    {
      NodeBridge bridge;
      QSignalSpy changed(&bridge, &NodeBridge::routeChanged);
      bridge.setLocalEndpoint(endpoint);
      // Checked without waiting: an endpoint that is refused must not even announce a change.
      QVERIFY2(changed.isEmpty(), qPrintable(endpoint));
    }
    NodeBridge bridge;
    QSignalSpy changed(&bridge, &NodeBridge::routeChanged);
    bridge.setLocalEndpoint("http://127.0.0.1:" + port + "/");
    // The first signal comes when the endpoint is set, the second when the node behind it is
    // verified. The next test, whose nodes fail verification, sees the first alone.
    QVERIFY(waitUntil([&]() { return changed.count() == 2; }, 10000));
    // The same endpoint without the path is the same: no change.
    bridge.setLocalEndpoint("http://127.0.0.1:" + port);
    // Gives a late signal time to arrive before the count is taken.
    QTest::qWait(200);
    QCOMPARE(changed.count(), 2);
    // Withdrawn: back to the public endpoint, once.
    bridge.setLocalEndpoint(QString());
    bridge.setLocalEndpoint(QString());
    // Two before and one for the first withdrawal; the second finds nothing to change. Nothing is
    // awaited, so the signal has to come within the call.
    QCOMPARE(changed.count(), 3);
  }

  void onlyTheMainnetNodeIsVerified()
  {
    struct Case
    {
      const char *name;
      QJsonObject info;
      QJsonObject header;
    };
    // Answers that would pass, so a row fails for the one field it alters.
    const QJsonObject info = BridgeOrigins::goodInfo();
    const QJsonObject header = BridgeOrigins::goodHeader();
    // The object is taken by value, so the original stays good for the next row.
    auto with = [](QJsonObject o, const char *key, const QJsonValue &value) {
      o[QLatin1String(key)] = value;
      return o;
    };
    // The nested header is copied out, altered and put back, because toObject() returns a copy.
    auto headerWith = [&](const char *key, const QJsonValue &value) {
      return with(header, "block_header", with(header["block_header"].toObject(), key, value));
    };
    const QList<Case> cases = {
        {"untrusted", with(info, "untrusted", true), header},
        {"height 0", with(info, "height", 0), header},
        {"rules 2", with(info, "vorn_rules_version", 2), header},
        {"staking 9999", with(info, "vorn_staking_activation_height", 9999), header},
        {"testnet", with(info, "nettype", "testnet"), header},
        {"status busy", with(info, "status", "BUSY"), header},
        {"orphan genesis", info, headerWith("orphan_status", true)},
        {"foreign genesis", info, headerWith("hash", QString(64, QLatin1Char('a')))},
        {"genesis at height 1", info, headerWith("height", 1)},
    };
    for (const Case &c : cases)
    {
      // The wait below looks for a json_rpc entry, and one left from the previous row would end it
      // too early.
      origins.clearLogs();
      // The rules must be in place before setLocalEndpoint, which starts the probe.
      origins.setLocal(BridgeOrigins::localScript(c.info, c.header));
      NodeBridge bridge;
      QVERIFY(bridge.start());
      QSignalSpy changed(&bridge, &NodeBridge::routeChanged);
      bridge.setLocalEndpoint(origins.localEndpoint());
      // The probe reaches json_rpc in every row, also in the first six, where the get_info answer
      // alone rules the node out.
      QVERIFY(waitUntil([&]() { return !origins.localLog("json_rpc").isEmpty(); }, 10000));
      QTest::qWait(300);
      // One signal for the endpoint being set; a second would mean that the node was accepted.
      QVERIFY2(changed.count() == 1, c.name);
      // Requests still go to the public endpoint.
      origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", "public"}}}});
      const FrontReply reply = origins.through(bridge, "get_info", "{}");
      QVERIFY2(reply.body == "public", qPrintable(QString::fromLatin1(c.name) + " " + QString::number(reply.status)));
    }
  }

  // The origins of another run on the same machine start beside these, and
  // a bridge reaches the public origin its endpoints name.
  void twoRunsShareTheMachine()
  {
    {
      // The inner block ends the second run before the first one is used again.
      BridgeOrigins other;
      QVERIFY2(other.start(), "the second run's origins did not start");
      NodeBridge bridge;
      QVERIFY(bridge.start());
      QCOMPARE(other.through(bridge, "get_info", "{}").status, 200);
      QCOMPARE(other.publicLog("get_info").size(), 1);
    }
    // The request must have reached the second run alone, although both were listening.
    QVERIFY(origins.publicLog("get_info").isEmpty());
    // The later start left the endpoints naming the second run, so they are pointed back before
    // the next bridge is made.
    origins.nameInEndpoints();
    NodeBridge bridge;
    QVERIFY(bridge.start());
    QCOMPARE(origins.through(bridge, "get_info", "{}").status, 200);
    QCOMPARE(origins.publicLog("get_info").size(), 1);
  }

  void aRouteChangeFailsRequestsInFlight()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    origins.setPublic(QJsonObject{{"default", QJsonObject{{"delay", 2}, {"body", "late"}}}});
    // Filled in later by throughAsync, so it has to outlive the request. A status of 0 means that
    // no answer has come yet.
    FrontReply reply;
    origins.throughAsync(bridge, "get_info", "{}", &reply);
    // The change has to hit a request the origin already holds; made earlier, it would merely
    // choose the route.
    QVERIFY(waitUntil([&]() { return !origins.publicLog("get_info").isEmpty(); }, 10000));
    QElapsedTimer timer;
    timer.start();
    bridge.setLocalEndpoint(origins.localEndpoint());
    QVERIFY(waitUntil([&]() { return reply.status != 0; }, 10000));
    // A surviving request would have brought 200 and "late" after the two seconds. Setting the
    // endpoint is enough to fail it, before the new node is verified.
    QCOMPARE(reply.status, 503);
  }

  void stopAbortsConnectionsWaitingForTheNode()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    origins.setPublic(QJsonObject{{"default", QJsonObject{{"delay", 1}, {"body", "late"}}}});
    FrontReply reply;
    origins.throughAsync(bridge, "get_info", "{}", &reply);
    QVERIFY(waitUntil([&]() { return !origins.publicLog("get_info").isEmpty(); }, 10000));
    bridge.stop();
    QVERIFY(waitUntil([&]() { return reply.status != 0; }, 10000));
    // No HTTP reply came at all: the connection was cut, unlike the 503 after a route change.
    QCOMPARE(reply.status, -1);
    // Waits past the origin's delay of 1 s, so that its late answer meets a stopped bridge.
    QTest::qWait(1500);
    QVERIFY(!bridge.isListening());
  }

  // A reply of announced length goes out as it arrives; once its head is
  // out, a reply that fails can only be cut off, never passed as whole.
  void repliesStreamThrough()
  {
    NodeBridge bridge;
    QVERIFY(bridge.start());
    QVERIFY(origins.verifyLocal(bridge));
    // Lets a wrong fallback succeed, so that it would show in the public log checked further down.
    origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", "public"}}}});
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Returns before the answer arrives, so a test can act in the middle of it. The caller deletes
    // the reply.
    const auto fetch = [&](const QByteArray &route) {
      QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(bridge.serverPort()) +
                                   QString::fromLatin1(route)));
      request.setHeader(QNetworkRequest::ContentTypeHeader, json);
      return client.post(request, QByteArrayLiteral("{}"));
    };

    origins.setLocal(QJsonObject{{"default", QJsonObject{{"body", "abcdef"}, {"trickle", 0.5}}}});
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *slow = fetch("getblocks.bin");
    // Zero is a possible time, so -1 stands for no byte yet.
    qint64 firstByte = -1;
    QByteArray body;
    // The lambda holds references to locals, and with the reply as context the connection ends
    // when the reply is deleted.
    connect(slow, &QNetworkReply::readyRead, slow, [&]() {
      if (firstByte < 0)
        firstByte = timer.elapsed();
      body += slow->readAll();
    });
    QVERIFY(waitUntil([&]() { return slow->isFinished(); }, 20000));
    QCOMPARE(slow->error(), QNetworkReply::NoError);
    QCOMPARE(body, QByteArray("abcdef"));
    QCOMPARE(slow->header(QNetworkRequest::ContentTypeHeader).toByteArray(), octet);
    // A bridge that collected the whole body first would deliver first byte and end almost
    // together, with a difference near 0.
    QVERIFY2(timer.elapsed() - firstByte >= 1000, "the reply was held back until the node finished");
    delete slow;

    // Announces 10 bytes but sends 3 and ends.
    origins.setLocal(QJsonObject{{"default", QJsonObject{{"body", "abc"}, {"length", 10}}}});
    const QJsonArray cut = origins.rawClient(
        bridge.serverPort(),
        QJsonArray{QJsonObject{{"send", QJsonArray{QString::fromLatin1(request("get_info", "{}").toHex())}}}});
    const QByteArray announced = okReply(json, "abc0123456");
    // The whole reply would end in "abc0123456". Taking off the 7 bytes that never came leaves the
    // head, still announcing 10, and "abc".
    QCOMPARE(QByteArray::fromHex(cut[0]["reply"].toString().toLatin1()), announced.left(announced.size() - 7));
    QVERIFY(!cut[0]["closed"].isNull());
    // A failed get_info is otherwise asked again publicly; with the head already sent there is no
    // way to start over.
    QVERIFY(origins.publicLog("get_info").isEmpty());

    // A route change in the middle of a reply cuts it.
    origins.setLocal(QJsonObject{{"default", QJsonObject{{"body", "abcdef"}, {"trickle", 0.5}}}});
    QNetworkReply *changed = fetch("get_info");
    // Received bytes prove that the head is out, so the change falls inside the reply.
    QVERIFY(waitUntil([&]() { return changed->bytesAvailable() > 0; }, 20000));
    bridge.setLocalEndpoint(QString());
    QVERIFY(waitUntil([&]() { return changed->isFinished(); }, 20000));
    // The client notices the cut because fewer bytes came than were announced.
    QVERIFY(changed->error() != QNetworkReply::NoError);
    delete changed;
  }

  void directReads()
  {
    // This bridge is never started: publicRead and blockCount do their work without the listening
    // side.
    NodeBridge bridge;
    bool called = false;
    bridge.publicRead("get_info", QJsonObject(), [&](QJsonObject answer) {
      called = true;
      QVERIFY(answer.isEmpty());
    });
    // Checked without waiting, so the callback must have run, with an empty object, before
    // publicRead returned; nothing was sent.
    QVERIFY(called);
    QVERIFY(origins.publicLog("get_info").isEmpty());

    struct Case
    {
      QByteArray body;
      qint64 height;
    };
    // A height counts only when it is above 0 and the status is OK; otherwise the callback gets
    // -1.
    for (const Case &c : QList<Case>{{"{\"height\":0,\"status\":\"OK\"}", -1},
                                     {"{\"height\":77,\"status\":\"OK\"}", 77},
                                     {"{\"height\":77,\"status\":\"BUSY\"}", -1},
                                     {"not json", -1}})
    {
      origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", QString::fromLatin1(c.body)}}}});
      // A value that blockCount does not report, so the wait can tell "not called yet" from the
      // failure value -1.
      qint64 height = -2;
      bridge.blockCount([&](qint64 h) { height = h; });
      QVERIFY(waitUntil([&]() { return height != -2; }, 30000));
      QCOMPARE(height, c.height);
    }

    origins.setPublic(QJsonObject{{"default", QJsonObject{{"body", "{\"status\":\"OK\",\"txs\":[]}"}}}});
    // An empty object is how a failed read is reported, so a member of its own marks the answer as
    // still to come.
    QJsonObject answer{{"unset", true}};
    bridge.publicRead("get_transactions", QJsonObject{{"txs_hashes", QJsonArray{"ab"}}},
                      [&](QJsonObject a) { answer = a; });
    QVERIFY(waitUntil([&]() { return !answer.contains("unset"); }, 30000));
    QCOMPARE(answer["status"].toString(), QStringLiteral("OK"));
    QCOMPARE(origins.publicLog("get_transactions").last()["body"].toString(),
             QStringLiteral("{\"txs_hashes\":[\"ab\"]}"));
  }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BridgeTest)
#include "bridge_test.moc"
