/*
 * Runs two scripted HTTP origins as child Python processes, one over TLS and one plain, and lets
 * tests script them, read what they logged and send requests through a bridge. start() has to
 * succeed first: it makes the certificates, sets the script and log paths inside the temporary
 * folder and launches both processes. After that the tests and the origins meet in files:
 * setPublic() and setLocal() replace a script, and the log readers pick out entries by their key.
 * through() and rawClient() send requests to a port of this machine and wait a bounded time for
 * the outcome.
 */
#include "bridge_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include "gui/node/nodebridge.h"
#include "gui/common/vorn_mainnet.h"
#include "gui_test_support.h"
#include "node_test_values.h"

namespace
{
// True only for a normal exit with code 0 within 60 seconds; a program that cannot be started
// gives false as well.
bool run(const QString &program, const QStringList &arguments, const QString &directory)
{
  TestProcess process;
  process.setWorkingDirectory(directory);
  process.setProcessChannelMode(TestProcess::MergedChannels);
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == TestProcess::NormalExit && process.exitCode() == 0;
}

// Rules version 1 and staking height 10000 match goodInfo(), as text here and as numbers there, so
// they change together.
QJsonObject identityHeaders()
{
  return QJsonObject{{"X-VORN-Genesis", QString::fromLatin1(vorn_mainnet::genesis)},
                     {"X-VORN-Rules", "1"},
                     {"X-VORN-Staking-Height", "10000"}};
}
}  // namespace

// The body runs before the members are destroyed, so both origins are gone while the temporary
// folder with their scripts and logs still exists.
BridgeOrigins::~BridgeOrigins()
{
  for (Origin *origin : {&publicOrigin, &local})
  {
    origin->process.kill();
    origin->process.waitForFinished(5000);
  }
}

bool BridgeOrigins::start()
{
  // Requests to loopback go straight there, whatever proxy the application has set.
  client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  const QString d = dir.path();
  // A CA of this run and a certificate for 127.0.0.1 under it.
  if (!run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                       "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=bridge test CA"},
           d) ||
      !run("openssl", {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                       "origin.key", "-out", "origin.csr", "-subj", "/CN=127.0.0.1"},
           d))
    return false;
  // Signing a request with "x509 -req" takes no extensions from it by default, so the address a
  // TLS client checks comes in through this file.
  QFile ext(d + "/ext.cnf");
  if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0)
    return false;
  ext.close();
  if (!run("openssl", {"x509", "-req", "-in", "origin.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "origin.pem", "-days", "2", "-extfile", "ext.cnf"},
           d))
    return false;
  // The process-wide default is extended, not replaced: later requests without a configuration of
  // their own accept the origin's certificate.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates(QSslCertificate::fromPath(d + "/ca.pem"));
  QSslConfiguration::setDefaultConfiguration(ssl);

  publicOrigin.script = d + "/public.json";
  publicOrigin.log = d + "/public.log";
  local.script = d + "/local.json";
  local.log = d + "/local.log";
  // Needs the four paths above, and comes before the launches so that both scripts exist when the
  // origins start.
  reset();
  if (!launch(publicOrigin, 0, true))
    return false;
  // The port is known only once launch() has read it from the origin.
  nameInEndpoints();
  return launch(local, 0, false);
}

void BridgeOrigins::nameInEndpoints() const { node_test_origin::setPort(publicOrigin.port); }

bool BridgeOrigins::launch(Origin &origin, quint16 port, bool tls)
{
  QStringList arguments = {QStringLiteral(VORN_GUI_TEST_DIR "/fakes/maker_origin.py"),
                           "--port",
                           QString::number(port),
                           "--script",
                           origin.script,
                           "--log",
                           origin.log};
  if (tls)
    arguments += QStringList{"--cert", dir.path() + "/origin.pem", "--key", dir.path() + "/origin.key"};
  origin.process.start(QStringLiteral(VORN_PYTHON), arguments);
  if (!origin.process.waitForStarted(10000))
    return false;
  QByteArray line;
  // The port line may arrive in pieces, so they are joined up to the newline; 10 seconds without
  // output end the wait.
  while (!line.endsWith('\n') && origin.process.waitForReadyRead(10000))
    line += origin.process.readLine();
  if (!line.startsWith("PORT "))
    return false;
  // "PORT 40123\n" gives 40123; text that is no number gives 0, which the return reports as
  // failure.
  origin.port = static_cast<quint16>(line.mid(5).trimmed().toUInt());
  return origin.port != 0;
}

QJsonObject BridgeOrigins::goodInfo()
{
  return QJsonObject{{"status", "OK"},   {"nettype", "mainnet"},
                     {"height", 100},    {"vorn_rules_version", 1},
                     {"untrusted", false}, {"vorn_staking_activation_height", 10000}};
}

QJsonObject BridgeOrigins::goodHeader()
{
  return QJsonObject{
      {"status", "OK"},
      {"block_header",
       QJsonObject{{"height", 0}, {"hash", QString::fromLatin1(vorn_mainnet::genesis)}, {"orphan_status", false}}}};
}

