// The maker's origin for the voice and chat tests: fakes/maker_origin.py on a
// free loopback port, scripted through a JSON file, with its request log.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "test_process.h"

class MakerFake
{
public:
  ~MakerFake();
  // Starts the fake and points the program's maker origin at it.
  bool start(const QJsonObject &script = QJsonObject());
  void setScript(const QJsonObject &script);
  // Scripts this body at the path (rule fields in `extra`); false if it could not be written.
  bool serve(const QString &path, const QByteArray &body, const QJsonObject &extra = QJsonObject());
  // Requests of one action ("key", "upload", "join", ...) in order, bodies parsed.
  QList<QJsonObject> requests(const QString &action = QString()) const;
  int requestCount() const;
  void clearLog();
  qint64 processId() const { return process.processId(); }

private:
  QTemporaryDir dir;
  TestProcess process;
};
