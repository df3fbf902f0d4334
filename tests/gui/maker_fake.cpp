/*
 * Runs a Python HTTP origin as a child process and steers it through files in one temporary
 * folder. Rules go out in script.json, requests come back in log.jsonl, and a single body file
 * holds what serve() publishes. A successful start() also sets the global test_origin::value from
 * the port the child prints, so it has to come before any code that reads that value.
 */
#include "maker_fake.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "test_origin.h"

MakerFake::~MakerFake()
{
  // The folder is removed after this body, so the child that uses it is ended first.
  if (process.state() != TestProcess::NotRunning)
  {
    process.kill();
    process.waitForFinished(5000);
  }
}

bool MakerFake::start(const QJsonObject &script)
{
  setScript(script);
  process.start(QStringLiteral(VORN_PYTHON),
                {QStringLiteral(VORN_GUI_TEST_DIR "/fakes/maker_origin.py"), QStringLiteral("--script"),
                 dir.filePath(QStringLiteral("script.json")), QStringLiteral("--log"),
                 dir.filePath(QStringLiteral("log.jsonl"))});
  if (!process.waitForStarted(10000))
    return false;
  QByteArray line;
  // The port line may arrive in pieces, so output is collected up to the newline; "PORT 4000" then
  // gives port 4000.
  while (!line.contains('\n') && process.waitForReadyRead(20000))
    line += process.readAllStandardOutput();
  if (!line.startsWith("PORT "))
    return false;
  test_origin::value = "http://127.0.0.1:" + line.mid(5).trimmed().toStdString();
  return true;
}

void MakerFake::setScript(const QJsonObject &script)
{
  QFile file(dir.filePath(QStringLiteral("script.json")));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(QJsonDocument(script).toJson());
}

bool MakerFake::serve(const QString &path, const QByteArray &body, const QJsonObject &extra)
{
  QFile file(dir.filePath(QStringLiteral("body")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  file.write(body);
  QJsonObject rule = extra;
  rule["file"] = file.fileName();
  // The rule's key is the path without its leading slash. The script is replaced as a whole, so
  // only the last served path keeps a rule.
  setScript(QJsonObject{{"rules", QJsonObject{{path.mid(1), rule}}}});
  return true;
}

QList<QJsonObject> MakerFake::requests(const QString &action) const
{
  QList<QJsonObject> out;
  QFile file(dir.filePath(QStringLiteral("log.jsonl")));
  if (!file.open(QIODevice::ReadOnly))
    return out;
  for (const QByteArray &line : file.readAll().split('\n'))
  {
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    if (entry.isEmpty())
      continue;
    // The request body is logged as text, hence the second parse. With no action given, a body
    // that is not a JSON object is still listed, as an empty object, and so still counts as a
    // request.
    const QJsonObject body = QJsonDocument::fromJson(entry.value(QLatin1String("body")).toString().toLatin1()).object();
    if (action.isEmpty() || body.value(QLatin1String("action")).toString() == action)
      out << body;
  }
  return out;
}

int MakerFake::requestCount() const { return requests().size(); }

void MakerFake::clearLog() { QFile::remove(dir.filePath(QStringLiteral("log.jsonl"))); }