// Static, so a test can alter goodInfo() or goodHeader() and pass the result to setLocal() as a
// complete script.
QJsonObject BridgeOrigins::localScript(const QJsonObject &info, const QJsonObject &header)
{
  return QJsonObject{{"rules", QJsonObject{{"json_rpc:get_info", QJsonObject{{"result", info}}},
                                           {"json_rpc:get_block_header_by_height", QJsonObject{{"result", header}}}}},
                     {"default", QJsonObject{{"body", "echo"}}}};
}

void BridgeOrigins::reset()
{
  setPublic(QJsonObject{{"default", QJsonObject{{"body", "echo"}}}});
  setLocal(QJsonObject());
  clearLogs();
}

void BridgeOrigins::setPublic(const QJsonObject &script)
{
  QJsonObject full = script;
  // A script with its own "headers", even an empty object, keeps them; that is how a test leaves
  // the identity out.
  if (!full.contains("headers"))
    full["headers"] = identityHeaders();
  write(publicOrigin.script, full);
}

void BridgeOrigins::setLocal(const QJsonObject &script)
{
  QJsonObject full = localScript(goodInfo(), goodHeader());
  // Replaces whole top-level members: a script with only "default" keeps both identity rules,
  // while one whose "rules" names a single method loses both.
  for (auto it = script.begin(); it != script.end(); ++it)
    full[it.key()] = it.value();
  write(local.script, full);
}

void BridgeOrigins::clearLogs()
{
  for (const QString &path : {publicOrigin.log, local.log})
  {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
}

void BridgeOrigins::write(const QString &path, const QJsonObject &script)
{
  // Written aside and renamed, so the origin never reads half a script.
  QFile file(path + ".new");
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QJsonDocument(script).toJson(QJsonDocument::Compact));
  // Closing flushes the buffered bytes before the file gets its real name.
  file.close();
  // QFile::rename does not replace an existing file, so the old script goes first.
  QFile::remove(path);
  QFile::rename(path + ".new", path);
}

QList<QJsonObject> BridgeOrigins::read(const QString &path, const QString &key)
{
  QList<QJsonObject> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return lines;
  for (const QByteArray &line : file.readAll().split('\n'))
  {
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    // The empty piece after the last newline, or a line that is not a whole JSON object, parses to
    // an empty object and is skipped.
    if (!entry.isEmpty() && entry["key"].toString() == key)
      lines.append(entry);
  }
  return lines;
}

QList<QJsonObject> BridgeOrigins::publicLog(const QString &key) const { return read(publicOrigin.log, key); }

QList<QJsonObject> BridgeOrigins::localLog(const QString &key) const { return read(local.log, key); }

QString BridgeOrigins::localEndpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(local.port); }

bool BridgeOrigins::verifyLocal(NodeBridge &bridge)
{
  // The spy comes before the endpoint is set, so a change signalled within that call counts
  // towards the two.
  QSignalSpy changed(&bridge, &NodeBridge::routeChanged);
  bridge.setLocalEndpoint(localEndpoint());
  return waitUntil([&]() { return changed.count() == 2; }, 15000);
}

QJsonArray BridgeOrigins::rawClient(quint16 port, const QJsonArray &cases)
{
  const QString in = dir.path() + "/cases.json";
  const QString out = dir.path() + "/results.json";
  // Results of an earlier call must not pass for this one's: if the client writes none, the answer
  // is an empty array.
  QFile::remove(out);
  QFile file(in);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
  file.close();
  TestProcess process;
  process.start(QStringLiteral(VORN_PYTHON),
                {QStringLiteral(VORN_GUI_TEST_DIR "/bridge_client.py"), QString::number(port), in, out});
  // waitForFinished would block this thread's event loop, and with it a bridge living in this
  // thread.
  waitUntil([&]() { return process.state() == TestProcess::NotRunning; }, 120000);
  QFile results(out);
  if (!results.open(QIODevice::ReadOnly))
    return QJsonArray();
  return QJsonDocument::fromJson(results.readAll()).array();
}

// Returns at once and fills out when the reply finishes, so out has to live until then. The route
// is given without its leading slash.
void BridgeOrigins::throughAsync(NodeBridge &bridge, const QByteArray &route, const QByteArray &body, FrontReply *out)
{
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(bridge.serverPort()) +
                               QString::fromLatin1(route)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  QNetworkReply *reply = client.post(request, body);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, out]() {
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error still has its status here; -1 marks a reply without one, leaving 0 to mean not
    // finished yet.
    out->status = status.isValid() ? status.toInt() : -1;
    out->body = reply->readAll();
    out->type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  });
}

FrontReply BridgeOrigins::through(NodeBridge &bridge, const QByteArray &route, const QByteArray &body)
{
  FrontReply reply;
  throughAsync(bridge, route, body, &reply);
  // Failed connections end this wait too, since they set -1.
  waitUntil([&]() { return reply.status != 0; }, 60000);
  return reply;
}
