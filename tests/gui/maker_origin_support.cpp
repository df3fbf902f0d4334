/*
 * Runs one Python origin for a test program and steers it through files in a temporary folder:
 * rules, one response body and a request log. start() launches it with no rules and builds the URL
 * from the port it prints. After that serve() swaps the rules, while requests() and clearLog()
 * work on the log.
 */
#include "maker_origin_support.h"

#include <QFile>
#include <QJsonDocument>

MakerOrigin::~MakerOrigin()
{
  process.kill();
  process.waitForFinished();
}

bool MakerOrigin::start()
{
  script({});
  process.start(QStringLiteral(VORN_PYTHON),
                {QStringLiteral(VORN_GUI_TEST_DIR "/fakes/maker_origin.py"), QStringLiteral("--script"),
                 dir.filePath(QStringLiteral("script.json")), QStringLiteral("--log"), dir.filePath(QStringLiteral("log"))});
  if (!process.waitForStarted(10000))
    return false;
  QByteArray line;
  while (!line.endsWith('\n') && process.waitForReadyRead(10000))
    line += process.readLine();
  if (!line.startsWith("PORT "))
    return false;
  origin = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5).trimmed());
  return true;
}

void MakerOrigin::script(const QJsonObject &rules)
{
  QFile file(dir.filePath(QStringLiteral("script.json")));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(QJsonDocument(QJsonObject{{"rules", rules}}).toJson());
}

void MakerOrigin::serve(const QString &path, const QByteArray &body, const QJsonObject &extra)
{
  QFile file(dir.filePath(QStringLiteral("body")));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(body);
  // Closing writes out buffered data, so the body is complete before a rule names its file.
  file.close();
  QJsonObject rule = extra;
  rule["file"] = file.fileName();
  // This replaces the whole rule set, so serving a second path drops the first.
  script({{path.mid(1), rule}});
}

int MakerOrigin::requests() const
{
  QFile log(dir.filePath(QStringLiteral("log")));
  if (!log.open(QIODevice::ReadOnly))
    return 0;
  // The count is the number of newlines in the log.
  return static_cast<int>(log.readAll().count('\n'));
}

void MakerOrigin::clearLog()
{
  QFile::remove(dir.filePath(QStringLiteral("log")));
}
