// One loopback origin (fakes/maker_origin.py) for a test program: it answers
// the body given for a path and logs every request.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MakerOrigin
{
public:
  ~MakerOrigin();
  // Starts the origin on a free port; "http://127.0.0.1:<port>" afterwards.
  bool start();
  QString url() const { return origin; }
  // Answers `body` at `path` (with the rule's other members from `extra`);
  // every other path gets an empty 200 reply.
  void serve(const QString &path, const QByteArray &body, const QJsonObject &extra = {});
  int requests() const;
  void clearLog();

private:
  void script(const QJsonObject &rules);

  QTemporaryDir dir;
  QProcess process;
  QString origin;
};
